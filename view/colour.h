// Colour conversion natives: tuples between red.green.blue and hue.saturation.value bytes.
#pragma once

#include "core/value.h"

// A tuple's first three components as a colour in the other space (a three-component tuple);
// any other argument comes back unchanged.
void n_rgb_to_hsv(Value* result, Value* args, int count);
void n_hsv_to_rgb(Value* result, Value* args, int count);
