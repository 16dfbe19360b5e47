// Painting faces into pixels, in a fixed order of layers: background, colour, gradient, arrow,
// draw effect, edge, image, text, sub-faces. Canvases, window backgrounds and owner-drawn
// buttons are painted here for both backends, so the screen and a headless run show the same
// pixels.
#include "view/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/context.h"
#include "core/series.h"
#include "lang/mold.h"
#include "view/draw.h"
#include "view/effect.h"
#include "view/event.h"
#include "view/face.h"
#include "view/raster.h"
#include "view/text_draw.h"
#include "view/textlayout.h"
#include "view/window.h"

namespace {

// Used wherever no other background is known: an unknown handle, a canvas without a window, or a
// window face whose colour cannot be read.
const Rgb DEFAULT_BACKGROUND{224, 224, 224};

// Where a face is painted: its origin and the clip rectangle, both in target pixels.
struct Painter {
    // The clip excludes x1 and y1 and has to stay inside the target, because the pixel loops write
    // without further bounds checks. whole() starts with the full image and paint_child only
    // narrows its own copy, so a child cannot widen its parent's clip.
    Image* target;
    int ox, oy;
    int x0, y0, x1, y1;
};

// paint_face_canvas resets it, paint_child raises it around the nested paint_face, and paint_panes
// reads it to stop runaway nesting.
int paint_depth;  // 0 while a canvas face itself is painted, one more per nested face

// Fills [l, r) x [t, b) in face coordinates.
void fill_rect(const Painter& p, int l, int t, int r, int b, Rgb c) {
    // Moves the rectangle to target pixels and cuts it to the clip; an empty or inverted result
    // leaves the loops with nothing to do.
    int x0 = std::max(p.x0, p.ox + l), x1 = std::min(p.x1, p.ox + r);
    int y0 = std::max(p.y0, p.oy + t), y1 = std::min(p.y1, p.oy + b);
    for (int y = y0; y < y1; y++) {
        uint8_t* px = p.target->pixels + (static_cast<size_t>(y) * p.target->width + x0) * 4;
        for (int x = x0; x < x1; x++, px += 4) {
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
            // The fourth byte counts transparency, not opacity: 0 is opaque, as blit_image's 255 -
            // s[3] shows.
            px[3] = 0;
        }
    }
}

// The painter's clip as the raster engine's (target pixels, inclusive).
RasterTarget target_of(const Painter& p) {
    // Painter's right and bottom are exclusive and the raster clip's are inclusive, hence the - 1
    // on both.
    RasterTarget t{p.target, {}};
    t.clip = RasterClip{true, p.x0, p.y0, p.x1 - 1, p.y1 - 1};
    return t;
}

// Mixes per channel with t from 0 (all c1) to 255 (all c2). For example 224 towards 0 at t = 51
// gives 224 * 204 / 255 = 179.
Rgb blend(Rgb c1, Rgb c2, int t) {
    return Rgb{static_cast<uint8_t>((c1.r * (255 - t) + c2.r * t) / 255), static_cast<uint8_t>((c1.g * (255 - t) + c2.g * t) / 255),
               static_cast<uint8_t>((c1.b * (255 - t) + c2.b * t) / 255)};
}

// Rows y of [0, h) coloured from c1 to c2, row y taking t = (row_offset + y) * 255 / (full - 1).
void fill_gradient(const Painter& p, int w, int h, int row_offset, int full, Rgb c1, Rgb c2) {
    // Keeps the divisor at 1 or more when the full height is a single row or less. With full =
    // 101, row 50 takes t = 50 * 255 / 100 = 127.
    int span = full - 1 < 1 ? 1 : full - 1;
    for (int y = 0; y < h; y++) fill_rect(p, 0, y, w, y + 1, blend(c1, c2, (row_offset + y) * 255 / span));
}

// Alpha-blends an image (premultiplied, source over) stretched into the rectangle.
void blit_image(const Painter& p, const Image* img, int x, int y, int w, int h) {
    // Besides skipping empty work, this keeps w and h from being zero divisors in the sampling
    // below.
    if (!img || w <= 0 || h <= 0) return;
    int tx0 = std::max(p.x0, p.ox + x), tx1 = std::min(p.x1, p.ox + x + w);
    int ty0 = std::max(p.y0, p.oy + y), ty1 = std::min(p.y1, p.oy + y + h);
    for (int ty = ty0; ty < ty1; ty++) {
        // Nearest-pixel sampling: the distance from the unclipped top is scaled to a source row,
        // so clipping hides rows without shifting the picture. Row 10 of a 50-row rectangle reads
        // row 20 of a 100-row image. The product is taken in 64 bits so that large sizes do not
        // overflow.
        int sy = static_cast<int>(static_cast<int64_t>(ty - p.oy - y) * img->height / h);
        for (int tx = tx0; tx < tx1; tx++) {
            int sx = static_cast<int>(static_cast<int64_t>(tx - p.ox - x) * img->width / w);
            const uint8_t* s = img->pixels + (static_cast<size_t>(sy) * img->width + sx) * 4;
            uint8_t* d = p.target->pixels + (static_cast<size_t>(ty) * p.target->width + tx) * 4;
            // Turns stored transparency into opacity, by which the source colour is multiplied
            // here. With s[3] = 127, a is 128, and 200 over 100 gives 100 + 49 = 149. The target's
            // own fourth byte is left as it was.
            int a = 255 - s[3];
            for (int k = 0; k < 3; k++) d[k] = static_cast<uint8_t>(s[k] * a / 255 + d[k] * (255 - a) / 255);
        }
    }
}

// ---- text ---------------------------------------------------------------------------------------

struct TextStyle {
    FaceFont font;
    Rgb color{0, 0, 0};
    int align = 0, valign = 0;  // 0 left/top, 1 center/middle, 2 right/bottom
    bool shadow = false;
    int shadow_x = 0, shadow_y = 0;
};

// One laid-out line; paint_text needs the width to centre or right-align it.
struct Line {
    std::string text;
    int width;
};

// Measures bytes [from, to) of s and caps the 64-bit width at INT32_MAX, so that an extremely long
// run still compares as too wide instead of wrapping negative.
int run_width(const TextFont& f, const std::string& s, size_t from, size_t to) {
    return static_cast<int>(std::min<int64_t>(text_run_width(f, s.data() + from, to - from), INT32_MAX));
}

// The text's lines: tabs expanded, wrapped at the available width when wrap is on, each with
// its width in the metric model.
std::vector<Line> layout_lines(const TextFont& f, const std::string& text, int available, int tab_width, bool wrap) {
    // The tab loop adds this width until it reaches the next stop, so it must be positive or the
    // loop would not end.
    int64_t space = text_char_width(f, ' ');
    if (space < 1) space = 4;
    std::vector<Line> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string source = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        int64_t s = 0;
        for (char ch : source) {
            if (ch != '\t') {
                line += ch;
                s += text_char_width(f, static_cast<unsigned char>(ch));
                continue;
            }
            // The next stop is strictly past s, and tab_width must be positive here. With stops
            // every 40 and spaces 4 wide, a tab at 50 aims for 80 and adds eight spaces, ending at
            // 82; the count goes on from 82, not from 80.
            int64_t stop = (s / tab_width + 1) * tab_width;
            do {
                line += ' ';
                s += space;
            } while (s < stop);
        }
        if (!wrap) {
            lines.push_back(Line{line, run_width(f, line, 0, line.size())});
        } else {
            // b is the start of the piece being cut. The do-while runs once even for an empty
            // line, so blank lines keep their height.
            size_t b = 0;
            do {
                size_t last_space = std::string::npos, e = line.size();
                for (size_t k = b; k < line.size(); k++) {
                    // The first character that does not fit ends the piece: at the last space if
                    // one lies after b, otherwise just before k, or after one character when even
                    // that is too wide, so b moves forward each time. If characters are 6 wide and
                    // 40 is available, "hello world" overflows at the "w" and is cut at the space
                    // before it.
                    if (run_width(f, line, b, k + 1) > available) {
                        e = last_space != std::string::npos && last_space > b ? last_space : k > b ? k : b + 1;
                        break;
                    }
                    // Recorded only after the width test, so a space that itself overflows is not
                    // taken as a fitting break; the cut then falls at an earlier space or right
                    // before this one.
                    if (line[k] == ' ') last_space = k;
                }
                lines.push_back(Line{line.substr(b, e - b), run_width(f, line, b, e)});
                // The spaces at a break belong to neither line, so the next one starts at a word.
                // Spaces that begin a source line are kept, since this skip runs only after a cut.
                b = e;
                while (b < line.size() && line[b] == ' ') b++;
            } while (b < line.size());
        }
        // Tested after the line was added, so text ending in a newline gets a last empty line,
        // which counts towards the height in paint_text.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Lays the text out with layout_lines, then places each line by the font's alignment. A face
// without a para object gets no inset and no wrapping; with one, a missing origin or margin
// becomes 2 and wrapping is on unless wrap? is a false logic value.
void paint_text(const Painter& p, const Value& face, int w, int h) {
    const TextOps* ops = text_ops();
    std::string text = face_text(face);
    if (!ops || text.empty()) return;
    Value para = face_get(face, "para");
    int origin_x = 0, origin_y = 0, margin_x = 0, margin_y = 0, tab_width = 40;
    bool wrap = false;
    if (para.type == TYPE_OBJECT) {
        if (!face_pair(para, "origin", &origin_x, &origin_y)) origin_x = origin_y = 2;
        if (!face_pair(para, "margin", &margin_x, &margin_y)) margin_x = margin_y = 2;
        Value tabs = face_get(para, "tabs");
        // Zero and negative tabs keep the default of 40, because layout_lines divides by the tab
        // width; the upper cap keeps the value well within an int.
        if (tabs.type == TYPE_INTEGER && tabs.integer > 0) tab_width = static_cast<int>(std::min<int64_t>(tabs.integer, 1 << 20));
        Value wrap_q = face_get(para, "wrap?");
        wrap = wrap_q.type == TYPE_LOGIC ? wrap_q.logic : true;
    }
    int available = para.type == TYPE_OBJECT ? w - origin_x - margin_x : w;
    TextStyle style;
    style.font = face_font(face);
    Value font = face_get(face, "font");
    if (font.type == TYPE_OBJECT) {
        value_rgb(face_get(font, "color"), &style.color);
        Value align = face_get(font, "align"), valign = face_get(font, "valign");
        style.align = word_is(align, "center") ? 1 : word_is(align, "right") ? 2 : 0;
        style.valign = word_is(valign, "middle") ? 1 : word_is(valign, "bottom") ? 2 : 0;
        // A shadow offset of 0x0 counts as no shadow, as it would lie exactly under the text.
        style.shadow = face_pair(font, "shadow", &style.shadow_x, &style.shadow_y) && (style.shadow_x || style.shadow_y);
    }
    int height, leading;
    ops->metrics(style.font.spec, &height, &leading);
    int line_height = std::max(6, height + leading);
    // A face narrower than its margins would leave zero or less; the minimum of 8 serves both
    // wrapping and alignment.
    if (available < 8) available = 8;
    std::vector<Line> lines = layout_lines(text_font_of(face), text, available, tab_width, wrap);
    int total = line_height * static_cast<int>(lines.size());
    int y = origin_y;
    // Centres the block between origin and margin: h = 100, both 2 and a total of 32 give 2 + (96
    // - 32) / 2 = 34, while bottom alignment gives 100 - 2 - 32 = 66. The max makes text taller
    // than the face start at the origin and lose its end rather than its beginning.
    if (style.valign == 1) y = std::max(origin_y, origin_y + (h - origin_y - margin_y - total) / 2);
    if (style.valign == 2) y = std::max(origin_y, h - margin_y - total);
    Rgb shadow{static_cast<uint8_t>(style.color.r / 4), static_cast<uint8_t>(style.color.g / 4),
               static_cast<uint8_t>(style.color.b / 4)};
    for (const Line& line : lines) {
        // An unwrapped line may be wider than the available space; x then falls left of the origin
        // and the clip cuts what lies outside.
        int x = origin_x + (style.align == 1 ? (available - line.width) / 2 : style.align == 2 ? available - line.width : 0);
        if (style.shadow) {
            // The shadow goes down before its line so that the text covers it.
            ops->draw(p.target, p.x0, p.y0, p.x1, p.y1, style.font.spec, line.text.data(), line.text.size(),
                      p.ox + x + style.shadow_x, p.oy + y + style.shadow_y, shadow.r, shadow.g, shadow.b);
        }
        ops->draw(p.target, p.x0, p.y0, p.x1, p.y1, style.font.spec, line.text.data(), line.text.size(), p.ox + x,
                  p.oy + y, style.color.r, style.color.g, style.color.b);
        y += line_height;
    }
}

// ---- faces --------------------------------------------------------------------------------------

struct Effects {
    // The defaults are what a face gets when its effect is missing or not a block.
    bool fit = false, tile = false, emboss = false;
    bool gradient = false;
    Rgb c1{}, c2{};
    bool arrow = false;
    Rgb arrow_color{0, 0, 0};
    double scale = 0.7, degrees = 0;
};

// Leaves *d untouched for anything but an integer or decimal, which lets scan_effects keep its
// default scale and angle.
bool number_of(const Value& v, double* d) {
    if (v.type == TYPE_INTEGER) *d = static_cast<double>(v.integer);
    else if (v.type == TYPE_DECIMAL) *d = v.decimal;
    else return false;
    return true;
}

// Reads the effect block as a run of keywords, each taking its own arguments by moving i on.
// Values it does not know are passed over one at a time.
Effects scan_effects(const Value& effect) {
    Effects e;
    if (effect.type != TYPE_BLOCK) return e;
    Series* s = effect.series;
    for (uint32_t i = effect.index; i < s->length; i++) {
        const Value& v = s->cells[i];
        if (word_is(v, "fit")) e.fit = true;
        else if (word_is(v, "tile") || word_is(v, "tile-view")) e.tile = true;
        else if (word_is(v, "emboss")) e.emboss = true;
        else if (word_is(v, "colorize")) i++;
        else if (word_is(v, "gradient")) {
            // An optional pair before the colours is skipped and not kept: fill_gradient runs top
            // to bottom. In [gradient 1x0 255.0.0 0.0.255], i goes from 0 to 1 for the pair and to
            // 3 after the colours.
            if (i + 1 < s->length && s->cells[i + 1].type == TYPE_PAIR) i++;
            if (i + 2 < s->length) {
                if (value_rgb(s->cells[i + 1], &e.c1) && value_rgb(s->cells[i + 2], &e.c2)) e.gradient = true;
                i += 2;
            } else {
                // Fewer than two values remain, so there is no gradient and the scan ends here.
                i = s->length;
            }
        } else if (word_is(v, "arrow")) {
            e.arrow = true;
            // Colour, scale and rotate are each optional but tried in this order only; one that is
            // absent keeps its default and does not use up a cell.
            if (i + 1 < s->length && value_rgb(s->cells[i + 1], &e.arrow_color)) i++;
            if (i + 1 < s->length && number_of(s->cells[i + 1], &e.scale)) {
                // Above 1 the scale is read as a percentage, so 70 becomes 0.7, while 1 itself
                // stays full size.
                if (e.scale > 1) e.scale /= 100;
                i++;
            }
            if (i + 2 < s->length && word_is(s->cells[i + 1], "rotate") && number_of(s->cells[i + 2], &e.degrees)) i += 2;
        }
    }
    return e;
}

// The seven corners form an arrow around (0, 0) with its tip at (0, -0.9). As y grows downwards,
// it points up at 0 degrees and right at 90. In a 40 x 40 face with scale 0.7, r is 14 and the tip
// lands at (20, 7).
void paint_arrow(const Painter& p, const Effects& e, int w, int h) {
    static const double us[7] = {-0.2, 0.2, 0.2, 0.5, 0, -0.5, -0.2};
    static const double vs[7] = {0.9, 0.9, -0.15, -0.15, -0.9, -0.15, -0.15};
    double r = std::min(w, h) * e.scale * 0.5, a = e.degrees * M_PI / 180;
    double cx = w / 2.0, cy = h / 2.0;
    int xs[7], ys[7];
    for (int i = 0; i < 7; i++) {
        xs[i] = p.ox + static_cast<int>(round_half_away(cx + us[i] * r * std::cos(a) - vs[i] * r * std::sin(a)));
        ys[i] = p.oy + static_cast<int>(round_half_away(cy + us[i] * r * std::sin(a) + vs[i] * r * std::cos(a)));
    }
    RasterTarget t = target_of(p);
    raster_fill_corners(t, xs, ys, 7, e.arrow_color);
    // The % 7 joins the last corner back to the first, closing the outline.
    for (int i = 0; i < 7; i++) raster_thick_line(t, xs[i], ys[i], xs[(i + 1) % 7], ys[(i + 1) % 7], e.arrow_color, 1);
}

// Tile takes precedence over fit. With neither, an image larger than the face in width or height
// is centred and cropped, and a smaller one is stretched to the face without keeping its
// proportions.
void paint_image(const Painter& p, const Image* source, const Effects& e, int w, int h) {
    int iw = source->width, ih = source->height;
    std::vector<uint8_t> embossed;
    Image copy{iw, ih, nullptr};
    const Image* img = source;
    // Embossing rewrites pixels in place, so it works on a private copy and the face's own image
    // stays unchanged for the next paint. The vector owns those pixels and must outlive the blits
    // that use img.
    if (e.emboss) {
        embossed.assign(source->pixels, source->pixels + static_cast<size_t>(iw) * ih * 4);
        copy.pixels = embossed.data();
        raster_emboss(&copy);
        img = &copy;
    }
    if (e.tile) {
        for (int y = 0; y < h; y += ih) {
            for (int x = 0; x < w; x += iw) blit_image(p, img, x, y, iw, ih);
        }
    } else if (!e.fit && (w < iw || h < ih)) {
        // The offset goes negative on the side that is too large: an image 140 wide in a face 100
        // wide starts at -20 and loses 20 columns at each end.
        blit_image(p, img, (w - iw) / 2, (h - ih) / 2, iw, ih);
    } else {
        blit_image(p, img, 0, 0, w, h);
    }
}

// The window background of window_face for rows [row_offset, row_offset + h) of a client area
// of full_height rows.
void paint_background(const Painter& p, const Value& window_face, int w, int h, int row_offset, int full_height) {
    // A gradient replaces the colour altogether. row_offset and full_height let a canvas paint
    // just its slice, so its rows match the window's around it.
    Effects e = scan_effects(face_get(window_face, "effect"));
    if (e.gradient) {
        fill_gradient(p, w, h, row_offset, full_height, e.c1, e.c2);
        return;
    }
    Rgb c = DEFAULT_BACKGROUND;
    value_rgb(face_get(window_face, "color"), &c);
    fill_rect(p, 0, 0, w, h, c);
}

void paint_face(const Painter& p, const Value& face, ControlKind kind, int w, int h);

// Places one nested face in its parent's coordinates and paints it through paint_face, which comes
// back here for that face's own children.
void paint_child(const Painter& parent, const Value& parent_face, const Value& child) {
    std::string text = face_text(child);
    Value size = face_get(child, "size"), offset = face_get(child, "offset");
    view_trace("[child-draw] depth=%d text=%s pane=%d size=%s off=%s\n", paint_depth, text.c_str(),
               face_get(child, "pane").type, size.type == TYPE_PAIR ? mold_text(size, true).c_str() : "none",
               offset.type == TYPE_PAIR ? mold_text(offset, true).c_str() : "none");
    Value visible = face_get(child, "visible?");
    // Only a false logic value hides a face; a missing or other value leaves it visible.
    if (visible.type == TYPE_LOGIC && !visible.logic) return;
    int sw, sh, ox = 0, oy = 0, pw, ph;
    if (!face_pair(child, "size", &sw, &sh) || sw <= 0 || sh <= 0) return;
    face_pair(child, "offset", &ox, &oy);
    // A child that starts at or beyond the parent's right or bottom edge is dropped here, before
    // its redraw code would run.
    if (face_pair(parent_face, "size", &pw, &ph) && (ox >= pw || oy >= ph)) return;
    // Runs ahead of paint_face so that the colours, text and pane it sets show in this pass. Size
    // and offset were read above, so changes to them do not affect the rectangle painted now.
    call_redraw(child);
    // Works on a copy, shifting the origin and then intersecting the clip. With a parent at 0 and
    // clipped to 0..100, a child at x = 80 that is 50 wide may paint 80..100.
    Painter p = parent;
    p.ox += ox;
    p.oy += oy;
    p.x0 = std::max(p.x0, p.ox);
    p.y0 = std::max(p.y0, p.oy);
    p.x1 = std::min(p.x1, p.ox + sw);
    p.y1 = std::min(p.y1, p.oy + sh);
    if (p.x0 >= p.x1 || p.y0 >= p.y1) return;
    // Nothing may return between the increment and the decrement, or the later siblings would
    // count as nested deeper.
    paint_depth++;
    paint_face(p, child, CONTROL_CANVAS, sw, sh);
    paint_depth--;
}

// Paints the children in order, later ones on top. The pane can be one face, a block of faces, or
// a function that supplies them by number.
void paint_panes(const Painter& p, const Value& face) {
    // Ends the recursion when a face contains itself: a face at depth 11 still gets its own layers
    // but not its children.
    if (paint_depth > 10) return;
    Value pane = face_get(face, "pane");
    if (pane.type == TYPE_OBJECT) {
        paint_child(p, face, pane);
    } else if (pane.type == TYPE_BLOCK) {
        for (uint32_t i = 0; i + pane.index < pane.series->length; i++) {
            Value child = pane.series->cells[pane.index + i];
            if (child.type == TYPE_OBJECT) paint_child(p, face, child);
            // Painting the child ran its redraw code, which may have replaced or resized the pane.
            // It is fetched again and the loop goes on at the same position in whatever block is
            // there now.
            pane = face_get(face, "pane");
            if (pane.type != TYPE_BLOCK) break;
        }
    } else if (is_any_function(pane.type)) {
        // The function gets the face and 1, 2, 3 and so on, until it fails or returns something
        // other than an object; the limit stops one that would go on supplying faces.
        for (int i = 1; i <= 600; i++) {
            Value args[2] = {face, make_integer(i)};
            Value child;
            bool ok = call_trapped(pane, args, 2, &child, "event");
            Value size = face_get(child, "size"), offset = face_get(child, "offset");
            view_trace("[pane-draw] id=%d ok=%d type=%d text=%s size=%s off=%s\n", i, ok ? 1 : 0, child.type,
                       face_text(child).c_str(), size.type == TYPE_PAIR ? mold_text(size, true).c_str() : "none",
                       offset.type == TYPE_PAIR ? mold_text(offset, true).c_str() : "none");
            if (!ok || child.type != TYPE_OBJECT) break;
            paint_child(p, face, child);
        }
    }
}

// Each layer covers the ones before it, so the order of these steps is what decides the picture.
// Layers that are absent leave what is below them visible.
void paint_face(const Painter& p, const Value& face, ControlKind kind, int w, int h) {
    Value effect = face_get(face, "effect");
    Effects e = scan_effects(effect);
    Rgb c;
    if (value_rgb(face_get(face, "color"), &c)) fill_rect(p, 0, 0, w, h, c);
    if (e.gradient && h > 0) fill_gradient(p, w, h, 0, h, e.c1, e.c2);
    if (e.arrow) paint_arrow(p, e, w, h);
    Value draw;
    // The draw block paints into a layer of its own, at the face's size and with its origin at 0,
    // and blit_image then applies the clip.
    if (w > 0 && h > 0 && effect_draw_block(effect, &draw)) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        // The vector starts as zeros, which would be opaque black; 255 in the fourth byte makes
        // the layer fully transparent, so only what the block draws covers the face.
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        Image layer{w, h, pixels.data()};
        draw_run_block(&layer, draw);
        blit_image(p, &layer, 0, 0, w, h);
    }
    Value edge = face_get(face, "edge");
    int ex, ey;
    // The edge size only switches the edge on; its lines are one pixel thick and lie one pixel
    // inside the face. For a 100 x 30 face they are rows 1 and 28 and columns 1 and 98.
    if (edge.type == TYPE_OBJECT && face_pair(edge, "size", &ex, &ey) && (ex > 0 || ey > 0)) {
        Rgb ec{110, 120, 130};
        value_rgb(face_get(edge, "color"), &ec);
        fill_rect(p, 1, 1, w - 1, 2, ec);
        fill_rect(p, 1, h - 2, w - 1, h - 1, ec);
        fill_rect(p, 1, 1, 2, h - 1, ec);
        fill_rect(p, w - 2, 1, w - 1, h - 1, ec);
    }
    Value image = face_get(face, "image");
    if (image.type == TYPE_IMAGE && image.image) paint_image(p, image.image, e, w, h);
    // The other control kinds get no text from this renderer; nested faces do, because paint_child
    // passes them as canvases.
    if (kind == CONTROL_CANVAS) paint_text(p, face, w, h);
    paint_panes(p, face);
}

Painter whole(Image* target) { return Painter{target, 0, 0, 0, 0, target->width, target->height}; }

}  // namespace

