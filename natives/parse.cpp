// The parse native and its rule engine: a recursive-descent matcher with ordered alternatives
// and no memo table. Every rule item either consumes part of the input and succeeds, or fails;
// the enclosing alternative (or the keyword that ran the item) decides where matching resumes.
//
// Invariants of this file:
// 1. All state lives in the ParseState of the call and in locals, so a paren may call parse
//    again. Input and rule positions are the only things that move; matching never changes the
//    input or the rule block.
// 2. Parens run script code, which may change the input, the rule block or any word. So every
//    index is checked against the current length, and a rule cell is read in place only until
//    the next thing that can run a paren: no reference into the input or the rules is held
//    across a rule item, and what must outlive one is copied out.
// 3. Rule blocks are always read from their first element, whatever their index.
// 4. Rule items run inside one another at most LIMIT_PARSE_DEPTH deep; past that the parse
//    raises stack-overflow, so a grammar that recurses without consuming input ends with an
//    error instead of exhausting the machine stack. A rule block entered again inside itself
//    at the same place of the same input, with no paren run and no word changed in between,
//    would repeat itself until that limit: it raises stack-overflow at once.
#include "natives/parse.h"

#include <cstdlib>
#include <cstring>

#include "core/context.h"
#include "core/error.h"
#include "core/intern.h"
#include "core/limits.h"
#include "core/state.h"
#include "lang/eval.h"
#include "lang/native_specs.h"
#include "natives/compare.h"
#include "natives/parse_engine.h"

