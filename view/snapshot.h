// A face rendered into a new image (to image! of a face object): the snapshot renderer, with its
// own subset of effects and the bitmap font, apart from the screen painter.
#pragma once

#include "core/value.h"

// The snapshot of a face object as an image value; none for a size past the image pixel cap.
void view_face_to_image(Value* result, const Value& face);
