// Image effects shared by face painting and face snapshots.
#include "view/effect.h"

#include <algorithm>

#include "core/context.h"
#include "core/intern.h"
#include "core/series.h"
#include "core/state.h"
#include "view/draw.h"

// ---- colorize -------------------------------------------------------------------------------

static int colorize_amount(const Value& amount) {
    // Clamping in 64 bits before the cast keeps a huge integer from wrapping into the range: 300
    // gives 255 and -5 gives 0.
    if (amount.type == TYPE_INTEGER) return static_cast<int>(std::clamp<int64_t>(amount.integer, 0, 255));
    if (amount.type == TYPE_DECIMAL) {
        double d = amount.decimal;
        if (!(d > 0)) return 0;  // NaN too
        // The comparison comes before the cast because converting a double too large for int is
        // undefined.
        return d >= 255 ? 255 : static_cast<int>(d);
    }
    return 128;
}

void effect_colorize(Image* image, const Value& colour, const Value& amount) {
    int v = colorize_amount(amount);
    // Widening each factor first keeps the product out of int arithmetic, where a large image
    // could overflow.
    size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
    for (size_t i = 0; i < bytes; i += 4) {
        uint8_t* p = image->pixels + i;
        // Only the first three bytes of a pixel change; the fourth keeps its value. A channel of
        // 100 tinted towards 200 with v = 128 becomes (100 * 127 + 200 * 128) / 255 = 150. v = 0
        // changes nothing, and v = 255 gives the colour itself.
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
            // Together with the loop's own step this passes over the colour and the amount. A
            // colorize without a tuple after it advances by one value only.
            i += 2;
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
    // A word without a binding is looked up in the global context.
    const Value* slot = ctx_resolve(v.word.binding ? v.word.binding : g.global, v.word.sym);
    if (!slot || slot->type != TYPE_BLOCK) return false;
    *block = *slot;
    return true;
}

bool effect_draw_block(const Value& effect, Value* block) {
    if (effect.type == TYPE_OBJECT) {
        int32_t slot = ctx_find(effect.object, intern("draw"));
        // A draw field counts only when it holds a block; unlike in an effect block, a word here
        // is not looked up.
        if (slot < 0 || effect.object->values[slot].type != TYPE_BLOCK) return false;
        *block = effect.object->values[slot];
        return true;
    }
    if (effect.type != TYPE_BLOCK) return false;
    uint32_t n = series_remaining(effect);
    const Value* e = effect.series->cells + effect.index;
    const Symbol* draw = intern("draw");
    // A draw in last place has nothing after it and is not examined. When the value after a draw
    // names no block, the scan goes on to a later draw.
    for (uint32_t i = 0; i + 1 < n; i++) {
        if (is_word_named(e[i], draw) && names_block(e[i + 1], block)) return true;
    }
    return false;
}

void effect_draw(Image* image, const Value& effect) {
    Value block;
    if (effect_draw_block(effect, &block)) draw_run_block(image, block);
}