namespace {

// ---- keywords -------------------------------------------------------------------------------

// Keywords are recognised by their exact spelling, whatever the word is bound to.
enum Keyword { KW_END, KW_NONE, KW_SKIP, KW_SOME, KW_ANY, KW_OPT, KW_TO, KW_THRU,
               KW_COPY, KW_SET, KW_NOT, KW_AND, KW_INTO, KW_COUNT, NOT_A_KEYWORD = KW_COUNT };

const char* const keyword_names[KW_COUNT] = {"end", "none", "skip", "some", "any", "opt", "to",
                                             "thru", "copy", "set", "not", "and", "into"};

// Interned by the first parse: a spelling has one symbol, so comparing symbols compares exact
// spellings. Rule items read these directly, as they are looked at for every item visited.
struct RuleNames {
    Symbol* keyword[KW_COUNT];
    Symbol* bar;  // "|", between alternatives
    // The keyword each symbol id up to the largest keyword's names, NOT_A_KEYWORD for the
    // others: every word of a rule is looked up here, in one step whatever its spelling.
    uint8_t* keyword_by_id;
    uint32_t ids;  // entries in keyword_by_id
};

RuleNames rule_names;

void intern_rule_names() {
    if (rule_names.bar) return;
    uint32_t largest = 0;
    for (int i = 0; i < KW_COUNT; i++) {
        rule_names.keyword[i] = intern(keyword_names[i]);
        if (rule_names.keyword[i]->id > largest) largest = rule_names.keyword[i]->id;
    }
    rule_names.ids = largest + 1;
    // Plain memory, kept for the whole run: it holds no pointers.
    rule_names.keyword_by_id = static_cast<uint8_t*>(malloc(rule_names.ids));
    if (!rule_names.keyword_by_id) abort();
    memset(rule_names.keyword_by_id, NOT_A_KEYWORD, rule_names.ids);
    for (int i = 0; i < KW_COUNT; i++) rule_names.keyword_by_id[rule_names.keyword[i]->id] = static_cast<uint8_t>(i);
    rule_names.bar = intern("|");
}

Keyword keyword_of(const Value& v) {
    if (v.type != TYPE_WORD) return NOT_A_KEYWORD;
    uint32_t id = v.word.sym->id;
    return id < rule_names.ids ? static_cast<Keyword>(rule_names.keyword_by_id[id]) : NOT_A_KEYWORD;
}

bool is_bar(const Value& v) { return v.type == TYPE_WORD && v.word.sym == rule_names.bar; }

// ---- words ------------------------------------------------------------------------------------

Context* word_context(const Value& word) { return word.word.binding ? word.word.binding : g.global; }

// What a rule word that is not a keyword stands for: a block (a nested rule block), or the
// literal to match. Bitsets, chars, strings, words, lit-words and datatypes are matched as they
// are; a word with no value, or with any other value, is matched as itself. The answer points
// into the word's context or at the word: it is read before anything can run a paren. Rule
// words are looked up on every visit, so the lookup goes through the symbol's remembered slot.
[[gnu::always_inline]] inline const Value* rule_word_target(const Value& word) {
    const Value* slot = ctx_resolve_cached(word_context(word), word.word.sym);
    if (!slot) return &word;
    switch (slot->type) {
        case TYPE_BLOCK:
        case TYPE_BITSET:
        case TYPE_CHAR:
        case TYPE_STRING:
        case TYPE_WORD:
        case TYPE_LIT_WORD:
        case TYPE_DATATYPE: return slot;
        default: return &word;
    }
}

// Sets a word from a grammar (marks, copy and set targets): in the context it is bound to, or
// in the global context when unbound; a missing entry is added. Storing what the word already
// holds (the same series at the same position, or a same? value) is not counted as an effect:
// nothing a later repetition could see has changed.
void set_rule_word(ParseState* st, const Value& word, const Value& v) {
    Context* c = word_context(word);
    int32_t slot = ctx_find(c, word.word.sym);
    if (slot < 0 || c->values[slot].type != v.type || !compare_same(c->values[slot], v)) st->effects++;
    ctx_put(c, word.word.sym, v);
}

// The literal the rule item at k is matched as, or null when it is a count, a block, a
// set-word, a paren, a keyword, or a word that stands for a block. Reading it runs no script
// code; the answer points into the rules or a context, so it is used before anything runs.
[[gnu::always_inline]] inline const Value* item_literal(const Series* rules, uint32_t k) {
    if (k >= rules->length) return nullptr;
    const Value& r = rules->cells[k];
    if (r.type == TYPE_WORD) {  // the commonest literal item, tested first
        if (keyword_of(r) != NOT_A_KEYWORD) return nullptr;
        const Value* target = rule_word_target(r);
        return target->type != TYPE_BLOCK ? target : nullptr;
    }
    switch (r.type) {
        case TYPE_INTEGER:
        case TYPE_BLOCK:
        case TYPE_SET_WORD:
        case TYPE_PAREN: return nullptr;
        default: return &r;
    }
}

// The rule position just after the item at k, found without matching: counts and the keywords
// that take a following item are passed over together with that item, copy and set together
// with their target word too.
uint32_t skip_rule_item(const Series* rules, uint32_t k) {
    while (k < rules->length) {
        const Value& r = rules->cells[k];
        if (r.type == TYPE_INTEGER) {
            k++;
            continue;
        }
        switch (keyword_of(r)) {
            case KW_COPY:
            case KW_SET: k += 2; continue;
            case KW_TO:
            case KW_THRU:
            case KW_INTO:
            case KW_SOME:
            case KW_ANY:
            case KW_OPT:
            case KW_NOT:
            case KW_AND: k++; continue;
            default: return k + 1;
        }
    }
    return rules->length;
}

// ---- input ------------------------------------------------------------------------------------

bool at_tail(const ParseState* st) { return st->pos >= parse_tail(st); }

// The input as a series value at a position of the match (a mark).
Value input_at(const ParseState* st, int64_t pos) {
    return make_series(st->input.type, st->input.series, static_cast<uint32_t>(st->input.index + pos));
}

// What copy stores: none when nothing was consumed, else a new series of the matched part (a
// string from a string, a binary from a binary, a block from a block or paren).
Value copy_matched(const ParseState* st, int64_t from, int64_t to) {
    Series* s = st->input.series;
    int64_t start = st->input.index + from;
    int64_t end = st->input.index + to;
    if (end > s->length) end = s->length;  // a paren may have shortened the input
    if (to == from || start >= end) return make_none();
    TypeId type = st->input.type == TYPE_PAREN ? TYPE_BLOCK : st->input.type;
    return make_series(type, series_copy_part(s, static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)));
}

