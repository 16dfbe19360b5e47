// The headless window system: records instead of native windows and a queue of events that
// tests fill. Timers tick by the clock, so a script waiting headless still sees time events.
#include "view/ws_headless.h"

#include <time.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// The kind decides which fields of an Event carry meaning and whether its target is a window or a
// control; deliver() does the sorting.
enum EventKind { EV_MOUSE, EV_KEY, EV_CLOSE, EV_RESIZE, EV_CLICK, EV_FOCUS, EV_TYPING };

struct Event {
    EventKind kind;
    // A window number for key, close and resize events, a control number for the other kinds.
    int target;
    MouseAction action;
    // For a mouse event x and y count from the control's corner; for a resize they hold the new
    // width and height.
    int x, y, vk;
    Modifiers mods;
    std::string text;
};

const WsSink* sink;
// A window's number is its index here. Destroyed records stay in place with alive cleared, so a
// number is not reused and an old one cannot reach a newer window.
std::vector<HeadlessWindow> windows(1);    // number 0 is never given out
std::vector<HeadlessControl> controls(1);
std::deque<Event> queue;
int focus;  // the control with the keyboard focus, or 0

// The monotonic clock keeps timers steady when the wall clock is set; 2 s and 345678901 ns give
// 2345.
int64_t now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// The pointer goes into the vector, so it must not be used after a window_create(), which may move
// the records.
HeadlessWindow* live_window(int w) {
    return w > 0 && static_cast<size_t>(w) < windows.size() && windows[w].alive ? &windows[w] : nullptr;
}
HeadlessControl* live_control(int c) {
    return c > 0 && static_cast<size_t>(c) < controls.size() && controls[c].alive ? &controls[c] : nullptr;
}

void screen_size(int* width, int* height) {
    *width = 1024;
    *height = 768;
}

int window_create(const char* title, int x, int y, int width, int height) {
    windows.push_back(HeadlessWindow{true, true, title, x, y, width, height, 0, 0});
    return static_cast<int>(windows.size() - 1);
}

void window_destroy(int window) {
    HeadlessWindow* w = live_window(window);
    if (!w) return;
    w->alive = false;
    for (HeadlessControl& c : controls) {
        if (c.window == window) c.alive = false;
    }
    // Called last, when the window and its controls are already dead, so lookups made from the
    // callback find neither.
    sink->destroyed(window);
}

void window_set_title(int window, const char* title) {
    if (HeadlessWindow* w = live_window(window)) w->title = title;
}

void window_client_size(int window, int* width, int* height) {
    HeadlessWindow* w = live_window(window);
    *width = w ? w->width : 0;
    *height = w ? w->height : 0;
}

// Changes the record only; the sink hears of a new size just through a queued resize event.
void window_resize(int window, int width, int height) {
    if (HeadlessWindow* w = live_window(window)) {
        w->width = width;
        w->height = height;
    }
}

// A hidden window stays alive: its timer still fires and its events are still delivered.
void window_hide(int window) {
    if (HeadlessWindow* w = live_window(window)) w->visible = false;
}

void window_activate(int window) {
    if (HeadlessWindow* w = live_window(window)) w->visible = true;
}

void window_set_timer(int window, int ms) {
    if (HeadlessWindow* w = live_window(window)) {
        // Zero or less stops the timer, as both timer loops skip such windows.
        w->timer_ms = ms;
        w->next_tick_ms = now_ms() + ms;
    }
}

void window_pointer(int window, int* x, int* y) { *x = *y = 0; }

int control_create(int window, ControlKind kind, int x, int y, int width, int height, const char* text,
                   const FontSpec&) {
    // Returning 0 means no control was made, since real numbers start at 1.
    if (!live_window(window)) return 0;
    controls.push_back(HeadlessControl{true, window, kind, x, y, width, height, text, false});
    return static_cast<int>(controls.size() - 1);
}

void control_destroy(int control) {
    if (HeadlessControl* c = live_control(control)) c->alive = false;
    if (focus == control) focus = 0;
}

void control_move(int control, int x, int y, int width, int height) {
    if (HeadlessControl* c = live_control(control)) {
        c->x = x;
        c->y = y;
        c->width = width;
        c->height = height;
    }
}

