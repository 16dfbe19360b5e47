// Native shortcuts for the hottest script functions of the base library.
//
// After start-up, `append` is a script function whose body calls tail, insert, head and either:
// seven calls and two block walks for every appended value. Its shortcut does the same work by
// calling the same natives directly. It is taken only while nothing a script could change has
// changed: the body still holds exactly the cells it held at start-up (at every depth), and the
// words it calls still resolve, from the function's frame, to the natives they named then. Any
// other case, and any target the natives might treat specially (ports, bitsets, non-series),
// runs the script body as usual, so results and errors are those of the body.
#include "lang/shortcut.h"

#include <algorithm>
#include <cstring>

#include "core/context.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/control.h"
#include "lang/mold.h"
#include "natives/series.h"

namespace {

// One series of the body (the body itself or a block, paren or path inside it) as it was when
// the shortcut was attached.
struct BodySeries {
    Series* series;
    uint32_t length;
    Value* cells;  // a copy of its cells
};

constexpr const char* APPEND_BODY = "[head either only [insert/only tail series :value] [insert tail series :value]]";
constexpr const char* APPEND_WORDS[] = {"tail", "insert", "head", "either"};
enum { WORD_TAIL, WORD_INSERT, WORD_HEAD, WORD_EITHER, APPEND_WORD_COUNT };

// What a shortcut checks before it runs: the body's series, the frame's size and the natives
// its words named. The records live in collected memory, so the natives it holds stay alive:
// a native dropped by the script cannot be collected and another record made at its address.
struct Guard {
    Value body;
    uint32_t frame_count;
    int series_count;
    BodySeries* series;
    Symbol* words[APPEND_WORD_COUNT];
    Function* natives[APPEND_WORD_COUNT];
    Value* slots[APPEND_WORD_COUNT];  // where the words resolved at layout epoch slots_epoch
    uint64_t slots_epoch;             //   (0: not yet)
};

// The body's shape was checked against a fixed text first, so it holds no cycles.
int count_series(Series* s) {
    int n = 1;
    for (uint32_t i = 0; i < s->length; i++) {
        if (is_any_block(s->cells[i].type)) n += count_series(s->cells[i].series);
    }
    return n;
}

void record_series(Series* s, BodySeries* out, int* n) {
    Value* copy = mem_new<Value>(s->length);
    memcpy(static_cast<void*>(copy), s->cells, sizeof(Value) * s->length);
    out[(*n)++] = BodySeries{s, s->length, copy};
    for (uint32_t i = 0; i < s->length; i++) {
        if (is_any_block(s->cells[i].type)) record_series(s->cells[i].series, out, n);
    }
}

// Until the body is handed out (run, or given to script code by reflection), nothing but the
// function holds its series, so they are as recorded. After that the cells are compared byte
// for byte: a cell stored again with an equal value may differ in bytes no reader looks at,
// which only sends the call down the script path.
bool guard_holds(const Function* f, Guard* guard) {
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
        for (int i = 0; i < APPEND_WORD_COUNT; i++) {
            guard->slots[i] = ctx_resolve(f->frame->parent, guard->words[i]);
            if (!guard->slots[i]) return false;
        }
        guard->slots_epoch = ctx_layout_epoch;
    }
    for (int i = 0; i < APPEND_WORD_COUNT; i++) {
        const Value* slot = guard->slots[i];
        if (slot->type != TYPE_NATIVE || slot->func != guard->natives[i]) return false;
    }
    return true;
}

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
    if (count < 3 || !plain_series(args[0].type) || !guard_holds(f, guard)) return false;
    if (append_directly(args[0], args[1], is_true(args[2]))) {
        *result = make_series(args[0].type, args[0].series, 0);
        return true;
    }
    Value tail_cells[2] = {args[0]};
    Value target = call_native(guard->natives[WORD_TAIL], tail_cells, 1);
    // insert's cells: series, value, /part and its range, /only, /dup and its count.
    Value insert_cells[8] = {target, args[1]};
    if (is_true(args[2])) insert_cells[4] = make_logic(true);
    Value head_cells[2] = {call_native(guard->natives[WORD_INSERT], insert_cells, 7)};
    *result = call_native(guard->natives[WORD_HEAD], head_cells, 1);
    return true;
}

// The natives the words name now, resolved from f's frame; false when one is not a native
// with the expected routine.
bool resolve_natives(const Function* f, const char* const* names, const NativeRoutine* routines, Guard* guard) {
    for (int i = 0; i < APPEND_WORD_COUNT; i++) {
        guard->words[i] = intern(names[i]);
        if (ctx_find(f->frame, guard->words[i]) >= 0) return false;
        const Value* slot = ctx_resolve(f->frame->parent, guard->words[i]);
        if (!slot || slot->type != TYPE_NATIVE || slot->func->routine != routines[i]) return false;
        guard->natives[i] = slot->func;
    }
    return true;
}

void attach_append() {
    Value* slot = ctx_resolve(g.global, intern("append"));
    if (!slot || slot->type != TYPE_FUNCTION) return;
    Function* f = slot->func;
    if (f->arg_count != 2 || f->ref_count != 1 || f->cell_count != 3 || !is_any_block(f->body.type)) return;
    Value body = f->body;
    if (mold_text(body, true) != APPEND_BODY) return;

    Guard* guard = mem_new<Guard>();
    static const NativeRoutine routines[] = {n_tail, n_insert, n_head, n_either};
    if (!resolve_natives(f, APPEND_WORDS, routines, guard)) return;
    guard->body = body;
    guard->frame_count = f->frame->count;
    guard->series = mem_new<BodySeries>(count_series(body.series));
    record_series(body.series, guard->series, &guard->series_count);
    f->shortcut_guard = guard;
    f->shortcut = append_shortcut;
}

}  // namespace

void shortcut_attach_all() { attach_append(); }
