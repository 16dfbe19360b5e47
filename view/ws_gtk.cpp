// The GTK 3 window system: top-level GtkWindows whose client area is a GtkLayout (children at
// absolute positions, never resizing the window), canvases as drawing areas showing the pixels
// the face code paints, owner-drawn GtkButtons, GtkEntry and GtkTextView edit controls, check
// and radio buttons. Timers are GLib timeouts and the pump is the GLib main loop. Built into
// the module zavik-view-gtk.so, which the executable opens when the first window is made.
#include <gtk/gtk.h>

#include <algorithm>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "core/value.h"
#include "view/text_draw.h"
#include "view/window_system.h"

namespace {

// Carries out the window operations with GTK 3 and reports user actions back through the sink.
// zavik_gtk_open must run first: it starts GTK, stores the sink and returns the ops table. Windows
// and controls live in two vectors, and their index is the number given to the caller and to the
// signal handlers, which look it up again through live_win or live_ctl. Entries are marked dead
// but not removed, so a number is not given out twice. Signals arrive during pump or inside an
// operation that raises them, and painted pixels reach the screen through show_pixels.
struct Win {
    bool alive;
    GtkWidget* window;
    GtkWidget* layout;
    int width, height;  // client size: the layout's allocation, or the size asked for
    // GLib source number of the running timeout, 0 when there is none. It must be removed before
    // it is overwritten, or the old timeout would go on ticking.
    guint timer;
};

// One native child of a window. outer and inner are the same widget except for an area, where
// outer is the scroller and inner the text view. Both pointers are of use only while alive is set.
struct Ctl {
    bool alive;
    int window;
    ControlKind kind;
    GtkWidget* outer;  // the widget placed in the layout
    GtkWidget* inner;  // the widget that takes focus and text (the text view inside its scroller)
    // Position in the layout, kept so that mouse can turn canvas coordinates into window
    // coordinates. control_move must update it.
    int x, y;
    gulong click;      // the clicked handler, blocked while the program sets a check state
    bool dirty;        // a canvas to paint at the end of the next pump
};

// Set once by zavik_gtk_open before ops is handed out; the handlers use it without a null test.
const WsSink* sink;
// Making a window can move the elements, so a Win pointer must not be held across a call that may
// run script code. Look the number up again instead. The same goes for ctls.
std::vector<Win> wins(1);  // number 0 is never given out
std::vector<Ctl> ctls(1);

// The number itself is packed into the pointer, so the signal data needs no allocation and does
// not go stale when the vectors grow.
gpointer id_data(int id) { return GINT_TO_POINTER(id); }
int id_of(gpointer data) { return GPOINTER_TO_INT(data); }

// Returns null for 0, negative, unknown and dead numbers, which is why the operations can ignore
// calls for a window that is already gone.
Win* live_win(int id) { return id > 0 && static_cast<size_t>(id) < wins.size() && wins[id].alive ? &wins[id] : nullptr; }
Ctl* live_ctl(int id) { return id > 0 && static_cast<size_t>(id) < ctls.size() && ctls[id].alive ? &ctls[id] : nullptr; }

// GTK wants UTF-8 while the face code hands over Latin-1. The text ends at its first zero byte.
std::string utf8(const char* latin1) { return text_utf8_of(latin1, strlen(latin1)); }

// MOD1 is the mask that normally stands for the Alt key.
Modifiers modifiers_of(guint state) {
    return Modifiers{(state & GDK_SHIFT_MASK) != 0, (state & GDK_CONTROL_MASK) != 0, (state & GDK_MOD1_MASK) != 0};
}

// ---- pixels -----------------------------------------------------------------------------------

// Paints w x h pixels with one of the sink's painters and shows them at (0, 0).
// Areas past this many pixels are not painted (an X window can be 32767 pixels on a side).
const int64_t MOST_PIXELS = int64_t{1} << 26;

template <typename Paint>
void show_pixels(cairo_t* cr, int w, int h, Paint paint) {
    // The product is formed in 64 bits before the comparison. 8192x8192 is exactly 2^26 pixels and
    // is still painted, which takes 256 MiB for the pixel buffer.
    if (w <= 0 || h <= 0 || int64_t{w} * h > MOST_PIXELS) return;
    std::vector<uint8_t> pixels;
    try {
        // Four bytes a pixel, all zero at first. As a zero fourth byte means opaque here, a pixel
        // that the painter leaves alone shows as black.
        pixels.resize(static_cast<size_t>(w) * h * 4);
    } catch (const std::bad_alloc&) {
        return;  // nothing may unwind into GTK
    }
    // The image borrows the vector's memory, so target is valid only until paint returns to this
    // function.
    Image image{w, h, pixels.data()};
    paint(&image);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo chooses the row length, so rows must be stepped by stride and not by w * 4.
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; y++) {
        const uint8_t* from = pixels.data() + static_cast<size_t>(y) * w * 4;
        uint32_t* to = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; x++, from += 4) {
            // The image's fourth byte is transparency, the reverse of cairo's alpha, and ARGB32
            // wants colours already multiplied by alpha. For bytes 200, 100, 50, 55 alpha is 200
            // and the stored colours are 156, 78 and 39.
            uint32_t a = 255 - from[3];
            to[x] = a << 24 | (from[0] * a / 255) << 16 | (from[1] * a / 255) << 8 | from[2] * a / 255;
        }
    }
    // Cairo has to be told that the pixels were written directly, or it may use what it cached
    // before.
    cairo_surface_mark_dirty(surface);
    cairo_set_source_surface(cr, surface, 0, 0);
    // SOURCE replaces what is there, alpha included, instead of blending. OVER is put back because
    // the layout draws its children with the same context afterwards.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_surface_destroy(surface);
}

