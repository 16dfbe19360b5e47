// Text onto pixel buffers with Pango and Cairo: the glyphs of canvases, buttons and headless
// paintings, in the font a face names (found through fontconfig; Liberation's metric twins
// stand in for the usual names). Texts are Latin-1 and become UTF-8 for Pango.
#include "view/text_draw.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

#include "core/value.h"

namespace {

// Measures and draws text through one table of three routines, handed out by zavik_text_ops. width
// and draw both build a layout with layout_of, which converts the bytes to UTF-8 and applies the
// font from description; metrics asks the context about the font alone. All of them share the one
// Pango context, made on the first call and then kept, so measured and drawn text follow the same
// font options. Layouts and descriptions belong to whoever asked for them and must be released
// there.
PangoContext* context() {
    static PangoContext* ctx;
    if (!ctx) {
        ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        // Hinted metrics round glyph advances to whole pixels, in keeping with the whole-pixel
        // widths reported to callers.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(ctx, options);
        cairo_font_options_destroy(options);
    }
    return ctx;
}

PangoFontDescription* description(const FontSpec& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.name);
    // An absolute size is in device units rather than points, so screen resolution does not alter
    // it: 12 pixels becomes 12 * 1024 = 12288 Pango units.
    pango_font_description_set_absolute_size(d, font.size * PANGO_SCALE);
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

PangoLayout* layout_of(const FontSpec& font, const char* text, size_t n) {
    PangoLayout* layout = pango_layout_new(context());
    PangoFontDescription* d = description(font);
    pango_layout_set_font_description(layout, d);
    // The layout keeps its own copy of the description, and likewise of the text set below, so
    // neither has to outlive this function.
    pango_font_description_free(d);
    std::string utf8 = text_utf8_of(text, n);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    if (font.underline) {
        PangoAttrList* attrs = pango_attr_list_new();
        // The list takes over the attribute, and the layout holds its own reference to the list,
        // so only the local list reference is dropped. A new attribute spans the whole text.
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    return layout;
}

int width(const FontSpec& font, const char* text, size_t n) {
    PangoLayout* layout = layout_of(font, text, n);
    int w, h;
    // This is the logical size, so trailing spaces count and ink overhanging the last glyph does
    // not.
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return w;
}

void metrics(const FontSpec& font, int* height, int* leading) {
    PangoFontDescription* d = description(font);
    PangoFontMetrics* m = pango_context_get_metrics(context(), d, nullptr);
    int ascent = pango_font_metrics_get_ascent(m), descent = pango_font_metrics_get_descent(m);
    // Pango may report a line height of 0 when the font gives none; the max below then yields a
    // leading of 0 instead of a negative one.
    int line = pango_font_metrics_get_height(m);
    *height = PANGO_PIXELS(ascent + descent);
    *leading = std::max(0, PANGO_PIXELS(line) - *height);
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
}

// The glyphs are drawn into a Cairo surface holding a copy of the target's pixels under the
// text, which is then copied back: the target stays the one buffer the face code paints.
void draw(Image* target, int x0, int y0, int x1, int y1, const FontSpec& font, const char* text, size_t n, int x,
          int y, uint8_t r, uint8_t g, uint8_t b) {
    PangoLayout* layout = layout_of(font, text, n);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // The working box is the overlap of clip, target and text, the text taken as ink and logical
    // extents together because slanted glyphs can overhang, plus one pixel for soft edges. With x0
    // = 10, x = 8 and a leftmost extent of -1, l is max(10, 0, 6) = 10.
    int l = std::max({x0, 0, x + std::min(ink.x, logical.x) - 1});
    int t = std::max({y0, 0, y + std::min(ink.y, logical.y) - 1});
    int rr = std::min({x1, target->width, x + std::max(ink.x + ink.width, logical.x + logical.width) + 1});
    int bb = std::min({y1, target->height, y + std::max(ink.y + ink.height, logical.y + logical.height) + 1});
    // Text wholly outside the clip or target leaves an empty box; the layout still has to be
    // released on this way out.
    if (l >= rr || t >= bb) {
        g_object_unref(layout);
        return;
    }
    int w = rr - l, h = bb - t;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so they are stepped by stride and not by w * 4.
    int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < h; row++) {
        const uint8_t* from = target->pixels + (static_cast<size_t>(t + row) * target->width + l) * 4;
        uint32_t* to = reinterpret_cast<uint32_t*>(data + row * stride);
        // RGB24 keeps a pixel in one native 32-bit word with red in bits 16 to 23: 255, 128, 0
        // becomes 0xFF8000.
        for (int col = 0; col < w; col++, from += 4) to[col] = uint32_t{from[0]} << 16 | uint32_t{from[1]} << 8 | from[2];
    }
    // Cairo must be told that the pixels were written directly, or it may draw over stale content.
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
    // The position is relative to the box and may be negative: x = 8 with l = 10 starts at -2, and
    // the surface's edge does the clipping.
    cairo_move_to(cr, x - l, y - t);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    // Finishes pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    for (int row = 0; row < h; row++) {
        uint8_t* to = target->pixels + (static_cast<size_t>(t + row) * target->width + l) * 4;
        const uint32_t* from = reinterpret_cast<const uint32_t*>(data + row * stride);
        // Only three bytes are written back; the target's fourth byte keeps its value.
        for (int col = 0; col < w; col++, to += 4) {
            to[0] = static_cast<uint8_t>(from[col] >> 16);
            to[1] = static_cast<uint8_t>(from[col] >> 8);
            to[2] = static_cast<uint8_t>(from[col]);
        }
    }
    // data points into the surface, so this must follow the copy back.
    cairo_surface_destroy(surface);
    g_object_unref(layout);
}

// The order must match the fields of TextOps.
const TextOps ops = {width, metrics, draw};

}  // namespace

extern "C" const TextOps* zavik_text_ops() { return &ops; }

std::string text_utf8_of(const char* text, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A Latin-1 byte is its own code point, so two UTF-8 bytes suffice: 0xE9 becomes 0xC3
            // 0xA9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string text_latin1_of(const char* utf8) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        if (*p < 0x80) {
            out += static_cast<char>(*p++);
        } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
            // C3 A9 gives 3 << 6 | 0x29 = 0xE9, which fits a byte; C4 80 gives 256 and becomes
            // '?'.
            unsigned cp = (*p & 0x1F) << 6 | (p[1] & 0x3F);
            out += cp < 256 ? static_cast<char>(cp) : '?';
            p += 2;
        } else {
            // A longer or malformed sequence yields one '?': its continuation bytes are skipped,
            // so E2 82 AC gives a single mark. The closing zero is no continuation byte, so the
            // skip stops there.
            out += '?';
            for (p++; (*p & 0xC0) == 0x80; p++) {
            }
        }
    }
    return out;
}
