// Reading and writing face fields for the window code: a face that lacks a field, or holds a
// field of another datatype, reads as the field's default. Also get-face and set-face.
#pragma once

#include <cstdint>
#include <string>

#include "core/value.h"
#include "view/raster.h"


// The field of an object, or none when the value is not an object or lacks the field.
Value face_get(const Value& face, const char* name);
// Stores a field, adding it when missing; nothing happens when face is not an object.
void face_set(const Value& face, const char* name, const Value& v);
// True when the value is an object holding the field (whatever its value).
bool face_has(const Value& face, const char* name);

// A pair field through the low 32 bits of each component; false when it is not a pair.
bool face_pair(const Value& face, const char* name, int* x, int* y);
// A colour: the first three bytes of a tuple; false for other values.
bool value_rgb(const Value& v, Rgb* c);
// True when the value is a word (of any kind) spelled name, without regard to letter case.
bool word_is(const Value& v, const char* name);
// True when a word or a block holding a word or lit-word spelled name.
bool word_or_block_has(const Value& v, const char* name);
// Objects compared by identity (the same context).
inline bool same_object(const Value& a, const Value& b) {
    return a.type == TYPE_OBJECT && b.type == TYPE_OBJECT && a.object == b.object;
}
// The position of an object in a block by identity, or -1.
int64_t block_find_object(const Value& block, const Value& object);

// The text of a value as characters: none and unset give "", the string types their text from
// their index on, anything else its formed text cut to 511 characters.
std::string face_text_of(const Value& v);
inline std::string face_text(const Value& face) { return face_text_of(face_get(face, "text")); }

// system/view/screen-face, or none.
Value screen_face();
