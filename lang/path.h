// Paths: selection into objects, blocks, strings, pairs, tuples, dates and more; calls through
// paths with refinements; set-paths that store; get-paths that never call and never raise.
#pragma once

#include "core/intern.h"
#include "core/series.h"

// The value a path selects; a function reached as the head or as an object field is called
// with the later word elements as refinements and arguments gathered from s after *pos.
Value path_evaluate(const Value& path, Series* s, uint32_t* pos);
// Evaluates the next expression in s and stores it where the set-path points; returns it.
Value path_set(const Value& set_path, Series* s, uint32_t* pos);
// The value a get-path selects, without calling functions and without raising.
Value path_get(const Value& get_path);

// ---- shared by the path units (path.cpp, path_select.cpp, path_store.cpp) -----------------

// True when sel is a word spelled name, ignoring letter case.
bool path_word_is(const Value& sel, const char* name);
// Raises invalid-path with the selector's name, or with "path" for a selector that is no word.
[[noreturn]] void path_invalid(const Value& sel);
// The absolute cell of a block that sel selects: an integer n is the n-th value from the
// block's index, a word the value after the first value equal to it from the index on. When
// nothing is selected: with raise_missing, out-of-range (integer) or no-field (word), else -1.
// Other selectors give -1.
int64_t path_block_cell(const Value& block, const Value& sel, bool raise_missing);
// One selection step of path evaluation, by the type of current; raises for what it cannot
// select.
Value path_select(const Value& current, const Value& sel);
// Stores value at sel inside container. slot is the cell container was read from (a variable,
// an object field or a block element), or null when it lives nowhere a store can reach; pairs,
// tuples and dates are changed in that cell. slot_block is the block that holds slot when it is
// a block element (its decoded form is dropped when the cell changes), else null.
void path_store(const Value& container, Value* slot, Series* slot_block, const Value& sel, const Value& value);
