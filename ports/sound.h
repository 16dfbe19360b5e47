// Sounds: WAVE data decoded into sound objects (type, rate, channels, bits, volume, data), and
// the sound port, which plays them on the sound device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/value.h"

// The sound object WAVE data describes, or none when the bytes are not WAVE data with samples,
// a positive rate and a non-zero channel count.
Value sound_from_wave(const uint8_t* bytes, size_t n);
// The playing time of a sound object in milliseconds: its data's length from the index × 1000
// / (rate × channels × bits/8), with channels 1 and bits 16 when those fields are no integers
// and rate 0 when it is none. False, leaving ms alone, unless the data is a non-empty binary
// and the divisor positive. Never overflows, whatever the fields hold.
bool sound_duration_ms(const Value& sound, int64_t* ms);