// What set stores: the element where the match began, or none when it began at the tail.
Value element_at(const ParseState* st, int64_t pos) {
    int64_t i = st->input.index + pos;
    return i < st->input.series->length ? st->input.series->cells[i] : make_none();
}

bool is_parsable_element(TypeId t) {
    return t == TYPE_STRING || t == TYPE_BINARY || t == TYPE_BLOCK || t == TYPE_PAREN;
}

}  // namespace

// ---- the engine -------------------------------------------------------------------------------

static bool parse_rules(ParseState* st, const Series* rules);
static bool match_in_frame(ParseState* st, RulesFrame* frame);
static bool run_item(ParseState* st, const Series* rules, uint32_t* rpos);
static bool parse_item(ParseState* st, const Series* rules, uint32_t* rpos);

// A count N: the item after it must match N times in a row; N below 1 matches nothing.
static bool parse_count(ParseState* st, const Series* rules, uint32_t* rpos, int64_t n) {
    if (n < 1) return true;
    int64_t entry = st->pos;
    uint32_t item = *rpos;
    for (int64_t i = 0; i < n; i++) {
        *rpos = item;
        int64_t before = st->pos;
        uint64_t effects = st->effects;
        parse_skip_space(st);
        if (!parse_item(st, rules, rpos)) {
            st->pos = entry;
            *rpos = item;
            return false;
        }
        // A repetition that moved nothing and changed nothing left every input of the next
        // one as it was, so the remaining repetitions would all do the same: stop early, so
        // that a huge count over an empty match does not spin.
        if (st->pos == before && st->effects == effects) break;
    }
    return true;
}

// Whether the literal at rules[item] is known to fail at the input position (see RunStop).
[[gnu::always_inline]] inline static bool run_stopped_here(const ParseState* st, const Series* rules, uint32_t item) {
    const RunStop& stop = st->run_stop;
    return stop.pos == st->pos && stop.rules == rules && stop.item == item && stop.effects == st->effects;
}

// some, any or opt over the literal at rules[item], matched directly: nothing runs between
// repetitions that could change what a rule word stands for. Written out where it is used, as
// it lies on the path of every repeated literal of a sequence.
[[gnu::always_inline]] inline static bool repeat_literal(ParseState* st, const Series* rules, uint32_t item,
                                                        const Value& literal, Keyword kw) {
    int64_t count = parse_match_repeated(st, literal, kw == KW_OPT);
    if (kw != KW_OPT && (literal.type == TYPE_BITSET || literal.type == TYPE_CHAR))
        st->run_stop = RunStop{rules, item, st->pos, st->effects};
    return kw != KW_SOME || count > 0;
}

// some, any or opt over the item at rules[item] when that item is a literal: true, with the
// outcome in *matched and *rpos just past the literal (one cell, whether it matched or not).
// False, changing nothing, for any other item.
[[gnu::always_inline]] inline static bool repeat_if_literal(ParseState* st, const Series* rules, uint32_t item,
                                                           Keyword kw, uint32_t* rpos, bool* matched) {
    if (run_stopped_here(st, rules, item)) {
        *rpos = item + 1;
        *matched = kw != KW_SOME;
        return true;
    }
    const Value* literal = item_literal(rules, item);
    if (!literal) return false;
    *rpos = item + 1;
    *matched = repeat_literal(st, rules, item, *literal, kw);
    return true;
}

// Counts one more rule item running inside the others and checks the machine stack, as
// parse_item does for every item; the caller counts it out again when the item is done.
static void begin_item(ParseState* st) {
    if (++st->depth > LIMIT_PARSE_DEPTH) raise_error("stack-overflow");
    check_stack();
}

