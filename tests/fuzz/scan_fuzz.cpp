// Fuzz target for the scanner: arbitrary bytes are loaded as text, the block is molded, and
// the molded text is loaded again. Nothing may crash, hang or read outside either text.
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/memory.h"
#include "core/series.h"
#include "lang/load.h"
#include "lang/mold.h"

// A heap copy of exactly n bytes and a zero, so a read past the zero is a sanitizer report.
static std::unique_ptr<char[]> zero_terminated(const void* bytes, size_t n) {
    std::unique_ptr<char[]> text(new char[n + 1]);
    memcpy(text.get(), bytes, n);
    text[n] = 0;
    return text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (memory_init(), true);
    (void)ready;
    Value block = load_text(zero_terminated(data, size).get(), nullptr);
    Value molded = mold_to_string(block, true);
    load_text(zero_terminated(molded.series->bytes, molded.series->length).get(), nullptr);
    return 0;
}
