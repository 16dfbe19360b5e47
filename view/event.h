// Events and feel dispatch: window messages made into event objects for the feel callbacks,
// actions and keyboard shortcuts of faces; the hit test; timers from face rates; and the pump
// that wait and do-events run.
#pragma once

#include <cstdint>

#include "core/value.h"

// The timer interval of a face tree in milliseconds: the smallest positive interval of the face
// and its panes' faces down to 13 levels, 0 when none has a rate.
int face_tree_interval(const Value& face, int depth);

// Calls the redraw of a face's feel with (face, 'draw, 0), trapping its errors.
void call_redraw(const Value& face);
// Calls fn with the argument cells under a trap; false when it raised an error, which is
// reported with the given kind ("event" or "action"). Throws and exits stop there too.
bool call_trapped(const Value& fn, const Value* args, int count, Value* result, const char* kind);

// Dispatches window messages: ms < 0 until no window is left or the event loop is stopped,
// ms > 0 for that many milliseconds, 0 once.
void view_pump(int64_t ms);
