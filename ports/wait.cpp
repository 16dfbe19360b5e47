// wait: sleeping for a duration, waiting until ports are ready (in slices, so that window
// messages keep flowing), and running the awake function of each ready port.
#include <algorithm>
#include <cstdint>

#include "core/limits.h"
#include "core/series.h"
#include "lang/call.h"
#include "lang/eval.h"
#include "lang/native_specs.h"
#include "natives/series.h"
#include "ports/poller.h"
#include "ports/port.h"
#include "ports/port_actions.h"

// Sleeps, processing window messages every 10 ms.
static void sleep_pumping(int64_t ms) {
    int64_t end = poller_now_ms() + ms;
    for (int64_t left = ms; left > 0; left = end - poller_now_ms()) {
        poller_sleep_ms(left < 10 ? left : 10);
        poller_pump_messages();
    }
}

// Durations beyond this many milliseconds (about 31 000 years) are cut to it.
static constexpr double LONGEST_MS = 1e15;

static int64_t clamp_ms(double ms) {
    if (!(ms > -LONGEST_MS)) return static_cast<int64_t>(-LONGEST_MS);  // NaN counts as negative
    return static_cast<int64_t>(ms < LONGEST_MS ? ms : LONGEST_MS);
}

// A duration in milliseconds: numbers are seconds; false for other values.
static bool duration_ms(const Value& v, int64_t* ms) {
    switch (v.type) {
        case TYPE_INTEGER: *ms = clamp_ms(static_cast<double>(v.integer) * 1000); return true;
        case TYPE_DECIMAL: *ms = clamp_ms(v.decimal * 1000); return true;
        case TYPE_TIME: *ms = clamp_ms(static_cast<double>(v.time.secs) * 1000 + v.time.nanos / 1000000); return true;
        default: return false;
    }
}

// ---- readiness --------------------------------------------------------------------------------

// Marks ready[i] for each ready port. Ports whose kind has no handle to poll, ports with pending
// data and ports without a record (their hidden fields changed: they would never become ready)
// are ready at once; otherwise the handles are polled for readability for at most slice_ms.
// True when some port is ready.
static bool test_ready(const Value* ports, int n, bool* ready, int64_t slice_ms) {
    int handles[LIMIT_WAIT_PORTS];
    int port_handle[LIMIT_WAIT_PORTS];
    int nhandles = 0;
    bool any = false;
    for (int i = 0; i < n; i++) {
        PortRecord* r = port_record_of(ports[i]);
        ready[i] = false;
        if (r) port_refresh_timeout(r, ports[i].object);
        int handle = r ? port_socket(r) : PORT_READY_NOW;
        port_handle[i] = handle;
        if (handle < 0 || r->pending_length) {
            ready[i] = any = true;
            continue;
        }
        bool seen = false;
        for (int k = 0; k < nhandles; k++) seen = seen || handles[k] == handle;
        if (!seen) handles[nhandles++] = handle;
    }
    if (any || nhandles == 0) return any;
    bool readable[LIMIT_WAIT_PORTS];
    if (!poller_wait_readable(handles, nhandles, readable, slice_ms)) return false;
    for (int i = 0; i < n; i++) {
        for (int k = 0; k < nhandles; k++) {
            if (handles[k] == port_handle[i] && readable[k]) ready[i] = any = true;
        }
    }
    return any;
}

// Calls the port's awake field when it holds a function; its result is dropped.
static void run_awake(const Value& port) {
    Value* awake = port_field(port.object, "awake");
    if (!awake || !is_any_function(awake->type)) return;
    Value f = *awake;
    call_with_args(f.func, &port, 1);
}

// ---- the native -------------------------------------------------------------------------------

static Value wait_block(const Value& block, bool all) {
    Value reduced = reduce_value(block);
    Value ports[LIMIT_WAIT_PORTS];
    int n = 0;
    int64_t total = 0;
    bool has_timeout = false;
    for (uint32_t i = reduced.index; i < reduced.series->length; i++) {
        const Value& v = reduced.series->cells[i];
        int64_t ms;
        if (port_kind_of(v)) {
            if (n < LIMIT_WAIT_PORTS) ports[n++] = v;
        } else if (duration_ms(v, &ms)) {
            total += ms;
            has_timeout = true;
        }
    }
    if (n == 0) {
        if (has_timeout) {
            if (total > 0) sleep_pumping(total);
        } else if (!poller_modal_wait()) {
            poller_event_loop();
        }
        return make_none();
    }
    bool ready[LIMIT_WAIT_PORTS];
    if (has_timeout) {
        int64_t end = poller_now_ms() + total;
        for (;;) {
            int64_t slice = std::clamp<int64_t>(end - poller_now_ms(), 0, LIMIT_WAIT_SLICE_MS);
            if (test_ready(ports, n, ready, slice)) break;
            if (poller_now_ms() >= end) return make_none();
        }
    } else {
        while (!test_ready(ports, n, ready, LIMIT_WAIT_SLICE_MS)) {
            if (poller_window_open()) poller_pump_messages();
        }
    }
    Value result = all ? make_block(static_cast<uint32_t>(n)) : make_none();
    for (int i = 0; i < n; i++) {
        if (!ready[i]) continue;
        run_awake(ports[i]);
        if (all) {
            series_append_value(result.series, ports[i]);
        } else if (result.type == TYPE_NONE) {
            result = ports[i];
        }
    }
    return result;
}

// wait: value /all
void n_wait(Value* result, Value* args, int count) {
    const Value& value = series_arg(args, count, native_cell(SPEC_WAIT, "value"));
    bool all = series_flag(args, count, native_cell(SPEC_WAIT, "/all"));
    int64_t ms;
    *result = make_none();
    if (port_kind_of(value)) {
        bool ready;
        while (!test_ready(&value, 1, &ready, LIMIT_WAIT_SLICE_MS)) {
            if (poller_window_open()) poller_pump_messages();
        }
        run_awake(value);
        *result = value;
    } else if (port_is_port(value)) {
        // A port without a native record (sound, mail): its state holds milliseconds to wait.
        Value* state = port_field(value.object, "state");
        if (state && state->type == TYPE_INTEGER && state->integer > 0) sleep_pumping(state->integer);
    } else if (duration_ms(value, &ms)) {
        if (ms > 0) sleep_pumping(ms);
    } else if (value.type == TYPE_NONE) {
        poller_pump_messages();
    } else if (value.type == TYPE_BLOCK) {
        *result = wait_block(value, all);
    }
}
