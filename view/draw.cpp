// The draw dialect: the walk over a block of command words and literal arguments, the graphics
// state, and the commands, each turning its arguments into raster engine calls.
#include "view/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/intern.h"
#include "core/series.h"
#include "lang/eval.h"
#include "lang/object.h"
#include "view/draw_shapes.h"
#include "view/raster.h"

// Coordinates of aliased shapes are held to this range before they become pixel numbers: far
// beyond any image, and their sums and differences stay inside 32 bits.
static const int64_t COORD_LIMIT = int64_t(1) << 29;
// Widest line: beyond it a line covers any image the engine can hold.
static const int64_t WIDTH_LIMIT = int64_t(1) << 24;
static const int STACK_DEPTH = 32;

// The transform and the clip: what the state stack saves.
struct DrawPlace {
    double tx = 0, ty = 0;
    int64_t sx = 1, sy = 1;
    int64_t rotation = 0;  // whole degrees
    RasterClip clip;
};

struct DrawState {
    StrokeStyle stroke;  // pen colour and on, dash pattern, gap colour and dashing, cap
    Rgb fill{255, 255, 255};
    bool fill_on = false;
    int64_t line_width = 1;
    int64_t font_size = 12;
    bool anti_alias = true;
    DrawPlace place;
    DrawPlace stack[STACK_DEPTH];
    int depth = 0;
};

// One run of the dialect over a block.
struct DrawRun {
    Image* image;
    const Value* cells;
    uint32_t pos, end;
    DrawState st;
    bool stopped = false;  // a command's required arguments ran past the end
};

// ---- reading arguments ----------------------------------------------------------------------

static const Value* peek(DrawRun* r) { return r->pos < r->end ? &r->cells[r->pos] : nullptr; }

// The next value, which a command requires: at the end of the block the run stops.
static const Value* take_required(DrawRun* r) {
    if (r->pos >= r->end) {
        r->stopped = true;
        return nullptr;
    }
    return &r->cells[r->pos++];
}

static bool is_number(const Value* v) { return v && (v->type == TYPE_INTEGER || v->type == TYPE_DECIMAL); }

// The next value when `fits` accepts it, consumed; else null, and nothing is consumed (at the
// end of the block the run stops, the argument being required).
static const Value* take_if(DrawRun* r, bool (*fits)(const Value*)) {
    const Value* v = peek(r);
    if (!v) r->stopped = true;
    if (!v || !fits(v)) return nullptr;
    r->pos++;
    return v;
}

static bool is_pair(const Value* v) { return v->type == TYPE_PAIR; }

