// Readiness of descriptors by poll, the monotonic clock and sleeping, on POSIX; and the
// registered window pump.
#include "ports/poller.h"

#include <poll.h>
#include <time.h>

#include "core/limits.h"

bool poller_wait_readable(const int* handles, int n, bool* ready, int64_t timeout_ms) {
    pollfd fds[LIMIT_WAIT_PORTS];
    if (n > LIMIT_WAIT_PORTS) n = LIMIT_WAIT_PORTS;
    for (int i = 0; i < n; i++) {
        fds[i] = {handles[i], POLLIN, 0};
        ready[i] = false;
    }
    if (poll(fds, static_cast<nfds_t>(n), static_cast<int>(timeout_ms)) <= 0) return false;
    bool any = false;
    for (int i = 0; i < n; i++) {
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ready[i] = any = true;
    }
    return any;
}

int64_t poller_now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

void poller_sleep_ms(int64_t ms) {
    if (ms <= 0) return;
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0) {
    }
}

// ---- the window pump --------------------------------------------------------------------------

static const WindowPump* pump;

void poller_register_pump(const WindowPump* p) { pump = p; }

bool poller_window_open() { return pump && pump->window_open && pump->window_open(); }

void poller_pump_messages() {
    if (pump && pump->pump_messages) pump->pump_messages();
}

bool poller_modal_wait() { return pump && pump->modal_wait && pump->modal_wait(); }

void poller_event_loop() {
    if (pump && pump->event_loop) pump->event_loop();
}
