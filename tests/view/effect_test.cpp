// The image effects on small images with known pixels: emboss (clamped edges, read from the
// unfiltered copy, both ends of the byte), colorize and its amounts, the colorize words of an
// effect block, nearest-neighbour blending with transparency and offsets, and finding and
// running the draw block of an effect.
#include "view/effect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "core/context.h"
#include "core/intern.h"
#include "core/memory.h"
#include "core/series.h"
#include "lang/load.h"
#include "view/raster.h"

namespace {

struct Px {
    int r, g, b, t;
    bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b && t == o.t; }
};

std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << p.r << "." << p.g << "." << p.b << "." << p.t;
}

Value image_of(int w, int h, const std::vector<Px>& pixels) {
    memory_init();
    Value v = make_image(w, h);
    for (size_t i = 0; i < pixels.size(); i++) {
        uint8_t* p = v.image->pixels + i * 4;
        p[0] = static_cast<uint8_t>(pixels[i].r);
        p[1] = static_cast<uint8_t>(pixels[i].g);
        p[2] = static_cast<uint8_t>(pixels[i].b);
        p[3] = static_cast<uint8_t>(pixels[i].t);
    }
    return v;
}

Value uniform(int w, int h, Px p) { return image_of(w, h, std::vector<Px>(static_cast<size_t>(w) * h, p)); }

std::vector<Px> pixels_of(const Value& v) {
    std::vector<Px> out;
    for (int i = 0; i < v.image->width * v.image->height; i++) {
        const uint8_t* p = v.image->pixels + i * 4;
        out.push_back({p[0], p[1], p[2], p[3]});
    }
    return out;
}

Value block_of(const char* text) {
    memory_init();
    return load_text(text, nullptr);
}

Value tuple(int r, int g, int b) { return make_tuple4(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255); }

}  // namespace

TEST(Emboss, AUniformImageKeepsOnlyTheBias) {
    Value img = uniform(4, 4, {50, 60, 70, 9});
    raster_emboss(img.image);
    EXPECT_EQ(pixels_of(img), std::vector<Px>(16, Px{127, 127, 127, 9}));
}

