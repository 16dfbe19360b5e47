// The evaluator's inline walk: one value, one expression with its infix operators, and a
// whole block. Besides lang/eval.cpp, the callers that run a block where they stand use it
// rather than calling do_series: loops for every pass, a function's body, parens in parse
// rules. The invariants at the top of lang/eval.cpp hold here.
#pragma once

#include "core/context.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/eval.h"
#include "lang/plan.h"
#include "lang/walk_step.h"
#include "natives/arith.h"

// Types whose value is not simply the cell itself.
static constexpr uint64_t EVALUATED_TYPES = uint64_t(1) << TYPE_WORD | uint64_t(1) << TYPE_SET_WORD |
                                            uint64_t(1) << TYPE_GET_WORD | uint64_t(1) << TYPE_LIT_WORD |
                                            uint64_t(1) << TYPE_PAREN | uint64_t(1) << TYPE_PATH |
                                            uint64_t(1) << TYPE_SET_PATH | uint64_t(1) << TYPE_GET_PATH;
static_assert(TYPE_COUNT <= 64, "type ids fit the mask");

// Records where evaluation stands, for the error trace: the cases below that can raise (calls,
// paths, operators on other than two integers) record their own cell just before they run;
// plain values and words cannot raise and record nothing.
inline void note_eval_position(Series* s, uint32_t at) {
    g.eval_block = s;
    g.eval_index = at;
}

// The out-of-line cases of the walk; *pos is just past the cell they start at.
// A word whose slot holds a function (a call), or that resolves nowhere (an error).
[[gnu::noinline]] Value eval_word_call(Value* slot, Series* s, uint32_t* pos);
// A word whose slot holds a conditional (see ROUTE_CONDITIONAL): its call, apart from the calls of
// other functions so that it pays neither for the registers they save nor for the room of their
// arguments.
[[gnu::noinline]] Value eval_conditional_call(Function* f, Series* s, uint32_t* pos);
// A set-word the walk does not write out (one inside an expression, as in `a: b: 0`, or in a
// paren): the expression after it, stored.
[[gnu::noinline]] Value eval_set_word(Series* s, uint32_t* pos);
// Paths, set-paths, get-paths, parens, get-words and lit-words.
[[gnu::noinline]] Value eval_cell(Series* s, uint32_t* pos);

// An operator at op_at applied to its operands: two integers by the evaluator itself, anything
// else by the operator's native.
WALK_STEP Value eval_operator(Function* op, uint32_t op_at, const Value& left, const Value& right, Series* s) {
    if (op->integer_op && left.type == TYPE_INTEGER && right.type == TYPE_INTEGER &&
        arith_integer_applies(op->integer_op, right.integer)) {
        return arith_integer_apply(op->integer_op, left.integer, right.integer);
    }
    note_eval_position(s, op_at);
    return call_operator(op, left, right);
}

// One value at *pos, which is inside the block; the cases that need no call are inline.
WALK_STEP Value eval_value_at(Series* s, uint32_t* pos) {
    uint32_t at = (*pos)++;
    // `cell` is read only before anything below evaluates (invariant 1).
    const Value& cell = s->cells[at];
    if (!(EVALUATED_TYPES >> cell.type & 1)) return cell;
    if (cell.type == TYPE_WORD) {
        Value* slot = word_slot(cell);
        if (slot && !is_any_function(slot->type)) return *slot;
        if (!slot || slot->func->call_route != ROUTE_CONDITIONAL) return eval_word_call(slot, s, pos);
        return eval_conditional_call(slot->func, s, pos);
    }
    if (cell.type == TYPE_SET_WORD) return eval_set_word(s, pos);
    return eval_cell(s, pos);
}

// Whether a cell may name an operator to the infix lookahead: a word whose name has been, or
// is, an operator's (see intern_may_name_operator). Only such a cell can follow a value as an
// operator; which one it names now, operator_slot says.
inline bool may_name_operator(const Value& cell) {
    return cell.type == TYPE_WORD && intern_may_name_operator(cell.word.sym);
}

// The slot of the operator a cell that may name one names now, or null: operators are found
// through the current chain, not the word's own binding, and an operator is an infix native.
WALK_STEP Value* operator_slot(const Value& cell) {
    Value* slot = ctx_resolve_cached(g.chain, cell.word.sym);
    return slot && slot->type == TYPE_NATIVE && slot->func->infix ? slot : nullptr;
}

