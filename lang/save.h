// The save native: values written to a file as text (molded) or, for images, as PNG.
#pragma once

#include "core/value.h"

void n_save(Value* result, Value* args, int count);
