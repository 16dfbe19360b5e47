// Feeds arbitrary bytes to the WAVE decoder, as they are and behind a valid RIFF/WAVE head, and
// works out the durations of what it answers and of sound objects whose rate, channels and bits
// are any 64-bit integers. The decoder must answer none or a sound whose samples lie inside the
// input, with a positive rate and a positive channel count; a duration must lie between 0 and
// the sample length × 1000; nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/context.h"
#include "core/intern.h"
#include "core/memory.h"
#include "core/series.h"
#include "ports/sound.h"

static const Value& field(const Value& sound, const char* name) {
    int32_t slot = ctx_find(sound.object, intern(name));
    if (slot < 0) abort();
    return sound.object->values[slot];
}

// A duration, when there is one, lies between 0 and length × 1000 (a divisor of at least 1).
static void check_duration(const Value& sound) {
    int64_t ms = -1;
    if (!sound_duration_ms(sound, &ms)) return;
    const Value& data = field(sound, "data");
    if (ms < 0 || ms > static_cast<int64_t>(series_remaining(data)) * 1000) abort();
}

static void decode(const uint8_t* bytes, size_t n) {
    Value sound = sound_from_wave(bytes, n);
    if (sound.type == TYPE_NONE) return;
    if (sound.type != TYPE_OBJECT) abort();
    const Value& data = field(sound, "data");
    if (field(sound, "rate").integer <= 0 || field(sound, "channels").integer <= 0 || data.type != TYPE_BINARY ||
        series_remaining(data) > n)
        abort();
    check_duration(sound);
}

static int64_t take_integer(const uint8_t*& data, size_t& size) {
    uint64_t v = 0;
    for (int i = 0; i < 8 && size > 0; i++, size--) v = v << 8 | *data++;
    return static_cast<int64_t>(v);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (memory_init(), true);
    (void)ready;
    decode(data, size);
    std::string headed = std::string("RIFF\0\0\0\0WAVE", 12) + std::string(reinterpret_cast<const char*>(data), size);
    decode(reinterpret_cast<const uint8_t*>(headed.data()), headed.size());

    // A sound object with hostile fields and the rest of the bytes as samples.
    Context* c = ctx_new(nullptr, 8);
    ctx_append(c, intern("rate"), make_integer(take_integer(data, size)));
    ctx_append(c, intern("channels"), make_integer(take_integer(data, size)));
    ctx_append(c, intern("bits"), make_integer(take_integer(data, size)));
    ctx_append(c, intern("data"), make_binary(data, size));
    check_duration(make_object(c));
    return 0;
}