// Paints the window's background from the sink. It runs before the children are drawn, so they
// appear on top of it.
gboolean on_layout_draw(GtkWidget* layout, cairo_t* cr, gpointer data) {
    int id = id_of(data);
    int w = gtk_widget_get_allocated_width(layout), h = gtk_widget_get_allocated_height(layout);
    show_pixels(cr, w, h, [&](Image* image) { sink->paint_window(id, image); });
    return FALSE;  // the layout goes on to draw its children
}

// Used for canvas, slider and progress kinds alike. TRUE ends the drawing here, so GTK adds
// nothing over the face's pixels.
gboolean on_canvas_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    int id = id_of(data);
    int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    show_pixels(cr, w, h, [&](Image* image) { sink->paint_canvas(id, image); });
    return TRUE;
}

gboolean on_button_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    int id = id_of(data);
    int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    // GTK tracks the press itself, and its ACTIVE flag tells the painter which look to draw. TRUE
    // then keeps the theme's button from being drawn over it.
    bool pressed = (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_ACTIVE) != 0;
    show_pixels(cr, w, h, [&](Image* image) { sink->paint_button(id, image, pressed); });
    return TRUE;
}

// ---- input ------------------------------------------------------------------------------------

int virtual_key(guint keyval) {
    // Letters are raised first, so a and A both give 65. Shifted digits arrive as their symbols
    // and fall through to 0.
    keyval = gdk_keyval_to_upper(keyval);
    if ((keyval >= 'A' && keyval <= 'Z') || (keyval >= '0' && keyval <= '9')) return static_cast<int>(keyval);
    // The F keys are consecutive in both numberings: F5 gives 112 + 4 = 116.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return VK_F1 + static_cast<int>(keyval - GDK_KEY_F1);
    switch (keyval) {
        case GDK_KEY_BackSpace: return VK_BACK;
        // Shift+Tab arrives as ISO_Left_Tab. It gives the same code as Tab, and the shift shows in
        // the modifiers.
        case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: return VK_TAB;
        case GDK_KEY_Return: case GDK_KEY_KP_Enter: return VK_RETURN;
        case GDK_KEY_Escape: return VK_ESCAPE;
        case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return VK_PRIOR;
        case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return VK_NEXT;
        case GDK_KEY_End: case GDK_KEY_KP_End: return VK_END;
        case GDK_KEY_Home: case GDK_KEY_KP_Home: return VK_HOME;
        case GDK_KEY_Left: case GDK_KEY_KP_Left: return VK_LEFT;
        case GDK_KEY_Up: case GDK_KEY_KP_Up: return VK_UP;
        case GDK_KEY_Right: case GDK_KEY_KP_Right: return VK_RIGHT;
        case GDK_KEY_Down: case GDK_KEY_KP_Down: return VK_DOWN;
        case GDK_KEY_Insert: case GDK_KEY_KP_Insert: return VK_INSERT;
        case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return VK_DELETE;
        default: return 0;
    }
}

