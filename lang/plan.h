// Plans: short blocks of a few common forms, decoded ahead so that a walk can work them out
// at once. The bodies of conditionals and loops and the parens of expressions are mostly one
// short expression: a value (`[n]`), a comparison or a sum (`[n < 10]`), a store of one
// (`[n: n + 1]`), a conditional on one (`[either n < 2 [n] [...]]`), a call with such
// arguments (`[fib n - 1]`, `[append s "abc"]`), an operator on parens (`[(f a) + (f b)]`), or
// a few stores (`[a: a + 1 b: 0]`). For each of these the plan holds what every
// cell is: a constant, a word with the slot it resolves to and the function that slot held, a
// set-word with the slot it stores into, an operator with its slot and native.
//
// A walk follows a plan only while everything its hints were made from is unchanged: the
// block's cells and length (every change of them drops the plan, see series_changed), the
// layout of every context, which decides the slot a name resolves to, and the marks of
// operator names (both counted by ctx_layout_epoch), and the current chain, where unbound words
// and operators are looked up. Slot values may change freely: the walk reads them as the tree
// walk does, and works the block out at once only when they are what the form needs (two
// integers for an operator that still holds the native it held, a word that holds no function,
// a function that is still the one it was). Otherwise it leaves the block to the tree walk,
// which gives the same values, effects and errors: before it has done anything, or, once a
// paren has run or a store has been made, from where it stands.
#pragma once

#include <cstdint>

#include "core/assert.h"
#include "core/context.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/eval.h"
#include "lang/walk_step.h"
#include "natives/arith.h"

// What a cell is as the start of a value.
enum HintKind : uint8_t {
    HINT_OTHER,     // something the tree walk works out (paths, get-words, calls with other arguments ...)
    HINT_PAREN,     // a paren
    HINT_CONST,     // a value that is itself
    HINT_WORD,      // a word: `slot` is where it resolves, `callee` the function it held or null
    HINT_SET_WORD,  // a set-word: `slot` is where it stores, or null when the store goes elsewhere
    // The first of three cells `a op b` where a and b are each a word that held no function or
    // an integer written in place (not both integers), and op an operator with an IntegerOp:
    // `operands` says which. `slot` is a's slot when a is a word.
    HINT_ARITHMETIC,
};

// The operands of HINT_ARITHMETIC.
enum Operands : uint8_t {
    OPERANDS_WORDS,           // two words
    OPERANDS_WORD_INTEGER,    // a word, then an integer to which the operation applies (see
                              //   arith_integer_applies)
    OPERANDS_INTEGER_WORD,    // an integer, then a word
};

// What a cell is to the infix lookahead after a value.
enum AfterKind : uint8_t {
    AFTER_END,       // no operator: the expression ends before it (the block's end, too)
    AFTER_OPERATOR,  // `slot` held the operator `op` (found through the chain)
    AFTER_ASK,       // a word that may name an operator, or does now: only the tree walk decides
};

struct CellHint {
    uint8_t kind;        // HintKind
    uint8_t after;       // AfterKind
    uint8_t integer_op;  // AFTER_OPERATOR: the operator's IntegerOp
    uint8_t operands;    // HINT_ARITHMETIC: the Operands
    Value* slot;         // see HintKind and AfterKind (a cell is never both a value and an operator)
    Function* callee;    // HINT_WORD: the function the slot held when the hint was made, or null
    Function* op;        // AFTER_OPERATOR: the operator the slot held when the hint was made
};

// The forms a plan is made for. A "simple value" is a constant, a word that held no function, or
// `a op b` (HINT_ARITHMETIC); nothing that may be an operator follows it. ORDER: the forms that
// run code and fill the block whole, the conditional and the call, are the first after the
// stores (see plan_walk).
enum PlanShape : uint8_t {
    SHAPE_VALUE,        // one simple value
    SHAPE_STORE,        // `word: value`, the set-word storing into a slot of its own
    SHAPE_CONDITIONAL,  // if, either or unless, a simple value, and its blocks written in place
    SHAPE_CALL,         // a function of evaluated arguments, each a simple value
    SHAPE_OPERATION,    // `a op b` where a or b is a paren and the other a paren or a simple value
    SHAPE_STORES,       // two stores or more, one after the other, each as SHAPE_STORE
};

