// Image files into image values: PNG, JPEG, BMP, GIF, PSD and TGA data decoded from memory,
// and the size read from a header the decoder rejects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/value.h"

enum ImageDecoded {
    IMAGE_DECODED,    // *out holds the image (a blank one of the header's size when only that was read)
    IMAGE_UNKNOWN,    // the bytes are not an image this decoder knows
    IMAGE_TOO_LARGE,  // an image past the pixel cap: refused before anything was allocated
};

// Decodes bytes into a new image: transparency = 255 - alpha, and a pixel with alpha 0 black
// as well. Data the decoder rejects whose header still gives a size becomes a blank image of
// that size. Never raises.
ImageDecoded image_decode(const uint8_t* bytes, size_t n, Value* out);

// The size the decoder reads from the header of an image it knows, before decoding anything;
// false when it knows none there (or the data is of a kind it must not see, view/image_screen.h).
bool image_decoder_size(const uint8_t* bytes, size_t n, int64_t* width, int64_t* height);

// The declared size of a GIF, PNG, BMP or JPEG header (BMP's height taken absolute), read
// without decoding; false when the bytes hold none of them.
bool image_header_size(const uint8_t* bytes, size_t n, int64_t* width, int64_t* height);