// Starts from Arial at 12 and takes over only the font fields of the right type; an integer size
// is held to 6..1000.
FaceFont face_font(const Value& face) {
    FaceFont f;
    f.name = "Arial";
    f.spec = FontSpec{nullptr, 12, false, false, false};
    Value font = face_get(face, "font");
    if (font.type == TYPE_OBJECT) {
        Value size = face_get(font, "size"), name = face_get(font, "name"), style = face_get(font, "style");
        if (size.type == TYPE_INTEGER) f.spec.size = static_cast<int>(std::clamp<int64_t>(size.integer, 6, 1000));
        if (name.type == TYPE_STRING) f.name = face_text_of(name).substr(0, 127);
        f.spec.bold = word_or_block_has(style, "bold");
        f.spec.italic = word_or_block_has(style, "italic");
        f.spec.underline = word_or_block_has(style, "underline");
    }
    // Must come after the last change to f.name, since assigning a string may move its characters
    // and leave the pointer dangling.
    f.spec.name = f.name.c_str();
    return f;
}

// Lays the window's background first, so a face without a colour of its own shows the window
// through it.
void paint_face_canvas(const Value& face, ControlKind kind, const Value& window_face, int top, int window_height,
                       Image* target) {
    Painter p = whole(target);
    int w = target->width, h = target->height;
    if (window_face.type == TYPE_OBJECT) {
        paint_background(p, window_face, w, h, top, window_height);
    } else {
        fill_rect(p, 0, 0, w, h, DEFAULT_BACKGROUND);
    }
    paint_depth = 0;
    paint_face(p, face, kind, w, h);
}

