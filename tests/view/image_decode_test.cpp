// Hostile image data in front of the decoder: a JPEG whose Huffman table names more symbols
// than the decoder has room for never reaches it (the decoder of this release writes past
// its table), formats without a header fall-back refuse sizes past the cap, a decoded image
// has at least one row and column, and the JPEG
// marker walk of the header fall-back ends on every input.
#include "view/image_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"

namespace {

std::string be16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 255)}; }

// A start of frame (baseline, three components) of the given size.
std::string frame(unsigned width, unsigned height) {
    return "\xFF\xC0" + be16(17) + "\x08" + be16(height) + be16(width) + std::string("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
}

ImageDecoded decode(const std::string& bytes, Value* out) {
    memory_init();
    return image_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

}  // namespace

TEST(ImageDecode, AHuffmanTableWithTooManySymbolsNeverReachesTheDecoder) {
    // Sixteen code counts naming 300 symbols, then the symbols.
    std::string table = std::string(1, '\0') + std::string(14, '\0') + "\x2D\xFF" + std::string(300, '\x01');
    std::string jpeg = "\xFF\xD8\xFF\xC4" + be16(static_cast<unsigned>(table.size() + 2)) + table + frame(7, 5) + "\xFF\xD9";
    Value out{};
    ASSERT_EQ(decode(jpeg, &out), IMAGE_DECODED);  // the header fall-back's blank image
    EXPECT_EQ(out.image->width, 7);
    EXPECT_EQ(out.image->height, 5);
    // The same table reached after the frame, behind the entropy-coded data of a scan.
    std::string scan = "\xFF\xDA" + be16(12) + std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10) + std::string("\x12\xFF\x00\x34", 4);
    jpeg = "\xFF\xD8" + frame(3, 2) + scan + "\xFF\xC4" + be16(static_cast<unsigned>(table.size() + 2)) + table + "\xFF\xD9";
    ASSERT_EQ(decode(jpeg, &out), IMAGE_DECODED);
    EXPECT_EQ(out.image->width, 3);
    // Fill bytes before the start marker, which the decoder skips (the header fall-back does
    // not: these bytes are no image).
    EXPECT_EQ(decode("\xFF\xFF" + jpeg.substr(1), &out), IMAGE_UNKNOWN);
}

TEST(ImageDecode, SizesPastTheCapWithoutAFallBackHeader) {
    // A Photoshop header of 20000 x 20000 RGB pixels, the rest missing.
    std::string psd = std::string("8BPS\x00\x01", 6) + std::string(6, '\0') + be16(3) + be16(0) + be16(20000) + be16(0) +
                      be16(20000) + be16(8) + be16(3) + std::string(12, '\0') + be16(0);
    Value out{};
    EXPECT_EQ(decode(psd, &out), IMAGE_TOO_LARGE);
}

TEST(ImageDecode, AnImageWithoutRowsIsNoImage) {
    // A Photoshop document of 36 columns and no rows, which the decoder accepts.
    std::string psd = std::string("8BPS\x00\x01", 6) + std::string(6, '\0') + be16(4) + be16(0) + be16(0) + be16(0) +
                      be16(36) + be16(8) + be16(3) + std::string(12, '\0') + be16(0);
    Value out{};
    EXPECT_EQ(decode(psd, &out), IMAGE_UNKNOWN);
}

TEST(ImageDecode, TheJpegMarkerWalkEnds) {
    int64_t w = 0, h = 0;
    auto size_of = [&](const std::string& b) {
        return image_header_size(reinterpret_cast<const uint8_t*>(b.data()), b.size(), &w, &h);
    };
    std::string pad(12, '\0');
    EXPECT_FALSE(size_of("\xFF\xD8\xFF\xE0" + be16(1) + pad));       // a length below 2 stops the walk
    EXPECT_FALSE(size_of("\xFF\xD8\xFF\xE0" + be16(65535) + pad));   // the segment runs past the data
    EXPECT_FALSE(size_of("\xFF\xD8" + std::string(40, '\xFF')));     // fill bytes, no frame
    EXPECT_TRUE(size_of(std::string("\xFF\xD8\x00\x00\xFF\xE0", 6) + be16(4) + "ab" + frame(9, 4)));  // other bytes advance by one
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 4);
}
