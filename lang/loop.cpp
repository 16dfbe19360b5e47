// The loops. Loop variables are ordinary words set where the loop-variable rule finds them;
// nothing restores them when an error leaves a loop. No Value* into a series or context is
// held across a body: series are re-read by index and slots looked up again after each pass.
// Most loops read their blocks from the argument cells on every pass (nothing a body does
// writes them) rather than keeping copies, which would be spilled around every inline walk.
#include "lang/loop.h"

#include <algorithm>
#include <cstdint>

#include "core/context.h"
#include "core/state.h"
#include "lang/control.h"
#include "lang/eval.h"
#include "lang/eval_walk.h"
#include "natives/arith.h"
#include "natives/compare.h"
#include "natives/math.h"

// True when the loop must stop after its body: a pending break is taken (cleared); a pending
// return or exit is left to travel on.
static bool exit_pending() {
    if (g.pending_exit == EXIT_NONE) return false;
    if (g.pending_exit == EXIT_BREAK) g.pending_exit = EXIT_NONE;
    return true;
}

// The most passes a loop may run: the loop limit when one is set, else no bound. Read once as
// a loop starts, so a pass costs one compare.
static int64_t passes_allowed() {
    long limit = loop_limit();
    return limit > 0 ? limit : INT64_MAX;
}

// A pass count from an integer, or a decimal truncated toward zero; anything else counts 0.
static int64_t count_of(const Value& v) {
    if (v.type == TYPE_INTEGER) return v.integer;
    if (v.type == TYPE_DECIMAL && v.decimal > -9.2e18 && v.decimal < 9.2e18) return static_cast<int64_t>(v.decimal);
    return 0;
}

// A loop body as lang/control.cpp does it, with a block or paren walked in the loop's own
// frame: a pass costs no call, and the chain is the loop's.
[[gnu::always_inline]] static inline Value loop_do_body(const Value& body) {
    if (body.type != TYPE_BLOCK && body.type != TYPE_PAREN) return body;
    return eval_walk(body.series, body.index);
}

// The depth check do_series would make for each pass, made once as a loop starts: a body
// may hold the loop itself. Out of line, so the loops' own frames need no frame pointer.
[[gnu::noinline]] static void loop_enter() { check_stack(); }

// Sets a loop variable by the loop-variable rule; a value that is no word names nothing to set.
static void set_loop_var(const Value& word, const Value& v) {
    if (is_any_word(word.type)) loop_var_store(word, v);
}

void n_loop(Value* result, Value* args, int count) {
    loop_enter();
    const Value& body = args[1];
    int64_t n = count_of(args[0]);
    *result = make_none();
    for (int64_t pass = 0, most = std::min(n, passes_allowed()); pass < most; pass++) {
        *result = loop_do_body(body);
        if (exit_pending()) break;
    }
}

void n_repeat(Value* result, Value* args, int count) {
    loop_enter();
    const Value word = args[0], body = args[2];
    int64_t n = count_of(args[1]);
    const bool named = is_any_word(word.type);
    *result = make_none();
    for (int64_t i = 1, last = std::min(n, passes_allowed()); i <= last; i++) {
        // An integer needs no operator mark (see ctx_note_value): the slot is written straight.
        if (named) *loop_var_slot(word) = make_integer(i);
        *result = loop_do_body(body);
        if (exit_pending()) break;
    }
}

void n_while(Value* result, Value* args, int count) {
    loop_enter();
    const Value &condition = args[0], &body = args[1];
    *result = make_none();
    for (int64_t pass = 0, most = passes_allowed(); pass < most; pass++) {
        Value holds = loop_do_body(condition);
        if (exit_pending() || !is_true(holds)) break;
        *result = loop_do_body(body);
        if (exit_pending()) break;
    }
}

void n_until(Value* result, Value* args, int count) {
    loop_enter();
    const Value& body = args[0];
    *result = make_none();
    for (int64_t pass = 0, most = passes_allowed(); pass < most; pass++) {
        *result = loop_do_body(body);
        if (exit_pending() || is_true(*result)) break;
    }
}

void n_forever(Value* result, Value* args, int count) {
    loop_enter();
    const Value& body = args[0];
    *result = make_none();
    for (int64_t pass = 0, most = passes_allowed(); pass < most; pass++) {
        *result = loop_do_body(body);
        if (exit_pending()) break;
    }
}

// ---- foreach ------------------------------------------------------------------------------

