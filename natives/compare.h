// The equality test and the ordering test that every comparison in the language goes through
// (the comparison natives, switch, path selection in blocks, parse, find and sort), and the
// natives built directly on them.
#pragma once

#include <cstdint>

#include "core/value.h"

// Whether a equals b. Without `strict` an integer equals a decimal of the same value; with it
// values of different types are never equal. Strings and blocks compare from their positions;
// words compare ignoring letter case (also when strict); dates compare as instants.
bool compare_equal(const Value& a, const Value& b, bool strict);

// Whether a and b are the same: series (string-like kinds, blocks, parens) share the series and
// the position; anything else is the strict equality test.
bool compare_same(const Value& a, const Value& b);

// -1 when a sorts before b, 1 when after, 0 when equal or not comparable (mixed types other than
// numbers, blocks, logic values ...). Strings are compared from the head of their series.
int compare_order(const Value& a, const Value& b);

// The text comparison of sort: the bytes from each value's position over the shorter remainder,
// folded to lower case unless case_sensitive; with equal prefixes the shorter sorts first.
int compare_text(const Value& a, const Value& b, bool case_sensitive);

// A date as one count of seconds: day number * 86400 + seconds of the day - zone minutes * 60.
int64_t compare_date_instant(const Value& date);

// natives
void n_equal_q(Value* result, Value* args, int count);
void n_not_equal_q(Value* result, Value* args, int count);
void n_strict_equal_q(Value* result, Value* args, int count);
void n_strict_not_equal_q(Value* result, Value* args, int count);
void n_same_q(Value* result, Value* args, int count);
void n_lesser_q(Value* result, Value* args, int count);
void n_greater_q(Value* result, Value* args, int count);
void n_lesser_or_equal_q(Value* result, Value* args, int count);
void n_greater_or_equal_q(Value* result, Value* args, int count);
void n_maximum(Value* result, Value* args, int count);
void n_minimum(Value* result, Value* args, int count);
void n_maximum_of(Value* result, Value* args, int count);
void n_minimum_of(Value* result, Value* args, int count);
