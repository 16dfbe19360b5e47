// The window-system interface: the operations the face code needs from a windowing platform,
// with two backends chosen at run time (GTK 3 when a display can be opened, headless
// otherwise). The backends know nothing of faces: they hold native windows and controls by
// number and report what the user does through the sink the face code fills.
//
// Everything crossing this interface is plain data (numbers, C texts, pixel buffers), because
// the GTK backend lives in a module of its own (zavik-view-gtk.so) that is opened only when the
// first window is made, so start-up and console scripts never load GTK.
#pragma once

#include <cstddef>
#include <cstring>

struct Image;

// Kinds of native children of a window; the numbers are the control kinds of the window code.
enum ControlKind {
    CONTROL_CANVAS = 0,
    CONTROL_BUTTON = 1,
    CONTROL_FIELD = 2,
    CONTROL_AREA = 3,
    CONTROL_CHECK = 4,
    CONTROL_RADIO = 5,
    CONTROL_SLIDER = 6,
    CONTROL_PROGRESS = 7,
};

enum MouseAction { MOUSE_DOWN, MOUSE_UP, MOUSE_MOVE, MOUSE_LEAVE };

struct Modifiers {
    bool shift, control, alt;
};

// A control's font: a family name and a character height in pixels.
struct FontSpec {
    const char* name;
    int size;
    bool bold, italic, underline;
};

// Virtual key codes the backends report (the letters and digits are their upper-case ASCII
// codes); 0 is a key without a code of its own.
enum {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27,
    VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
    VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F12 = 123,
};

// What the user and the system do, reported by the backend on the interpreter thread from
// inside pump (or synchronously from window_destroy). Windows and controls are the numbers the
// backend gave out. Each routine traps every error of the script code it runs.
struct WsSink {
    // A mouse action in a canvas at (x, y) in its window's client coordinates.
    void (*mouse)(int canvas, MouseAction action, int x, int y, Modifiers mods);
    // A key pressed while the window or one of its controls has the focus; true when the key was
    // used, so the backend must not also type it into the focused control.
    bool (*key)(int window, int vk, Modifiers mods);
    void (*close_request)(int window);
    void (*resized)(int window, int width, int height);
    // The window is gone (by window_destroy or by the system); its controls are gone with it.
    void (*destroyed)(int window);
    void (*timer)(int window);
    // A button, check box or radio button was clicked.
    void (*activated)(int control);
    // An edit control received the keyboard focus.
    void (*focused)(int control);
    // Paints a canvas, a window's background or a button into target (its size is the
    // native area's); every pixel comes out opaque.
    void (*paint_canvas)(int canvas, Image* target);
    void (*paint_window)(int window, Image* target);
    void (*paint_button)(int control, Image* target, bool pressed);
};

struct WindowSystem {
    const char* name;  // "gtk" or "headless"
    void (*screen_size)(int* width, int* height);

    // A visible top-level window with the given client size at screen position (x, y); 0 when it
    // cannot be made.
    int (*window_create)(const char* title, int x, int y, int width, int height);
    void (*window_destroy)(int window);
    void (*window_set_title)(int window, const char* title);
    void (*window_client_size)(int window, int* width, int* height);
    void (*window_resize)(int window, int width, int height);  // client size; position kept
    void (*window_hide)(int window);                            // kept, position and size too
    void (*window_activate)(int window);  // to the top, active, with the keyboard focus
    void (*window_set_timer)(int window, int ms);  // periodic; 0 stops it
    // The pointer position in the window's client coordinates.
    void (*window_pointer)(int window, int* x, int* y);
    // The window's client area is painted again from the message loop.
    void (*window_invalidate)(int window);

    // A native child of a window placed at (x, y) with the given size; 0 when it cannot be made.
    int (*control_create)(int window, ControlKind kind, int x, int y, int width, int height, const char* text,
                          const FontSpec& font);
    void (*control_destroy)(int control);
    void (*control_move)(int control, int x, int y, int width, int height);
    void (*control_set_text)(int control, const char* text);
    // Copies the control's whole text into buf (cut to cap - 1 bytes, always terminated) and
    // returns its full length, so a caller can ask again with room for all of it.
    size_t (*control_text)(int control, char* buf, size_t cap);
    bool (*control_checked)(int control);
    void (*control_set_checked)(int control, bool on);
    void (*control_focus)(int control);
    int (*focused_control)(int window);  // 0 when the focus is on no control of the window
    void (*control_invalidate)(int control);

    // Dispatches the pending messages; with wait, first sleeps until one arrives. False when
    // wait was asked and nothing can ever arrive (the headless backend with an empty queue
    // and no timers).
    bool (*pump)(bool wait);
};

// A backend's control_text: n bytes of text copied into buf as that operation says.
inline size_t ws_copy_text(const char* text, size_t n, char* buf, size_t cap) {
    size_t kept = n < cap - 1 ? n : cap - 1;
    memcpy(buf, text, kept);
    buf[kept] = 0;
    return n;
}

// The backend in use, chosen on first need: GTK when a display can be opened, else headless.
const WindowSystem& window_system();
// The backend when one was chosen already, else null (start-up asks without choosing).
const WindowSystem* window_system_if_chosen();
// The sink the face code fills (view/event.cpp).
extern const WsSink ws_sink;

// Entry points of the backends.
const WindowSystem* ws_headless_open(const WsSink* sink);
// In the GTK module: null when no display can be opened.
extern "C" const WindowSystem* zavik_gtk_open(const WsSink* sink);