void n_foreach(Value* result, Value* args, int count) {
    loop_enter();
    const Value &spec = args[0], &data = args[1], &body = args[2];
    *result = make_none();
    Value words[LIMIT_FOREACH_WORDS];
    uint32_t nwords = 0;
    if (is_any_word(spec.type)) {
        words[nwords++] = spec;
    } else if (spec.type == TYPE_BLOCK) {
        for (uint32_t i = spec.index; i < spec.series->length && nwords < LIMIT_FOREACH_WORDS; i++) {
            if (is_any_word(spec.series->cells[i].type)) words[nwords++] = spec.series->cells[i];
        }
    }
    if (nwords == 0) return;

    Series* s = data.series;
    if (data.type == TYPE_BLOCK || data.type == TYPE_PAREN) {
        uint32_t at = data.index;
        for (int64_t pass = 0, most = passes_allowed(); at < s->length && pass < most; pass++) {
            if (nwords == 1) {
                loop_var_store(words[0], s->cells[at]);  // at is inside the block
            } else {
                for (uint32_t k = 0; k < nwords; k++) {
                    Value v = at + k < s->length ? s->cells[at + k] : make_none();
                    loop_var_store(words[k], v);
                }
            }
            *result = loop_do_body(body);
            if (exit_pending()) break;
            at += nwords;
        }
    } else if (data.type == TYPE_STRING) {
        uint32_t at = data.index;
        for (int64_t pass = 0, most = passes_allowed(); at < s->length && pass < most; pass++) {
            loop_var_store(words[0], make_char(s->bytes[at]));
            *result = loop_do_body(body);
            if (exit_pending()) break;
            at++;
        }
    }
}

// ---- for ----------------------------------------------------------------------------------

// The direction of a bump: 1 up, -1 down, 0 when the type has no sign (then only the pass cap
// ends the loop).
static int bump_direction(const Value& bump) {
    switch (bump.type) {
        case TYPE_INTEGER: return (bump.integer > 0) - (bump.integer < 0);
        case TYPE_DECIMAL: return (bump.decimal > 0) - (bump.decimal < 0);
        case TYPE_MONEY: return (bump.money > 0) - (bump.money < 0);
        case TYPE_TIME: return bump.time.secs < 0 ? -1 : (bump.time.secs > 0 || bump.time.nanos > 0);
        case TYPE_CHAR: return bump.ch > 0;
        default: return 0;
    }
}

void n_for(Value* result, Value* args, int count) {
    loop_enter();
    const Value word = args[0], end = args[2], body = args[4];
    Value counter = args[1];
    Value bump = args[3];
    if (compare_equal(bump, make_integer(0), false)) bump = make_integer(1);
    int direction = bump_direction(bump);
    long limit = loop_limit();
    int64_t passes = limit > 0 ? limit : static_cast<int64_t>(LIMIT_FOR_PASSES);
    *result = make_none();
    for (int64_t pass = 0; pass < passes; pass++) {
        int order = compare_order(counter, end);
        if ((direction > 0 && order > 0) || (direction < 0 && order < 0)) break;
        set_loop_var(word, counter);
        *result = loop_do_body(body);
        if (exit_pending()) break;
        counter = arith_apply(ARITH_ADD, counter, bump);
    }
}

// ---- forall, forskip ----------------------------------------------------------------------

static bool walkable(const Value& v) {
    return v.type == TYPE_STRING || v.type == TYPE_BINARY || v.type == TYPE_BLOCK;
}

// The series loop behind forall and forskip: runs body while the word holds a walkable series
// before its end, advancing the word's own value by step after each pass; afterwards the word
// gets back the value it had before the loop.
static void series_loop(Value* result, const Value& word, int64_t step, const Value& body) {
    loop_enter();
    *result = make_none();
    if (!is_any_word(word.type)) return;
    Value* slot = word_slot(word);
    if (!slot) return;
    const Value before = *slot;
    for (int64_t pass = 0, most = passes_allowed(); pass < most; pass++) {
        slot = word_slot(word);
        if (!slot || !walkable(*slot) || slot->index >= slot->series->length) break;
        *result = loop_do_body(body);
        if (exit_pending()) break;
        slot = word_slot(word);
        if (!slot || !walkable(*slot)) break;
        uint64_t next = static_cast<uint64_t>(slot->index) + static_cast<uint64_t>(step);
        slot->index = next > slot->series->length ? slot->series->length : static_cast<uint32_t>(next);
    }
    slot = word_slot(word);
    if (slot) *slot = before;
}