// A decimal truncated toward zero and held to 64 bits (NaN gives 0).
static int64_t truncate_decimal(double d) {
    if (!(d == d)) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

static int64_t number_truncated(const Value& v) {
    return v.type == TYPE_INTEGER ? v.integer : truncate_decimal(v.decimal);
}
static double number_value(const Value& v) { return v.type == TYPE_INTEGER ? double(v.integer) : v.decimal; }

// True when v is a word (of any kind) spelled like `name`, ignoring letter case.
static bool is_word_named(const Value* v, Symbol* name) {
    return v && is_any_word(v->type) && same_name(v->word.sym, name);
}

// `none` as the dialect reads it: the value, or the word (arguments are never evaluated).
static bool is_none(const Value* v) {
    static Symbol* none = intern("none");
    return v && (v->type == TYPE_NONE || is_word_named(v, none));
}

// The pairs that follow, up to `most`.
static void take_pairs(DrawRun* r, std::vector<RasterPoint>* out, size_t most = SIZE_MAX) {
    out->clear();
    while (out->size() < most && peek(r) && peek(r)->type == TYPE_PAIR) {
        const Value* v = &r->cells[r->pos++];
        out->push_back(RasterPoint{double(v->pair.x), double(v->pair.y)});
    }
}

// ---- the transform --------------------------------------------------------------------------

// A point through the transform: scale, then rotation about the origin, then translation.
static RasterPoint transform(const DrawPlace& p, RasterPoint q) {
    double xs = q.x * double(p.sx), ys = q.y * double(p.sy);
    if (p.rotation == 0) return RasterPoint{xs + p.tx, ys + p.ty};
    double a = double(p.rotation) * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return RasterPoint{c * xs - s * ys + p.tx, s * xs + c * ys + p.ty};
}

// Anti-aliased shapes work on pixel centres.
static RasterPoint smooth_point(const DrawPlace& p, RasterPoint q) {
    RasterPoint t = transform(p, q);
    return RasterPoint{t.x + 0.5, t.y + 0.5};
}

static int whole_coordinate(double v) {
    return static_cast<int>(std::clamp<int64_t>(round_half_away(v), -COORD_LIMIT, COORD_LIMIT));
}

// Aliased shapes and positions take the transformed point rounded.
static void whole_point(const DrawPlace& p, RasterPoint q, int* x, int* y) {
    RasterPoint t = transform(p, q);
    *x = whole_coordinate(t.x);
    *y = whole_coordinate(t.y);
}

static void transform_all(const DrawPlace& p, std::vector<RasterPoint>* pts) {
    for (RasterPoint& q : *pts) q = smooth_point(p, q);
}

// ---- drawing helpers ------------------------------------------------------------------------

static RasterTarget target_of(DrawRun* r) { return RasterTarget{r->image, r->st.place.clip}; }

static StrokeStyle stroke_style(const DrawState& st) {
    StrokeStyle s = st.stroke;
    s.width = double(st.line_width);
    return s;
}

static int aliased_width(const DrawState& st) {
    return static_cast<int>(std::clamp<int64_t>(st.line_width, INT32_MIN, INT32_MAX));
}

// A filled (when filling is on) and stroked shape; the fill comes first.
static void fill_then_stroke(DrawRun* r, const std::vector<RasterPoint>& pts, bool fill, const StrokeStyle& s,
                             bool closed) {
    RasterTarget t = target_of(r);
    if (fill && r->st.fill_on) raster_fill_polygon(t, pts.data(), int(pts.size()), r->st.fill);
    raster_stroke(t, pts.data(), int(pts.size()), s, closed);
}

// ---- commands -------------------------------------------------------------------------------

struct DrawCommand {
    const char* name;
    void (*run)(DrawRun*);
};

static void cmd_pen(DrawRun* r) {
    const Value* v = take_required(r);
    if (!v) return;
    StrokeStyle& s = r->st.stroke;
    if (v->type == TYPE_TUPLE) {
        s.pen = rgb_of(*v);
        s.pen_on = true;
        s.dashing = false;
    } else if (is_none(v)) {
        s.pen = Rgb{255, 255, 255};
        s.pen_on = false;
    } else {
        s.pen = Rgb{0, 0, 0};
        s.pen_on = true;
    }
    const Value* second = peek(r);
    if (second && second->type == TYPE_TUPLE) {
        s.gap = rgb_of(*second);
        s.dashing = true;
        r->pos++;
    } else if (is_none(second)) {
        r->pos++;
    }
}

static void cmd_fill_pen(DrawRun* r) {
    const Value* v = take_required(r);
    if (!v) return;
    r->st.fill = rgb_of(*v);
    r->st.fill_on = true;
}

static void cmd_line_width(DrawRun* r) {
    const Value* v = take_required(r);
    if (!v) return;
    r->st.line_width = is_number(v) ? std::clamp<int64_t>(number_truncated(*v), -WIDTH_LIMIT, WIDTH_LIMIT) : 1;
}

static void cmd_line_cap(DrawRun* r) {
    static Symbol* round = intern("round");
    static Symbol* square = intern("square");
    static Symbol* projecting = intern("projecting");
    const Value* v = take_required(r);
    if (!v) return;
    LineCap& cap = r->st.stroke.cap;
    if (is_word_named(v, round)) cap = CAP_ROUND;
    else if (is_word_named(v, square) || is_word_named(v, projecting)) cap = CAP_SQUARE;
    else cap = CAP_BUTT;
}

static void cmd_skip_one(DrawRun* r) { take_required(r); }

static void cmd_line_pattern(DrawRun* r) {
    StrokeStyle& s = r->st.stroke;
    s.dash_count = 0;
    if (is_none(peek(r))) {
        r->pos++;
        return;
    }
    while (s.dash_count < 8 && is_number(peek(r))) {
        double d = number_value(r->cells[r->pos++]);
        s.dashes[s.dash_count++] = d > 0 ? d : 0;
    }
}

static void cmd_anti_alias(DrawRun* r) {
    static Symbol* off = intern("off");
    static Symbol* false_word = intern("false");
    const Value* v = peek(r);
    if (!v) {
        r->stopped = true;
        return;
    }
    if (v->type == TYPE_LOGIC) r->st.anti_alias = v->logic;
    else if (is_any_word(v->type)) r->st.anti_alias = !(is_word_named(v, off) || is_word_named(v, false_word) || is_none(v));
    else return;  // not an argument of anti-alias: read next as a command
    r->pos++;
}

static void cmd_color(DrawRun* r) {
    const Value* v = take_required(r);
    if (!v) return;
    raster_fill_rect(target_of(r), 0, 0, r->image->width, r->image->height, rgb_of(*v));
}

static void cmd_flood(DrawRun* r) {
    raster_fill_rect(target_of(r), 0, 0, r->image->width, r->image->height,
                     r->st.fill_on ? r->st.fill : r->st.stroke.pen);
}

static void cmd_emboss(DrawRun* r) { raster_emboss(r->image); }

static void cmd_line(DrawRun* r) {
    std::vector<RasterPoint> pts;
    take_pairs(r, &pts);
    if (pts.empty()) return;
    const DrawState& st = r->st;
    if (st.anti_alias) {
        transform_all(st.place, &pts);
        raster_stroke(target_of(r), pts.data(), int(pts.size()), stroke_style(st), false);
        return;
    }
    RasterTarget t = target_of(r);
    for (size_t k = 1; k < pts.size(); k++) {
        int x0, y0, x1, y1;
        whole_point(st.place, pts[k - 1], &x0, &y0);
        whole_point(st.place, pts[k], &x1, &y1);
        raster_thick_line(t, x0, y0, x1, y1, st.stroke.pen, aliased_width(st));
    }
}

static void cmd_box(DrawRun* r) {
    std::vector<RasterPoint> corners;
    take_pairs(r, &corners, 2);
    if (corners.empty()) return;
    if (corners.size() == 1) corners.push_back(RasterPoint{0, 0});
    const DrawState& st = r->st;
    RasterPoint a = corners[0], b = corners[1];
    RasterPoint four[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    int xs[4], ys[4];
    for (int k = 0; k < 4; k++) whole_point(st.place, four[k], &xs[k], &ys[k]);
    RasterTarget t = target_of(r);
    if (st.fill_on) raster_fill_corners(t, xs, ys, 4, st.fill);
    for (int k = 0; k < 4; k++)
        raster_thick_line(t, xs[k], ys[k], xs[(k + 1) % 4], ys[(k + 1) % 4], st.stroke.pen, aliased_width(st));
}

static void polygon_of(DrawRun* r, size_t most) {
    std::vector<RasterPoint> pts;
    take_pairs(r, &pts, most);
    if (pts.size() < 3) return;
    transform_all(r->st.place, &pts);
    fill_then_stroke(r, pts, true, stroke_style(r->st), true);
}

static void cmd_polygon(DrawRun* r) { polygon_of(r, SIZE_MAX); }
static void cmd_triangle(DrawRun* r) { polygon_of(r, 3); }

// A radius argument: a pair, or a number for both radii (a decimal truncated); false when the
// next value is neither.
static bool take_radius(DrawRun* r, int64_t* rx, int64_t* ry) {
    const Value* v = take_if(r, [](const Value* a) { return is_pair(a) || is_number(a); });
    if (!v) return false;
    if (v->type == TYPE_PAIR) {
        *rx = v->pair.x;
        *ry = v->pair.y;
    } else {
        *rx = *ry = number_truncated(*v);
    }
    return true;
}

// Centre and radius of circle, ellipse and arc; false when either is missing.
static bool take_centre_radius(DrawRun* r, RasterPoint* c, int64_t* rx, int64_t* ry) {
    const Value* v = take_if(r, is_pair);
    if (!v) return false;
    *c = RasterPoint{double(v->pair.x), double(v->pair.y)};
    return take_radius(r, rx, ry);
}

// The aliased ellipse: rows between cx +- w filled, their end pixels and the top and bottom
// rows outlined. Only the rows that can reach the image are visited.
static void aliased_ellipse(DrawRun* r, RasterPoint centre, double rx, double ry) {
    const DrawState& st = r->st;
    int cx, cy;
    whole_point(st.place, centre, &cx, &cy);
    int64_t irx = std::min<int64_t>(truncate_decimal(rx), COORD_LIMIT);
    int64_t iry = std::min<int64_t>(truncate_decimal(ry), COORD_LIMIT);
    RasterTarget t = target_of(r);
    int64_t first = std::max<int64_t>(-iry, -int64_t(cy) - 1), last = std::min<int64_t>(iry, int64_t(r->image->height) - cy);
    auto half_width = [&](int64_t m) {
        if (iry == 0) return irx;
        double q = 1 - double(m) * double(m) / (double(iry) * double(iry));
        return static_cast<int64_t>(std::floor(std::sqrt(std::max(0.0, q)) * double(irx)));
    };
    if (st.fill_on)
        for (int64_t m = first; m <= last; m++) {
            int64_t w = half_width(m);
            raster_fill_rect(t, int(cx - w), int(cy + m), int(cx + w + 1), int(cy + m + 1), st.fill);
        }
    for (int64_t m = first; m <= last; m++) {
        int64_t w = half_width(m);
        raster_set_pixel(t, int(cx - w), int(cy + m), st.stroke.pen);
        raster_set_pixel(t, int(cx + w), int(cy + m), st.stroke.pen);
    }
    raster_fill_rect(t, int(cx - irx), int(cy - iry), int(cx + irx + 1), int(cy - iry + 1), st.stroke.pen);
    raster_fill_rect(t, int(cx - irx), int(cy + iry), int(cx + irx + 1), int(cy + iry + 1), st.stroke.pen);
}

// Points of a round outline: the count truncated and held to least..720 (NaN gives least).
static int outline_points(double count, int least) {
    if (!(count >= least)) return least;
    return static_cast<int>(std::min(std::floor(count), 720.0));
}

static void cmd_circle(DrawRun* r) {
    RasterPoint c;
    int64_t rx, ry;
    if (!take_centre_radius(r, &c, &rx, &ry)) return;
    const DrawState& st = r->st;
    double rxs = std::fabs(double(rx) * double(st.place.sx)), rys = std::fabs(double(ry) * double(st.place.sy));
    if (!st.anti_alias) {
        aliased_ellipse(r, c, rxs, rys);
        return;
    }
    std::vector<RasterPoint> pts;
    shape_ellipse(&pts, smooth_point(st.place, c), rxs, rys, outline_points(2 * std::max(rxs, rys), 32));
    StrokeStyle s = stroke_style(st);
    s.dashing = false;
    if (st.fill_on) {
        s.pen = st.fill;
        s.pen_on = true;
    }
    fill_then_stroke(r, pts, true, s, true);
}

static void cmd_arc(DrawRun* r) {
    static Symbol* closed_word = intern("closed");
    RasterPoint c;
    int64_t rx, ry;
    if (!take_centre_radius(r, &c, &rx, &ry)) return;
    const Value* start = take_if(r, is_number);
    const Value* sweep = start ? take_if(r, is_number) : nullptr;
    if (!sweep) return;
    bool closed = is_word_named(peek(r), closed_word);
    if (closed) r->pos++;
    double a0 = number_value(*start), da = number_value(*sweep);
    int n = outline_points(std::fabs(da) / 2, 8);
    std::vector<RasterPoint> pts;
    for (int m = 0; m <= n; m++) {
        double a = (a0 + da * m / n) * M_PI / 180;
        pts.push_back(smooth_point(r->st.place, RasterPoint{c.x + double(rx) * std::cos(a), c.y + double(ry) * std::sin(a)}));
    }
    if (closed) pts.push_back(smooth_point(r->st.place, c));
    fill_then_stroke(r, pts, true, stroke_style(r->st), closed);
}

// `closed` and the skipped integer before the points of curve and spline.
static bool take_curve_head(DrawRun* r) {
    static Symbol* closed_word = intern("closed");
    bool closed = is_word_named(peek(r), closed_word);
    if (closed) r->pos++;
    if (peek(r) && peek(r)->type == TYPE_INTEGER) r->pos++;
    return closed;
}

// curve and spline: the points transformed, sampled, stroked open, and filled when closed.
static void curve_of(DrawRun* r, bool spline) {
    bool closed = take_curve_head(r);
    std::vector<RasterPoint> pts, samples;
    take_pairs(r, &pts);
    if (pts.size() < 2) return;
    transform_all(r->st.place, &pts);
    int n = int(pts.size());
    if (spline) shape_bspline(&samples, pts.data(), n, closed);
    else if (!closed && (n == 3 || n == 4)) shape_bezier(&samples, pts.data(), n);
    else shape_catmull_rom(&samples, pts.data(), n, closed);
    fill_then_stroke(r, samples, closed, stroke_style(r->st), false);
}

static void cmd_curve(DrawRun* r) { curve_of(r, false); }
static void cmd_spline(DrawRun* r) { curve_of(r, true); }

static void cmd_image(DrawRun* r) {
    const Value* v = take_if(r, [](const Value* a) { return a->type == TYPE_IMAGE; });
    if (!v) return;
    const Image* source = v->image;
    std::vector<RasterPoint> where;
    take_pairs(r, &where, 2);
    if (!source || !source->pixels) return;
    const DrawPlace& p = r->st.place;
    int x, y;
    whole_point(p, where.empty() ? RasterPoint{0, 0} : where[0], &x, &y);
    int64_t w, h;
    if (where.size() == 2) {
        w = truncate_decimal(where[1].x);
        h = truncate_decimal(where[1].y);
    } else {
        w = truncate_decimal(double(source->width) * std::fabs(double(p.sx)));
        h = truncate_decimal(double(source->height) * std::fabs(double(p.sy)));
    }
    if (w < 1) w = source->width;
    if (h < 1) h = source->height;
    w = std::min(w, COORD_LIMIT);
    h = std::min(h, COORD_LIMIT);
    // Drawing an image into itself reads from a copy, so that no pixel is read after it was written.
    std::vector<uint8_t> copy;
    Image from = *source;
    if (source == r->image) {
        copy.assign(source->pixels, source->pixels + size_t(source->width) * size_t(source->height) * 4);
        from.pixels = copy.data();
    }
    raster_copy_image(target_of(r), &from, x, y, int(w), int(h));
}

static const DrawCommand* command_named(const Symbol* word);

// A colour argument of gradient: a tuple, or a word naming no command (which counts as black).
static bool is_colour_argument(const Value* v) {
    return v && (v->type == TYPE_TUPLE || v->type == TYPE_NONE || (v->type == TYPE_WORD && !command_named(v->word.sym)));
}

static void cmd_gradient(DrawRun* r) {
    if (peek(r) && peek(r)->type == TYPE_PAIR) r->pos++;
    Rgb c1 = r->st.stroke.pen, c2 = r->st.fill;
    if (is_colour_argument(peek(r))) {
        c1 = rgb_of(r->cells[r->pos++]);
        if (is_colour_argument(peek(r))) c2 = rgb_of(r->cells[r->pos++]);
    }
    raster_vertical_gradient(target_of(r), c1, c2);
}

static void cmd_text(DrawRun* r) {
    static Symbol* skipped[] = {intern("center"), intern("right"), intern("middle"),
                                intern("top"),    intern("bottom"), intern("left")};
    auto alignment = [&](const Value* v) {
        for (Symbol* s : skipped)
            if (is_word_named(v, s)) return true;
        return false;
    };
    while (alignment(peek(r))) r->pos++;
    RasterPoint at{0, 0};
    if (peek(r) && peek(r)->type == TYPE_PAIR) {
        const Value& v = r->cells[r->pos++];
        at = RasterPoint{double(v.pair.x), double(v.pair.y)};
    }
    const Value* text = take_if(r, [](const Value* a) { return a->type == TYPE_STRING; });
    if (!text) return;
    if (peek(r) && peek(r)->type == TYPE_BLOCK) r->pos++;
    const DrawState& st = r->st;
    int x, y;
    whole_point(st.place, at, &x, &y);
    // (a size past 72 gives a scale past 8, the most there is)
    int64_t base = st.font_size < 5 ? 1 : (std::min<int64_t>(st.font_size, 72) + 4) / 9;
    double scale = std::fabs(double(base) * double(st.place.sx));
    int s = scale >= 8 ? 8 : static_cast<int>(std::max<int64_t>(round_half_away(scale), 1));
    raster_bitmap_text(target_of(r), x, y, series_text(text->series, text->index), series_remaining(*text), s,
                       st.fill_on ? st.fill : st.stroke.pen);
}

// The font size from an integer, a block holding `size:` and an integer, or a word naming an
// object with an integer `size`.
static void cmd_font(DrawRun* r) {
    static Symbol* size_word = intern("size");
    const Value* v = take_required(r);
    if (!v) return;
    if (v->type == TYPE_INTEGER) {
        r->st.font_size = v->integer;
    } else if (v->type == TYPE_BLOCK) {
        const Series* s = v->series;
        for (uint32_t i = v->index; i + 1 < s->length; i++) {
            const Value& cell = s->cells[i];
            if (cell.type == TYPE_SET_WORD && same_name(cell.word.sym, size_word) && s->cells[i + 1].type == TYPE_INTEGER) {
                r->st.font_size = s->cells[i + 1].integer;
                break;
            }
        }
    } else if (v->type == TYPE_WORD) {
        Value* object = word_slot(*v);
        Value* size = object ? object_field(*object, "size") : nullptr;
        if (size && size->type == TYPE_INTEGER) r->st.font_size = size->integer;
    }
}

static void cmd_translate(DrawRun* r) {
    const Value* v = take_if(r, is_pair);
    if (!v) return;
    r->st.place.tx = double(v->pair.x);
    r->st.place.ty = double(v->pair.y);
}

static void cmd_scale(DrawRun* r) {
    const Value* v = take_required(r);
    if (!v) return;
    DrawPlace& p = r->st.place;
    if (v->type == TYPE_PAIR) {
        p.sx = v->pair.x;
        p.sy = v->pair.y;
    } else if (is_number(v)) {
        p.sx = p.sy = number_truncated(*v);
    } else {
        p.sx = p.sy = 1;
    }
}

static void cmd_rotate(DrawRun* r) {
    const Value* v = take_required(r);
    if (!v) return;
    r->st.place.rotation = is_number(v) ? number_truncated(*v) : 0;
}

static int clip_coordinate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -COORD_LIMIT, COORD_LIMIT)); }

