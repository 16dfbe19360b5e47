// Images written as PNG files by our own encoder: unfiltered truecolour-with-alpha scanlines in
// one zlib stream at level 6, in a single IDAT chunk.
#pragma once

#include <string>

#include "core/value.h"

// The whole PNG file of an image (alpha = 255 - transparency); false when compressing fails.
bool png_encode(const Image* image, std::string* out);

// Encodes the image and writes it to path (created or truncated); false when encoding, opening
// or writing fails. Nothing is written when encoding fails.
bool png_write_file(const char* path, const Image* image);