// Connected to the top-level window, whose handler sees a key before the focused control does.
// TRUE stops the key there, while FALSE lets GTK type it into the control.
gboolean on_key(GtkWidget*, GdkEventKey* e, gpointer data) {
    return sink->key(id_of(data), virtual_key(e->keyval), modifiers_of(e->state)) ? TRUE : FALSE;
}

// Adds the canvas position to the event's own coordinates: 5.7, 2.2 in a canvas at 30,40 is
// reported as 35,42. Events for a canvas that is already dead are dropped.
void mouse(int id, MouseAction action, double x, double y, guint state) {
    Ctl* c = live_ctl(id);
    if (c) sink->mouse(id, action, c->x + static_cast<int>(x), c->y + static_cast<int>(y), modifiers_of(state));
}

gboolean on_press(GtkWidget*, GdkEventButton* e, gpointer data) {
    // The second press of a double click comes as a plain press first; the double-click event
    // after it is not one more press.
    if (e->button == 1 && e->type == GDK_BUTTON_PRESS) mouse(id_of(data), MOUSE_DOWN, e->x, e->y, e->state);
    // Other buttons and double-click events end here too, so they do not travel on to the parent
    // widgets.
    return TRUE;
}

gboolean on_release(GtkWidget*, GdkEventButton* e, gpointer data) {
    if (e->button == 1) mouse(id_of(data), MOUSE_UP, e->x, e->y, e->state);
    return TRUE;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* e, gpointer data) {
    mouse(id_of(data), MOUSE_MOVE, e->x, e->y, e->state);
    return TRUE;
}

gboolean on_leave(GtkWidget*, GdkEventCrossing* e, gpointer data) {
    // Crossings caused by a pointer grab starting or ending are left out, since the pointer did
    // not really leave the canvas.
    if (e->mode == GDK_CROSSING_NORMAL) mouse(id_of(data), MOUSE_LEAVE, e->x, e->y, e->state);
    return TRUE;
}

// Serves buttons, check boxes and radio buttons, which share the clicked signal.
void on_clicked(GtkWidget*, gpointer data) { sink->activated(id_of(data)); }

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    sink->focused(id_of(data));
    // FALSE lets GTK go on with its own focus handling, such as showing the caret.
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    sink->close_request(id_of(data));
    return TRUE;  // the face code destroys the window when the close is not consumed
}

// Retires a window's entry and those of its controls without touching the widgets, which GTK is
// already destroying when on_destroy calls this.
void forget_window(int id) {
    Win* w = live_win(id);
    if (!w) return;
    w->alive = false;
    // The timeout is a GLib source apart from the window and would keep firing for the dead number
    // if it were left.
    if (w->timer) g_source_remove(w->timer);
    w->timer = 0;
    for (Ctl& c : ctls) {
        if (c.alive && c.window == id) c.alive = false;
    }
}

// The entry is retired before the sink hears of it, so operations the sink calls for this window
// find nothing. The live test also keeps a repeated destroy signal from being reported twice.
void on_destroy(GtkWidget*, gpointer data) {
    int id = id_of(data);
    if (!live_win(id)) return;
    forget_window(id);
    sink->destroyed(id);
}

// GTK allocates often without a change of size, and those calls are dropped. window_resize stores
// its size beforehand, so a resize that is granted as asked is not reported, while 390x300 granted
// for 400x300 is.
void on_size(GtkWidget*, GdkRectangle* r, gpointer data) {
    Win* w = live_win(id_of(data));
    if (!w || (w->width == r->width && w->height == r->height)) return;
    w->width = r->width;
    w->height = r->height;
    // The number is used again here and not w, as the sink may run code that makes windows and
    // moves the vector.
    sink->resized(id_of(data), r->width, r->height);
}

gboolean on_timer(gpointer data) {
    sink->timer(id_of(data));
    // Keeps the timer periodic. If the sink's code stopped it or destroyed the window, the source
    // has been removed already and this value does not revive it.
    return G_SOURCE_CONTINUE;
}

// ---- the operations ---------------------------------------------------------------------------