static void cmd_clip(DrawRun* r) {
    RasterClip& c = r->st.place.clip;
    c.on = true;
    const Value* corner = peek(r);
    if (!corner || corner->type != TYPE_PAIR) return;
    r->pos++;
    c.x1 = clip_coordinate(corner->pair.x);
    c.y1 = clip_coordinate(corner->pair.y);
    const Value* size = peek(r);
    if (!size || size->type != TYPE_PAIR) return;
    r->pos++;
    c.x2 = clip_coordinate(int64_t(c.x1) + clip_coordinate(size->pair.x));
    c.y2 = clip_coordinate(int64_t(c.y1) + clip_coordinate(size->pair.y));
}

static void cmd_push(DrawRun* r) {
    DrawState& st = r->st;
    if (st.depth < STACK_DEPTH) st.stack[st.depth++] = st.place;
}

static void cmd_pop(DrawRun* r) {
    DrawState& st = r->st;
    if (st.depth > 0) st.place = st.stack[--st.depth];
}

static void cmd_reset(DrawRun* r) {
    DrawState& st = r->st;
    st.place = DrawPlace{};
    st.anti_alias = true;
    st.stroke.cap = CAP_BUTT;
    st.depth = 0;
}

// ---- the walk -------------------------------------------------------------------------------

