// Image effects shared by face painting, face snapshots and the draw dialect.
#include "view/effect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/context.h"
#include "core/intern.h"
#include "core/series.h"
#include "core/state.h"

// ---- emboss ---------------------------------------------------------------------------------

void effect_emboss(Image* image) {
    int w = image->width, h = image->height;
    size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::vector<uint8_t> before(image->pixels, image->pixels + bytes);
    auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return static_cast<int>(before[(static_cast<size_t>(y) * w + x) * 4 + c]);
    };
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint8_t* p = image->pixels + (static_cast<size_t>(y) * w + x) * 4;
            for (int c = 0; c < 3; c++) {
                int sum = -at(x - 1, y - 1, c) - at(x, y - 1, c) - at(x - 1, y, c) + at(x + 1, y, c) +
                          at(x, y + 1, c) + at(x + 1, y + 1, c) + 127;
                p[c] = static_cast<uint8_t>(std::clamp(sum, 0, 255));
            }
        }
    }
}

// ---- colorize -------------------------------------------------------------------------------

static int colorize_amount(const Value& amount) {
    if (amount.type == TYPE_INTEGER) return static_cast<int>(std::clamp<int64_t>(amount.integer, 0, 255));
    if (amount.type == TYPE_DECIMAL) {
        double d = amount.decimal;
        if (!(d > 0)) return 0;  // NaN too
        return d >= 255 ? 255 : static_cast<int>(d);
    }
    return 128;
}

void effect_colorize(Image* image, const Value& colour, const Value& amount) {
    int v = colorize_amount(amount);
    size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
    for (size_t i = 0; i < bytes; i += 4) {
        uint8_t* p = image->pixels + i;
        for (int c = 0; c < 3; c++) p[c] = static_cast<uint8_t>((p[c] * (255 - v) + colour.tuple[c] * v) / 255);
    }
}

static bool is_word_named(const Value& v, const Symbol* name) { return v.type == TYPE_WORD && same_name(v.word.sym, name); }

void effect_colorize_all(Image* image, const Value& effect) {
    if (effect.type != TYPE_BLOCK) return;
    uint32_t n = series_remaining(effect);
    if (n < 3) return;
    const Symbol* colorize = intern("colorize");
    const Value* e = effect.series->cells + effect.index;
    for (uint32_t i = 0; i + 2 < n; i++) {
        if (is_word_named(e[i], colorize) && e[i + 1].type == TYPE_TUPLE) {
            effect_colorize(image, e[i + 1], e[i + 2]);
            i += 2;
        }
    }
}

// ---- blending -------------------------------------------------------------------------------

void effect_blend_image(Image* target, const Image* source, int64_t x, int64_t y, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return;
    // Only the rows and columns that land inside the target; 128 bits, so no offset overflows.
    using Wide = __int128;
    Wide wi0 = std::max<Wide>(0, -Wide{y}), wi1 = std::min<Wide>(height, Wide{target->height} - y);
    Wide wj0 = std::max<Wide>(0, -Wide{x}), wj1 = std::min<Wide>(width, Wide{target->width} - x);
    if (wi0 >= wi1 || wj0 >= wj1) return;
    // Now 0 <= start < end <= the size given, so every bound fits 64 bits.
    int64_t i0 = static_cast<int64_t>(wi0), i1 = static_cast<int64_t>(wi1);
    int64_t j0 = static_cast<int64_t>(wj0), j1 = static_cast<int64_t>(wj1);
    for (int64_t i = i0; i < i1; i++) {
        int64_t sy = static_cast<int64_t>(Wide{i} * source->height / height);
        for (int64_t j = j0; j < j1; j++) {
            int64_t sx = static_cast<int64_t>(Wide{j} * source->width / width);
            const uint8_t* s = source->pixels + (static_cast<size_t>(sy) * source->width + sx) * 4;
            double a = 1.0 - s[3] / 255.0;
            if (a <= 0) continue;
            uint8_t* t = target->pixels + (static_cast<size_t>(y + i) * target->width + (x + j)) * 4;
            for (int c = 0; c < 4; c++) t[c] = static_cast<uint8_t>(round_half_away(a * s[c] + (1 - a) * t[c]));
        }
    }
}

// ---- the draw block -------------------------------------------------------------------------

// The block a value after draw stands for: a block itself, or the block a word names.
static bool names_block(const Value& v, Value* block) {
    if (v.type == TYPE_BLOCK) {
        *block = v;
        return true;
    }
    if (v.type != TYPE_WORD && v.type != TYPE_GET_WORD && v.type != TYPE_LIT_WORD) return false;
    const Value* slot = ctx_resolve(v.word.binding ? v.word.binding : g.global, v.word.sym);
    if (!slot || slot->type != TYPE_BLOCK) return false;
    *block = *slot;
    return true;
}

bool effect_draw_block(const Value& effect, Value* block) {
    if (effect.type == TYPE_OBJECT) {
        int32_t slot = ctx_find(effect.object, intern("draw"));
        if (slot < 0 || effect.object->values[slot].type != TYPE_BLOCK) return false;
        *block = effect.object->values[slot];
        return true;
    }
    if (effect.type != TYPE_BLOCK) return false;
    uint32_t n = series_remaining(effect);
    const Value* e = effect.series->cells + effect.index;
    const Symbol* draw = intern("draw");
    for (uint32_t i = 0; i + 1 < n; i++) {
        if (is_word_named(e[i], draw) && names_block(e[i + 1], block)) return true;
    }
    return false;
}
