// Image effects: the emboss and colorize filters, nearest-neighbour blending of one image into
// another, and finding the draw block and the colorize words of a face's effect.
#pragma once

#include <cstdint>

#include "core/value.h"

// A 3x3 relief filter of red, green and blue (bias 127, edges clamped); transparency is kept.
void effect_emboss(Image* image);

// Tints every pixel towards the colour's red, green and blue by amount/255: an integer amount
// clamped to 0..255, a decimal truncated and clamped, 128 for any other value.
void effect_colorize(Image* image, const Value& colour, const Value& amount);

// Every colorize of an effect block applied in order: a colorize counts when a tuple and one
// more value (its amount) follow it, and only in a block of at least three values.
void effect_colorize_all(Image* image, const Value& effect);

// Copies source scaled to width x height (nearest neighbour) onto target at (x, y), each pixel
// weighted by its opacity; only pixels inside the target are written.
void effect_blend_image(Image* target, const Image* source, int64_t x, int64_t y, int64_t width, int64_t height);

// The draw block of an effect: the block after the word draw in an effect block (or the block
// a word, get-word or lit-word there names, looked up through its binding, else globally), or
// the draw field of an effect object. False when there is none.
bool effect_draw_block(const Value& effect, Value* block);
