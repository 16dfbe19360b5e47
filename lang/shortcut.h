// Native shortcuts for hot script functions of the base library (see lang/shortcut.cpp).
#pragma once

#include "core/function.h"

// Attaches each shortcut to the function its name holds at the end of start-up.
void shortcut_attach_all();
