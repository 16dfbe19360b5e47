// Fuzz target for the draw dialect: the bytes choose a block of command words and arguments
// (extreme and degenerate numbers, pairs, tuples, words, strings, blocks, an image, the target
// image itself) that is drawn into a small image. The target's pixels live in memory the
// sanitizer watches, so a write outside the image is reported; every run must end quickly,
// however degenerate its dash patterns, widths, radii or coordinates.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/intern.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/load.h"
#include "lang/mold.h"
#include "tests/fuzz/fuzz_reader.h"
#include "view/draw.h"

namespace {


const char* const commands[] = {
    "pen", "fill-pen", "line-width", "line-cap", "line-join", "line-pattern", "anti-alias", "color",
    "flood", "emboss", "line", "box", "polygon", "triangle", "circle", "ellipse", "arc", "curve",
    "spline", "image", "gradient", "text", "font", "translate", "scale", "rotate", "skew", "clip",
    "push", "pop", "reset", "LINE", "unknown",
};

const char* const arguments[] = {
    "0x0", "3x3", "15x15", "8x2", "-5x7", "16x16", "100x-100", "100000x-100000", "2147483647x2147483647",
    "9223372036854775807x-9223372036854775807", "1", "0", "-1", "2", "5", "13", "40", "720", "-720",
    "100000", "2147483647", "-9223372036854775807", "2.5", "0.0", "0.001", "-0.5", "1e300", "-1e300",
    "1e-300", "255.0.0", "0.0.255.128", "1.2", "none", "closed", "round", "square", "projecting", "off",
    "true", "false", "center", "\"ab\\nc\"", "\"\"", "[size: 20]", "[size: -3]", "[]", "im", "target",
    "#{00}", "%file", "size:",
};

void setup() {
    memory_init();
    boot_environment();
}

// Replaces the words `im` and `target` with image values: a small image, and the image drawn into.
void put_images(Value* block, const Value& small, const Value& target) {
    Series* s = block->series;
    static Symbol* im = intern("im");
    static Symbol* tg = intern("target");
    for (uint32_t i = 0; i < s->length; i++) {
        Value& v = s->cells[i];
        if (v.type != TYPE_WORD) continue;
        if (same_name(v.word.sym, im)) v = small;
        else if (same_name(v.word.sym, tg)) v = target;
    }
}

void run_one(Reader in) {
    std::string text;
    int items = in.take() % 48;
    for (int i = 0; i < items && !in.empty(); i++) {
        uint8_t pick = in.take();
        text += pick < 96 ? commands[pick % std::size(commands)] : arguments[pick % std::size(arguments)];
        text += ' ';
    }
    int w = 1 + in.take() % 20, h = 1 + in.take() % 20;
    Value target = make_image(w, h);
    // Pixels the sanitizer can see the ends of (collected memory has no red zones).
    uint8_t* watched = static_cast<uint8_t*>(malloc(size_t(w) * size_t(h) * 4));
    for (int i = 0; i < w * h * 4; i++) watched[i] = static_cast<uint8_t>(i * 37);
    target.image->pixels = watched;
    Value small = make_image(3, 2);
    Value block = load_text(text.c_str(), nullptr);
    put_images(&block, small, target);
    if (getenv("DRAW_FUZZ_SHOW")) fprintf(stderr, "draw %dx%d %s\n", w, h, mold_text(block, true).c_str());
    draw_run_block(target.image, block);
    target.image->pixels = nullptr;
    free(watched);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setup(), true);
    (void)ready;
    char base;
    set_stack_base(reinterpret_cast<uintptr_t>(&base));
    run_one(Reader{data, size});
    return 0;
}