void screen_size(int* width, int* height) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    // Some displays name no primary monitor, so the first one stands in. Without a monitor the
    // result is 0x0, which chosen_window_system replaces.
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle r{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_geometry(monitor, &r);
    *width = r.width;
    *height = r.height;
}

// X windows are at most 32767 pixels on a side.
int x_extent(int n) { return std::clamp(n, 1, 32767); }

int window_create(const char* title, int x, int y, int width, int height) {
    // The limits turn 0 into 1 and 40000 into 32767.
    width = x_extent(width);
    height = x_extent(height);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window) return 0;
    // The number is the index that push_back below will fill, so nothing may be added to wins
    // between the two lines.
    int id = static_cast<int>(wins.size());
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    // The entry must exist before the signals are connected and the window is shown, because
    // size-allocate can arrive during gtk_widget_show_all and on_size looks the window up.
    wins.push_back(Win{true, window, layout, width, height, 0});
    gtk_window_set_title(GTK_WINDOW(window), utf8(title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_move(GTK_WINDOW(window), x, y);
    gtk_container_add(GTK_CONTAINER(window), layout);
    g_signal_connect(layout, "draw", G_CALLBACK(on_layout_draw), id_data(id));
    g_signal_connect(layout, "size-allocate", G_CALLBACK(on_size), id_data(id));
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), id_data(id));
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), id_data(id));
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), id_data(id));
    gtk_widget_show_all(window);
    return id;
}

void window_destroy(int id) {
    // The destroy signal is raised inside this call, so on_destroy has run and the sink has been
    // told by the time it returns.
    if (Win* w = live_win(id)) gtk_widget_destroy(w->window);
}

void window_set_title(int id, const char* title) {
    if (Win* w = live_win(id)) gtk_window_set_title(GTK_WINDOW(w->window), utf8(title).c_str());
}

void window_client_size(int id, int* width, int* height) {
    // A dead window reads as 0x0.
    Win* w = live_win(id);
    *width = w ? w->width : 0;
    *height = w ? w->height : 0;
}

void window_resize(int id, int width, int height) {
    Win* w = live_win(id);
    if (!w) return;
    width = x_extent(width);
    height = x_extent(height);
    // Stored at once, so window_client_size gives the new size before GTK has carried out the
    // resize.
    w->width = width;
    w->height = height;
    gtk_window_resize(GTK_WINDOW(w->window), width, height);
}

// Just the widget is hidden. The entry stays alive with its controls, and its timer goes on
// ticking.
void window_hide(int id) {
    if (Win* w = live_win(id)) gtk_widget_hide(w->window);
}

void window_activate(int id) {
    if (Win* w = live_win(id)) gtk_window_present(GTK_WINDOW(w->window));
}

void window_set_timer(int id, int ms) {
    Win* w = live_win(id);
    if (!w) return;
    // The old timeout is removed first, so a window has at most one. A period of 0 or less leaves
    // none.
    if (w->timer) g_source_remove(w->timer);
    w->timer = ms > 0 ? g_timeout_add(static_cast<guint>(ms), on_timer, id_data(id)) : 0;
}

void window_pointer(int id, int* x, int* y) {
    *x = *y = 0;
    Win* w = live_win(id);
    // The layout's own GDK window is used so that the position counts from the client area. Before
    // it exists the answer stays 0,0.
    GdkWindow* gdk = w ? gtk_widget_get_window(w->layout) : nullptr;
    if (!gdk) return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
    if (seat) gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), x, y, nullptr);
}

