// The sound device: plays raw samples on a worker thread of its own. Implemented by
// sound_alsa.cpp; one sound plays at a time.
#pragma once

#include <cstdint>
#include <vector>

// Interleaved little-endian samples (8-bit ones unsigned, wider ones signed) and their format.
// The worker owns the samples: nothing it touches is seen by the collector.
struct SoundSamples {
    int64_t rate;      // frames per second
    int64_t channels;  // samples per frame
    int64_t bits;      // bits per sample: 8, 16, 24 or 32 can be played
    std::vector<uint8_t> bytes;
};

// Stops the sound playing, if any, and starts this one; returns at once. A format the device
// cannot take, or no device at all, plays nothing and reports nothing.
void sound_device_play(SoundSamples samples);
// Stops the sound playing, if any, and returns once the device is let go.
void sound_device_stop();
