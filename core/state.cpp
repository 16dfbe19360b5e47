// The interpreter state record and the limits read from the environment.
#include "core/state.h"

#include <cstdlib>

State g;

long loop_limit_read_env() {
    g.loop_limit_read = true;
    const char* text = getenv("Z2_LOOP_LIMIT");
    g.loop_limit = text ? strtol(text, nullptr, 10) : 0;
    if (g.loop_limit < 0) g.loop_limit = 0;
    return g.loop_limit;
}

void raise_stack_overflow() { raise_error("stack-overflow"); }
