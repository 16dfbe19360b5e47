// Native shortcuts for the hottest script functions of the base library.
//
// After start-up, `append` is a script function whose body calls tail, insert, head and either:
// seven calls and two block walks for every appended value. `join`, `repend` and `rejoin` make
// as many calls again, and `replace` several for every hit. Their shortcuts do the same work
// natively, calling the natives the bodies call where they need them. A shortcut is taken
// only while nothing a script could change has changed: the body still holds exactly the cells
// it held at start-up (at every depth), and every word the body looks up outside its frame
// still holds, where the body finds it, what it held then. Any other case, and any argument a
// shortcut does not cover (ports, bitsets, non-series, replacement functions ...), runs the
// script body as usual, so results and errors are those of the body.
#include "lang/shortcut.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/mold.h"
#include "natives/checksum.h"
#include "natives/search.h"
#include "natives/series.h"

namespace {

// One series of the body (the body itself or a block, paren or path inside it) as it was when
// the shortcut was attached.
struct BodySeries {
    Series* series;
    uint32_t length;
    Value* cells;  // a copy of its cells
    bool path;     // a path's: only its first word is looked up
};

// A word the body looks up outside its frame: where the lookup starts (the word's binding, or
// the frame's parent for an unbound word).
struct GuardedWord {
    Symbol* name;
    Context* start;
};

// What a shortcut checks before it runs: the body's series, the frame's size and the words the
// body looks up. The records live in collected memory, so the values they hold stay alive: a
// native dropped by the script cannot be collected and another record made at its address.
struct Guard {
    Value body;
    uint32_t frame_count;
    int series_count;
    BodySeries* series;
    int word_count;
    GuardedWord* words;
    Value* held;           // the value of each word at start-up
    Value** slots;         // where the words resolved at layout epoch slots_epoch
    uint64_t slots_epoch;  //   (0: not yet)
    Function* natives[8];  // natives and functions a shortcut calls itself, in its own order
};

// Room for the cells of the natives shortcuts call: their arguments and refinements, and the
// cell of none after them.
constexpr int LIMIT_SHORTCUT_CELLS = 8;

// The body's shape was checked against a known text first, so it holds no cycles.
int count_series(Series* s) {
    int n = 1;
    for (uint32_t i = 0; i < s->length; i++) {
        if (is_any_block(s->cells[i].type)) n += count_series(s->cells[i].series);
    }
    return n;
}

void record_series(Series* s, bool path, BodySeries* out, int* n) {
    Value* copy = mem_new<Value>(s->length);
    memcpy(static_cast<void*>(copy), s->cells, sizeof(Value) * s->length);
    out[(*n)++] = BodySeries{s, s->length, copy, path};
    for (uint32_t i = 0; i < s->length; i++) {
        TypeId t = s->cells[i].type;
        if (is_any_block(t)) record_series(s->cells[i].series, is_any_path(t), out, n);
    }
}

// Adds a word of the body to words unless the frame holds it or it is there already. False
// when it is a set-word outside the frame (the body would store there), or does not name a
// function or native (the guard compares functions only).
bool guard_word(const Function* f, const Value& word, std::vector<GuardedWord>* words, std::vector<Value>* held) {
    Context* frame = f->frame;
    if (word.word.binding == frame || (!word.word.binding && ctx_find(frame, word.word.sym) >= 0)) return true;
    if (word.type == TYPE_SET_WORD) return false;
    Context* start = word.word.binding ? word.word.binding : frame->parent;
    for (const GuardedWord& w : *words) {
        if (w.name == word.word.sym && w.start == start) return true;
    }
    const Value* slot = ctx_resolve(start, word.word.sym);
    if (!slot || !is_any_function(slot->type)) return false;
    words->push_back(GuardedWord{word.word.sym, start});
    held->push_back(*slot);
    return true;
}

// The words the recorded series look up: words, get-words and set-words of blocks and parens,
// and the first word of a path (the rest of a path are refinements and selectors).
bool collect_words(const Function* f, const Guard* guard, std::vector<GuardedWord>* words,
                   std::vector<Value>* held) {
    for (int i = 0; i < guard->series_count; i++) {
        const BodySeries& b = guard->series[i];
        uint32_t looked_up = b.path ? std::min<uint32_t>(b.length, 1) : b.length;
        for (uint32_t k = 0; k < looked_up; k++) {
            const Value& cell = b.cells[k];
            bool looks_up = cell.type == TYPE_WORD || cell.type == TYPE_GET_WORD || cell.type == TYPE_SET_WORD;
            if (looks_up && !guard_word(f, cell, words, held)) return false;
        }
    }
    return true;
}

// Records f's body and the words it looks up; null when a word names no function or the body
// stores outside its frame.
Guard* make_guard(const Function* f) {
    Guard* guard = mem_new<Guard>();
    guard->body = f->body;
    guard->frame_count = f->frame->count;
    guard->series = mem_new<BodySeries>(count_series(f->body.series));
    record_series(f->body.series, false, guard->series, &guard->series_count);
    std::vector<GuardedWord> words;
    std::vector<Value> held;
    if (!collect_words(f, guard, &words, &held)) return nullptr;
    guard->word_count = static_cast<int>(words.size());
    guard->words = mem_new<GuardedWord>(words.size());
    std::copy(words.begin(), words.end(), guard->words);
    guard->held = mem_new<Value>(held.size());
    std::copy(held.begin(), held.end(), guard->held);
    guard->slots = mem_new<Value*>(words.size());
    return guard;
}

// A function a shortcut calls itself where the body calls it: the word the body names it by,
// and the number of arguments the call passes (its refinements not given). A shortcut that
// fills other cells names the native's routine, or the script function's own shortcut, which
// fix what those cells are.
struct Wanted {
    const char* name;
    int args;
    NativeRoutine routine = nullptr;
    ShortcutRoutine shortcut = nullptr;
};

// Fills guard->natives with the functions the guarded words held at start-up, in the order
// wanted; false when one is missing or not as wanted.
bool find_natives(Guard* guard, std::initializer_list<Wanted> wanted) {
    int n = 0;
    for (const Wanted& w : wanted) {
        Function* fn = nullptr;
        for (int i = 0; i < guard->word_count; i++) {
            if (strcmp(guard->words[i].name->text, w.name) == 0) fn = guard->held[i].func;
        }
        if (!fn || fn->arg_count != w.args || fn->cell_count >= LIMIT_SHORTCUT_CELLS) return false;
        if (w.routine && (!fn->is_native || fn->routine != w.routine)) return false;
        if (w.shortcut && fn->shortcut != w.shortcut) return false;
        guard->natives[n++] = fn;
    }
    return true;
}

// Calls a function whose cells after the first few are none (refinements not given), as a
// call with those arguments gathers it.
Value call_on(Function* fn, std::initializer_list<Value> first) {
    Value cells[LIMIT_SHORTCUT_CELLS] = {};
    std::copy(first.begin(), first.end(), cells);
    return call_invoke(fn, cells, fn->cell_count);
}

// A frame's end of a call: a return pending from the body is the call's result.
void take_return(Value* result) {
    if (g.pending_exit != EXIT_RETURN) return;
    g.pending_exit = EXIT_NONE;
    *result = g.exit_value;
    g.exit_value = make_none();
}

// Until the body is handed out (run, or given to script code by reflection), nothing but the
// function holds its series, so they are as recorded. After that the cells are compared byte
// for byte: a cell stored again with an equal value may differ in bytes no reader looks at,
// which only sends the call down the script path. The guarded words must hold the functions
// they held. Written out in each shortcut for its fixed number of words (the loop unrolled): it
// is most of what a short call of one costs.
template <int WORDS>
[[gnu::always_inline]] inline bool guard_holds(const Function* f, Guard* guard) {
    if (f->body.series != guard->body.series || f->body.index != guard->body.index) return false;
    if (f->body_handed_out) {
        for (int i = 0; i < guard->series_count; i++) {
            const BodySeries& b = guard->series[i];
            if (b.series->length != b.length || memcmp(b.series->cells, b.cells, sizeof(Value) * b.length) != 0) {
                return false;
            }
        }
    }
    // Words the frame does not hold resolve from its parent: the frame's names are fixed
    // while its size is (calls cut it back to this size when they return).
    // Which slots the words name changes only with the context layout epoch.
    if (f->frame->count != guard->frame_count) return false;
    if (guard->slots_epoch != ctx_layout_epoch) {
        for (int i = 0; i < WORDS; i++) {
            guard->slots[i] = ctx_resolve(guard->words[i].start, guard->words[i].name);
            if (!guard->slots[i]) return false;
        }
        guard->slots_epoch = ctx_layout_epoch;
    }
    for (int i = 0; i < WORDS; i++) {
        const Value* slot = guard->slots[i];
        if (slot->type != guard->held[i].type || slot->func != guard->held[i].func) return false;
    }
    return true;
}

// What a shortcut was written for: the argument layout of a script function, the 24-bit
// checksum of its molded body, and the number of words that body looks up outside its frame.
struct Written {
    const char* name;
    int args;
    int refinements;
    uint32_t body_checksum;
    int words;
};

// The guard of the function a global word holds, when it is what the shortcut was written
// for; null otherwise.
Guard* guard_for(const Written& written, Function** out) {
    Value* slot = ctx_resolve(g.global, intern(written.name));
    if (!slot || slot->type != TYPE_FUNCTION) return nullptr;
    Function* f = slot->func;
    if (f->arg_count != written.args || f->ref_count != written.refinements ||
        f->cell_count != written.args + written.refinements || !is_any_block(f->body.type)) {
        return nullptr;
    }
    std::string text = mold_text(f->body, true);
    if (checksum_crc24(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())) !=
        written.body_checksum) {
        return nullptr;
    }
    Guard* guard = make_guard(f);
    if (!guard || guard->word_count != written.words) return nullptr;
    *out = f;
    return guard;
}

