// The headless window system: windows and controls kept as records, and an event queue that
// tests fill. Used when no display can be opened; tests reach its records through this header.
#pragma once

#include <cstdint>
#include <string>

#include "view/window_system.h"

struct HeadlessWindow {
    bool alive;
    bool visible;
    std::string title;
    int x, y, width, height;  // screen position and client size
    int timer_ms;             // 0 without a timer
    int64_t next_tick_ms;     // when the timer fires next
};

struct HeadlessControl {
    bool alive;
    int window;
    ControlKind kind;
    int x, y, width, height;
    std::string text;
    bool checked;
};

// The records by number (null for a number never given out).
const HeadlessWindow* headless_window(int window);
const HeadlessControl* headless_control(int control);
// The newest live window, or 0.
int headless_last_window();
// The n-th live control of a window in creation order (from 0), or 0.
int headless_control_of(int window, int n);

// Events queued for the next pump; the typing ones act as a user would (a click on a check box
// toggles it first, typing into a field changes its text).
void headless_push_mouse(int canvas, MouseAction action, int x, int y, Modifiers mods = {});
void headless_push_key(int window, int vk, Modifiers mods = {});
void headless_push_close(int window);
void headless_push_resize(int window, int width, int height);
void headless_push_click(int control);
void headless_push_focus(int control);
void headless_push_typing(int control, const char* text);  // replaces the control's text