void control_set_text(int control, const char* text) {
    if (HeadlessControl* c = live_control(control)) c->text = text;
}

size_t control_text(int control, char* buf, size_t cap) {
    HeadlessControl* c = live_control(control);
    return c ? ws_copy_text(c->text.data(), c->text.size(), buf, cap) : ws_copy_text("", 0, buf, cap);
}

bool control_checked(int control) {
    HeadlessControl* c = live_control(control);
    return c && c->checked;
}

void control_set_checked(int control, bool on) {
    if (HeadlessControl* c = live_control(control)) c->checked = on;
}

// Moves the focus without telling the sink, unlike a queued focus event.
void control_focus(int control) {
    if (live_control(control)) focus = control;
}

// One focus is shared by all windows, so a window gets 0 while it lies in another. The liveness
// check also covers a control that died with its window, where focus keeps the old number.
int focused_control(int window) {
    HeadlessControl* c = live_control(focus);
    return c && c->window == window ? focus : 0;
}

void invalidate(int) {}  // headless pixels are painted when a test asks for them

// A click on a radio button sets it and clears the other radio buttons of its window.
void click(HeadlessControl* c) {
    if (c->kind == CONTROL_CHECK) c->checked = !c->checked;
    if (c->kind != CONTROL_RADIO) return;
    for (HeadlessControl& other : controls) {
        // This clears the clicked button too, so it has to be set after the loop.
        if (other.alive && other.window == c->window && other.kind == CONTROL_RADIO) other.checked = false;
    }
    c->checked = true;
}

// Targets are checked here, not when the event is queued, so an event whose target died in the
// meantime is dropped silently.
void deliver(const Event& e) {
    switch (e.kind) {
        case EV_MOUSE:
            // Shifts the point from control to window coordinates: (3, 4) in a control at (10, 20)
            // is reported as (13, 24).
            if (HeadlessControl* c = live_control(e.target)) sink->mouse(e.target, e.action, c->x + e.x, c->y + e.y, e.mods);
            break;
        case EV_KEY:
            if (live_window(e.target)) sink->key(e.target, e.vk, e.mods);
            break;
        case EV_CLOSE:
            if (live_window(e.target)) sink->close_request(e.target);
            break;
        case EV_RESIZE:
            if (HeadlessWindow* w = live_window(e.target)) {
                // Stored before the callback, so window_client_size() called from it gives the new
                // size.
                w->width = e.x;
                w->height = e.y;
                sink->resized(e.target, e.x, e.y);
            }
            break;
        case EV_CLICK:
            if (HeadlessControl* c = live_control(e.target)) {
                // The checked state changes before the sink is told. The callback may create
                // controls and move the records, so c must not be used after it.
                click(c);
                sink->activated(e.target);
            }
            break;
        case EV_FOCUS:
            if (live_control(e.target)) {
                focus = e.target;
                sink->focused(e.target);
            }
            break;
        case EV_TYPING:
            if (HeadlessControl* c = live_control(e.target)) c->text = e.text;
            break;
    }
}

// Fires every timer that is due; true when one fired.
bool fire_timers() {
    bool fired = false;
    int64_t now = now_ms();
    // Goes by index because a timer callback may create windows, which would break iterators and
    // references into the vector.
    for (size_t i = 1; i < windows.size(); i++) {
        if (!windows[i].alive || windows[i].timer_ms <= 0 || windows[i].next_tick_ms > now) continue;
        // Set before the callback, so a timer changed there is not overwritten. Counting from now
        // drops missed ticks: a 100 ms timer due at 1000 but reached at 1350 fires once and is
        // next due at 1450.
        windows[i].next_tick_ms = now + windows[i].timer_ms;
        fired = true;
        sink->timer(static_cast<int>(i));
    }
    return fired;
}

// The time of the next timer tick, or -1 without timers.
int64_t next_tick() {
    int64_t next = -1;
    for (size_t i = 1; i < windows.size(); i++) {
        if (!windows[i].alive || windows[i].timer_ms <= 0) continue;
        if (next < 0 || windows[i].next_tick_ms < next) next = windows[i].next_tick_ms;
    }
    return next;
}

