// The text natives over the built-in metric model: size-text (the size of a face's text,
// wrapped as the painter wraps it), caret-to-offset and offset-to-caret (between character
// positions and pixel offsets), and textinfo (one line's start, length, offset and size).
#include <algorithm>
#include <cstdint>

#include "core/context.h"
#include "core/intern.h"
#include "core/series.h"
#include "lang/object.h"
#include "natives/arith.h"
#include "view/textlayout.h"

// A face's text from its index: its characters and their count; false when `text` is not a string.
struct FaceText {
    Value string;
    const char* chars = nullptr;
    int64_t length = 0;
};

static bool face_text(const Value& face, FaceText* t) {
    Value* text = object_field(face, "text");
    if (!text || text->type != TYPE_STRING) return false;
    t->string = *text;
    t->chars = series_text(text->series, text->index);
    t->length = series_remaining(*text);
    return true;
}

// The x component of the pair field `name` of object, or 0.
static int64_t pair_x_field(const Value* object, const char* name) {
    Value* v = object ? object_field(*object, name) : nullptr;
    return v && v->type == TYPE_PAIR ? v->pair.x : 0;
}

// The position just after the n-th line feed from the start of the text, or the start of its
// last line when it has fewer.
static int64_t line_start(const FaceText& t, int64_t n) {
    int64_t start = 0;
    for (int64_t i = 0; i < t.length && n > 0; i++)
        if (t.chars[i] == '\n') {
            start = i + 1;
            n--;
        }
    return start;
}

// How size-text wraps: the tab stop and, when wrapping, the width lines may take.
struct Wrap {
    int64_t tabs = 40;
    bool on = false;
    int64_t width = 0;
};

static Wrap wrap_of(const Value& face) {
    Wrap w;
    Value* para = object_field(face, "para");
    if (!para || para->type != TYPE_OBJECT) return w;
    Value p = *para;
    Value* tabs = object_field(p, "tabs");
    // A tab stop needs a positive width; 0 or below measures as the default. Stops are held to
    // 2^24 pixels, so that no text's width overflows.
    if (tabs && tabs->type == TYPE_INTEGER && tabs->integer > 0) w.tabs = std::min<int64_t>(tabs->integer, 1 << 24);
    Value* wrap = object_field(p, "wrap?");
    Value* size = object_field(face, "size");
    if (wrap && is_true(*wrap) && size && size->type == TYPE_PAIR && size->pair.x > 8) {
        w.on = true;
        w.width = std::max<int64_t>(
            16, arith_wrap_sub(arith_wrap_sub(size->pair.x, pair_x_field(&p, "origin")), pair_x_field(&p, "margin")));
    }
    return w;
}

void n_size_text(Value* result, Value* args, int count) {
    const Value& face = args[0];
    FaceText t;
    if (!face_text(face, &t) || t.length == 0) {
        *result = make_pair(0, 0);
        return;
    }
    TextFont f = text_font_of(face);
    Wrap wrap = wrap_of(face);
    int64_t x = 0, widest = 0, lines = 1;
    int64_t line_begin = 0;  // where the current line (after a line feed or a wrap) begins
    for (int64_t i = 0; i < t.length; i++) {
        unsigned char ch = static_cast<unsigned char>(t.chars[i]);
        if (ch == '\n') {
            widest = std::max(widest, x);
            x = 0;
            lines++;
            line_begin = i + 1;
            continue;
        }
        if (ch == '\t') {
            x = wrap.tabs * (x / wrap.tabs + 1);
            continue;
        }
        int64_t w = text_char_width(f, ch);
        if (x <= 0) {
            x += w;
            continue;
        }
        int64_t k = std::max<int64_t>(0, w - 2), next = x + k;
        if (!wrap.on || next <= wrap.width) {
            x = next;
            continue;
        }
        // The word before ch moves to a new line when a space before it on this line leaves at
        // least one character between them; otherwise ch starts the new line.
        int64_t space = i - 1;
        while (space >= line_begin && t.chars[space] != ' ') space--;
        lines++;
        if (space >= line_begin && space < i - 1) {
            int64_t word = text_full_width(f, t.chars + space + 1, size_t(i - space - 1));
            widest = std::max(widest, x - word);
            x = word + k;
            line_begin = space + 1;
        } else {
            widest = std::max(widest, x);
            x = k;
            line_begin = i;
        }
    }
    *result = make_pair(std::max(widest, x), text_line_height(f) * lines);
}

