// Fuzz target for the scanner: arbitrary bytes are loaded as text, the block is molded, and
// the molded text is loaded again. Nothing may crash, hang or read outside either text.
// Mold recurses once per nesting level, as it does on the interpreter's large-stack thread, so
// run the target with a large stack too: `ulimit -s 1048576` before starting it.
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/error.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/state.h"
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
    static const bool ready = (memory_init(), g.trap_depth = 1, true);
    (void)ready;
    Value block = load_text(zero_terminated(data, size).get(), nullptr);
    try {
        Value molded = mold_to_string(block, true);
        load_text(zero_terminated(molded.series->bytes, molded.series->length).get(), nullptr);
    } catch (const Unwind&) {
        // Mold may raise (its nesting limit); that is an answer, not a fault. Scanning never raises.
    }
    return 0;
}
