// The window registry: one record per window face ever shown, with the native children made
// for its direct sub-faces, and the operations that keep them in step with the faces (show,
// remaking and repositioning controls, copying control state back into faces).
#pragma once

#include "core/value.h"
#include "view/window_system.h"

// One per direct child face of a window, in pane order.
struct ControlRecord {
    ControlKind kind;
    Value face;            // the child face
    int handle;            // the native control or canvas, 0 when it could not be made
    ControlRecord* next;
};

// One per window face ever shown; found by the face object's identity. Records stay in the
// registry after their window is destroyed (handle 0), and a later show makes a new window.
// The registry lives in collected memory, reached from static data, so the faces GTK callbacks
// come back to stay alive.
struct WindowRecord {
    Value face;
    int handle;            // the native window, 0 while there is none
    ControlRecord* controls;
    bool resizing;         // a resize event is being delivered
    WindowRecord* next;
};

extern WindowRecord* window_registry;
// Set while windows are up and an event loop runs; the event loops stop when it is cleared.
extern bool view_loop_flag;

// Z2_VIEW_DEBUG is set (read once).
bool view_debug();
// Writes a trace line to standard output when Z2_VIEW_DEBUG is set, and flushes it.
void view_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

WindowRecord* window_of_handle(int window);
// The record of a control or canvas and its window's record, or null.
ControlRecord* control_of_handle(int control, WindowRecord** owner = nullptr);
bool any_window_live();

// show of one value: a block of faces, the screen face, a window face or a child face.
void show_value(const Value& v);
void remake_controls(WindowRecord* w);
void reposition_controls(WindowRecord* w);
// Copies the text of edit controls and the check state of check boxes and radio buttons into
// their faces.
void control_sync(WindowRecord* w);
// Destroys a record's native window (the destroyed callback clears it).
void destroy_window(WindowRecord* w);
// Forgets a destroyed native window: its record loses its handle and controls.
void window_forget(int window);

// The screen size in pixels for start-up (the headless size until a backend is chosen).
bool view_screen_size(int* width, int* height);
