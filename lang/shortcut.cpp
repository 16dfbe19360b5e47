// Native shortcuts for the hottest script functions of the base library.
//
// After start-up, `append` is a script function whose body calls tail, insert, head and either:
// seven calls and two block walks for every appended value. `join`, `repend` and `rejoin` make
// as many calls again, and `replace` several for every hit. Their shortcuts do the same work
// natively, calling the functions the bodies call where they need them, while the guard of
// lang/shortcut_guard.h holds. Any other case, and any argument a shortcut does not cover
// (ports, bitsets, non-series, replacement functions ...), runs the script body as usual, so
// results and errors are those of the body.
#include "lang/shortcut.h"

#include <algorithm>
#include <string>

#include "core/state.h"
#include "lang/call.h"
#include "lang/native_specs.h"
#include "lang/shortcut_guard.h"
#include "natives/search.h"
#include "natives/series.h"

namespace {

// ---- append -----------------------------------------------------------------------------------

// append's body, molded: [head either only [insert/only tail series :value] [insert tail series
// :value]]; it looks up head, either, insert and tail.
constexpr ShortcutTarget APPEND = {"append", "series value /only", 4004075, 4};

enum { APPEND_TAIL, APPEND_INSERT, APPEND_HEAD };
constexpr int APPEND_SERIES = native_cell(APPEND.spec, "series");
constexpr int APPEND_VALUE = native_cell(APPEND.spec, "value");
constexpr int APPEND_ONLY = native_cell(APPEND.spec, "/only");

// Targets the natives insert into without evaluating anything or raising for the value.
bool plain_series(TypeId t) {
    return t == TYPE_BLOCK || t == TYPE_PAREN || t == TYPE_BINARY || is_any_string(t);
}

// The appends of text below when they need more than a few stores: growth of the target, the
// check of the limits that goes with it, a long copy. Out of line and called last, so that the
// common append makes no call and saves no register. A text's capacity always stays below the
// limits, so only growth can pass them.
[[gnu::noinline]] bool append_bytes_slowly(Series* s, const uint8_t* bytes, uint32_t n) {
    if (n > s->capacity - s->length) series_check_growth(s, uint64_t(s->length) + n, "insert");
    series_append_bytes(s, bytes, n);
    return true;
}

// Most bytes the inline append copies; more take a call of memcpy (see series_copy_bytes).
constexpr uint32_t APPEND_INLINE_BYTES = 16;

// append series value /only as the body does it: head insert[/only] tail series :value. Kept
// apart from the direct appends, whose calls then need no room for insert's cells.
[[gnu::noinline]] bool append_through_insert(ShortcutGuard* guard, Value* result, Value* args) {
    Value target = shortcut_call(guard->callees[APPEND_TAIL], {args[APPEND_SERIES]});
    // insert's cells: series, value, /part and its range, /only, /dup and its count.
    static_assert(native_cell(SPEC_INSERT, "count") + 2 <= 8, "insert's cells and the none after them fit");
    Value insert_cells[8] = {target, args[APPEND_VALUE]};
    if (is_true(args[APPEND_ONLY])) insert_cells[native_cell(SPEC_INSERT, "/only")] = make_logic(true);
    Value inserted = call_native(guard->callees[APPEND_INSERT], insert_cells, 7);
    *result = shortcut_call(guard->callees[APPEND_HEAD], {inserted});
    return true;
}

// append series value /only, once the guard holds. The two commonest appends are done here, at
// the tail as insert would do them there: one value into a block or paren, and a string's
// characters into a text series (not its own: growth would move them). The result, the target
// at its head, is written first. Every call below is the last thing done, so that the common
// append makes no call and saves no register. The /only flag matters for a block value alone.
[[gnu::always_inline]] inline bool append_guarded(ShortcutGuard* guard, Value* result, Value* args) {
    const Value &target = args[APPEND_SERIES], &value = args[APPEND_VALUE];
    Series* s = target.series;
    if (value.type == TYPE_STRING && is_any_string(target.type) && value.series != s) {
        *result = make_series(target.type, s, 0);
        uint32_t n = series_remaining(value);
        const uint8_t* bytes = value.series->bytes + value.series->length - n;
        if (n > APPEND_INLINE_BYTES || n > s->capacity - s->length) return append_bytes_slowly(s, bytes, n);
        series_append_bytes(s, bytes, n);
        return true;
    }
    bool one_value = value.type != TYPE_BLOCK || is_true(args[APPEND_ONLY]);
    if ((target.type == TYPE_BLOCK || target.type == TYPE_PAREN) && one_value) {
        *result = make_series(target.type, s, 0);
        return series_insert_at_tail(s, value, "insert");
    }
    if (!plain_series(target.type)) return false;
    return append_through_insert(guard, result, args);
}

// append when its guard has rechecks due: apart from the common call, which then makes no call
// before the append itself.
[[gnu::noinline]] bool append_rechecked(const Function* f, Value* result, Value* args) {
    ShortcutGuard* guard = static_cast<ShortcutGuard*>(f->shortcut_guard);
    if (!shortcut_guard_holds_rechecked<APPEND.words>(f, guard)) return false;
    return append_guarded(guard, result, args);
}

// append series value /only.
bool append_shortcut(const Function* f, Value* result, Value* args, int count) {
    ShortcutGuard* guard = static_cast<ShortcutGuard*>(f->shortcut_guard);
    switch (shortcut_guard_state<APPEND.words>(f, guard)) {
        case GUARD_FAILS: return false;
        case GUARD_TO_RECHECK: return append_rechecked(f, result, args);
        case GUARD_HOLDS: break;
    }
    return append_guarded(guard, result, args);
}

void attach_append() {
    Function* f = nullptr;
    ShortcutGuard* guard = shortcut_guard_for(APPEND, &f);
    if (guard && shortcut_find_callees(guard, {{"tail", 1}, {"insert", 2, n_insert}, {"head", 1}})) {
        shortcut_attach(f, guard, append_shortcut);
    }
}

// ---- repend and join --------------------------------------------------------------------------

// repend's body, molded: [either only [append/only series reduce :value] [append series reduce
// :value]]; it looks up either, append and reduce.
constexpr ShortcutTarget REPEND = {"repend", "series value /only", 249542, 3};
enum { REPEND_REDUCE, REPEND_APPEND };
constexpr int REPEND_SERIES = native_cell(REPEND.spec, "series");
constexpr int REPEND_VALUE = native_cell(REPEND.spec, "value");
constexpr int REPEND_ONLY = native_cell(REPEND.spec, "/only");

// repend series value /only: the value reduced, then appended by whatever append is.
bool repend_shortcut(const Function* f, Value* result, Value* args, int count) {
    ShortcutGuard* guard = static_cast<ShortcutGuard*>(f->shortcut_guard);
    if (!shortcut_guard_holds<REPEND.words>(f, guard)) return false;
    // The block is reduced where the body reduces it: in repend's frame.
    Value reduced = shortcut_call_in_frame(f, args, guard->callees[REPEND_REDUCE], {args[REPEND_VALUE]});
    // append's cells, as the append a shortcut calls has them (see attach_repend).
    Value only = is_true(args[REPEND_ONLY]) ? make_logic(true) : make_none();
    *result = shortcut_call(guard->callees[REPEND_APPEND], {args[REPEND_SERIES], reduced, only});
    shortcut_take_return(result);
    return true;
}

void attach_repend() {
    Function* f = nullptr;
    ShortcutGuard* guard = shortcut_guard_for(REPEND, &f);
    // While the guard holds, the frame keeps the size it had (see shortcut_guard_recheck).
    if (guard && shortcut_frame_fits(f) && shortcut_find_callees(guard, {{"reduce", 1}, {"append", 2, nullptr, append_shortcut}})) {
        shortcut_attach(f, guard, repend_shortcut);
    }
}

// join's body, molded: [value: either series? :value [copy value] [form :value] repend value
// :rest]; it looks up either, series?, copy, form and repend.
constexpr ShortcutTarget JOIN = {"join", "value rest", 8545123, 5};
enum { JOIN_SERIES_Q, JOIN_COPY, JOIN_FORM, JOIN_REPEND };
constexpr int JOIN_VALUE = native_cell(JOIN.spec, "value");
constexpr int JOIN_REST = native_cell(JOIN.spec, "rest");

// copy value, as the native copy (join's callee) does it, for text that a string is appended
// to next: made with room for the string, so that the append needs no second block.
Value copy_with_room_for(Function* copy, const Value& value, const Value& appended) {
    if (!is_any_string(value.type) || appended.type != TYPE_STRING) return shortcut_call(copy, {value});
    Series* s = value.series;
    uint32_t from = std::min(value.index, s->length);
    return make_series(value.type, series_copy_part(s, from, s->length - from, series_remaining(appended)));
}

// join value rest: a copy of value when it is a series, else its form, then repend of rest.
bool join_shortcut(const Function* f, Value* result, Value* args, int count) {
    ShortcutGuard* guard = static_cast<ShortcutGuard*>(f->shortcut_guard);
    if (!shortcut_guard_holds<JOIN.words>(f, guard)) return false;
    bool series = is_true(shortcut_call(guard->callees[JOIN_SERIES_Q], {args[JOIN_VALUE]}));
    Value base = series ? copy_with_room_for(guard->callees[JOIN_COPY], args[JOIN_VALUE], args[JOIN_REST])
                        : shortcut_call(guard->callees[JOIN_FORM], {args[JOIN_VALUE]});
    *result = shortcut_call(guard->callees[JOIN_REPEND], {base, args[JOIN_REST]});
    shortcut_take_return(result);
    return true;
}

void attach_join() {
    Function* f = nullptr;
    ShortcutGuard* guard = shortcut_guard_for(JOIN, &f);
    if (guard && shortcut_find_callees(guard, {{"series?", 1}, {"copy", 1, n_copy}, {"form", 1}, {"repend", 2, nullptr, repend_shortcut}})) {
        shortcut_attach(f, guard, join_shortcut);
    }
}

// rejoin's body, molded: [if empty? block: reduce block [return block] append either series?
// first block [copy first block] [form first block] next block]; it looks up if, empty?,
// reduce, return, append, either, series?, first, copy, form and next.
constexpr ShortcutTarget REJOIN = {"rejoin", "block", 6901111, 11};
enum { REJOIN_REDUCE, REJOIN_EMPTY_Q, REJOIN_FIRST, REJOIN_SERIES_Q, REJOIN_COPY, REJOIN_FORM, REJOIN_NEXT, REJOIN_APPEND };
constexpr int REJOIN_BLOCK = native_cell(REJOIN.spec, "block");

// rejoin block: the block reduced; when empty, that; else a copy of its first value (its form
// unless a series) with the rest appended.
bool rejoin_shortcut(const Function* f, Value* result, Value* args, int count) {
    ShortcutGuard* guard = static_cast<ShortcutGuard*>(f->shortcut_guard);
    if (args[REJOIN_BLOCK].type != TYPE_BLOCK || !shortcut_guard_holds<REJOIN.words>(f, guard)) return false;
    Function** callees = guard->callees;
    // The block is reduced where the body reduces it: in rejoin's frame.
    Value block = shortcut_call_in_frame(f, args, callees[REJOIN_REDUCE], {args[REJOIN_BLOCK]});
    // A break or return in the block: the body's walk stops after its first expression, which
    // calls nothing that could be told apart.
    if (g.pending_exit != EXIT_NONE) {
        *result = make_none();
    } else if (is_true(shortcut_call(callees[REJOIN_EMPTY_Q], {block}))) {
        *result = block;
    } else {
        Value first = shortcut_call(callees[REJOIN_FIRST], {block});
        bool series = is_true(shortcut_call(callees[REJOIN_SERIES_Q], {first}));
        Value base = shortcut_call(callees[series ? REJOIN_COPY : REJOIN_FORM], {first});
        Value rest = shortcut_call(callees[REJOIN_NEXT], {block});
        *result = shortcut_call(callees[REJOIN_APPEND], {base, rest});
    }
    shortcut_take_return(result);
    return true;
}

void attach_rejoin() {
    Function* f = nullptr;
    ShortcutGuard* guard = shortcut_guard_for(REJOIN, &f);
    if (guard && shortcut_frame_fits(f) && shortcut_find_callees(guard, {{"reduce", 1},
                                      {"empty?", 1},
                                      {"first", 1},
                                      {"series?", 1},
                                      {"copy", 1},
                                      {"form", 1},
                                      {"next", 1},
                                      {"append", 2, nullptr, append_shortcut}})) {
        shortcut_attach(f, guard, rejoin_shortcut);
    }
}

// ---- replace ----------------------------------------------------------------------------------

// replace's body (lang/boot/00-boot-block.zv), as tests/lang/replace_shortcut.cases checks
// its checksum; it looks up 27 words outside its frame.
constexpr ShortcutTarget REPLACE = {"replace", "target search replace /all /case /tail", 6949546, 27};

// The body calls append, a script function: the shortcut, which does append's work itself,
// holds only while append's own guard does (its body and the words that body looks up, such as
// tail and insert, as start-up left them).
enum { REPLACE_APPEND };

// Argument cells of replace.
constexpr int REPLACE_TARGET = native_cell(REPLACE.spec, "target");
constexpr int REPLACE_SEARCH = native_cell(REPLACE.spec, "search");
constexpr int REPLACE_WITH = native_cell(REPLACE.spec, "replace");
constexpr int REPLACE_ALL = native_cell(REPLACE.spec, "/all");
constexpr int REPLACE_CASE = native_cell(REPLACE.spec, "/case");
constexpr int REPLACE_TAIL = native_cell(REPLACE.spec, "/tail");

// Texts whose pieces append as their bare text (a tag's would gain brackets).
bool plain_text(TypeId t) {
    return t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL || t == TYPE_EMAIL || t == TYPE_ISSUE;
}

// replace of a string or char by a string or char in a plain text, every hit (with /all) or
// the first: the hits are found as the body's find finds them, one after the other, and the
// text from the first hit to the end of the last is changed once. Changing hits one by one
// gives the same text, since nothing runs between the changes: the body does that when the
// lengths agree, and gathers the pieces (as here) when they differ.
bool replace_shortcut(const Function* f, Value* result, Value* args, int count) {
    const Value& target = args[REPLACE_TARGET];
    const Value& search = args[REPLACE_SEARCH];
    const Value& with = args[REPLACE_WITH];
    if (!plain_text(target.type)) return false;
    if (search.type != TYPE_CHAR && (search.type != TYPE_STRING || search.series == target.series)) return false;
    if (with.type != TYPE_CHAR && (with.type != TYPE_STRING || with.series == target.series)) return false;
    if (search.type == TYPE_STRING && series_remaining(search) == 0) return false;
    ShortcutGuard* guard = static_cast<ShortcutGuard*>(f->shortcut_guard);
    if (!shortcut_guard_holds<REPLACE.words>(f, guard)) return false;
    const Function* append = guard->callees[REPLACE_APPEND];
    if (!shortcut_guard_holds<APPEND.words>(append, static_cast<ShortcutGuard*>(append->shortcut_guard))) return false;

    // A char is searched for and put in as the one-character string the body forms of it.
    const std::string replacement = series_text_of(with);
    FindRequest req{};
    req.series = target;
    req.value = search.type == TYPE_CHAR ? make_string_n(TYPE_STRING, series_text_of(search).data(), 1) : search;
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
    ShortcutGuard* guard = shortcut_guard_for(REPLACE, &f);
    if (guard && shortcut_find_callees(guard, {{"append", 2, nullptr, append_shortcut}})) {
        shortcut_attach(f, guard, replace_shortcut);
    }
}

}  // namespace

void shortcut_attach_all() {
    attach_append();
    attach_repend();
    attach_join();
    attach_rejoin();
    attach_replace();
}
