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
// A set-word: the expression after it, stored.
[[gnu::noinline]] Value eval_set_word(Series* s, uint32_t* pos);
// Paths, set-paths, get-paths, parens, get-words and lit-words.
[[gnu::noinline]] Value eval_cell(Series* s, uint32_t* pos);

// One value at *pos, which is inside the block; the cases that need no call are inline.
[[gnu::always_inline]] inline Value eval_value_at(Series* s, uint32_t* pos) {
    uint32_t at = (*pos)++;
    // `cell` is read only before anything below evaluates (invariant 1).
    const Value& cell = s->cells[at];
    if (!(EVALUATED_TYPES >> cell.type & 1)) return cell;
    if (cell.type == TYPE_WORD) {
        Value* slot = word_slot(cell);
        if (slot && !is_any_function(slot->type)) return *slot;
        return eval_word_call(slot, s, pos);
    }
    if (cell.type == TYPE_SET_WORD) return eval_set_word(s, pos);
    return eval_cell(s, pos);
}

// One expression at *pos, which is inside the block: a value, then infix operators.
[[gnu::always_inline]] inline Value eval_expression_at(Series* s, uint32_t* pos) {
    Value left = eval_value_at(s, pos);
    while (*pos < s->length) {
        const Value& next = s->cells[*pos];
        if (next.type != TYPE_WORD || !intern_may_name_operator(next.word.sym)) break;
        // Operators are found through the current chain, not the word's own binding.
        Value* slot = ctx_resolve_cached(g.chain, next.word.sym);
        if (!slot || slot->type != TYPE_NATIVE || !slot->func->infix) break;
        Function* op = slot->func;
        uint32_t op_at = (*pos)++;
        Value right = *pos < s->length ? eval_value_at(s, pos) : make_unset();
        if (op->integer_op && left.type == TYPE_INTEGER && right.type == TYPE_INTEGER &&
            arith_integer_applies(op->integer_op, right.integer)) {
            left = arith_integer_apply(op->integer_op, left.integer, right.integer);
        } else {
            note_eval_position(s, op_at);
            left = call_operator(op, left, right);
        }
    }
    return left;
}

// The block from index to its end with the current chain, as do_series does it without
// changing the chain or checking the stack; a caller that may recur through the block checks
// the stack itself.
[[gnu::always_inline]] inline Value eval_walk(Series* s, uint32_t index) {
    Value result = make_unset();
    uint32_t pos = index;
    while (pos < s->length && g.pending_exit == EXIT_NONE) result = eval_expression_at(s, &pos);
    return result;
}
