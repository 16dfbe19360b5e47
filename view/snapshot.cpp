// Face snapshots: colour, the image (tinted by the effect's colorize words), the draw block, the
// edge ring, the text in the bitmap font, then the sub-faces blended in at their offsets.
#include "view/snapshot.h"

#include <algorithm>
#include <cstring>

#include "core/series.h"
#include "view/draw.h"
#include "view/effect.h"
#include "view/face.h"
#include "view/raster.h"

namespace {

// Renders a face object by recursion: snapshot paints one face's layers from bottom to top onto a
// new image, then calls itself one level deeper for each sub-face and blends in what comes back.
// view_face_to_image starts it at depth 0. A none result means a value that is not an object, too
// deep a nesting or a refused size; a sub-face giving none is skipped, while at the top it becomes
// the result. The helpers paint straight into the image they are handed.
const int SNAPSHOT_DEPTH = 9;  // sub-faces deeper than this are left out

// The new image arrives with its pixels unset, so every byte is written here. The fourth byte
// counts transparency: 255 lets everything below show through.
Value transparent_image(int w, int h) {
    Value v = make_image_uncleared(w, h);
    size_t n = static_cast<size_t>(w) * h * 4;
    for (size_t i = 0; i < n; i += 4) {
        v.image->pixels[i] = v.image->pixels[i + 1] = v.image->pixels[i + 2] = 0;
        v.image->pixels[i + 3] = 255;
    }
    return v;
}

void fill_opaque(Image* img, Rgb c) {
    RasterTarget t{img, {}};
    raster_fill_rect(t, 0, 0, img->width, img->height, c);
}

// Draws a string centred across the image at row y in the bitmap font.
void centred_text(Image* img, const Value& text, int y, int scale, Rgb c) {
    std::string s = face_text_of(text);
    // Glyph cells are 6 * scale wide. Five characters at scale 2 in a width of 100 leave 40, so x
    // is 20; text too wide starts at the left edge, losing its end rather than both sides.
    int64_t room = img->width - int64_t{6} * scale * static_cast<int64_t>(s.size());
    int x = room < -1 ? 0 : static_cast<int>(room / 2);
    RasterTarget t{img, {}};
    raster_bitmap_text(t, x, y, s.data(), s.size(), scale, c);
}

void paint_text(Image* img, const Value& face) {
    Value text = face_get(face, "text");
    if (text.type != TYPE_STRING && text.type != TYPE_BLOCK) return;
    Value font = face_get(face, "font");
    Value size = face_get(font, "size");
    int64_t points = size.type == TYPE_INTEGER ? size.integer : size.type == TYPE_DECIMAL ? static_cast<int64_t>(size.decimal) : 0;
    bool number = size.type == TYPE_INTEGER || size.type == TYPE_DECIMAL;
    // The scale runs from 1 to 8: size 12 gives 16 / 9 = 1, size 14 gives 18 / 9 = 2. Sizes below
    // 5 are caught first, since the division would give 0.
    int scale = !number || points < 5 ? 1 : static_cast<int>(std::min<int64_t>(8, (points + 4) / 9));
    Rgb c{0, 0, 0};
    value_rgb(face_get(font, "color"), &c);
    int64_t room = img->height - int64_t{8} * scale;
    int y = room < -1 ? 0 : static_cast<int>(room / 2);
    if (text.type == TYPE_STRING) {
        centred_text(img, text, y, scale, c);
        return;
    }
    // The first line sits where a lone string would, and the rest follow below it, 9 * scale
    // apart. A cell that is not a string still takes up a line.
    for (uint32_t i = text.index; i < text.series->length; i++, y += 9 * scale) {
        if (text.series->cells[i].type == TYPE_STRING) centred_text(img, text.series->cells[i], y, scale, c);
    }
}

// The snapshot of a face at a depth, or none.
Value snapshot(const Value& face, int depth) {
    if (depth >= SNAPSHOT_DEPTH || face.type != TYPE_OBJECT) return make_none();
    Value image = face_get(face, "image");
    bool has_image = image.type == TYPE_IMAGE && image.image;
    int w = 1, h = 1;
    if (face_pair(face, "size", &w, &h)) {
        // One missing dimension gives up both to the image: 0x50 with a 200x100 image becomes
        // 200x100. Without an image it becomes 1x50.
        if (has_image && (w < 1 || h < 1)) {
            w = image.image->width;
            h = image.image->height;
        }
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    if (!image_size_allowed(w, h)) return make_none();
    Value shot = transparent_image(w, h);
    Image* img = shot.image;
    Rgb c;
    if (value_rgb(face_get(face, "color"), &c)) fill_opaque(img, c);
    Value effect = face_get(face, "effect");
    if (has_image) {
        // The image goes through a layer of its own, so colorize changes neither the face's image
        // nor the background colour already painted.
        Value layer = transparent_image(w, h);
        raster_blend_image(layer.image, image.image, 0, 0, w, h);
        effect_colorize_all(layer.image, effect);
        raster_blend_image(img, layer.image, 0, 0, w, h);
    }
    Value draw;
    bool enough = effect.type == TYPE_OBJECT || (effect.type == TYPE_BLOCK && series_remaining(effect) >= 2);
    if (enough && effect_draw_block(effect, &draw)) draw_run_block(img, draw);
    Value edge = face_get(face, "edge");
    int ex, ey;
    Rgb ec;
    // The size only switches the ring on, which is one pixel thick for 1x0 and 5x5 alike. ex and
    // ey are read only after face_pair has succeeded.
    if (value_rgb(face_get(edge, "color"), &ec) && face_pair(edge, "size", &ex, &ey) && (ex > 0 || ey > 0)) {
        RasterTarget t{img, {}};
        raster_fill_rect(t, 0, 0, w, 1, ec);
        raster_fill_rect(t, 0, h - 1, w, h, ec);
        raster_fill_rect(t, 0, 0, 1, h, ec);
        raster_fill_rect(t, w - 1, 0, w, h, ec);
    }
    paint_text(img, face);
    Value pane = face_get(face, "pane");
    // Runs after the text, so sub-faces cover it, and later ones cover earlier ones. Without an
    // offset a child lands at 0x0.
    auto blend_child = [&](const Value& child) {
        Value sub = snapshot(child, depth + 1);
        if (sub.type != TYPE_IMAGE) return;
        int ox = 0, oy = 0;
        face_pair(child, "offset", &ox, &oy);
        raster_blend_image(img, sub.image, ox, oy, sub.image->width, sub.image->height);
    };
    if (pane.type == TYPE_OBJECT) blend_child(pane);
    for (uint32_t i = 0; pane.type == TYPE_BLOCK && i + pane.index < pane.series->length; i++) {
        blend_child(pane.series->cells[pane.index + i]);
    }
    return shot;
}

}  // namespace

void view_face_to_image(Value* result, const Value& face) { *result = snapshot(face, 0); }