// Runs a rule block as one rule item.
static bool enter_rules(ParseState* st, const Series* sub) {
    begin_item(st);
    bool matched = parse_rules(st, sub);
    st->depth--;
    return matched;
}

// The rule block the rule cell r runs when it is an item of its own: a block, or a rule word
// whose value is a block. Null for every other item.
static const Series* item_rule_block(const Value& r) {
    if (r.type == TYPE_BLOCK) return r.series;
    if (r.type != TYPE_WORD || keyword_of(r) != NOT_A_KEYWORD) return nullptr;
    const Value* target = rule_word_target(r);
    return target->type == TYPE_BLOCK ? target->series : nullptr;
}

// some, any and opt over an item that is not a literal. Each repetition reads the item afresh,
// as a paren of the last one may have changed it. A rule block is matched within this loop, in
// a frame the repetitions share, without a call per repetition; anything else runs through
// run_item. Every repetition is one item deeper than the keyword and runs from this machine
// frame, so the depth limit and the machine stack are checked once for all of them.
static bool repeat_item(ParseState* st, const Series* rules, uint32_t* rpos, Keyword kw) {
    uint32_t item = *rpos;
    int64_t last = st->pos;
    uint32_t after = 0;  // the rule position after the last repetition that matched, 0 until one has
    begin_item(st);
    // The input is the same at every repetition, as into puts back the input it entered.
    RulesFrame frame{nullptr, st->input.series, st->input.index, 0, 0, st->frames};
    for (;;) {
        parse_skip_space(st);
        const Series* sub = item < rules->length ? item_rule_block(rules->cells[item]) : nullptr;
        uint32_t next = item + 1;
        bool matched;
        if (sub) {
            frame.rules = sub;
            frame.pos = st->pos;
            frame.effects = st->effects;
            matched = match_in_frame(st, &frame);
        } else {
            next = item;
            matched = run_item(st, rules, &next);
        }
        if (!matched) {
            st->pos = last;
            break;
        }
        after = next;
        if (kw == KW_OPT || st->pos == last) break;
        last = st->pos;
    }
    st->depth--;
    *rpos = after ? after : skip_rule_item(rules, item);
    return kw != KW_SOME || after;
}

// some, any and opt: greedy repetition that never gives back, and stops at the first
// repetition that consumes nothing.
static bool parse_repeat(ParseState* st, const Series* rules, uint32_t* rpos, Keyword kw) {
    bool matched;
    if (repeat_if_literal(st, rules, *rpos, kw, rpos, &matched)) return matched;
    return repeat_item(st, rules, rpos, kw);
}

// to and thru: the first position from here (the tail included) where the item matches;
// to stops before the match, thru after it.
static bool parse_search(ParseState* st, const Series* rules, uint32_t* rpos, bool thru) {
    uint32_t item = *rpos;
    int64_t entry = st->pos;
    if (const Value* literal = item_literal(rules, item)) {
        int64_t length = 0;
        int64_t at = parse_find_literal(st, *literal, entry, &length);
        if (at >= 0) {
            *rpos = item + 1;
            st->pos = thru ? at + length : at;
            return true;
        }
        if (at == -1) return false;
    }
    for (int64_t p = entry; p <= parse_tail(st); p++) {
        *rpos = item;
        st->pos = p;
        if (parse_item(st, rules, rpos)) {
            if (!thru) st->pos = p;
            return true;
        }
    }
    st->pos = entry;
    *rpos = item;
    return false;
}

// copy and set: a target word, then an item whose match the word receives. A target that is
// missing or is not a word makes the item fail.
static bool parse_capture(ParseState* st, const Series* rules, uint32_t* rpos, bool set) {
    if (set && st->chars) raise_error("invalid-arg", "set");
    uint32_t target_at = *rpos;
    if (target_at >= rules->length) return false;
    Value target = rules->cells[target_at];
    if (target.type != TYPE_WORD) return false;
    *rpos = target_at + 1;
    int64_t start = st->pos;
    if (!parse_item(st, rules, rpos)) {
        st->pos = start;
        return false;
    }
    set_rule_word(st, target, set ? element_at(st, start) : copy_matched(st, start, st->pos));
    return true;
}

