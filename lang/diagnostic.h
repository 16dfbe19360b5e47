// The diagnostics written to standard error around errors: the trace line of a raised error
// (Z2_TRACE) and the window of cells around an evaluation position that it and the not-defined
// line show.
#pragma once

#include <cstdint>

struct Series;

// Writes " text" for each cell of s from pos - 6 (at least 0) up to pos + 5 (inside the block):
// its molded form, or "?" when that is empty.
void diagnostic_write_near(Series* s, uint32_t pos);
// "** error 'id text1 text2' near: ..." for the raised error, with the cells around the
// evaluation position (nothing when the current block is no block of values or is empty).
// Start-up installs it as State::trace_error when Z2_TRACE is set.
void diagnostic_trace_error();