// The infix operators after a value *left that ends just before *pos (which may be the end of
// the block): *left becomes the value of the whole expression.
WALK_STEP void eval_infix_rest(Value* left_cell, Series* s, uint32_t* pos) {
    Value& left = *left_cell;
    while (*pos < s->length) {
        const Value& next = s->cells[*pos];
        if (!may_name_operator(next)) break;
        Value* slot = operator_slot(next);
        if (!slot) break;
        Function* op = slot->func;
        uint32_t op_at = (*pos)++;
        if (op->integer_op && left.type == TYPE_INTEGER && *pos < s->length) {
            // An integer written in place on the right is read where it stands rather than
            // copied out as a value first.
            const Value& written = s->cells[*pos];
            if (written.type == TYPE_INTEGER && arith_integer_applies(op->integer_op, written.integer)) {
                (*pos)++;
                left = arith_integer_apply(op->integer_op, left.integer, written.integer);
                continue;
            }
        }
        Value right = *pos < s->length ? eval_value_at(s, pos) : make_unset();
        left = eval_operator(op, op_at, left, right, s);
    }
}

// One expression at *pos, which is inside the block: a value, then infix operators.
WALK_STEP Value eval_expression_at(Series* s, uint32_t* pos) {
    Value left = eval_value_at(s, pos);
    eval_infix_rest(&left, s, pos);
    return left;
}

// The slot a set-word stores into: a bound word's slot in its binding context itself (not one
// of its parents'), an unbound word's first slot along the current chain; null when there is
// none and the store appends (see word_store).
WALK_STEP Value* word_store_slot(const Value& word) {
    Symbol* name = word.word.sym;
    if (Context* bound = word.word.binding) {
        return ctx_resolve_cached(bound, name) && name->cache_own ? name->cache_slot : nullptr;
    }
    return ctx_resolve_cached(g.chain, name);
}

// Stores through a set-word into its slot (see word_store_slot); without one, a bound word's
// name is appended to its binding context, an unbound one's to the global context.
WALK_STEP void word_store(const Value& word, const Value& v) {
    if (Value* slot = word_store_slot(word)) {
        ctx_store(slot, word.word.sym, v);
    } else if (Context* bound = word.word.binding) {
        ctx_put(bound, word.word.sym, v);
    } else {
        ctx_append(g.global, word.word.sym, v);
    }
}

// The set-word rule for a function or native value (and under the set-word trace): attaches
// native-table rows and names functions, then stores.
void set_word_assign(const Value& word, const Value& v);

// A set-word whose cell is just before *pos: the expression after it, stored. A set-word's
// store is the commonest store of all, so a walk writes out the set-words that begin its
// expressions; those inside expressions go through eval_set_word.
WALK_STEP Value eval_set_word_here(Series* s, uint32_t* pos) {
    const Value word = s->cells[*pos - 1];
    Value value = *pos < s->length ? eval_expression_at(s, pos) : make_unset();
    if (g.settrace || value.type == TYPE_NATIVE || value.type == TYPE_FUNCTION) {
        set_word_assign(word, value);
    } else {
        word_store(word, value);
    }
    return value;
}

// The rest of a walk of s from pos, which is at the start of an expression, with the value of
// the last expression so far: see eval_walk.
template <bool set_words_here = true>
WALK_STEP Value eval_walk_from(Series* s, uint32_t pos, Value result) {
    while (pos < s->length && g.pending_exit == EXIT_NONE) {
        if (set_words_here && s->cells[pos].type == TYPE_SET_WORD) {
            pos++;
            result = eval_set_word_here(s, &pos);
        } else {
            result = eval_expression_at(s, &pos);
        }
    }
    return result;
}

// The block from index to its end with the current chain, as do_series does it without
// changing the chain or checking the stack; a caller that may recur through the block checks
// the stack itself. With set_words_here, the set-words that begin expressions are written out
// in the walk (a set-word takes the whole expression after it, so no operator can follow the
// value it gives); a walk of parens, which seldom hold them, does without. A block walked often
// of one of the short forms of lang/plan.h is worked out at once by its plan, which gives the
// same values and effects.
template <bool set_words_here = true>
WALK_STEP Value eval_walk(Series* s, uint32_t index) {
    if (Plan* p = plan_for_walk(s, index)) {
        Value v;
        if (plan_walk(p, s, &v)) return v;
    }
    return eval_walk_from<set_words_here>(s, index, make_unset());
}
