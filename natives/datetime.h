// Dates and times: reading the clock (`now`), dates built from blocks, and times made from
// numbers and blocks, for the conversions (make and to) to call.
#pragma once

#include <cstdint>

#include "core/value.h"

// A date from a block or paren of day, month and year (or year, month, day when the first
// number is above 99), an optional time of day and an optional zone. A day outside the month
// rolls into the neighbouring months. Returns false, leaving *out alone, when the block does not
// describe a date; the caller raises invalid-arg with "date".
bool date_from_block(const Value& block, Value* out);

// A date of day number n without a time of day.
Value datetime_date_from_days(int64_t n);

// A time of floor(d) seconds and the rest of d in nanoseconds, rounded.
Value datetime_time_from_decimal(double d);

// A time of hours * 3600 + minutes * 60 + seconds from the first three elements of a block or
// paren (integers, decimals rounded, chars by code, anything else 0); 0:00 when it has fewer.
Value datetime_time_from_block(const Value& block);

// The result of `now` at a given instant (seconds since the epoch) for the refinement cells of
// a call: /year /month /day /time /zone /date /weekday /yearday /precise and, when count
// reaches it, /utc.
Value datetime_now_at(int64_t epoch_seconds, const Value* refinements, int count);

// natives
void n_now(Value* result, Value* args, int count);
