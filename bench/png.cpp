// The floor for the PNG rows of bench/png.py: libpng decoding a file to RGBA, and libpng
// encoding RGBA with what our encoder does (no filter, zlib level 6, one pass). Prints the
// CPU milliseconds of the timed step, best of the runs asked for.
// Usage: png read FILE RUNS | png write IN OUT RUNS
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

static std::vector<unsigned char> decode(const char* path, unsigned* w, unsigned* h) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) exit(1);
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) exit(1);
    *w = image.width;
    *h = image.height;
    return pixels;
}

static void encode(const char* path, const std::vector<unsigned char>& pixels, unsigned w, unsigned h) {
    FILE* f = fopen(path, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!f || !png || !info || setjmp(png_jmpbuf(png))) exit(1);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (unsigned y = 0; y < h; y++) png_write_row(png, pixels.data() + static_cast<size_t>(y) * w * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

int main(int argc, char** argv) {
    bool writing = argc == 5 && strcmp(argv[1], "write") == 0;
    if (!writing && !(argc == 4 && strcmp(argv[1], "read") == 0)) return 2;
    int runs = atoi(argv[argc - 1]);
    unsigned w, h;
    std::vector<unsigned char> pixels = decode(argv[2], &w, &h);
    double best = 1e9;
    for (int i = 0; i < runs; i++) {
        clock_t start = clock();
        if (writing) {
            encode(argv[3], pixels, w, h);
        } else {
            pixels = decode(argv[2], &w, &h);
        }
        double ms = 1000.0 * static_cast<double>(clock() - start) / CLOCKS_PER_SEC;
        if (ms < best) best = ms;
    }
    printf("%.1f\n", best);
    return 0;
}
