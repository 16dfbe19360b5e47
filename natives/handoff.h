// Routines of other units that the series and conversion natives hand work to: struct
// ordinals, make routine! and make struct! belong to the external-library unit; a face becomes
// an image in the view unit. They are declared weak: until the owning unit is linked in they
// are null, and the natives say so (they raise native-not-implemented naming what is missing).
#pragma once

#include "core/value.h"

// first (n 0), second (n 1) and third (n 2) of a struct value.
[[gnu::weak]] void ffi_struct_ordinal(Value* result, const Value& s, int n);
// make routine! and make struct! with their spec; they raise their own errors.
[[gnu::weak]] void ffi_make_routine(Value* result, const Value& spec);
[[gnu::weak]] void ffi_make_struct(Value* result, const Value& spec);

// to image! of a face object: the face rendered into a new image.
[[gnu::weak]] void view_face_to_image(Value* result, const Value& face);