// not and and: run the item, then put the input back; not succeeds when the item failed and
// resumes after the item as skip_rule_item finds it.
static bool parse_lookahead(ParseState* st, const Series* rules, uint32_t* rpos, bool negate) {
    uint32_t item = *rpos;
    int64_t start = st->pos;
    bool matched = parse_item(st, rules, rpos);
    st->pos = start;
    if (!negate) return matched;
    if (matched) return false;
    *rpos = skip_rule_item(rules, item);
    return true;
}

// into: the element here, a string, binary, block or paren, must match the rule block after
// into as a whole input of its own; the outer input then moves past the element.
static bool parse_into(ParseState* st, const Series* rules, uint32_t* rpos) {
    uint32_t at = *rpos;
    if (at >= rules->length) return false;
    Value sub = rules->cells[at];
    *rpos = at + 1;
    if (sub.type != TYPE_BLOCK || st->chars || at_tail(st)) return false;
    Value element = st->input.series->cells[st->input.index + st->pos];
    if (!is_parsable_element(element.type)) return false;
    Value outer = st->input;
    int64_t outer_pos = st->pos;
    st->input = element;
    st->chars = element.type == TYPE_STRING || element.type == TYPE_BINARY;
    st->skip_space = st->chars && !(st->flags & PARSE_NO_SKIP);
    st->pos = 0;
    st->run_stop.rules = nullptr;  // its positions were in the outer input
    bool matched = parse_rules(st, sub.series) && st->pos == parse_tail(st);
    st->input = outer;
    st->run_stop.rules = nullptr;  // its positions were in the element
    st->chars = false;  // into runs on block and paren input only
    st->skip_space = false;
    st->pos = matched ? outer_pos + 1 : outer_pos;
    return matched;
}

static bool parse_keyword(ParseState* st, const Series* rules, uint32_t* rpos, Keyword kw) {
    switch (kw) {
        case KW_END: return at_tail(st);
        case KW_NONE: return true;
        case KW_SKIP:
            if (at_tail(st)) return false;
            st->pos++;
            return true;
        case KW_SOME:
        case KW_ANY:
        case KW_OPT: return parse_repeat(st, rules, rpos, kw);
        case KW_TO: return parse_search(st, rules, rpos, false);
        case KW_THRU: return parse_search(st, rules, rpos, true);
        case KW_COPY: return parse_capture(st, rules, rpos, false);
        case KW_SET: return parse_capture(st, rules, rpos, true);
        case KW_NOT: return parse_lookahead(st, rules, rpos, true);
        case KW_AND: return parse_lookahead(st, rules, rpos, false);
        case KW_INTO: return parse_into(st, rules, rpos);
        default: return false;
    }
}

// A paren of the rules runs its code where it stands, walked in the engine's frame. The code
// may change the rules, so the paren's series and position are read before it runs.
static bool run_paren(ParseState* st, const Value& paren) {
    Series* code = paren.series;
    uint32_t index = paren.index;
    st->effects++;
    check_stack();
    eval_walk_here(code, index);
    return true;
}

// One rule item at the rule position, with the items a keyword or count takes after it.
static bool run_item(ParseState* st, const Series* rules, uint32_t* rpos) {
    uint32_t i = *rpos;
    if (i >= rules->length) return false;
    const Value& r = rules->cells[i];
    *rpos = i + 1;
    switch (r.type) {
        case TYPE_INTEGER: return parse_count(st, rules, rpos, r.integer);
        case TYPE_BLOCK: return parse_rules(st, r.series);
        case TYPE_SET_WORD: set_rule_word(st, r, input_at(st, st->pos)); return true;
        case TYPE_PAREN: return run_paren(st, r);
        case TYPE_WORD: {
            Keyword kw = keyword_of(r);
            if (kw != NOT_A_KEYWORD) return parse_keyword(st, rules, rpos, kw);
            const Value* target = rule_word_target(r);
            if (target->type == TYPE_BLOCK) return parse_rules(st, target->series);
            return parse_match_value(st, *target);
        }
        default: return parse_match_value(st, r);  // literals, get-words, lit-words, datatypes
    }
}

