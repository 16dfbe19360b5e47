// Feeds arbitrary bytes to decompress, as they are and behind a valid zlib header. It must
// answer a string or none without crashing, hanging or growing without bound; a string that
// comes back must survive compress and decompress unchanged. Every run allocates up to a few
// megabytes, so run it with the collector on (ASAN_OPTIONS=detect_stack_use_after_return=0
// keeps pointers visible to it) rather than with GC_DONT_GC, which exhausts memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/series.h"
#include "natives/checksum.h"

static Value decompress(const Value& v) {
    Value args[1] = {v};
    Value result{};
    n_decompress(&result, args, 1);
    if (result.type != TYPE_NONE && result.type != TYPE_STRING) abort();
    return result;
}

static void round_trip(const Value& text) {
    Value args[1] = {text};
    Value packed{};
    n_compress(&packed, args, 1);
    Value back = decompress(packed);
    uint32_t n = series_remaining(text);
    if (back.type != TYPE_STRING || back.series->length != n ||
        memcmp(back.series->bytes, text.series->bytes + text.index, n) != 0)
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (memory_init(), true);
    (void)ready;
    Value out = decompress(make_binary(data, size));
    if (out.type == TYPE_STRING) round_trip(out);
    Value headed = make_binary(reinterpret_cast<const uint8_t*>("\x78\x9C"), 2);
    series_append_bytes(headed.series, data, static_cast<uint32_t>(size));
    out = decompress(headed);
    if (out.type == TYPE_STRING) round_trip(out);
    return 0;
}
