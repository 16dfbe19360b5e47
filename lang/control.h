// Conditionals and block evaluation: if, either, unless, case, switch, all, any, do, reduce,
// compose, collect and keep, break, and the small evaluation natives (type? is with the type
// tests). Loops are in lang/loop.
#pragma once

#include "core/state.h"
#include "core/value.h"
#include "lang/eval.h"

// A body as conditionals and loops run it: a block or paren is done with the current chain;
// any other value is itself.
inline Value control_do_body(const Value& body) {
    if (body.type == TYPE_BLOCK || body.type == TYPE_PAREN) return do_series(body.series, body.index, g.chain);
    return body;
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