static bool parse_item(ParseState* st, const Series* rules, uint32_t* rpos) {
    begin_item(st);
    bool matched = run_item(st, rules, rpos);
    st->depth--;
    return matched;
}

// Refuses one more rule item when LIMIT_PARSE_DEPTH items already run inside one another, as
// parse_item does.
static void check_parse_depth(const ParseState* st) {
    if (st->depth >= LIMIT_PARSE_DEPTH) raise_error("stack-overflow");
}

// Runs run(&position) for the sequence loop on a rule position of its own, as parse_item and
// repeat_item are called out of line: the loop's position is then never passed out of line
// and stays in a register.
template <typename Run>
[[gnu::always_inline]] inline static bool with_own_position(uint32_t* rpos, Run run) {
    uint32_t at = *rpos;
    bool matched = run(&at);
    *rpos = at;
    return matched;
}

// A rule word of a sequence that is not |, after the whitespace before it: some, any or opt,
// a literal (the word's value) or a rule block are run here as run_item would run them.
[[gnu::always_inline]] inline static bool match_sequence_word(ParseState* st, const Series* rules, uint32_t* rpos,
                                                             const Value& r) {
    uint32_t at = *rpos;
    Keyword kw = keyword_of(r);
    if (kw == KW_SOME || kw == KW_ANY || kw == KW_OPT) {
        check_parse_depth(st);
        bool matched;
        if (repeat_if_literal(st, rules, at + 1, kw, rpos, &matched)) return matched;
        st->depth++;
        check_stack();
        *rpos = at + 1;
        matched = with_own_position(rpos, [&](uint32_t* own) { return repeat_item(st, rules, own, kw); });
        st->depth--;
        return matched;
    }
    if (kw != NOT_A_KEYWORD) return with_own_position(rpos, [&](uint32_t* own) { return parse_item(st, rules, own); });
    const Value* target = rule_word_target(r);
    *rpos = at + 1;
    if (target->type == TYPE_BLOCK) return enter_rules(st, target->series);
    check_parse_depth(st);
    return parse_match_value(st, *target);
}

// One item of a sequence that is not |, after the whitespace before it. The commonest kinds
// are run here as run_item would run them, without the call through parse_item: words as
// match_sequence_word runs them, a literal, a rule block and a paren. The depth limit is
// checked where parse_item would check it; the machine stack where anything may recurse.
[[gnu::always_inline]] inline static bool match_sequence_item(ParseState* st, const Series* rules, uint32_t* rpos,
                                                             const Value& r) {
    uint32_t at = *rpos;
    if (r.type == TYPE_WORD) return match_sequence_word(st, rules, rpos, r);
    switch (r.type) {
        case TYPE_INTEGER:
        case TYPE_SET_WORD: return with_own_position(rpos, [&](uint32_t* own) { return parse_item(st, rules, own); });
        case TYPE_BLOCK: *rpos = at + 1; return enter_rules(st, r.series);
        case TYPE_PAREN:  // run_paren checks the machine stack
            check_parse_depth(st);
            *rpos = at + 1;
            return run_paren(st, r);
        default:
            check_parse_depth(st);
            *rpos = at + 1;
            return parse_match_value(st, r);
    }
}