// A CSS provider giving a widget the control's font.
void set_font(GtkWidget* widget, const FontSpec& font) {
    std::string family;
    for (const char* p = font.name; *p; p++) {
        // These characters could end the quoted family name or the CSS rule early, so they are
        // left out of the name.
        if (*p != '"' && *p != '\\' && *p != '}' && *p != ';') family += *p;
    }
    std::string css = "* { font-family: \"" + family + "\"; font-size: " + std::to_string(font.size) + "px; font-weight: " +
                      (font.bold ? "bold" : "normal") + "; font-style: " + (font.italic ? "italic" : "normal") + "; }";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    // The style context takes its own reference to the provider, so the one held here can be
    // released below.
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// The first radio button of a window: all radio buttons of a window form one group.
GtkWidget* radio_group_of(int window) {
    for (Ctl& c : ctls) {
        // The alive test matters because remake_controls destroys the old controls first, and a
        // dead entry still holds the pointer of a destroyed widget.
        if (c.alive && c.window == window && c.kind == CONTROL_RADIO) return c.inner;
    }
    return nullptr;
}

// Builds the widget for the kind, connects its signals with the number it is about to get, records
// it and only then places it in the window. A dead window gives 0, which the caller stores as a
// control without a native part.
int control_create(int window, ControlKind kind, int x, int y, int width, int height, const char* latin1,
                   const FontSpec& font) {
    Win* w = live_win(window);
    if (!w) return 0;
    // This string owns the bytes that text points at, so it has to live to the end of the
    // function.
    std::string text_utf8 = utf8(latin1);
    const char* text = text_utf8.c_str();
    int id = static_cast<int>(ctls.size());
    GtkWidget* outer = nullptr;
    GtkWidget* inner = nullptr;
    gulong click = 0;
    switch (kind) {
        case CONTROL_BUTTON:
            // The button gets no label of its own; on_button_draw shows the face's text through
            // the sink.
            outer = inner = gtk_button_new();
            g_signal_connect(outer, "draw", G_CALLBACK(on_button_draw), id_data(id));
            break;
        case CONTROL_FIELD:
            outer = inner = gtk_entry_new();
            gtk_entry_set_text(GTK_ENTRY(inner), text);
            break;
        case CONTROL_AREA: {
            outer = gtk_scrolled_window_new(nullptr, nullptr);
            // No horizontal scrolling, as the text view wraps its lines, and a vertical bar that
            // is shown at all times.
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(outer), GTK_SHADOW_IN);
            inner = gtk_text_view_new();
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(inner), GTK_WRAP_WORD_CHAR);
            gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(inner)), text, -1);
            gtk_container_add(GTK_CONTAINER(outer), inner);
            break;
        }
        case CONTROL_CHECK: outer = inner = gtk_check_button_new_with_label(text); break;
        case CONTROL_RADIO: {
            GtkWidget* group = radio_group_of(window);
            // The first radio button of a window starts a group, and later ones join it through
            // that button, so GTK keeps one of them active at a time.
            outer = inner = group ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(group), text)
                                  : gtk_radio_button_new_with_label(nullptr, text);
            break;
        }
        default:
            outer = inner = gtk_drawing_area_new();
            // A drawing area gets no button, motion or leave events unless they are asked for.
            // Without this the mouse handlers below would stay silent.
            gtk_widget_add_events(outer, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                             GDK_LEAVE_NOTIFY_MASK);
            g_signal_connect(outer, "draw", G_CALLBACK(on_canvas_draw), id_data(id));
            g_signal_connect(outer, "button-press-event", G_CALLBACK(on_press), id_data(id));
            g_signal_connect(outer, "button-release-event", G_CALLBACK(on_release), id_data(id));
            g_signal_connect(outer, "motion-notify-event", G_CALLBACK(on_motion), id_data(id));
            g_signal_connect(outer, "leave-notify-event", G_CALLBACK(on_leave), id_data(id));
            break;
    }
    if (kind == CONTROL_BUTTON || kind == CONTROL_CHECK || kind == CONTROL_RADIO) {
        // The handler's number is kept in the entry, so control_set_checked can block it.
        click = g_signal_connect(inner, "clicked", G_CALLBACK(on_clicked), id_data(id));
    }
    if (kind == CONTROL_FIELD || kind == CONTROL_AREA) {
        g_signal_connect(inner, "focus-in-event", G_CALLBACK(on_focus_in), id_data(id));
    }
    // The kinds left out are plain drawing areas with no GTK text to style.
    if (kind != CONTROL_CANVAS && kind != CONTROL_SLIDER && kind != CONTROL_PROGRESS) set_font(inner, font);
    // Recorded before the widget is placed and shown, so handlers that run during those calls find
    // the entry under id.
    ctls.push_back(Ctl{true, window, kind, outer, inner, x, y, click, false});
    gtk_widget_set_size_request(outer, x_extent(width), x_extent(height));
    gtk_layout_put(GTK_LAYOUT(w->layout), outer, x, y);
    gtk_widget_show_all(outer);
    return id;
}

