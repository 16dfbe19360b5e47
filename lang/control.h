// Conditionals and block evaluation: if, either, unless, case, switch, all, any, do, reduce,
// compose, collect and keep, break, and the small evaluation natives (type? is with the type
// tests). Loops are in lang/loop.
#pragma once

#include "core/function.h"
#include "core/value.h"

// The conditionals the evaluator runs itself when their blocks are written in place (see
// eval_word_call in lang/eval.cpp): what each does with its condition and blocks.
enum Conditional : uint8_t { CONDITIONAL_NONE, CONDITIONAL_IF, CONDITIONAL_EITHER, CONDITIONAL_UNLESS };
// The Conditional of a native record whose row has the given kind: the kind when the record
// takes the usual evaluated condition and block arguments, no more; else none.
Conditional control_conditional_of(const Function* f, uint8_t kind);
// The number of blocks a conditional takes.
inline int control_conditional_blocks(uint8_t kind) { return kind == CONDITIONAL_EITHER ? 2 : 1; }
// The body a conditional does, chosen by its condition from its bodies, or null when it does
// none (its value is then none).
inline const Value* control_conditional_choice(uint8_t kind, const Value& condition, const Value* blocks) {
    bool holds = is_true(condition);
    switch (kind) {
        case CONDITIONAL_IF: return holds ? &blocks[0] : nullptr;
        case CONDITIONAL_EITHER: return &blocks[holds ? 0 : 1];
        default: return holds ? nullptr : &blocks[0];
    }
}

// natives
void n_if(Value* result, Value* args, int count);
void n_either(Value* result, Value* args, int count);
void n_unless(Value* result, Value* args, int count);
void n_case(Value* result, Value* args, int count);
void n_switch(Value* result, Value* args, int count);
void n_all(Value* result, Value* args, int count);
void n_any(Value* result, Value* args, int count);
void n_do(Value* result, Value* args, int count);
void n_reduce(Value* result, Value* args, int count);
void n_compose(Value* result, Value* args, int count);
void n_collect(Value* result, Value* args, int count);
void n_keep(Value* result, Value* args, int count);
void n_break(Value* result, Value* args, int count);
void n_new_line_q(Value* result, Value* args, int count);
void n_script_q(Value* result, Value* args, int count);
