// The natives of words and contexts: get, set, value?, unset, in, bind, use and reflection.
#pragma once

#include "core/value.h"

void n_get(Value* result, Value* args, int count);
void n_set(Value* result, Value* args, int count);
void n_value_q(Value* result, Value* args, int count);
void n_unset(Value* result, Value* args, int count);
void n_in(Value* result, Value* args, int count);
void n_bind(Value* result, Value* args, int count);
void n_use(Value* result, Value* args, int count);
void n_words_of(Value* result, Value* args, int count);
void n_values_of(Value* result, Value* args, int count);
void n_body_of(Value* result, Value* args, int count);
void n_spec_of(Value* result, Value* args, int count);
void n_bound_q(Value* result, Value* args, int count);