void n_forall(Value* result, Value* args, int count) {
    const Value word = args[0], body = args[1];
    series_loop(result, word, 1, body);
}

void n_forskip(Value* result, Value* args, int count) {
    const Value word = args[0], body = args[2];
    int64_t step = args[1].type == TYPE_INTEGER && args[1].integer >= 1 ? args[1].integer : 1;
    series_loop(result, word, step, body);
}

// ---- remove-each --------------------------------------------------------------------------

// A value the body can hold without reaching any series, object or function: the elements and
// words a body that cannot see the data block is made of.
static bool inert(const Value& v) {
    switch (v.type) {
        case TYPE_NONE: case TYPE_LOGIC: case TYPE_INTEGER: case TYPE_DECIMAL: case TYPE_CHAR:
        case TYPE_TUPLE: case TYPE_PAIR: case TYPE_WORD: case TYPE_LIT_WORD: case TYPE_DATATYPE:
        case TYPE_TIME: case TYPE_DATE: case TYPE_MONEY:
            return true;
        default:
            return false;
    }
}

// Natives that, given inert arguments, read nothing but them and set nothing.
static bool inert_native(const Value& v) {
    if (v.type != TYPE_NATIVE || !v.func->routine) return false;
    NativeRoutine r = v.func->routine;
    return v.func->integer_op != INTEGER_OP_NONE || r == n_divide || r == n_even_q || r == n_odd_q ||
           r == n_zero_q || r == n_positive_q || r == n_negative_q || r == n_not;
}

// True when walking cells from `from` can neither see nor change s, given that every element
// the loop sets its word to is inert: literals are inert, parens hold only such cells, and
// words and get-words name inert values or inert natives. Nothing in such a body sets a word,
// so what its words name stays as checked for the whole loop.
static bool body_blind_to(const Series* body, uint32_t from, const Series* s, int depth) {
    if (body == s || depth > 8) return false;
    for (uint32_t i = from; i < body->length; i++) {
        const Value& cell = body->cells[i];
        if (cell.type == TYPE_WORD || cell.type == TYPE_GET_WORD) {
            const Value* slot = word_slot(cell);
            if (!slot || !(inert(*slot) || inert_native(*slot))) return false;
        } else if (cell.type == TYPE_PAREN) {
            if (!body_blind_to(cell.series, cell.index, s, depth + 1)) return false;
        } else if (!inert(cell)) {
            return false;
        }
    }
    return true;
}

// The cells a blind pass has dropped, [kept, next), closed up when the pass ends however it
// ends (an error in the body included), so that the block is then what removing each element
// at once would have left.
struct RemovalGap {
    Series* s;
    uint32_t kept;  // cells before this one stay
    uint32_t next;  // the next element to look at
    ~RemovalGap() { series_remove(s, kept, next - kept); }
};

// Removing each element as its body answers true moves the whole tail every time. While the
// body cannot see the block (body_blind_to), the kept elements are moved down as the loop goes
// instead and the gap closed once, which no one can tell apart. A pass whose element is not
// inert closes the gap and hands the rest back to the removal one element at a time. Returns
// where that removal goes on.
static uint32_t remove_each_blind(const Value& word, Series* s, uint32_t at, const Value& body) {
    if (g.reference_walk || body.type != TYPE_BLOCK || at >= s->length || !inert(s->cells[at])) return at;
    set_loop_var(word, s->cells[at]);
    if (!body_blind_to(body.series, body.index, s, 0)) return at;
    RemovalGap gap{s, at, at};
    while (gap.next < s->length) {
        Value element = s->cells[gap.next];
        if (!inert(element)) break;
        set_loop_var(word, element);
        bool remove = is_true(loop_do_body(body));
        if (!remove) s->cells[gap.kept++] = element;
        gap.next++;
    }
    return gap.kept;
}

// Not a counted loop: it ignores the loop limit and leaves a pending break alone.
void n_remove_each(Value* result, Value* args, int count) {
    loop_enter();
    const Value word = args[0], data = args[1], body = args[2];
    *result = data;
    if (data.type != TYPE_BLOCK) return;
    Series* s = data.series;
    uint32_t at = remove_each_blind(word, s, data.index, body);
    while (at < s->length) {
        Value element = s->cells[at];
        set_loop_var(word, element);
        if (is_true(loop_do_body(body))) {
            series_remove(s, at, 1);
        } else {
            at++;
        }
    }
}