static const DrawCommand commands[] = {
    {"pen", cmd_pen},           {"fill-pen", cmd_fill_pen},     {"line-width", cmd_line_width},
    {"line-cap", cmd_line_cap}, {"line-join", cmd_skip_one},    {"line-pattern", cmd_line_pattern},
    {"anti-alias", cmd_anti_alias}, {"color", cmd_color},       {"flood", cmd_flood},
    {"emboss", cmd_emboss},     {"line", cmd_line},             {"box", cmd_box},
    {"polygon", cmd_polygon},   {"triangle", cmd_triangle},     {"circle", cmd_circle},
    {"ellipse", cmd_circle},    {"arc", cmd_arc},               {"curve", cmd_curve},
    {"spline", cmd_spline},     {"image", cmd_image},           {"gradient", cmd_gradient},
    {"text", cmd_text},         {"font", cmd_font},             {"translate", cmd_translate},
    {"scale", cmd_scale},       {"rotate", cmd_rotate},         {"skew", cmd_skip_one},
    {"clip", cmd_clip},         {"push", cmd_push},             {"pop", cmd_pop},
    {"reset", cmd_reset},
};
static const int COMMAND_COUNT = int(sizeof commands / sizeof commands[0]);

// The command a word names, or null.
static const DrawCommand* command_named(const Symbol* word) {
    static uint32_t folds[COMMAND_COUNT];
    static bool ready = false;
    if (!ready) {
        for (int i = 0; i < COMMAND_COUNT; i++) folds[i] = intern(commands[i].name)->fold;
        ready = true;
    }
    for (int i = 0; i < COMMAND_COUNT; i++)
        if (folds[i] == word->fold) return &commands[i];
    return nullptr;
}

void draw_run_block(Image* target, const Value& block) {
    if (!target || !target->pixels || block.type != TYPE_BLOCK) return;
    const Series* s = block.series;
    DrawRun r{target, s->cells, block.index, s->length, DrawState{}};
    while (!r.stopped && r.pos < r.end) {
        const Value& v = r.cells[r.pos++];
        if (v.type != TYPE_WORD) continue;
        const DrawCommand* c = command_named(v.word.sym);
        if (c) c->run(&r);
    }
}

void n_draw(Value* result, Value* args, int count) {
    const Value& where = args[0];
    if (where.type == TYPE_IMAGE) {
        *result = where;
        draw_run_block(where.image, args[1]);
        return;
    }
    if (where.type != TYPE_PAIR) {
        *result = where;
        return;
    }
    // a size past the cap every image keeps makes no image
    if (!image_size_allowed(where.pair.x, where.pair.y)) {
        *result = Value{};
        return;
    }
    *result = make_image(int(std::max<int64_t>(1, where.pair.x)), int(std::max<int64_t>(1, where.pair.y)));
    draw_run_block(result->image, args[1]);
}
