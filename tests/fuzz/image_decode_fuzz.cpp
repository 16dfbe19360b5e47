// Feeds arbitrary bytes to the image decoder, as they are and behind the start of each known
// header (so the fuzzer reaches every format and the header fall-back quickly). It must give an
// image, unknown or too large without crashing or hanging; an image must have a size within the
// cap and its pixels must follow the transparency rule. A size the header gives above a few
// million pixels is checked against the cap but not decoded: decoding that much is slow, not a
// fault. Run it with the collector on (ASAN_OPTIONS=detect_stack_use_after_return=0) and a
// few thousand bytes at most (-max_len=8192).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gc.h>

#include "core/limits.h"
#include "core/memory.h"
#include "view/image_decode.h"

static const int64_t DECODED_PIXELS_TRIED = 1 << 20;

static void check_decoded(const Value& v) {
    const Image* img = v.image;
    if (v.type != TYPE_IMAGE || img->width < 1 || img->height < 1) abort();
    if (!image_size_allowed(img->width, img->height)) abort();
    size_t n = static_cast<size_t>(img->width) * img->height * 4;
    for (size_t i = 0; i < n; i += 4) {
        // A fully transparent pixel is black.
        if (img->pixels[i + 3] == 255 && (img->pixels[i] | img->pixels[i + 1] | img->pixels[i + 2])) abort();
    }
}

static bool too_slow_to_decode(int64_t width, int64_t height) {
    return image_size_allowed(width, height) && std::max<int64_t>(width, 1) * std::max<int64_t>(height, 1) > DECODED_PIXELS_TRIED;
}

static void decode(const std::string& bytes) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
    int64_t width, height;
    bool sized = image_header_size(b, bytes.size(), &width, &height);
    if (sized && (width < 0 || height < 0)) {
        // Only a BMP width may be negative; it counts as 1.
        if (height < 0 || bytes[0] != 'B') abort();
    }
    if (sized && too_slow_to_decode(width, height)) return;
    if (image_decoder_size(b, bytes.size(), &width, &height) && too_slow_to_decode(width, height)) return;
    Value out{};
    ImageDecoded got = image_decode(b, bytes.size(), &out);
    if (got == IMAGE_DECODED) check_decoded(out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (memory_init(), true);
    (void)ready;
    // The heap grown for start-up is far larger than one run needs, and nothing here starts a
    // collection before it fills: without one now and then, every run touches fresh pages.
    static int runs;
    if (++runs % 64 == 0) GC_gcollect();
    std::string raw(reinterpret_cast<const char*>(data), size);
    decode(raw);
    if (size == 0) return 0;
    // The first byte picks a header to put in front of the rest.
    static const char* const heads[] = {"\x89PNG\r\n\x1a\n", "\xff\xd8\xff", "BM", "GIF89a", "8BPS\x00\x01", "\x00\x00\x02\x00\x00"};
    static const size_t head_sizes[] = {8, 3, 2, 6, 6, 5};
    size_t k = data[0] % 6;
    decode(std::string(heads[k], head_sizes[k]) + raw.substr(1));
    return 0;
}