// Returns false only when asked to wait with an empty queue and no timer, where nothing could end
// the wait. Otherwise it delivers the queued events, then fires due timers.
bool pump(bool wait) {
    if (wait && queue.empty()) {
        int64_t next = next_tick();
        if (next < 0) return false;
        int64_t ms = next - now_ms();
        if (ms > 0) {
            // Splits the wait into seconds and nanoseconds: 1250 ms becomes 1 s and 250000000 ns.
            timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
            nanosleep(&t, nullptr);
        }
    }
    // Events queued by the callbacks themselves wait for the next pump, as posted messages do.
    size_t n = queue.size();
    // The empty check matters when a callback calls pump() itself and drains events counted in n.
    for (size_t i = 0; i < n && !queue.empty(); i++) {
        // Copied out before the pop, which destroys the queued one.
        Event e = queue.front();
        queue.pop_front();
        deliver(e);
    }
    fire_timers();
    return true;
}

// Filled by position, so the entries must keep the order of the fields in WindowSystem.
const WindowSystem ops = {
    "headless",      screen_size,      window_create,   window_destroy,   window_set_title,
    window_client_size, window_resize, window_hide,     window_activate,  window_set_timer,
    window_pointer,  invalidate,       control_create,  control_destroy,  control_move,
    control_set_text, control_text,    control_checked, control_set_checked, control_focus,
    focused_control, invalidate,       pump,
};

void push(Event e) { queue.push_back(std::move(e)); }

}  // namespace

const WindowSystem* ws_headless_open(const WsSink* s) {
    // Only the pointer is kept, so the sink must outlive its use here, and it must be set before
    // any event is pumped.
    sink = s;
    return &ops;
}

const HeadlessWindow* headless_window(int window) {
    // Unlike live_window(), this also returns destroyed records, so a test can still read them.
    return window > 0 && static_cast<size_t>(window) < windows.size() ? &windows[window] : nullptr;
}

const HeadlessControl* headless_control(int control) {
    return control > 0 && static_cast<size_t>(control) < controls.size() ? &controls[control] : nullptr;
}

int headless_last_window() {
    // Slot 0 is always present, so size() - 1 cannot wrap below zero.
    for (size_t i = windows.size() - 1; i > 0; i--) {
        if (windows[i].alive) return static_cast<int>(i);
    }
    return 0;
}

int headless_control_of(int window, int n) {
    for (size_t i = 1; i < controls.size(); i++) {
        // The countdown runs only for live controls of this window. With n = 1 and controls 2 and
        // 5, control 2 lowers n to 0 and 5 is returned.
        if (controls[i].alive && controls[i].window == window && n-- == 0) return static_cast<int>(i);
    }
    return 0;
}

void headless_push_mouse(int canvas, MouseAction action, int x, int y, Modifiers mods) {
    push(Event{EV_MOUSE, canvas, action, x, y, 0, mods, {}});
}
// MOUSE_DOWN merely fills the action field here and in the pushes below; deliver() reads it for
// mouse events alone.
void headless_push_key(int window, int vk, Modifiers mods) { push(Event{EV_KEY, window, MOUSE_DOWN, 0, 0, vk, mods, {}}); }
void headless_push_close(int window) { push(Event{EV_CLOSE, window, MOUSE_DOWN, 0, 0, 0, {}, {}}); }
void headless_push_resize(int window, int width, int height) {
    push(Event{EV_RESIZE, window, MOUSE_DOWN, width, height, 0, {}, {}});
}
void headless_push_click(int control) { push(Event{EV_CLICK, control, MOUSE_DOWN, 0, 0, 0, {}, {}}); }
void headless_push_focus(int control) { push(Event{EV_FOCUS, control, MOUSE_DOWN, 0, 0, 0, {}, {}}); }
void headless_push_typing(int control, const char* text) {
    // The event holds its own copy of the text, so the caller's buffer may go before the pump.
    push(Event{EV_TYPING, control, MOUSE_DOWN, 0, 0, 0, {}, text});
}
