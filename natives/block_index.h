// A hash index beside a large block that find and select search often for values whose hash
// a script cannot change behind the block's back (numbers, chars, words and other values held
// in the cell alone). It is an implementation detail: it hangs in the block's plan slot, so
// every change of the block's cells or length (series_changed) drops it, and each position it
// gives is confirmed by the element test before it counts.
#pragma once

#include <cstdint>

#include "core/series.h"

// Whether a search for v may go through an index: v's matches are elements held in their
// cell alone, whose hash only a change of the block's cells can change.
bool block_index_serves(const Value& v);

// The offset from `from` of the first element at or after `from` and before `from + limit`
// matching v (block_index_serves(v)) by the element test, or -1, through s's index, made once
// the block has been searched often enough since it last changed. False when there is no
// index to go through yet (or the answer would cost more than a search): the caller searches.
bool block_index_find(Series* s, uint32_t from, uint32_t limit, const Value& v, bool case_sensitive,
                      int64_t* found);
