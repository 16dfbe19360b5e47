// Routines of other units that the series and conversion natives hand work to: ports answer
// first, length?, copy and insert themselves; a face becomes an image in the view unit. They
// are declared weak: until the owning unit is linked in
// they are null, and the natives say so (ports then act as plain objects, the others raise
// native-not-implemented naming what is missing).
#pragma once

#include "core/value.h"

// Each port routine returns false, leaving result alone, when obj is not a port it serves.
[[gnu::weak]] bool port_first(Value* result, const Value& obj);
[[gnu::weak]] bool port_length(Value* result, const Value& obj);
// part is null without /part, else the size cell.
[[gnu::weak]] bool port_copy(Value* result, const Value& obj, const Value* part);
// Native ports, the mail port and the sound port take insert.
[[gnu::weak]] bool port_insert(Value* result, const Value& obj, const Value& value);

// to image! of a face object: the face rendered into a new image.
[[gnu::weak]] void view_face_to_image(Value* result, const Value& face);