void paint_canvas(int canvas, Image* target) {
    WindowRecord* w = nullptr;
    ControlRecord* c = control_of_handle(canvas, &w);
    if (!c) {
        fill_rect(whole(target), 0, 0, target->width, target->height, DEFAULT_BACKGROUND);
        return;
    }
    // The background gradient varies only from top to bottom, so the vertical offset and the
    // client height are what place this canvas in it. Both coordinates stay 0 when the face has no
    // offset pair.
    int x = 0, y = 0, cw, ch;
    face_pair(c->face, "offset", &x, &y);
    window_system().window_client_size(w->handle, &cw, &ch);
    // Painting runs redraw code and pane functions. With the faces copied and the kind passed by
    // value, nothing is read through the records c and w once they run.
    Value face = c->face, window_face = w->face;
    paint_face_canvas(face, c->kind, window_face, y, ch, target);
}

void paint_window(int window, Image* target) {
    WindowRecord* w = window_of_handle(window);
    Painter p = whole(target);
    if (!w) {
        fill_rect(p, 0, 0, target->width, target->height, DEFAULT_BACKGROUND);
        return;
    }
    paint_background(p, w->face, target->width, target->height, 0, target->height);
}

void paint_button_control(int control, Image* target, bool pressed) {
    ControlRecord* c = control_of_handle(control);
    Painter p = whole(target);
    int w = target->width, h = target->height;
    // With an unknown handle the face is none, and the button is painted in its default colours
    // without a caption.
    Value face = c ? c->face : make_none();
    Rgb fill{212, 208, 200}, text_color{0, 0, 0}, e{110, 120, 130}, light{218, 221, 223}, dark{55, 60, 65};
    value_rgb(face_get(face, "color"), &fill);
    value_rgb(face_get(face_get(face, "font"), "color"), &text_color);
    // The bevel follows the edge colour: light is a quarter edge and three quarters white, dark is
    // half the edge. A channel of 110 gives (110 + 765) / 4 = 218 and 55, the same as the defaults
    // above.
    if (value_rgb(face_get(face_get(face, "edge"), "color"), &e)) {
        light = Rgb{static_cast<uint8_t>((e.r + 765) / 4), static_cast<uint8_t>((e.g + 765) / 4),
                    static_cast<uint8_t>((e.b + 765) / 4)};
        dark = Rgb{static_cast<uint8_t>(e.r / 2), static_cast<uint8_t>(e.g / 2), static_cast<uint8_t>(e.b / 2)};
    }
    // A pressed button darkens its fill to three quarters, so 212 becomes 159; the border and
    // bevel stay the same.
    if (pressed) fill = Rgb{static_cast<uint8_t>(fill.r * 3 / 4), static_cast<uint8_t>(fill.g * 3 / 4), static_cast<uint8_t>(fill.b * 3 / 4)};
    fill_rect(p, 0, 0, w, h, fill);
    fill_rect(p, 0, 0, w, 1, e);
    fill_rect(p, 0, h - 1, w, h, e);
    fill_rect(p, 0, 0, 1, h, e);
    fill_rect(p, w - 1, 0, w, h, e);
    // The light strips come before the dark ones, so the dark colour wins at the two corners where
    // they meet.
    fill_rect(p, 1, 1, w - 1, 2, light);
    fill_rect(p, 1, 1, 2, h - 1, light);
    fill_rect(p, 1, h - 2, w - 1, h - 1, dark);
    fill_rect(p, w - 2, 1, w - 1, h - 1, dark);
    const TextOps* ops = text_ops();
    std::string text = face_text(face);
    if (!ops || text.empty()) return;
    FaceFont font = face_font(face);
    int height, leading;
    ops->metrics(font.spec, &height, &leading);
    int tw = ops->width(font.spec, text.data(), text.size());
    // Centres the caption within an inset of 3 columns and 1 row at each side. For w = 80 and a
    // caption 40 wide, x = 3 + 34 / 2 = 20. One too wide runs past both sides and is cut by the
    // same inset, passed as the clip to draw.
    int x = 3 + (w - 6 - tw) / 2, y = 1 + (h - 2 - height) / 2;
    ops->draw(target, 3, 1, w - 3, h - 1, font.spec, text.data(), text.size(), x, y, text_color.r, text_color.g,
              text_color.b);
}