// The most cells a block of one of the forms has after its walks' start.
enum { PLAN_MOST_CELLS = 16 };

struct Plan {
    uint64_t epoch;     // ctx_layout_epoch when the slots were resolved
    Context* chain;     // the current chain then
    uint32_t start;     // the index walks start at
    uint32_t length;    // the block's length
    uint32_t resolves;  // times the slots were resolved
    uint32_t misses;    // walks since the last resolve that found the plan not holding
    uint8_t shape;      // PlanShape
    // The forms walked out of line: their walk (plan_walk_conditional, plan_walk_function,
    // plan_walk_operation or plan_walk_stores); null for the others.
    Value (*walk)(const Plan* p, Series* s);
    Value* snapshot;    // builds with checks: the cells the plan was made from
    CellHint hints[1];  // cells start .. length - 1, and one for the end (length - start + 1 entries)
};

// Stands in Series::walks once a block has been decoded often enough and never had one of the
// forms, or has too many cells for any: its walks no longer ask for a plan until its cells change.
enum { PLAN_NEVER = UINT8_MAX };

// The hint of cell `at` (start <= at <= length).
inline const CellHint& plan_hint(const Plan* p, uint32_t at) {
    ASSERT(at >= p->start && at <= p->length, "a plan's hint read outside its cells");
    return p->hints[at - p->start];
}

// Whether p was resolved against the layout and chain in force now.
inline bool plan_resolved_here(const Plan* p) { return p->epoch == ctx_layout_epoch && p->chain == g.chain; }

// Whether s still has the cells p was made from (p is still s's plan).
#if ZAVIK_ASSERTS
// Checked builds also compare the cells with those the plan was made from, so that a change
// of a block that does not drop its plan is caught where it happens rather than as a wrong
// result somewhere later.
bool plan_cells_unchanged(const Plan* p, const Series* s);
#else
inline bool plan_cells_unchanged(const Plan* p, const Series* s) { return s->plan == p; }
#endif

// Whether a walk of s may follow p.
inline bool plan_holds(const Plan* p, const Series* s) { return plan_cells_unchanged(p, s) && plan_resolved_here(p); }

// The plan a walk of s from index may follow, for a walk that found none holding: one made or
// resolved anew when the block has been walked often enough, else null. Blocks whose plans
// keep failing to hold (a layout that changes on every walk) are resolved ever more seldom, so
// they cost little more than the tree walk.
Plan* plan_prepare(Series* s, uint32_t index);

// The plan that a walk of s from index may follow, or null.
WALK_STEP Plan* plan_for_walk(Series* s, uint32_t index) {
    Plan* p = s->plan;
#if ZAVIK_ASSERTS
    if (p && p->start == index && plan_holds(p, s)) return p;
#else
    if (p && p->start == index && plan_resolved_here(p)) return p;
#endif
    if (!p && s->walks == PLAN_NEVER) return nullptr;
    return plan_prepare(s, index);
}

// `a op b` at `at` (see HINT_ARITHMETIC) when a and b are integers and op is still the
// operator: true, with the result in *out. Runs no code. The result is made into a cell only
// where it is stored: a cell put together in memory field by field and then read whole makes
// the processor wait.
WALK_STEP bool plan_arithmetic(const Plan* p, Series* s, uint32_t at, IntegerResult* out) {
    const CellHint& ha = plan_hint(p, at);
    const CellHint& op = plan_hint(p, at + 1);
    int64_t a, b;
    // While the plan holds, an integer written in place is still the integer it was.
    switch (ha.operands) {
        case OPERANDS_WORD_INTEGER:
            if (ha.slot->type != TYPE_INTEGER) return false;
            a = ha.slot->integer;
            b = s->cells[at + 2].integer;
            break;
        case OPERANDS_INTEGER_WORD: {
            const Value* word = plan_hint(p, at + 2).slot;
            if (word->type != TYPE_INTEGER || !arith_integer_applies(op.integer_op, word->integer)) return false;
            a = s->cells[at].integer;
            b = word->integer;
            break;
        }
        default: {
            const Value* word = plan_hint(p, at + 2).slot;
            if (ha.slot->type != TYPE_INTEGER || word->type != TYPE_INTEGER ||
                !arith_integer_applies(op.integer_op, word->integer)) {
                return false;
            }
            a = ha.slot->integer;
            b = word->integer;
        }
    }
    if (op.slot->type != TYPE_NATIVE || op.slot->func != op.op) return false;
    *out = arith_integer_result(op.integer_op, a, b);
    return true;
}