void control_destroy(int id) {
    Ctl* c = live_ctl(id);
    if (!c) return;
    // Marked dead before the widget goes, so lookups made by signals during the destruction
    // already fail. Destroying outer takes inner with it.
    c->alive = false;
    gtk_widget_destroy(c->outer);
}

void control_move(int id, int x, int y, int width, int height) {
    Ctl* c = live_ctl(id);
    // The window is needed for its layout, and a dead control or window ends the call.
    Win* w = c ? live_win(c->window) : nullptr;
    if (!w) return;
    c->x = x;
    c->y = y;
    gtk_layout_move(GTK_LAYOUT(w->layout), c->outer, x, y);
    gtk_widget_set_size_request(c->outer, x_extent(width), x_extent(height));
}

void control_set_text(int id, const char* latin1) {
    Ctl* c = live_ctl(id);
    if (!c) return;
    std::string text_utf8 = utf8(latin1);
    const char* text = text_utf8.c_str();
    switch (c->kind) {
        case CONTROL_FIELD: gtk_entry_set_text(GTK_ENTRY(c->inner), text); break;
        case CONTROL_AREA: gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(c->inner)), text, -1); break;
        case CONTROL_CHECK: case CONTROL_RADIO: gtk_button_set_label(GTK_BUTTON(c->inner), text); break;
        default: break;  // buttons paint their face's text themselves
    }
}

// A dead number, or a kind without editable text, gives an empty text of length 0. The returned
// length counts Latin-1 bytes and not the UTF-8 bytes that GTK holds.
size_t control_text(int id, char* buf, size_t cap) {
    Ctl* c = live_ctl(id);
    std::string text;
    if (c && c->kind == CONTROL_FIELD) text = text_latin1_of(gtk_entry_get_text(GTK_ENTRY(c->inner)));
    if (c && c->kind == CONTROL_AREA) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(c->inner));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        // GTK returns a new copy, which must be released with g_free once it has been converted.
        gchar* all = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        text = text_latin1_of(all);
        g_free(all);
    }
    return ws_copy_text(text.data(), text.size(), buf, cap);
}

bool control_checked(int id) {
    Ctl* c = live_ctl(id);
    // The kind is tested before the cast, because only check and radio widgets are toggle buttons.
    return c && (c->kind == CONTROL_CHECK || c->kind == CONTROL_RADIO) &&
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->inner));
}

void control_set_checked(int id, bool on) {
    Ctl* c = live_ctl(id);
    if (!c || (c->kind != CONTROL_CHECK && c->kind != CONTROL_RADIO)) return;
    // Setting the state makes GTK emit clicked on this widget. Blocking its handler keeps a change
    // made by the program from being reported as the user's click.
    g_signal_handler_block(c->inner, c->click);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c->inner), on);
    g_signal_handler_unblock(c->inner, c->click);
}

void control_focus(int id) {
    // For an area the focus must go to the text view; its scroller is not what takes the typing.
    if (Ctl* c = live_ctl(id)) gtk_widget_grab_focus(c->inner);
}

int focused_control(int window) {
    Win* w = live_win(window);
    GtkWidget* focus = w ? gtk_window_get_focus(GTK_WINDOW(w->window)) : nullptr;
    // Compares inner, the widget that actually holds the focus. The scan starts at 1 because entry
    // 0 is a placeholder, so 0 is free to mean that none was found.
    for (size_t i = 1; focus && i < ctls.size(); i++) {
        if (ctls[i].alive && ctls[i].window == window && ctls[i].inner == focus) return static_cast<int>(i);
    }
    return 0;
}

void window_invalidate(int id) {
    if (Win* w = live_win(id)) gtk_widget_queue_draw(w->layout);
}

// A canvas that is on screen is painted at the end of the next pump rather than at GTK's next
// frame, so repainting runs as fast as the painting itself (the frame clock would hold it to the
// display's refresh rate).
void invalidate_control(int id) {
    Ctl* c = live_ctl(id);
    if (!c) return;
    if (c->kind == CONTROL_CANVAS || c->kind == CONTROL_SLIDER || c->kind == CONTROL_PROGRESS) {
        // Just a mark, so several invalidations between two pumps cost one painting.
        c->dirty = true;
    } else {
        gtk_widget_queue_draw(c->outer);
    }
}

