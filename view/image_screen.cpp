// Checks of image data that the decoder would read out of bounds. Each check is the one a later
// release of the decoder makes itself; it walks the data the way the decoder does, so nothing the
// decoder would reach escapes it.
#include "view/image_screen.h"

// The JPEG reader's view of the bytes: past the end it reads zeros.
struct JpegBytes {
    const uint8_t* b;
    size_t n;
    unsigned at(size_t i) const { return i < n ? b[i] : 0; }
};

// A Huffman table segment (DHT) of length L at i, read table by table as the decoder reads it
// (while L stays above zero): the sixteen code counts of a table may name at most 256 symbols,
// the room the decoder keeps for them. Sets *sound; false when the decoder stops at this
// segment (its tables do not fill L exactly).
static bool huffman_segment(const JpegBytes& j, size_t i, long length, bool* sound) {
    long left = length - 2;
    size_t p = i;
    while (left > 0) {
        unsigned symbols = 0;
        for (size_t k = 1; k <= 16; k++) symbols += j.at(p + k);
        if (symbols > 256) {
            *sound = false;
            return false;
        }
        p += 17 + symbols;
        left -= 17 + static_cast<long>(symbols);
    }
    return left == 0;
}

// Walks a JPEG's markers as the decoder does: segments are skipped by their length (the decoder
// stops at any whose content does not match it), entropy-coded data byte by byte (a stuffed
// 0xFF 0x00, restart markers and fill bytes carry no segment), and every Huffman table is
// checked.
static bool jpeg_sound(const uint8_t* bytes, size_t n) {
    JpegBytes j{bytes, n};
    size_t i = 2;
    while (i + 1 < n) {
        unsigned m = j.at(i + 1);
        if (j.at(i) != 0xFF || m == 0xFF) {
            i++;
            continue;
        }
        if (m == 0x00 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        if (m == 0xD9) return true;  // end of image
        long length = static_cast<long>(j.at(i + 2) << 8 | j.at(i + 3));
        if (m == 0xC4) {
            bool sound = true;
            if (!huffman_segment(j, i + 4, length, &sound)) return sound;
        }
        i += 2 + static_cast<size_t>(length);
    }
    return true;
}

bool image_screen_passes(const uint8_t* bytes, size_t n) {
    // The decoder takes a JPEG's start marker after any number of fill bytes.
    size_t start = 0;
    while (start < n && bytes[start] == 0xFF) start++;
    if (start > 0 && start < n && bytes[start] == 0xD8) return jpeg_sound(bytes + start - 1, n - start + 1);
    return true;
}
