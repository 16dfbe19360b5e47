// The draw dialect: a block of command words with literal arguments, painted into an image's
// own pixels through the raster engine (view/raster.h). The `draw` native, a face's draw effect
// painted on screen and a face rendered into an image all run blocks through draw_run_block.
#pragma once

#include "core/value.h"

// Runs the commands of `commands` (a block, read from its index to its end) on target's pixels
// with a fresh graphics state (white pen, fill off, width 1, identity transform, no clip,
// anti-aliasing on, butt caps, no dashes, font size 12). A commands value that is not a block,
// or a null target, draws nothing. Never raises an error: wrong or missing arguments fall back to
// the commands' defaults, and the run ends in time bounded by the block's length and the image's
// size.
void draw_run_block(Image* target, const Value& commands);
