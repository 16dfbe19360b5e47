// The layout and stylize rows of the native table. The layout dialect itself is script code of
// the desktop boot text, which replaces both words at start-up; these routines serve only what
// runs before it.
#include "core/value.h"

// layout: spec; none (the desktop's layout builds the faces).
void n_layout(Value* result, Value* args, int count) { *result = make_none(); }

// stylize: spec; its argument.
void n_stylize(Value* result, Value* args, int count) { *result = args[0]; }
