// Dates and times: reading the clock (`now`) and dates built from blocks (for make date! and
// to date!).
#pragma once

#include <cstdint>

#include "core/value.h"

// A date from a block or paren of day, month and year (or year, month, day when the first
// number is above 99), an optional time of day and an optional zone. A day outside the month
// rolls into the neighbouring months. Returns false, leaving *out alone, when the block does not
// describe a date; the caller raises invalid-arg with "date".
bool date_from_block(const Value& block, Value* out);

// The result of `now` at a given instant (seconds since the epoch) for the refinement cells of
// a call: /year /month /day /time /zone /date /weekday /yearday /precise and, when count
// reaches it, /utc.
Value datetime_now_at(int64_t epoch_seconds, const Value* refinements, int count);

// natives
void n_now(Value* result, Value* args, int count);
