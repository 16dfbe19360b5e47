// Image files into image values. stb_image decodes (only its memory entry with four requested
// components is used); its size probe runs first, so an image past the pixel cap is refused
// before the decoder allocates anything. Data it rejects may still give a size from its header.
#include "view/image_decode.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/limits.h"
#include "core/memory.h"
#include "view/image_screen.h"

// The decoder allocates collected memory, so the pixels it returns become the image's own
// without a copy: buffers of this size and more (pixels, compressed data) unscanned, smaller
// blocks scanned, since the decoder's own records among them hold its buffers.
enum { DECODER_SCANNED_BELOW = 1 << 16 };

static void* decoder_alloc(size_t n) { return n >= DECODER_SCANNED_BELOW ? mem_alloc_bytes(n) : mem_alloc(n); }

static void decoder_free(void* p) {
    if (p) mem_free(p, mem_usable_bytes(p));
}

static void* decoder_realloc(void* p, size_t n) {
    void* grown = decoder_alloc(n);
    if (p) {
        memcpy(grown, p, std::min(n, mem_usable_bytes(p)));
        decoder_free(p);
    }
    return grown;
}

// The six formats of an image file, decoded from memory only; no function leaves this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_PSD
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MALLOC decoder_alloc
#define STBI_REALLOC decoder_realloc
#define STBI_FREE decoder_free
// Two harmless habits of the decoder are left out of the sanitizer build's checks: a PSD with
// an alpha channel has its colours taken off a white matte and out-of-range results converted
// from float to byte unchecked (x86-64 makes that a defined, if meaningless, value), and an
// empty chunk is copied with memcpy of zero bytes to a buffer not yet allocated.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("float-cast-overflow", "nonnull-attribute"))), apply_to = function)
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

static_assert(sizeof(stbi__jpeg) < DECODER_SCANNED_BELOW && sizeof(stbi__gif) < DECODER_SCANNED_BELOW,
              "the decoder's records must be scanned");

// ---- header sizes --------------------------------------------------------------------------

static int64_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }
static int64_t be16(const uint8_t* p) { return p[0] << 8 | p[1]; }
static int64_t be32(const uint8_t* p) { return int64_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
static int64_t le32_signed(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A JPEG's frame size: markers are walked from offset 2 while ten bytes remain; a start of
// frame (0xC0 to 0xC3) gives the size, any other marker is skipped by its segment length.
static bool jpeg_frame_size(const uint8_t* b, size_t n, int64_t* width, int64_t* height) {
    size_t i = 2;
    while (i + 10 <= n) {
        if (b[i] != 255) {
            i++;
            continue;
        }
        if (b[i + 1] >= 192 && b[i + 1] <= 195) {
            *height = be16(b + i + 5);
            *width = be16(b + i + 7);
            return true;
        }
        int64_t length = be16(b + i + 2);
        if (length < 2) return false;
        i += static_cast<size_t>(length) + 2;
    }
    return false;
}

bool image_header_size(const uint8_t* b, size_t n, int64_t* width, int64_t* height) {
    if (n > 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') {
        *width = le16(b + 6);
        *height = le16(b + 8);
        return true;
    }
    if (n >= 25 && b[0] == 137 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        *width = be32(b + 16);
        *height = be32(b + 20);
        return true;
    }
    if (n > 26 && b[0] == 'B' && b[1] == 'M') {
        *width = le32_signed(b + 18);
        int64_t h = le32_signed(b + 22);  // 64 bits: the most negative height has no 32-bit absolute value
        *height = h < 0 ? -h : h;
        return true;
    }
    if (n > 4 && b[0] == 255 && b[1] == 216) return jpeg_frame_size(b, n, width, height);
    return false;
}

// ---- decoding ------------------------------------------------------------------------------

// Decoded pixels (red, green, blue, alpha) made the image's, in place: transparency =
// 255 - alpha, and a fully transparent pixel black as well.
static void to_transparency(uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels * 4; i += 4) {
        uint8_t alpha = p[i + 3];
        uint8_t keep = alpha ? 255 : 0;
        p[i] &= keep;
        p[i + 1] &= keep;
        p[i + 2] &= keep;
        p[i + 3] = static_cast<uint8_t>(255 - alpha);
    }
}

static ImageDecoded blank_of_header(const uint8_t* bytes, size_t n, Value* out) {
    int64_t width, height;
    if (!image_header_size(bytes, n, &width, &height)) return IMAGE_UNKNOWN;
    if (!image_size_allowed(width, height)) return IMAGE_TOO_LARGE;
    *out = make_image(static_cast<int>(width), static_cast<int>(height));
    return IMAGE_DECODED;
}

// The decoder counts bytes in int; what lies past that is never reached by a header it reads.
static int decoder_length(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

bool image_decoder_size(const uint8_t* bytes, size_t n, int64_t* width, int64_t* height) {
    int w, h, channels;
    if (!image_screen_passes(bytes, n)) return false;  // the probe reads the same tables
    if (!stbi_info_from_memory(bytes, decoder_length(n), &w, &h, &channels)) return false;
    *width = w;
    *height = h;
    return true;
}

ImageDecoded image_decode(const uint8_t* bytes, size_t n, Value* out) {
    int64_t declared_width, declared_height;
    if (!image_decoder_size(bytes, n, &declared_width, &declared_height)) return blank_of_header(bytes, n, out);
    if (!image_size_allowed(declared_width, declared_height)) return IMAGE_TOO_LARGE;
    int length = decoder_length(n);
    int width, height, channels;
    uint8_t* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    // A PSD may declare no rows or columns, which the decoder accepts; an image has at least one.
    if (!pixels || width < 1 || height < 1) return blank_of_header(bytes, n, out);
    // The probe and the decoder read the same header; a size past the cap is refused all the same.
    if (!image_size_allowed(width, height)) return IMAGE_TOO_LARGE;
    to_transparency(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    *out = make_image_over(width, height, pixels);
    return IMAGE_DECODED;
}
