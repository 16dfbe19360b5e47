// Paths: selection into objects, blocks, strings, pairs, tuples, dates and more; calls through
// paths with refinements; set-paths that store; get-paths that never call and never raise.
#pragma once

#include "core/series.h"

// The value a path selects; a function reached on the way is called with the later word
// elements as refinements and arguments gathered from s after *pos.
Value path_evaluate(const Value& path, Series* s, uint32_t* pos);
// Evaluates the next expression in s and stores it where the set-path points; returns it.
Value path_set(const Value& set_path, Series* s, uint32_t* pos);
// The value a get-path selects, without calling functions and without raising.
Value path_get(const Value& get_path);