void attach(Function* f, Guard* guard, ShortcutRoutine routine) {
    f->shortcut_guard = guard;
    f->shortcut = routine;
}

// ---- append -----------------------------------------------------------------------------------

// append's body, molded: [head either only [insert/only tail series :value] [insert tail series
// :value]]; it looks up head, either, insert and tail.
constexpr Written APPEND = {"append", 2, 1, 4004075, 4};

enum { APPEND_TAIL, APPEND_INSERT, APPEND_HEAD };

// Targets the natives insert into without evaluating anything or raising for the value.
bool plain_series(TypeId t) {
    return t == TYPE_BLOCK || t == TYPE_PAREN || t == TYPE_BINARY || is_any_string(t);
}

// The two commonest appends, done at the tail as insert would do them there: one value into a
// block or paren, and a string's characters into a text series (not its own: growth would move
// them). False leaves everything else to insert.
bool append_directly(const Value& target, const Value& value, bool only) {
    Series* s = target.series;
    if ((target.type == TYPE_BLOCK || target.type == TYPE_PAREN) && (only || value.type != TYPE_BLOCK)) {
        series_check_growth(s, uint64_t(s->length) + 1, "insert");
        series_append_value(s, value);
        return true;
    }
    if (is_any_string(target.type) && value.type == TYPE_STRING && value.series != s) {
        uint32_t n = series_remaining(value);
        series_check_growth(s, uint64_t(s->length) + n, "insert");
        series_append_bytes(s, value.series->bytes + std::min(value.index, value.series->length), n);
        return true;
    }
    return false;
}

