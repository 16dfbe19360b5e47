// Fuzz target for parse: the bytes choose an input (a string, a binary or a block) and a rule
// block built from the keywords, literals, words bound to rule parts, counts, nested blocks,
// marks and parens that change the input or the rules while they are matched; sometimes a
// delimiter for splitting mode instead. Parse runs under attempt with random /all and /case,
// and must answer a logic, a block, or raise an error (a depth limit, set in text, an error in
// a paren) without crashing or hanging.
//
// Matching backtracks without a memo table, and some grammars are exponential by design: each
// input gets a work budget of 20 ms of processor time, after which the next rule item raises
// stack-overflow (the timer moves the stack check's limit past the stack), so that fuzzing
// explores instead of waiting on one case.
//
// Parse recurses on the machine stack up to its depth limit, and sanitizer frames make that
// need more than a default 8 MB stack: run it with the interpreter thread's stack size, as the
// README shows (ulimit -s 1048576).
#include <signal.h>
#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/context.h"
#include "core/intern.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/eval.h"
#include "lang/load.h"
#include "lang/mold.h"
#include "tests/fuzz/fuzz_reader.h"

namespace {

// Rule items as source text. Words not defined by the setup below are unbound and match as
// themselves. `r` is the rule block itself, so using it recurses.
const char* const rule_tokens[] = {
    "end", "none", "skip", "some", "any", "opt", "to", "thru", "copy x", "set x", "copy y", "copy",
    "set", "not", "and", "into", "|", "\"a\"", "\"ab\"", "\"\"", "#\"a\"", "#\"b\"", "#\" \"",
    "digits", "alpha", "ch", "str", "wd", "dt", "integer!", "char!", "string!", "word!",
    "block!", "none!", "'a", ":m", "m:", "x", "y", "-1", "0", "1", "2", "3", "a", "b", "1.0",
    "%a", "#{61}", "r", "END", "(n: n + 1)", "(attempt [remove m])", "(attempt [clear m])",
    "(if n < 3 [n: n + 1 attempt [insert m \"ab\"]])", "(attempt [remove back tail r])",
    "(if n < 3 [n: n + 1 append r 'skip])", "(parse \"ab\" [\"a\" \"b\"])", "(m: none)",
    "(x: 'skip)",
};

// Block input elements as source text.
const char* const block_tokens[] = {
    "a", "b", "\"ab\"", "\"a b\"", "1", "2.0", "#\"a\"", "[a b]", "[\"a\"]", "(a)", "x:",
    "'a", "%a", "#{61}", "[]", "[[1]]", "END",
};

// Characters of string input: few enough that literals match often.
const char text_alphabet[] = "ab1 ,\nA\t";

// Matching backtracks without a memo table, so a grammar of nested searches and recursion can
// take time exponential in the input's length; short inputs keep such cases quick.
constexpr int MAX_NESTING = 4;
constexpr int MAX_ITEMS = 10;
constexpr int MAX_INPUT = 14;

void gen_rules(Reader* in, std::string* out, int nesting);

void gen_item(Reader* in, std::string* out, int nesting) {
    uint8_t pick = in->take();
    constexpr size_t n = std::size(rule_tokens);
    if (pick % (n + 2) < n) {
        *out += rule_tokens[pick % (n + 2)];
    } else if (nesting < MAX_NESTING) {
        *out += pick % (n + 2) == n ? "[" : "into [";
        gen_rules(in, out, nesting + 1);
        *out += "]";
    } else {
        *out += "skip";
    }
    *out += ' ';
}

void gen_rules(Reader* in, std::string* out, int nesting) {
    int items = in->take() % MAX_ITEMS;
    for (int i = 0; i < items && !in->empty(); i++) gen_item(in, out, nesting);
}

Value gen_input(Reader* in) {
    int length = in->take() % MAX_INPUT;
    switch (in->take() % 3) {
        case 0: {
            std::string text;
            for (int i = 0; i < length; i++) text += text_alphabet[in->take() % (sizeof text_alphabet - 1)];
            return make_string_n(TYPE_STRING, text.data(), text.size());
        }
        case 1: {
            uint8_t bytes[MAX_INPUT];
            for (int i = 0; i < length; i++) bytes[i] = in->take();
            return make_binary(bytes, static_cast<size_t>(length));
        }
        default: {
            std::string text;
            for (int i = 0; i < length; i++) {
                text += block_tokens[in->take() % std::size(block_tokens)];
                text += ' ';
            }
            return load_text(text.c_str(), nullptr);
        }
    }
}

// The rules: mostly a rule block, sometimes a delimiter for splitting mode.
Value gen_rules_value(Reader* in) {
    switch (in->take() % 8) {
        case 0: return make_string("a");
        case 1: return make_char(',');
        case 2: return make_string("");
        default: {
            std::string text;
            gen_rules(in, &text, 0);
            return load_text(text.c_str(), nullptr);
        }
    }
}

void define(const char* name, const Value& v) { ctx_put(g.global, intern(name), v); }

// The work budget: every stack check fails once the timer has fired.
constexpr long BUDGET_MICROSECONDS = 20000;

// Only inside attempt (a trap is active), so the raise never ends the process.
void on_budget_spent(int) {
    if (g.trap_depth > 0) g.stack_limit = UINTPTR_MAX;
}

void start_budget() {
    itimerval budget = {};
    budget.it_value.tv_usec = BUDGET_MICROSECONDS;
    setitimer(ITIMER_VIRTUAL, &budget, nullptr);
}

void stop_budget() {
    itimerval off = {};
    setitimer(ITIMER_VIRTUAL, &off, nullptr);
}

void setup() {
    signal(SIGVTALRM, on_budget_spent);
    memory_init();
    boot_environment();
    Value code = load_text(
        "digits: make bitset! \"0123456789\" alpha: make bitset! \"abAB\" ch: #\"b\" str: \"b1\" "
        "wd: 'a dt: integer!",
        nullptr);
    do_block(code, g.global);
}

void run_one(Reader in) {
    static const char* const calls[] = {
        "result: attempt [parse input r]",
        "result: attempt [parse/all input r]",
        "result: attempt [parse/case input r]",
        "result: attempt [parse/all/case input r]",
    };
    const char* call = calls[in.take() % std::size(calls)];
    define("input", gen_input(&in));
    define("r", gen_rules_value(&in));
    define("n", make_integer(0));
    define("m", make_none());
    define("x", make_none());
    define("y", make_none());
    // PARSE_FUZZ_SHOW=1 prints each case, to turn a reported input back into a script.
    if (getenv("PARSE_FUZZ_SHOW")) {
        fprintf(stderr, "input: %s\nr: %s\n%s\n", mold_text(word_value(make_word_text(TYPE_WORD, "input")), true).c_str(),
                mold_text(word_value(make_word_text(TYPE_WORD, "r")), true).c_str(), call);
    }
    start_budget();
    do_block(load_text(call, nullptr), g.global);
    stop_budget();
    const Value* result = ctx_resolve(g.global, intern("result"));
    if (!result) abort();
    TypeId t = result->type;
    if (t != TYPE_LOGIC && t != TYPE_BLOCK && t != TYPE_NONE) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setup(), true);
    (void)ready;
    char base;
    set_stack_base(reinterpret_cast<uintptr_t>(&base));  // as on the interpreter's own thread, so its stack check works
    run_one(Reader{data, size});
    return 0;
}
