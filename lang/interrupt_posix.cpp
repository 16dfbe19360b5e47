// The interrupt handler on SIGINT. It only marks the pending exit, which every walk tests
// after each expression; system calls restart, so a read in progress is not cut short.
#include "lang/interrupt.h"

#include <signal.h>

#include "core/state.h"

static volatile sig_atomic_t armed_now;

static void on_interrupt(int) {
    if (armed_now) g.pending_exit = EXIT_INTERRUPT;
}

void interrupt_install() {
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool interrupt_arm(bool armed) {
    bool was = armed_now;
    armed_now = armed;
    return was;
}