// append series value /only: head insert[/only] tail series :value.
bool append_shortcut(const Function* f, Value* result, Value* args, int count) {
    Guard* guard = static_cast<Guard*>(f->shortcut_guard);
    if (count < 3 || !guard_holds<APPEND.words>(f, guard)) return false;
    if (append_directly(args[0], args[1], is_true(args[2]))) {
        *result = make_series(args[0].type, args[0].series, 0);
        return true;
    }
    if (!plain_series(args[0].type)) return false;
    Value target = call_on(guard->natives[APPEND_TAIL], {args[0]});
    // insert's cells: series, value, /part and its range, /only, /dup and its count.
    Value insert_cells[8] = {target, args[1]};
    if (is_true(args[2])) insert_cells[4] = make_logic(true);
    Value inserted = call_native(guard->natives[APPEND_INSERT], insert_cells, 7);
    *result = call_on(guard->natives[APPEND_HEAD], {inserted});
    return true;
}

void attach_append() {
    Function* f = nullptr;
    Guard* guard = guard_for(APPEND, &f);
    if (guard && find_natives(guard, {{"tail", 1}, {"insert", 2, n_insert}, {"head", 1}})) {
        attach(f, guard, append_shortcut);
    }
}

// ---- repend and join --------------------------------------------------------------------------

