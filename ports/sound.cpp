// Sound objects from WAVE data, and the sound port: inserting a sound plays it, waiting on the
// port waits for its duration (ports/wait.cpp), closing it stops the sound.
#include "ports/sound.h"

#include <algorithm>
#include <cstring>

#include "core/context.h"
#include "core/intern.h"
#include "core/series.h"
#include "core/state.h"
#include "ports/port.h"
#include "ports/port_actions.h"
#include "ports/port_units.h"
#include "ports/scheme.h"
#include "ports/sound_device.h"

// ---- WAVE data --------------------------------------------------------------------------------

static uint32_t read_le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | p[i];
    return v;
}

static Value sound_object(int64_t rate, int64_t channels, int64_t bits, const uint8_t* samples, size_t n) {
    Context* c = ctx_new(g.chain, 8);
    ctx_append(c, intern("type"), make_word_text(TYPE_WORD, "sound"));
    ctx_append(c, intern("rate"), make_integer(rate));
    ctx_append(c, intern("channels"), make_integer(channels));
    ctx_append(c, intern("bits"), make_integer(bits));
    ctx_append(c, intern("volume"), make_decimal(0.5));
    ctx_append(c, intern("data"), make_binary(samples, n));
    return make_object(c);
}

// Chunks follow the 12-byte head: a 4-byte name, a 32-bit length (cut to the bytes left), the
// data, and a pad byte after an odd length. Later chunks of a name replace earlier ones.
Value sound_from_wave(const uint8_t* bytes, size_t n) {
    if (n < 20 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0) return make_none();
    int64_t rate = 0, channels = 0, bits = 16;
    const uint8_t* samples = nullptr;
    size_t sample_bytes = 0;
    for (size_t at = 12; n - at >= 8;) {
        const uint8_t* name = bytes + at;
        const uint8_t* data = name + 8;
        size_t length = std::min<size_t>(read_le(name + 4, 4), n - at - 8);
        if (memcmp(name, "fmt ", 4) == 0 && length >= 16) {
            channels = read_le(data + 2, 2);
            rate = read_le(data + 4, 4);
            bits = read_le(data + 14, 2);
        } else if (memcmp(name, "data", 4) == 0) {
            samples = data;
            sample_bytes = length;
        }
        size_t next = 8 + length + (length & 1);
        if (next > n - at) break;
        at += next;
    }
    if (!samples || rate <= 0 || channels == 0) return make_none();
    return sound_object(rate, channels, bits, samples, sample_bytes);
}

// ---- sound objects ----------------------------------------------------------------------------

static const Value* field(const Value& object, const char* name) {
    return object.type == TYPE_OBJECT ? port_field(object.object, name) : nullptr;
}

static int64_t integer_field(const Value& object, const char* name, int64_t otherwise) {
    const Value* v = field(object, name);
    return v && v->type == TYPE_INTEGER ? v->integer : otherwise;
}

// The sample bytes of a sound: its data field when that is a non-empty binary, else null.
static const Value* sound_data(const Value& sound) {
    const Value* data = field(sound, "data");
    return data && data->type == TYPE_BINARY && series_remaining(*data) > 0 ? data : nullptr;
}

bool sound_duration_ms(const Value& sound, int64_t* ms) {
    const Value* data = sound_data(sound);
    if (!data) return false;
    // Signs and magnitudes apart: |rate × channels| < 2^127 always fits; beyond 2^64 the
    // divisor exceeds any length × 1000 (under 2^42), so the duration is 0.
    __int128 rate_channels = integer_field(sound, "rate", 0);
    rate_channels *= integer_field(sound, "channels", 1);
    __int128 width = integer_field(sound, "bits", 16) / 8;
    if (rate_channels == 0 || width == 0 || (rate_channels < 0) != (width < 0)) return false;
    if (rate_channels < 0) rate_channels = -rate_channels, width = -width;
    __int128 scaled = static_cast<__int128>(series_remaining(*data)) * 1000;
    *ms = rate_channels > (static_cast<__int128>(1) << 64) ? 0 : static_cast<int64_t>(scaled / (rate_channels * width));
    return true;
}

// ---- the sound port ---------------------------------------------------------------------------

// A port object without a native record whose scheme is the word sound.
static bool is_sound_port(const Value& v) {
    if (!port_is_port(v) || port_kind_of(v)) return false;
    const Value* scheme = field(v, "scheme");
    return scheme && scheme->type == TYPE_WORD && same_name(scheme->word.sym, intern("sound"));
}

static void open_sound(Value* result, const Value& url, const PortSpec&, const OpenFlags&) {
    Context* c = ctx_new(g.chain, 16);
    ctx_append(c, intern("scheme"), make_word_text(TYPE_WORD, "sound"));
    for (const char* name : {"host", "port-id", "user", "pass", "target", "path"}) {
        ctx_append(c, intern(name), make_none());
    }
    ctx_append(c, intern("url"), url);
    for (const char* name : {"data", "state", "size", "status"}) ctx_append(c, intern(name), make_none());
    ctx_append(c, intern("__port"), make_logic(true));
    ctx_append(c, intern("locals"), make_none());
    *result = make_object(c);
}

// Hands a copy of the sound's samples to the device.
static void play_sound(const Value& sound, const Value& data) {
    SoundSamples s;
    s.rate = integer_field(sound, "rate", 0);
    s.channels = integer_field(sound, "channels", 1);
    s.bits = integer_field(sound, "bits", 16);
    const uint8_t* bytes = data.series->bytes + data.index;
    s.bytes.assign(bytes, bytes + series_remaining(data));
    sound_device_play(std::move(s));
}

// insert of a WAVE binary or a sound object: the port's data becomes the sound's data and its
// state the duration in milliseconds (0 when it cannot be worked out), and the sound plays.
// A binary that is not WAVE data, or any other value, leaves the port as it was.
static void insert_sound(Value* result, const Value& port, const Value& value) {
    Value sound = value.type == TYPE_BINARY
                      ? sound_from_wave(value.series->bytes + value.index, series_remaining(value))
                      : value;
    if (sound.type != TYPE_OBJECT) return;
    const Value* data = field(sound, "data");
    Value new_data = data ? *data : make_none();
    int64_t ms = 0;
    sound_duration_ms(sound, &ms);
    port_set_field(port.object, "data", new_data);
    port_set_field(port.object, "state", make_integer(ms));
    if (const Value* samples = sound_data(sound)) play_sound(sound, *samples);
}

// close stops the sound playing, whichever port started it.
static void close_sound(const Value& port) {
    sound_device_stop();
    port_set_field(port.object, "state", make_none());
}

static const UrlScheme sound_scheme = {.name = "sound", .open_forms = SPEC_URL, .open = open_sound};
static const PortObjectType sound_port_type = {
    .name = "sound", .owns = is_sound_port, .insert = insert_sound, .close = close_sound};

void sound_port_init() {
    url_register_scheme(&sound_scheme);
    port_register_object_type(&sound_port_type);
}