// The face's text positioned at offset `at` from the text's own index.
static Value text_at(const FaceText& t, int64_t at) {
    Value v = t.string;
    v.index = static_cast<uint32_t>(t.string.index + at);
    return v;
}

void n_offset_to_caret(Value* result, Value* args, int count) {
    const Value& face = args[0];
    FaceText t;
    if (!face_text(face, &t)) {
        Value* text = object_field(face, "text");
        *result = text ? *text : Value{};
        return;
    }
    const Value& p = args[1];
    int64_t px = p.type == TYPE_PAIR ? p.pair.x : 0, py = p.type == TYPE_PAIR ? p.pair.y : 0;
    TextFont f = text_font_of(face);
    int64_t ox, oy;
    text_origin_of(face, &ox, &oy);
    int64_t line = std::max<int64_t>(0, arith_wrap_sub(py, oy)) / text_line_height(f);
    int64_t i = line_start(t, line), sum = 0;
    for (; i < t.length && t.chars[i] != '\n'; i++) {
        int64_t w = text_char_width(f, static_cast<unsigned char>(t.chars[i]));
        if (arith_wrap_sub(px, ox) < sum + w / 2) break;
        sum += w;
    }
    *result = text_at(t, i);
}

// True when v is a string positioned in the same series as the face's text.
static bool same_text(const Value& v, const FaceText& t) {
    return v.type == TYPE_STRING && v.series == t.string.series;
}

void n_caret_to_offset(Value* result, Value* args, int count) {
    const Value& face = args[0];
    FaceText t;
    if (!face_text(face, &t)) {
        *result = make_pair(0, 0);
        return;
    }
    int64_t ox, oy;
    text_origin_of(face, &ox, &oy);
    const Value& q = args[1];
    int64_t i;
    if (same_text(q, t)) i = int64_t(q.index) - int64_t(t.string.index);
    else if (q.type == TYPE_INTEGER) i = q.integer == INT64_MIN ? -1 : q.integer - 1;
    else {
        *result = make_pair(ox, oy);
        return;
    }
    i = std::clamp<int64_t>(i, 0, t.length);
    int64_t feeds = 0, start = 0;
    for (int64_t k = 0; k < i; k++)
        if (t.chars[k] == '\n') {
            feeds++;
            start = k + 1;
        }
    TextFont f = text_font_of(face);
    *result = make_pair(arith_wrap_add(ox, text_full_width(f, t.chars + start, size_t(i - start))),
                        arith_wrap_add(oy, feeds * text_line_height(f)));
}

// Sets the field `name` of an object, adding it when missing.
static void set_field(const Value& object, const char* name, const Value& v) {
    ctx_put(object.object, intern(name), v);
}

void n_textinfo(Value* result, Value* args, int count) {
    *result = Value{};
    const Value& face = args[0];
    const Value& info = args[1];
    FaceText t;
    if (!face_text(face, &t) || info.type != TYPE_OBJECT) return;
    const Value& which = args[2];
    int64_t line = 0;
    if (which.type == TYPE_INTEGER) line = which.integer;
    else if (which.type == TYPE_DECIMAL) line = which.decimal > 0 ? int64_t(std::min(which.decimal, 9e18)) : 0;
    else if (same_text(which, t)) line = int64_t(which.index) - int64_t(t.string.index);
    int64_t start = line_start(t, line), end = start;
    while (end < t.length && t.chars[end] != '\n') end++;
    TextFont f = text_font_of(face);
    int64_t ox, oy;
    text_origin_of(face, &ox, &oy);
    set_field(info, "start", text_at(t, start));
    set_field(info, "num-chars", make_integer(end - start));
    set_field(info, "offset", make_pair(ox, oy));
    set_field(info, "size", make_pair(text_full_width(f, t.chars + start, size_t(end - start)), text_line_height(f)));
}