// repend's body, molded: [either only [append/only series reduce :value] [append series reduce
// :value]]; it looks up either, append and reduce.
constexpr Written REPEND = {"repend", 2, 1, 249542, 3};
enum { REPEND_REDUCE, REPEND_APPEND };

// repend series value /only: the value reduced, then appended by whatever append is.
bool repend_shortcut(const Function* f, Value* result, Value* args, int count) {
    Guard* guard = static_cast<Guard*>(f->shortcut_guard);
    if (count < 3 || !guard_holds<REPEND.words>(f, guard)) return false;
    Value reduced = call_on(guard->natives[REPEND_REDUCE], {args[1]});
    *result = call_on(guard->natives[REPEND_APPEND], {args[0], reduced, is_true(args[2]) ? make_logic(true) : make_none()});
    take_return(result);
    return true;
}

void attach_repend() {
    Function* f = nullptr;
    Guard* guard = guard_for(REPEND, &f);
    if (guard && find_natives(guard, {{"reduce", 1}, {"append", 2, nullptr, append_shortcut}})) {
        attach(f, guard, repend_shortcut);
    }
}

// join's body, molded: [value: either series? :value [copy value] [form :value] repend value
// :rest]; it looks up either, series?, copy, form and repend.
constexpr Written JOIN = {"join", 2, 0, 8545123, 5};
enum { JOIN_SERIES_Q, JOIN_COPY, JOIN_FORM, JOIN_REPEND };

// join value rest: a copy of value when it is a series, else its form, then repend of rest.
bool join_shortcut(const Function* f, Value* result, Value* args, int count) {
    Guard* guard = static_cast<Guard*>(f->shortcut_guard);
    if (count < 2 || !guard_holds<JOIN.words>(f, guard)) return false;
    bool series = is_true(call_on(guard->natives[JOIN_SERIES_Q], {args[0]}));
    Value base = call_on(guard->natives[series ? JOIN_COPY : JOIN_FORM], {args[0]});
    *result = call_on(guard->natives[JOIN_REPEND], {base, args[1]});
    take_return(result);
    return true;
}

void attach_join() {
    Function* f = nullptr;
    Guard* guard = guard_for(JOIN, &f);
    if (guard && find_natives(guard, {{"series?", 1}, {"copy", 1}, {"form", 1}, {"repend", 2, nullptr, repend_shortcut}})) {
        attach(f, guard, join_shortcut);
    }
}

// rejoin's body, molded: [if empty? block: reduce block [return block] append either series?
// first block [copy first block] [form first block] next block]; it looks up if, empty?,
// reduce, return, append, either, series?, first, copy, form and next.
constexpr Written REJOIN = {"rejoin", 1, 0, 6901111, 11};
enum { REJOIN_REDUCE, REJOIN_EMPTY_Q, REJOIN_FIRST, REJOIN_SERIES_Q, REJOIN_COPY, REJOIN_FORM, REJOIN_NEXT, REJOIN_APPEND };

// rejoin block: the block reduced; when empty, that; else a copy of its first value (its form
// unless a series) with the rest appended.
bool rejoin_shortcut(const Function* f, Value* result, Value* args, int count) {
    Guard* guard = static_cast<Guard*>(f->shortcut_guard);
    if (count < 1 || args[0].type != TYPE_BLOCK || !guard_holds<REJOIN.words>(f, guard)) return false;
    Function** natives = guard->natives;
    Value block = call_on(natives[REJOIN_REDUCE], {args[0]});
    // A break or return in the block: the body's walk stops after its first expression, which
    // calls nothing that could be told apart.
    if (g.pending_exit != EXIT_NONE) {
        *result = make_none();
    } else if (is_true(call_on(natives[REJOIN_EMPTY_Q], {block}))) {
        *result = block;
    } else {
        Value first = call_on(natives[REJOIN_FIRST], {block});
        bool series = is_true(call_on(natives[REJOIN_SERIES_Q], {first}));
        Value base = call_on(natives[series ? REJOIN_COPY : REJOIN_FORM], {first});
        Value rest = call_on(natives[REJOIN_NEXT], {block});
        *result = call_on(natives[REJOIN_APPEND], {base, rest});
    }
    take_return(result);
    return true;
}

