// Image effects: the colorize filter, the colorize words and the draw block of a face's effect,
// and running that block. Emboss and the blending of one image into another belong to the raster
// engine (raster_emboss, raster_blend_image in view/raster.h).
#pragma once

#include "core/value.h"

// Tints every pixel towards the colour's red, green and blue by amount/255: an integer amount
// clamped to 0..255, a decimal truncated and clamped, 128 for any other value.
void effect_colorize(Image* image, const Value& colour, const Value& amount);

// Every colorize of an effect block applied in order: a colorize counts when a tuple and one
// more value (its amount) follow it, and only in a block of at least three values.
void effect_colorize_all(Image* image, const Value& effect);

// The draw block of an effect: the block after the word draw in an effect block (or the block
// a word, get-word or lit-word there names, looked up through its binding, else globally), or
// the draw field of an effect object. False when there is none.
bool effect_draw_block(const Value& effect, Value* block);

// Runs the effect's draw block, when it has one, on the image through the draw dialect.
void effect_draw(Image* image, const Value& effect);