// The simple value at `at` into *out when it can be had without running code (see plan_walk).
// Cells are copied whole as two 16-byte halves and their types read where they come from: a
// cell whose type byte was written apart and then read whole makes the processor wait.
WALK_STEP bool plan_simple_value(const Plan* p, Series* s, uint32_t at, Value* out) {
    const CellHint& h = plan_hint(p, at);
    if (h.kind == HINT_ARITHMETIC) {
        IntegerResult r;
        if (!plan_arithmetic(p, s, at, &r)) return false;
        *out = make_cell(r.type, r.payload);
        return true;
    }
    const Value* from = h.slot ? h.slot : &s->cells[at];
    if (is_any_function(from->type)) return false;  // a word holding one now (no plan has a constant one)
    *out = cell_copy(*from);
    return true;
}

// The cells a simple value starting with this hint takes.
inline uint32_t plan_simple_cells(const CellHint& h) { return h.kind == HINT_ARITHMETIC ? 3 : 1; }

// The walks of the forms that run code, and of a few stores, out of line: see plan_walk. They
// give a cell of type PLAN_DECLINED when they decline, which no value has.
constexpr TypeId PLAN_DECLINED = TYPE_COUNT;
Value plan_walk_conditional(const Plan* p, Series* s);
Value plan_walk_function(const Plan* p, Series* s);
Value plan_walk_operation(const Plan* p, Series* s);
Value plan_walk_stores(const Plan* p, Series* s);

// The value of a walk of s following p, which holds, into *out: false when it cannot be worked
// out at once (a word that holds a function now, operands other than two integers, another
// function, a pending exit, the set-word trace ...), and then nothing has been done.
WALK_STEP bool plan_walk(const Plan* p, Series* s, Value* out) {
    if (g.pending_exit != EXIT_NONE) return false;
    switch (p->shape) {
        case SHAPE_VALUE: return plan_simple_value(p, s, p->start, out);
        case SHAPE_STORE: {
            if (g.settrace) return false;
            Value* slot = p->hints[0].slot;
            if (p->hints[1].kind == HINT_ARITHMETIC) {
                // An integer or a logic.
                IntegerResult r;
                if (!plan_arithmetic(p, s, p->start + 1, &r)) return false;
                *slot = make_cell(r.type, r.payload);
                *out = make_cell(r.type, r.payload);
                return true;
            }
            // A word holding a function takes the set-word rule, which the tree walk applies; any
            // other value needs no operator mark (see ctx_note_value).
            if (!plan_simple_value(p, s, p->start + 1, out)) return false;
            *slot = cell_copy(*out);
            return true;
        }
        default: {
            Value v = p->walk(p, s);
            if (v.type == PLAN_DECLINED) return false;
            // A call or a conditional fills the block. When the code it ran changed the block (it
            // may have put cells after the form, or an operator, which the walk then meets), the
            // walk goes on as the tree walk from there; a change of layout or chain alone needs
            // nothing. The other forms see to it themselves, as they may hand the walk over midway.
            if (p->shape <= SHAPE_CALL && !plan_cells_unchanged(p, s)) v = eval_walk_rest(s, p->length, v);
            *out = cell_copy(v);
            return true;
        }
    }
}