void attach_rejoin() {
    Function* f = nullptr;
    Guard* guard = guard_for(REJOIN, &f);
    if (guard && find_natives(guard, {{"reduce", 1},
                                      {"empty?", 1},
                                      {"first", 1},
                                      {"series?", 1},
                                      {"copy", 1},
                                      {"form", 1},
                                      {"next", 1},
                                      {"append", 2, nullptr, append_shortcut}})) {
        attach(f, guard, rejoin_shortcut);
    }
}

// ---- replace ----------------------------------------------------------------------------------

// replace's body (lang/boot/00-boot-block.zv), as tests/lang/replace_shortcut.cases checks
// its checksum; it looks up 27 words outside its frame.
constexpr Written REPLACE = {"replace", 3, 3, 6949546, 27};

// Argument cells of replace: target search replace /all /case /tail.
enum { REPLACE_TARGET, REPLACE_SEARCH, REPLACE_WITH, REPLACE_ALL, REPLACE_CASE, REPLACE_TAIL, REPLACE_CELLS };

// Texts whose pieces append as their bare text (a tag's would gain brackets).
bool plain_text(TypeId t) {
    return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_EMAIL || t == TYPE_ISSUE;
}

// The bytes a string or char argument stands for; a char as the one-character string the body
// forms of it.
std::string text_of(const Value& v) {
    if (v.type == TYPE_CHAR) return std::string(1, static_cast<char>(v.ch));
    return std::string(reinterpret_cast<const char*>(v.series->bytes) + std::min(v.index, v.series->length),
                       series_remaining(v));
}

// replace of a string or char by a string or char in a plain text, every hit (with /all) or
// the first: the hits are found as the body's find finds them, one after the other, and the
// text from the first hit to the end of the last is changed once. Changing hits one by one
// gives the same text, since nothing runs between the changes: the body does that when the
// lengths agree, and gathers the pieces (as here) when they differ.
bool replace_shortcut(const Function* f, Value* result, Value* args, int count) {
    if (count < REPLACE_CELLS) return false;
    const Value& target = args[REPLACE_TARGET];
    const Value& search = args[REPLACE_SEARCH];
    const Value& with = args[REPLACE_WITH];
    if (!plain_text(target.type)) return false;
    if (search.type != TYPE_CHAR && (search.type != TYPE_STRING || search.series == target.series)) return false;
    if (with.type != TYPE_CHAR && (with.type != TYPE_STRING || with.series == target.series)) return false;
    if (search.type == TYPE_STRING && series_remaining(search) == 0) return false;
    if (!guard_holds<REPLACE.words>(f, static_cast<Guard*>(f->shortcut_guard))) return false;

    const std::string replacement = text_of(with);
    FindRequest req{};
    req.series = target;
    req.value = search.type == TYPE_CHAR ? make_string_n(TYPE_STRING, text_of(search).data(), 1) : search;
    req.case_sensitive = is_true(args[REPLACE_CASE]);
    const uint32_t len = series_remaining(req.value);
    const bool all = is_true(args[REPLACE_ALL]);
    Series* s = target.series;
    std::string out;
    uint32_t from = target.index;
    for (Value at; (at = search_find(req)).type != TYPE_NONE;) {
        out.append(reinterpret_cast<const char*>(s->bytes) + from, at.index - from);
        out += replacement;
        from = at.index + len;
        req.series.index = from;
        if (!all) break;
    }
    *result = target;
    if (from == target.index) return true;
    // Past the limit the body's change raises its own error.
    uint64_t total = uint64_t(s->length) - (from - target.index) + out.size();
    if (total >= UINT32_MAX || total > SERIES_MAX_BYTES) return false;
    series_remove(s, target.index, from - target.index);
    series_insert_span(s, target.index, out.data(), static_cast<uint32_t>(out.size()));
    if (is_true(args[REPLACE_TAIL])) result->index = target.index + static_cast<uint32_t>(out.size());
    return true;
}

void attach_replace() {
    Function* f = nullptr;
    if (Guard* guard = guard_for(REPLACE, &f)) attach(f, guard, replace_shortcut);
}

}  // namespace

void shortcut_attach_all() {
    attach_append();
    attach_repend();
    attach_join();
    attach_rejoin();
    attach_replace();
}
