// Waiting: readiness of handles with a time limit, the monotonic clock, sleeping, and the
// window pump that the window unit registers so that waits keep window messages flowing.
// poller_posix.cpp holds the platform's side.
#pragma once

#include <cstdint>

// Waits at most timeout_ms (0: not at all) until one of the n handles (descriptors) is readable,
// hung up or in error; sets ready[i] for those. True when some handle is ready.
bool poller_wait_readable(const int* handles, int n, bool* ready, int64_t timeout_ms);
// Milliseconds of the monotonic clock.
int64_t poller_now_ms();
// Sleeps ms milliseconds (nothing when ms <= 0), resuming after signals.
void poller_sleep_ms(int64_t ms);

// The window unit's part of waiting. Every routine may be null (no windows: nothing to do).
struct WindowPump {
    bool (*window_open)();     // true while at least one window is open
    void (*pump_messages)();   // processes the pending window messages once, without waiting
    bool (*modal_wait)();      // the modal wait of an empty wait block: true when it handled it
    void (*event_loop)();      // the event loop without a time limit (returns at once when no
                               //   window is open)
};

// Installs the window unit's pump (called from its init routine at start-up).
void poller_register_pump(const WindowPump* pump);
// The pump's routines, each doing nothing (or answering false) while none is registered.
bool poller_window_open();
void poller_pump_messages();
bool poller_modal_wait();
void poller_event_loop();
