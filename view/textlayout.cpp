// The built-in text metric model: widths from two tables (sizes below 20, sizes from 20 up)
// scaled to the font size, a fixed pitch for monospaced font names, and the line height.
#include "view/textlayout.h"

#include <algorithm>
#include <cstring>

#include "core/ascii.h"
#include "core/series.h"
#include "lang/object.h"
#include "natives/arith.h"

// Widths of the characters 32 (space) to 126 (tilde): at 12 units for sizes below 20, at 24
// units for sizes from 20 up.
static const uint8_t small_widths[95] = {
    5, 5, 6, 9, 9, 13, 10, 4, 6, 6, 7, 9, 5, 6, 5, 5, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 5, 5, 9, 9, 9, 9,
    14, 10, 10, 11, 11, 10, 9, 11, 11, 5, 8, 10, 9, 12, 11, 11, 10, 11, 11, 10, 9, 11, 10, 13, 10, 10, 9, 5, 5, 5,
    8, 9, 6, 9, 9, 8, 9, 9, 5, 9, 9, 5, 5, 8, 5, 12, 9, 9, 9, 9, 6, 8, 5, 9, 8, 11, 8, 8, 8, 6, 5, 6, 9};
static const uint8_t large_widths[95] = {
    9, 10, 13, 15, 15, 23, 19, 8, 10, 10, 11, 16, 9, 10, 9, 9, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 10, 10,
    16, 16, 16, 17, 25, 19, 19, 19, 19, 18, 17, 21, 19, 9, 15, 19, 17, 22, 19, 21, 18, 21, 19, 18, 17, 19, 18, 25,
    18, 18, 17, 10, 9, 10, 16, 15, 10, 15, 17, 15, 17, 15, 10, 17, 17, 9, 9, 15, 9, 23, 17, 17, 17, 17, 11, 15,
    10, 17, 15, 21, 15, 15, 14, 11, 9, 11, 16};

// Largest font size the model computes with: widths of any longer text still fit 64 bits.
static const int64_t SIZE_LIMIT = int64_t(1) << 24;

// True when text (n bytes) contains word, ignoring letter case.
static bool contains_ignoring_case(const char* text, size_t n, const char* word) {
    size_t k = strlen(word);
    for (size_t i = 0; i + k <= n; i++) {
        size_t j = 0;
        while (j < k && ascii_lower(static_cast<uint8_t>(text[i + j])) == static_cast<uint8_t>(word[j])) j++;
        if (j == k) return true;
    }
    return false;
}

TextFont text_font_of(const Value& face) {
    TextFont f;
    Value* font = object_field(face, "font");
    if (!font || font->type != TYPE_OBJECT) return f;
    Value font_object = *font;
    Value* size = object_field(font_object, "size");
    if (size && size->type == TYPE_INTEGER && size->integer > 0) f.size = std::min(size->integer, SIZE_LIMIT);
    Value* name = object_field(font_object, "name");
    if (name && name->type == TYPE_STRING) {
        const char* text = series_text(name->series, name->index);
        size_t n = series_remaining(*name);
        f.monospaced = contains_ignoring_case(text, n, "courier") || contains_ignoring_case(text, n, "fixed") ||
                       contains_ignoring_case(text, n, "mono");
    }
    return f;
}

// Adds the pair field `name` of object (when it is one) to *x, *y.
static void add_pair_field(const Value* object, const char* name, int64_t* x, int64_t* y) {
    Value* v = object ? object_field(*object, name) : nullptr;
    if (!v || v->type != TYPE_PAIR) return;
    *x = arith_wrap_add(*x, v->pair.x);  // integer arithmetic wraps
    *y = arith_wrap_add(*y, v->pair.y);
}

void text_origin_of(const Value& face, int64_t* x, int64_t* y) {
    *x = 0;
    *y = 0;
    add_pair_field(object_field(face, "para"), "origin", x, y);
    add_pair_field(object_field(face, "font"), "offset", x, y);
}

int64_t text_char_width(const TextFont& f, unsigned char ch) {
    int64_t s = f.size;
    if (f.monospaced) return (7 * s + 6) / 12;
    bool table = ch >= 32 && ch <= 126;
    if (s < 20) return ((table ? small_widths[ch - 32] : 6) * s + 6) / 12;
    return ((table ? large_widths[ch - 32] : 14) * s + 12) / 24;
}

int64_t text_line_height(const TextFont& f) {
    return f.size < 20 ? (14 * f.size + 6) / 12 : (27 * f.size + 12) / 24;
}

int64_t text_run_width(const TextFont& f, const char* text, size_t n) {
    int64_t x = 0;
    for (size_t i = 0; i < n; i++) {
        int64_t w = text_char_width(f, static_cast<unsigned char>(text[i]));
        x += i == 0 ? w : std::max<int64_t>(0, w - 2);
    }
    return x;
}

int64_t text_full_width(const TextFont& f, const char* text, size_t n) {
    int64_t x = 0;
    for (size_t i = 0; i < n; i++) x += text_char_width(f, static_cast<unsigned char>(text[i]));
    return x;
}
