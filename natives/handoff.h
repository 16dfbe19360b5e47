// Routines of other units that the series and conversion natives hand work to: a face becomes
// an image in the view unit. They are declared weak: until the owning unit is linked in they
// are null, and the natives say so (they raise native-not-implemented naming what is missing).
#pragma once

#include "core/value.h"

// to image! of a face object: the face rendered into a new image.
[[gnu::weak]] void view_face_to_image(Value* result, const Value& face);