// Where matching the rule block begins: at its first cell, or at its second alternative when
// the first is `some LITERAL` and the remembered run says the literal fails here. A rule block
// changes only when a paren runs, so while the run is remembered its cells are as they were
// when the run's keyword ran from the first of them (any [some digits | ...]). Skipping the
// alternative checks the depth limit as its first item would; with whitespace skipping the
// run stopped where the item would begin, after the whitespace, so that case is left alone.
[[gnu::always_inline]] inline static uint32_t first_alternative(const ParseState* st, const Series* rules) {
    if (!run_stopped_here(st, rules, 1) || st->skip_space) return 0;
    const Value* cells = rules->cells;
    if (rules->length < 3 || keyword_of(cells[0]) != KW_SOME || is_bar(cells[1]) || !is_bar(cells[2])) return 0;
    check_parse_depth(st);
    return 3;
}

// Alternatives separated by | and, within one, a sequence of items. An alternative that fails
// puts the input back and the next one is tried; the first that succeeds decides, even when it
// stops short of the tail.
[[gnu::always_inline]] inline static bool match_alternatives(ParseState* st, const Series* rules) {
    uint32_t rpos = first_alternative(st, rules);
    for (;;) {
        int64_t alt_start = st->pos;
        uint32_t alt_rule = rpos;
        for (;;) {
            if (rpos >= rules->length) return true;
            const Value& r = rules->cells[rpos];
            if (is_bar(r)) return true;
            parse_skip_space(st);
            if (!match_sequence_item(st, rules, &rpos, r)) break;
        }
        st->pos = alt_start;
        uint32_t k = alt_rule;
        while (k < rules->length && !is_bar(rules->cells[k])) k++;
        if (k >= rules->length) return false;
        rpos = k + 1;
    }
}

// Frames entered since the last effect hold the same words and input as now; one of them on
// the same rule block at the same place means the match has started over without a change.
static void refuse_repetition(const RulesFrame& frame) {
    for (const RulesFrame* f = frame.outer; f && f->effects == frame.effects; f = f->outer) {
        if (f->rules == frame.rules && f->input == frame.input && f->input_index == frame.input_index &&
            f->pos == frame.pos)
            raise_error("stack-overflow");
    }
}

// A rule block matched in a frame the caller has filled in with the block and the input, the
// position and the effects now. Written out wherever it is used: in parse_rules, and in the
// loop that repeats a block.
[[gnu::always_inline]] inline static bool match_in_frame(ParseState* st, RulesFrame* frame) {
    refuse_repetition(*frame);
    st->frames = frame;
    bool matched = match_alternatives(st, frame->rules);
    st->frames = frame->outer;
    return matched;
}

// A rule block matched at the input position now, in a frame of its own.
static bool parse_rules(ParseState* st, const Series* rules) {
    RulesFrame frame{rules, st->input.series, st->input.index, st->pos, st->effects, st->frames};
    return match_in_frame(st, &frame);
}

// ---- the native -------------------------------------------------------------------------------

void n_parse(Value* result, Value* args, int count) {
    Value input = args[0];
    Value rules = args[1];
    bool all = native_flag(args, count, native_cell(SPEC_PARSE, "/all"));
    bool case_sensitive = native_flag(args, count, native_cell(SPEC_PARSE, "/case"));
    *result = make_logic(false);
    if (input.type != TYPE_STRING && input.type != TYPE_BINARY && input.type != TYPE_BLOCK) return;
    if (all && (rules.type == TYPE_STRING || rules.type == TYPE_BINARY || rules.type == TYPE_CHAR)) {
        // Splitting cuts text: a block input has nothing to cut and answers false.
        if (input.type != TYPE_BLOCK) *result = parse_split(input, rules);
        return;
    }
    if (rules.type != TYPE_BLOCK) return;
    intern_rule_names();
    ParseState st{};
    st.input = input;
    st.chars = input.type != TYPE_BLOCK;
    st.flags = (case_sensitive ? PARSE_CASE : 0) | (all ? PARSE_NO_SKIP : 0);
    st.skip_space = st.chars && !all;
    // The tail test is exact: whitespace after the last item is not skipped before it.
    bool matched = parse_rules(&st, rules.series);
    *result = make_logic(matched && st.pos == parse_tail(&st));
}
