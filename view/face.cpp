// Face fields as the window code reads them, and the natives get-face and set-face.
#include "view/face.h"

#include <strings.h>

#include "core/context.h"
#include "core/intern.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/mold.h"

// Reads and writes object fields by name, and turns the values found into pairs, colours, text or
// block positions. The readers test the datatype first and fall back to none, false or -1, so
// lookups can be chained without a check at each step, as screen_face does from system through
// view to screen-face. A field comes back as a copy of its cell, so assigning to that copy leaves
// the face unchanged until face_set stores it.
Value face_get(const Value& face, const char* name) {
    if (face.type != TYPE_OBJECT) return make_none();
    int32_t slot = ctx_find(face.object, intern(name));
    return slot >= 0 ? face.object->values[slot] : make_none();
}

void face_set(const Value& face, const char* name, const Value& v) {
    if (face.type == TYPE_OBJECT) ctx_put(face.object, intern(name), v);
}

bool face_has(const Value& face, const char* name) {
    return face.type == TYPE_OBJECT && ctx_find(face.object, intern(name)) >= 0;
}

bool face_pair(const Value& face, const char* name, int* x, int* y) {
    Value v = face_get(face, name);
    // On false, x and y keep what the caller put there, so defaults can be set beforehand.
    if (v.type != TYPE_PAIR) return false;
    *x = static_cast<int32_t>(static_cast<uint32_t>(v.pair.x));
    *y = static_cast<int32_t>(static_cast<uint32_t>(v.pair.y));
    return true;
}

bool value_rgb(const Value& v, Rgb* c) {
    if (v.type != TYPE_TUPLE) return false;
    *c = Rgb{v.tuple[0], v.tuple[1], v.tuple[2]};
    return true;
}

bool word_is(const Value& v, const char* name) {
    return is_any_word(v.type) && strcasecmp(v.word.sym->text, name) == 0;
}

bool word_or_block_has(const Value& v, const char* name) {
    if (v.type == TYPE_WORD) return word_is(v, name);
    if (v.type != TYPE_BLOCK) return false;
    for (uint32_t i = v.index; i < v.series->length; i++) {
        const Value& e = v.series->cells[i];
        // word_is accepts every kind of word, so this type test is what keeps other kinds, such as
        // set-words, from matching.
        if ((e.type == TYPE_WORD || e.type == TYPE_LIT_WORD) && word_is(e, name)) return true;
    }
    return false;
}

int64_t block_find_object(const Value& block, const Value& object) {
    if (block.type != TYPE_BLOCK) return -1;
    for (uint32_t i = block.index; i < block.series->length; i++) {
        // The result counts from the series head, not from the block's index: index 2 with the
        // object in cell 3 gives 3.
        if (same_object(block.series->cells[i], object)) return i;
    }
    return -1;
}

std::string face_text_of(const Value& v) {
    if (v.type == TYPE_NONE || v.type == TYPE_UNSET) return std::string();
    if (is_any_string(v.type)) {
        // An index past the end is cut to the length, or the unsigned subtraction below would
        // wrap: length 5 and index 8 give an empty string.
        uint32_t from = v.index < v.series->length ? v.index : v.series->length;
        return std::string(reinterpret_cast<const char*>(v.series->bytes) + from, v.series->length - from);
    }
    std::string text = mold_text(v, false);
    if (text.size() > 511) text.resize(511);
    return text;
}

Value screen_face() {
    Value* system = ctx_resolve(g.global, intern("system"));
    if (!system) return make_none();
    Value screen = face_get(face_get(*system, "view"), "screen-face");
    return screen.type == TYPE_OBJECT ? screen : make_none();
}

// get-face: face
void n_get_face(Value* result, Value* args, int count) {
    *result = args[0].type == TYPE_OBJECT ? face_get(args[0], "text") : make_none();
}

// set-face: face value
void n_set_face(Value* result, Value* args, int count) {
    // For a non-object nothing is stored, yet the value is still the result.
    face_set(args[0], "text", args[1]);
    *result = args[1];
}
