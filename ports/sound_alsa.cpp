// The sound device on ALSA: one worker thread at a time writes a sound to the default PCM in
// slices of 20 ms, looking between slices for a request to stop. The worker never outlives the
// process's own end: a handler run at exit stops it first.
#include "ports/sound_device.h"

#include <alsa/asoundlib.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

// The device's buffer, which is also how far the writer may run ahead of the clock.
static constexpr unsigned BUFFER_US = 100000;
static constexpr int64_t SLICES_PER_SECOND = 50;

static std::thread worker;
static std::atomic<bool> stop_requested{false};

// ALSA reports every failure on standard error as well; here no device means silence.
static void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

static snd_pcm_format_t pcm_format(int64_t bits) {
    switch (bits) {
        case 8: return SND_PCM_FORMAT_U8;
        case 16: return SND_PCM_FORMAT_S16_LE;
        case 24: return SND_PCM_FORMAT_S24_3LE;
        case 32: return SND_PCM_FORMAT_S32_LE;
        default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

// Waits while the frames written so far lie further ahead of the time since the start than the
// buffer holds. A real device holds the writer back by itself; one that takes samples faster
// than it plays them (the null device) would otherwise end the sound before its time.
static void keep_to_the_clock(std::chrono::steady_clock::time_point start, uint64_t frames, int64_t rate) {
    using namespace std::chrono;
    auto written = microseconds(static_cast<int64_t>(static_cast<double>(frames) * 1e6 / static_cast<double>(rate)));
    for (;;) {
        auto ahead = written - duration_cast<microseconds>(steady_clock::now() - start) - microseconds(BUFFER_US);
        if (ahead <= microseconds(0) || stop_requested) return;
        std::this_thread::sleep_for(std::min<microseconds>(ahead, microseconds(1000000 / SLICES_PER_SECOND)));
    }
}

// The worker: opens the default PCM, writes the samples, lets the device go.
static void play(SoundSamples s) noexcept {
    snd_pcm_t* pcm;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
    if (snd_pcm_set_params(pcm, pcm_format(s.bits), SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(s.channels),
                           static_cast<unsigned>(s.rate), 1, BUFFER_US) < 0) {
        snd_pcm_close(pcm);
        return;
    }
    size_t frame_bytes = static_cast<size_t>(s.channels * (s.bits / 8));
    uint64_t frames = s.bytes.size() / frame_bytes;
    uint64_t slice = std::max<uint64_t>(1, static_cast<uint64_t>(s.rate / SLICES_PER_SECOND));
    auto start = std::chrono::steady_clock::now();
    uint64_t done = 0;
    while (done < frames && !stop_requested) {
        snd_pcm_uframes_t n = std::min(slice, frames - done);
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, s.bytes.data() + done * frame_bytes, n);
        if (written < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) break;
            continue;
        }
        done += static_cast<uint64_t>(written);
        keep_to_the_clock(start, done, s.rate);
    }
    if (stop_requested) {
        snd_pcm_drop(pcm);
    } else {
        snd_pcm_drain(pcm);
    }
    snd_pcm_close(pcm);
}

void sound_device_stop() {
    if (!worker.joinable()) return;
    stop_requested = true;
    worker.join();
    stop_requested = false;
}

// The formats the worker can open: a known sample width and counts that fit the device's
// unsigned ints.
static bool playable(const SoundSamples& s) {
    return pcm_format(s.bits) != SND_PCM_FORMAT_UNKNOWN && s.rate > 0 && s.rate <= UINT32_MAX && s.channels > 0 &&
           s.channels <= UINT16_MAX && s.bytes.size() >= static_cast<size_t>(s.channels * (s.bits / 8));
}

void sound_device_play(SoundSamples samples) {
    static bool ready = [] {
        snd_lib_error_set_handler(ignore_alsa_error);
        atexit(sound_device_stop);
        return true;
    }();
    (void)ready;
    sound_device_stop();
    if (!playable(samples)) return;
    try {
        worker = std::thread(play, std::move(samples));
        // Named before insert returns, so that it can be told apart from the outside at once.
        pthread_setname_np(worker.native_handle(), "zavik-sound");
    } catch (const std::system_error&) {
        // No thread to play on: silence, as with no device.
    }
}