TEST(Emboss, EdgesClampAndTheFilterReadsTheUnfilteredPixels) {
    // Red 200 at (1, 0): (0, 0) sees +200 (past the top of the byte), (1, 1) -200 (below its
    // bottom), the others see it on both sides of the kernel. A filter reading pixels it has
    // already written would give (1, 0) 0.
    Value img = image_of(2, 2, {{0, 0, 0, 0}, {200, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    raster_emboss(img.image);
    EXPECT_EQ(pixels_of(img), (std::vector<Px>{{255, 127, 127, 0}, {127, 127, 127, 0}, {127, 127, 127, 0}, {0, 127, 127, 0}}));
}

TEST(Colorize, Amounts) {
    struct Case {
        Value amount;
        Px want;
    } cases[] = {
        {make_integer(255), {255, 0, 0, 7}},
        {make_integer(300), {255, 0, 0, 7}},        // clamped to 255
        {make_integer(-5), {100, 50, 0, 7}},        // clamped to 0
        {make_decimal(100.9), {160, 30, 0, 7}},     // truncated to 100
        {make_decimal(NAN), {100, 50, 0, 7}},
        {make_string("half"), {177, 24, 0, 7}},     // any other value: 128
        {make_none(), {177, 24, 0, 7}},
    };
    for (const Case& c : cases) {
        Value img = uniform(2, 2, {100, 50, 0, 7});
        effect_colorize(img.image, tuple(255, 0, 0), c.amount);
        EXPECT_EQ(pixels_of(img), std::vector<Px>(4, c.want)) << "amount of type " << type_name(c.amount.type);
    }
}

TEST(Colorize, TheWordsOfAnEffectBlock) {
    struct Case {
        const char* effect;
        Px want;
    } cases[] = {
        {"colorize 255.0.0", {100, 50, 0, 0}},        // fewer than three values
        {"fit colorize 255.0.0", {100, 50, 0, 0}},    // nothing after the colour
        {"colorize 255.0.0 255", {255, 0, 0, 0}},
        {"colorize red 255 fit", {100, 50, 0, 0}},    // the colour must be a tuple
        {"colorize 255.0.0 fit", {177, 24, 0, 0}},    // the value after the colour is its amount
        {"colorize 255.0.0 255 colorize 0.0.255 255", {0, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        Value img = uniform(2, 2, {100, 50, 0, 0});
        effect_colorize_all(img.image, block_of(c.effect));
        EXPECT_EQ(pixels_of(img), std::vector<Px>(4, c.want)) << c.effect;
    }
}

TEST(Blend, ScaledWithTransparency) {
    Value target = uniform(4, 4, {10, 10, 10, 0});
    Value source = image_of(2, 2, {{200, 0, 0, 0}, {0, 200, 0, 255}, {0, 0, 200, 128}, {100, 100, 100, 0}});
    raster_blend_image(target.image, source.image, 0, 0, 4, 4);
    Px red{200, 0, 0, 0}, kept{10, 10, 10, 0}, half{5, 5, 105, 64}, grey{100, 100, 100, 0};
    EXPECT_EQ(pixels_of(target), (std::vector<Px>{red, red, kept, kept, red, red, kept, kept,  //
                                                   half, half, grey, grey, half, half, grey, grey}));
}

TEST(Blend, OffsetsAndSizesOutsideTheTarget) {
    Value source = image_of(2, 2, {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}, {4, 4, 4, 0}});
    Value target = uniform(4, 4, {0, 0, 0, 0});
    raster_blend_image(target.image, source.image, 3, -1, 2, 2);  // only source (0, 1) lands, at (3, 0)
    std::vector<Px> want(16, Px{0, 0, 0, 0});
    want[3] = {3, 3, 3, 0};
    EXPECT_EQ(pixels_of(target), want);
    for (int far : {INT_MIN, INT_MIN / 2, -4, 4, INT_MAX}) {
        raster_blend_image(target.image, source.image, far, 0, 2, 2);
        raster_blend_image(target.image, source.image, 0, far, INT_MAX, 2);
    }
    raster_blend_image(target.image, source.image, 0, 0, 0, 5);
    raster_blend_image(target.image, source.image, 0, 0, -3, 5);
    EXPECT_EQ(pixels_of(target), want);
    // A huge size starting far to the left still scales without overflow: the visible
    // columns all come from the source's last column.
    raster_blend_image(target.image, source.image, INT_MIN / 2, 0, INT_MAX, 1);
    EXPECT_EQ(pixels_of(target)[0], (Px{2, 2, 2, 0}));
}

TEST(DrawBlock, FoundAfterTheWordOrInAnObject) {
    Value block;
    Value effect = block_of("fit draw [pen 1.2.3] draw [line]");
    ASSERT_TRUE(effect_draw_block(effect, &block));
    EXPECT_EQ(block.series, effect.series->cells[2].series);  // the first one

    EXPECT_FALSE(effect_draw_block(block_of("draw 5"), &block));
    EXPECT_FALSE(effect_draw_block(block_of("[pen 1.2.3] draw"), &block));
    EXPECT_FALSE(effect_draw_block(make_integer(1), &block));

    // A word after draw names its block through its binding.
    Context* c = ctx_new(nullptr);
    Value shape = block_of("box 0x0 2x2");
    ctx_put(c, intern("shape"), shape);
    ctx_put(c, intern("count"), make_integer(3));
    Value words = block_of("draw shape");
    for (TypeId t : {TYPE_WORD, TYPE_GET_WORD, TYPE_LIT_WORD}) {
        words.series->cells[1] = make_word(t, intern("shape"), c);
        ASSERT_TRUE(effect_draw_block(words, &block)) << type_name(t);
        EXPECT_EQ(block.series, shape.series);
    }
    words.series->cells[1] = make_word(TYPE_WORD, intern("count"), c);
    EXPECT_FALSE(effect_draw_block(words, &block));

    Context* object = ctx_new(nullptr);
    ctx_put(object, intern("draw"), shape);
    ASSERT_TRUE(effect_draw_block(make_object(object), &block));
    EXPECT_EQ(block.series, shape.series);
    ctx_put(object, intern("draw"), make_integer(1));
    EXPECT_FALSE(effect_draw_block(make_object(object), &block));
}

TEST(DrawEffect, RunsTheBlockOnTheImage) {
    Value img = uniform(2, 2, {9, 9, 9, 50});
    effect_draw(img.image, block_of("fit draw [color 1.2.3]"));
    EXPECT_EQ(pixels_of(img), std::vector<Px>(4, Px{1, 2, 3, 0}));
    effect_draw(img.image, block_of("draw 5 emboss"));  // no block: nothing drawn
    EXPECT_EQ(pixels_of(img), std::vector<Px>(4, Px{1, 2, 3, 0}));
}