// Paints the dirty canvases straight onto their windows.
void paint_dirty() {
    // Walks by index with the size read again each time, because painting runs script code that
    // may add controls and move the vector. For the same reason c is not used once the painting
    // has begun.
    for (size_t i = 1; i < ctls.size(); i++) {
        Ctl& c = ctls[i];
        if (!c.alive || !c.dirty) continue;
        // Cleared before the painting, so a redraw that invalidates the same canvas marks it again
        // instead of losing the request.
        c.dirty = false;
        GdkWindow* gdk = gtk_widget_get_window(c.outer);
        // Without a mapped widget and a GDK window there is nothing to paint on directly, so the
        // request goes to GTK's normal drawing.
        if (!gtk_widget_get_mapped(c.outer) || !gdk) {
            gtk_widget_queue_draw(c.outer);
            continue;
        }
        // The painting runs script code (redraw feels), which may destroy the canvas meanwhile.
        g_object_ref(gdk);
        cairo_rectangle_int_t r{0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk)};
        cairo_region_t* region = cairo_region_create_rectangle(&r);
        // Drawing outside a draw signal has to be wrapped in a begin and end pair, and the context
        // from begin is valid only until the matching end.
        GdkDrawingContext* ctx = gdk_window_begin_draw_frame(gdk, region);
        int id = static_cast<int>(i);
        show_pixels(gdk_drawing_context_get_cairo_context(ctx), r.width, r.height,
                    [&](Image* image) { sink->paint_canvas(id, image); });
        gdk_window_end_draw_frame(gdk, ctx);
        cairo_region_destroy(region);
        g_object_unref(gdk);
    }
    // Sends the buffered drawing requests to the display now instead of leaving them until the
    // next event is read.
    gdk_display_flush(gdk_display_get_default());
}

bool pump(bool wait) {
    // With wait this sleeps until one source has been handled. What else is ready is then worked
    // off without sleeping, up to 1000 rounds, and the marked canvases are painted last so that
    // they show the state after those events.
    if (wait) g_main_context_iteration(nullptr, TRUE);
    // Bounded: sources that keep themselves ready must not hold the interpreter here.
    for (int i = 0; i < 1000 && g_main_context_pending(nullptr); i++) g_main_context_iteration(nullptr, FALSE);
    paint_dirty();
    // Unlike the headless backend, this one can still receive events from the display, so it does
    // not report that nothing will come.
    return true;
}

// Controls take the size the face asks for, however small: the theme's least sizes and padding
// would otherwise make the layout give them more.
const char* const CONTROL_CSS =
    "button, entry, checkbutton, radiobutton, scrolledwindow, textview { min-height: 0; min-width: 0; "
    "padding-top: 0; padding-bottom: 0; margin: 0; }"
    "entry, button { padding-left: 2px; padding-right: 2px; }"
    "button { box-shadow: none; outline-width: 0; outline-offset: 0; border-width: 0; }";

// The entries are matched by position and must follow the order of WindowSystem's members.
// Neighbours such as window_hide and window_activate have the same signature, so the compiler
// would not notice a swap.
const WindowSystem ops = {
    "gtk",           screen_size,     window_create,      window_destroy,    window_set_title,
    window_client_size, window_resize, window_hide,       window_activate,   window_set_timer,
    window_pointer,  window_invalidate, control_create,   control_destroy,   control_move,
    control_set_text, control_text,   control_checked,    control_set_checked, control_focus,
    focused_control, invalidate_control, pump,
};

}  // namespace

// Must succeed before another function here is used. Null tells window_system to take the headless
// backend instead.
extern "C" const WindowSystem* zavik_gtk_open(const WsSink* s) {
    // GTK must leave the C library's locale alone: decimals are formed with a point.
    gtk_disable_setlocale();
    // Tries X11 first and then whatever else GDK supports. It has an effect only when called
    // before GTK is initialised.
    gdk_set_allowed_backends("x11,*");
    // gtk_init_check returns false when no display can be opened, where gtk_init would end the
    // program.
    if (!gtk_init_check(nullptr, nullptr)) return nullptr;
    sink = s;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, CONTROL_CSS, -1, nullptr);
    // Applies to the whole screen, so controls made later get the rules without further calls.
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    return &ops;
}
