// The console: prompt, read a line, evaluate it under the top-level trap, echo the result.
// At a terminal the line is read through libedit (editing and history) when it can be opened;
// otherwise plain reads of at most 8191 characters, so piped input behaves exactly like typed
// lines.
#include "lang/console.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/context.h"
#include "core/function.h"
#include "core/state.h"
#include "lang/line_edit.h"
#include "lang/load.h"
#include "lang/where.h"
#include "lang/mold.h"
#include "lang/trap.h"

static const char* const PROMPT = ">> ";
enum { LINE_BYTES = 8192 };  // a line of at most 8191 characters and its terminating zero

// One line into *line; false at the end of input. Terminal lines come without a line break.
static bool read_line(bool edited, std::string* line) {
    if (edited) return line_edit_read(PROMPT, line);
    fputs(PROMPT, stdout);
    fflush(stdout);
    char buffer[LINE_BYTES];
    if (!fgets(buffer, sizeof buffer, stdin)) return false;
    line->assign(buffer);
    return true;
}

// Evaluates one line and echoes its value unless it is none or unset.
static void run_line(const std::string& line) {
    Value result;
    Value block = load_text(line.c_str(), nullptr);
    where_remember("console", line.c_str(), block, 0);
    trap_top_level(block, &result);
    if (result.type == TYPE_NONE || result.type == TYPE_UNSET) return;
    printf("== %s\n", mold_text(result, true).c_str());
    fflush(stdout);
}

int console_run() {
    bool terminal = isatty(STDIN_FILENO);
    bool edited = terminal && line_edit_open();
    std::string line;
    while (read_line(edited, &line)) {
        if (line.empty() || line == "\n") continue;
        run_line(line);
    }
    if (terminal) fputc('\n', stdout);
    return 0;
}

// ---- natives -------------------------------------------------------------------------------

// "USAGE:" with the word, its plain arguments and each refinement with its arguments.
static void print_native_usage(const char* word, const Function* f) {
    printf("USAGE:\n\t%s", word);
    for (int i = 0; i < f->arg_count; i++) printf(" %s", f->arg_names[i]->text);
    for (int r = 0, k = 0; r < f->ref_count; k += f->ref_arg_counts[r], r++) {
        printf(" /%s", f->ref_names[r]->text);
        for (int j = 0; j < f->ref_arg_counts[r]; j++) printf(" %s", f->ref_arg_names[k + j]->text);
    }
    printf("\nDESCRIPTION:\n\t%s is a native value.\n", word);
}

void n_help(Value* result, Value* args, int count) {
    *result = make_none();
    const Value& arg = args[0];
    if (arg.type == TYPE_NONE || arg.type == TYPE_UNSET) {
        fputs("ZAVIK 2 clone -- help\n"
              "  help word        show information about a word\n"
              "  help             this message\n"
              "  Type  help print  to try it.\n",
              stdout);
        return;
    }
    if (!is_any_word(arg.type)) {
        printf("%s\n", mold_text(arg, true).c_str());
        return;
    }
    const char* word = arg.word.sym->text;
    Value* slot = ctx_resolve(g.chain, arg.word.sym);
    if (!slot) {
        printf("%s: undefined\n", word);
        return;
    }
    Value v = *slot;
    if (v.type == TYPE_NATIVE && v.func) {
        print_native_usage(word, v.func);
    } else if (v.type == TYPE_FUNCTION) {
        printf("%s is a function value.\n", word);
    } else {
        printf("%s is a %s value: %s\n", word, type_name(v.type), mold_text(v, true).c_str());
    }
}

void n_quit(Value* result, Value* args, int count) {
    fflush(stdout);
    exit(0);
}

void n_halt(Value* result, Value* args, int count) {
    fflush(stdout);
    exit(0);
}
