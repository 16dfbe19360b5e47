// The PNG encoder: the signature, then IHDR, IDAT and IEND, each chunk its big-endian length,
// type, data and the CRC-32 of type and data. Scanlines are built a row at a time and fed to
// one deflate stream, so only the compressed data is held whole. zlib is given no callbacks,
// so no exception can cross it.
#include "view/png_write.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

static void put_be32(std::string* out, uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    out->append(bytes, 4);
}

// Starts a chunk: its length and type. end_chunk adds the CRC over everything from the type.
static size_t begin_chunk(std::string* out, const char* type, uint32_t length) {
    put_be32(out, length);
    size_t start = out->size();
    out->append(type, 4);
    return start;
}

static void end_chunk(std::string* out, size_t start) {
    const Bytef* p = reinterpret_cast<const Bytef*>(out->data()) + start;
    put_be32(out, static_cast<uint32_t>(crc32(crc32(0, Z_NULL, 0), p, static_cast<uInt>(out->size() - start))));
}

// One scanline: the filter byte 0, then red, green, blue and alpha of each pixel.
static void scanline(uint8_t* line, const uint8_t* pixels, int width) {
    line[0] = 0;
    uint8_t* to = line + 1;
    for (int x = 0; x < width * 4; x += 4) {
        to[x] = pixels[x];
        to[x + 1] = pixels[x + 1];
        to[x + 2] = pixels[x + 2];
        to[x + 3] = static_cast<uint8_t>(255 - pixels[x + 3]);
    }
}

// Deflates the image's scanlines at level 6 onto the end of out, which grows as the stream does.
static bool deflate_scanlines(const Image* image, std::string* out) {
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK) return false;
    size_t row_bytes = static_cast<size_t>(image->width) * 4;
    std::vector<uint8_t> line(row_bytes + 1);
    size_t used = out->size();
    int status = Z_OK;
    for (int y = 0; y <= image->height && status == Z_OK; y++) {
        bool last = y == image->height;
        if (!last) {
            scanline(line.data(), image->pixels + row_bytes * static_cast<size_t>(y), image->width);
            z.next_in = line.data();
            z.avail_in = static_cast<uInt>(line.size());
        }
        do {
            if (out->size() - used < 65536) out->resize(std::max(out->size() * 2, used + 65536));
            z.next_out = reinterpret_cast<Bytef*>(out->data()) + used;
            z.avail_out = static_cast<uInt>(std::min<size_t>(out->size() - used, UINT_MAX));
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            used = static_cast<size_t>(reinterpret_cast<char*>(z.next_out) - out->data());
        } while (status == Z_OK && (last || z.avail_in > 0));
    }
    deflateEnd(&z);
    out->resize(used);
    return status == Z_STREAM_END;
}

bool png_encode(const Image* image, std::string* out) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    out->assign(signature, 8);
    size_t start = begin_chunk(out, "IHDR", 13);
    put_be32(out, static_cast<uint32_t>(image->width));
    put_be32(out, static_cast<uint32_t>(image->height));
    const char format[5] = {8, 6, 0, 0, 0};  // bit depth 8, truecolour with alpha, no interlace
    out->append(format, 5);
    end_chunk(out, start);

    size_t length_at = out->size();
    start = begin_chunk(out, "IDAT", 0);
    if (!deflate_scanlines(image, out)) return false;
    size_t length = out->size() - start - 4;
    if (length > 0x7fffffff) return false;  // a chunk's length has 31 bits
    std::string be;
    put_be32(&be, static_cast<uint32_t>(length));
    out->replace(length_at, 4, be);
    end_chunk(out, start);

    end_chunk(out, begin_chunk(out, "IEND", 0));
    return true;
}

bool png_write_file(const char* path, const Image* image) {
    std::string png;
    if (!png_encode(image, &png)) return false;
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool written = fwrite(png.data(), 1, png.size(), f) == png.size();
    return fclose(f) == 0 && written;
}
