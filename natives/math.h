// The scalar natives beside the arithmetic actions: sign and rounding, random numbers, the
// transcendental functions in degrees, bit shifts and complements, the logic natives and the
// number predicates. None of them raises an error.
#pragma once

#include "core/value.h"

// natives
void n_negate(Value* result, Value* args, int count);
void n_absolute(Value* result, Value* args, int count);
void n_round(Value* result, Value* args, int count);
void n_random(Value* result, Value* args, int count);
void n_random_seed(Value* result, Value* args, int count);
void n_square_root(Value* result, Value* args, int count);
void n_exp(Value* result, Value* args, int count);
void n_log_e(Value* result, Value* args, int count);
void n_log_10(Value* result, Value* args, int count);
void n_log_2(Value* result, Value* args, int count);
void n_sine(Value* result, Value* args, int count);
void n_cosine(Value* result, Value* args, int count);
void n_tangent(Value* result, Value* args, int count);
void n_arcsine(Value* result, Value* args, int count);
void n_arccosine(Value* result, Value* args, int count);
void n_arctangent(Value* result, Value* args, int count);
void n_shift(Value* result, Value* args, int count);
void n_complement(Value* result, Value* args, int count);
void n_and_x(Value* result, Value* args, int count);
void n_or_x(Value* result, Value* args, int count);
void n_xor_x(Value* result, Value* args, int count);
void n_not(Value* result, Value* args, int count);
void n_even_q(Value* result, Value* args, int count);
void n_odd_q(Value* result, Value* args, int count);
void n_zero_q(Value* result, Value* args, int count);
void n_positive_q(Value* result, Value* args, int count);
void n_negative_q(Value* result, Value* args, int count);
