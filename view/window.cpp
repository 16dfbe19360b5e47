// The window registry and the natives that show and close windows: show, hide, unview, view
// and init-view-system.
#include "view/window.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/context.h"
#include "core/intern.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/native_specs.h"
#include "view/event.h"
#include "view/face.h"
#include "view/render.h"

// Keeps native windows in step with the script's face objects. A show enters at show_value, and
// show_at passes it on: the screen face drops windows whose faces left its pane and shows the
// faces still there, a face in that pane goes to show_one_window, and another object goes to
// show_child. show_one_window finds or adds a record, makes the native window if needed and has
// remake_controls rebuild the native children. The lookups, show, sync and unview code share this
// one list of records, where handle 0 means that no native object stands behind the record.
WindowRecord* window_registry;
// Set by show_one_window once a native window exists, and cleared when the last live handle is
// gone, by a show of the screen face that leaves no live window, and by unview/all.
bool view_loop_flag;

bool view_debug() {
    // -1 means the environment has not been read yet. Afterwards it holds 0 or 1, so setting the
    // variable later in the run has no effect. The variable merely has to exist; an empty value
    // counts too.
    static int on = -1;
    if (on < 0) on = getenv("Z2_VIEW_DEBUG") != nullptr;
    return on;
}

void view_trace(const char* format, ...) {
    // Nothing is formatted when tracing is off, but the caller's arguments are still evaluated.
    if (!view_debug()) return;
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

WindowRecord* window_of_handle(int window) {
    // Records of destroyed windows stay in the list with handle 0, so without this test a lookup
    // of 0 would return the first dead record.
    if (window == 0) return nullptr;
    for (WindowRecord* w = window_registry; w; w = w->next) {
        if (w->handle == window) return w;
    }
    return nullptr;
}

// Searches the controls of each record in turn. owner is written only when a control is found, so
// a caller that passes it must check the result before using it.
ControlRecord* control_of_handle(int control, WindowRecord** owner) {
    // A control that could not be made has handle 0, so 0 must not be looked up here either.
    if (control == 0) return nullptr;
    for (WindowRecord* w = window_registry; w; w = w->next) {
        for (ControlRecord* c = w->controls; c; c = c->next) {
            if (c->handle != control) continue;
            if (owner) *owner = w;
            return c;
        }
    }
    return nullptr;
}

// Counts native windows that exist, not those that are visible: a window hidden by unview keeps
// its handle and still counts as live.
bool any_window_live() {
    for (WindowRecord* w = window_registry; w; w = w->next) {
        if (w->handle) return true;
    }
    return false;
}

// Matches by object identity and also returns records with handle 0. show_one_window relies on
// that to reuse the record of a destroyed window instead of adding a second one for the same face.
static WindowRecord* record_of_face(const Value& face) {
    for (WindowRecord* w = window_registry; w; w = w->next) {
        if (same_object(w->face, face)) return w;
    }
    return nullptr;
}

// An unknown or already forgotten handle is ignored, so it may run twice for one window, as it
// does when destroy_window follows the backend's own report. The record itself stays linked, which
// lets callers go on walking the list.
void window_forget(int window) {
    WindowRecord* w = window_of_handle(window);
    if (!w) return;
    w->handle = 0;
    // The native controls went with their window, so the records are dropped without calling
    // control_destroy.
    w->controls = nullptr;
    if (!any_window_live()) view_loop_flag = false;
}

void destroy_window(WindowRecord* w) {
    if (!w->handle) return;
    // The handle is copied first because the backend may report the destruction from inside
    // window_destroy, and that clears w->handle.
    int handle = w->handle;
    // The timer is stopped before the window goes, so no tick can be reported for a number that is
    // about to die.
    window_system().window_set_timer(handle, 0);
    window_system().window_destroy(handle);
    window_forget(handle);  // in case the backend did not report it
}

// ---- showing ----------------------------------------------------------------------------------

static std::string window_title(const Value& face) {
    std::string text = face_text(face);
    return text.empty() ? std::string("ZAVIK") : "ZAVIK - " + text;
}

// The client size a window face asks for: its size, each component at least `least`, else
// 400x300.
static void wanted_size(const Value& face, int least, int* w, int* h) {
    // With least 20, a face of 10x500 gives 20x500. With least 0, only negative components are
    // raised. The 400x300 default is returned as it is.
    if (!face_pair(face, "size", w, h)) {
        *w = 400;
        *h = 300;
        return;
    }
    if (*w < least) *w = least;
    if (*h < least) *h = least;
}

// Stores parent in the parent-face of every face of a block pane, down to `levels` levels.
static void link_parents(const Value& face, const Value& parent, int levels) {
    // The link is set before the level test, so a call with levels 1 still links its own face but
    // does not go into its pane. The level count also ends the walk when a pane leads back to a
    // face above it.
    face_set(face, "parent-face", parent);
    Value pane = face_get(face, "pane");
    if (levels <= 1 || pane.type != TYPE_BLOCK) return;
    // Starts at the pane's current index, so faces before the block's position are not linked.
    for (uint32_t i = pane.index; i < pane.series->length; i++) {
        Value child = pane.series->cells[i];
        if (child.type == TYPE_OBJECT) link_parents(child, face, levels - 1);
    }
}

// The standard feel of text-entry faces, ctx-text/edit, or none.
static Value standard_edit_feel() {
    // Looked up afresh on each call, so a later change of ctx-text in the script is seen.
    Value* ctx = ctx_resolve(g.global, intern("ctx-text"));
    return ctx ? face_get(*ctx, "edit") : make_none();
}

// Maps the face's style word, compared without regard to case, to a native kind. Styles not named
// here, and faces whose style is not a word, become canvases that the face code paints.
static ControlKind control_kind(const Value& face) {
    Value style = face_get(face, "style");
    const char* name = is_any_word(style.type) ? style.word.sym->text : "";
    auto is = [&](const char* s) { return strcasecmp(name, s) == 0; };
    if (is("area") || is("field")) {
        Value effect = face_get(face, "effect");
        Value feel = face_get(face, "feel");
        // An edit face becomes a native control only while it has no effect and its feel is either
        // no object or the standard one. An effect or a feel of its own needs the face's own
        // painting and event handling, which a native edit control would bypass, so such a face
        // becomes a canvas.
        bool own_feel = feel.type == TYPE_OBJECT && !same_object(feel, standard_edit_feel());
        if ((effect.type != TYPE_NONE && effect.type != TYPE_UNSET) || own_feel) return CONTROL_CANVAS;
        return is("field") ? CONTROL_FIELD : CONTROL_AREA;
    }
    for (const char* s : {"button", "btn", "btn-enter", "btn-cancel", "btn-help"}) {
        if (is(s)) return CONTROL_BUTTON;
    }
    for (const char* s : {"check", "check-line", "check-mark", "toggle", "tog"}) {
        if (is(s)) return CONTROL_CHECK;
    }
    for (const char* s : {"radio", "radio-line", "rotary"}) {
        if (is(s)) return CONTROL_RADIO;
    }
    if (is("slider") || is("scroller")) return CONTROL_SLIDER;
    if (is("progress")) return CONTROL_PROGRESS;
    return CONTROL_CANVAS;
}

// Relies on the numbering of ControlKind: 1 to 5 are button, field, area, check and radio. Fields
// and areas are included, so their text is passed on as well. A new kind placed inside this range
// would count as having a caption.
static bool has_caption(ControlKind kind) { return kind >= CONTROL_BUTTON && kind <= CONTROL_RADIO; }

// A control's place: offset (0x0) and size (100x24, each at least 2).
static void control_box(const Value& face, int* x, int* y, int* w, int* h) {
    // The defaults are applied to offset and size separately. A face with a size of 1x50 and no
    // offset ends up at 0,0 with 2x50.
    if (!face_pair(face, "offset", x, y)) *x = *y = 0;
    if (!face_pair(face, "size", w, h)) {
        *w = 100;
        *h = 24;
    }
    if (*w < 2) *w = 2;
    if (*h < 2) *h = 2;
}

// Destroys the native controls that exist and then drops the whole list. The window itself stays,
// and remake_controls builds a new list on it.
static void destroy_controls(WindowRecord* w) {
    for (ControlRecord* c = w->controls; c; c = c->next) {
        if (c->handle) window_system().control_destroy(c->handle);
    }
    w->controls = nullptr;
}

// Throws away the native children and builds them again from the current pane, so text typed into
// an edit control is lost unless control_sync copied it to the face before. The window must
// already have a handle.
void remake_controls(WindowRecord* w) {
    const WindowSystem& ws = window_system();
    ws.window_set_title(w->handle, window_title(w->face).c_str());
    destroy_controls(w);
    int cw, ch;
    ws.window_client_size(w->handle, &cw, &ch);
    // A client size of 10 or less on either side is taken as not yet known, and the size the face
    // asks for is used for the limits below.
    if (cw <= 10 || ch <= 10) wanted_size(w->face, 0, &cw, &ch);
    Value pane = face_get(w->face, "pane");
    // tail points at the link to fill next, so records are appended and the list keeps pane order.
    ControlRecord** tail = &w->controls;
    for (uint32_t i = 0; pane.type == TYPE_BLOCK && i + pane.index < pane.series->length; i++) {
        Value child = pane.series->cells[pane.index + i];
        if (child.type != TYPE_OBJECT) continue;
        // The child's parent-face is set to the window face, and up to eight further levels are
        // linked below it, before the control is made, so its painting can already follow the
        // parents.
        link_parents(child, w->face, 9);
        // The record is linked into the window before the native control is made. That keeps it
        // reachable from the registry, and so alive in collected memory, during the calls that
        // follow.
        ControlRecord* c = mem_new<ControlRecord>();
        c->kind = control_kind(child);
        c->face = child;
        *tail = c;
        tail = &c->next;
        int x, y, width, height;
        control_box(child, &x, &y, &width, &height);
        // A control is cut to the client size but its offset is not considered: in a 300x200
        // window a 500x50 face at 100,0 becomes 300 wide.
        if (width > cw) width = cw;
        if (height > ch) height = ch;
        FaceFont font = face_font(child);
        std::string caption = has_caption(c->kind) ? face_text(child) : std::string();
        c->handle = ws.control_create(w->handle, c->kind, x, y, width, height, caption.c_str(), font.spec);
        // The check state comes from the face, where either a true data or a true state is enough.
        if (c->handle && (c->kind == CONTROL_CHECK || c->kind == CONTROL_RADIO)) {
            bool on = is_true(face_get(child, "data")) || is_true(face_get(child, "state"));
            ws.control_set_checked(c->handle, on);
        }
        // The pane may have changed under a redraw of the faces made so far.
        pane = face_get(w->face, "pane");
    }
    ws.window_invalidate(w->handle);
}

// Moves the existing native controls to where their faces now say, without making them again, so
// their text and focus stay. Added or removed pane faces are not noticed here; that takes
// remake_controls.
void reposition_controls(WindowRecord* w) {
    const WindowSystem& ws = window_system();
    for (ControlRecord* c = w->controls; c; c = c->next) {
        if (!c->handle) continue;
        int x, y, width, height;
        control_box(c->face, &x, &y, &width, &height);
        ws.control_move(c->handle, x, y, width, height);
        ws.control_invalidate(c->handle);
        std::string text = face_text(c->face);
        view_trace("[repos] %s %d,%d %dx%d\n", text.empty() ? "?" : text.c_str(), x, y, width, height);
    }
    if (w->handle) ws.window_invalidate(w->handle);
}

// The direction is control to face: what the user typed or ticked is written over text and data.
// Other kinds hold no state of their own and are skipped.
void control_sync(WindowRecord* w) {
    const WindowSystem& ws = window_system();
    for (ControlRecord* c = w->controls; c; c = c->next) {
        if (!c->handle) continue;
        if (c->kind == CONTROL_FIELD || c->kind == CONTROL_AREA) {
            // Short text needs no second call. control_text returns the full length, so up to 255
            // bytes plus the terminator fit here, while a length of 256 or more means that the
            // copy was cut.
            char small[256];
            size_t n = ws.control_text(c->handle, small, sizeof small);
            if (n < sizeof small) {
                face_set(c->face, "text", make_string_n(TYPE_STRING, small, n));
            } else {
                // One byte more than the length leaves room for the terminator that control_text
                // writes.
                std::string whole(n + 1, '\0');
                n = ws.control_text(c->handle, whole.data(), whole.size());
                // The second call's length is limited to what the buffer can hold, in case the
                // text grew between the two calls.
                face_set(c->face, "text", make_string_n(TYPE_STRING, whole.data(), n < whole.size() ? n : whole.size() - 1));
            }
        } else if (c->kind == CONTROL_CHECK || c->kind == CONTROL_RADIO) {
            face_set(c->face, "data", make_logic(ws.control_checked(c->handle)));
        }
    }
}

// The window system, chosen on first need; when it is a real display's, the screen face takes
// that screen's size (start-up knew only the headless size, since it opens no display).
static const WindowSystem& chosen_window_system() {
    // Must be asked before window_system() below, which makes the choice and would make this
    // false.
    bool first = !window_system_if_chosen();
    const WindowSystem& ws = window_system();
    int width, height;
    if (first && strcmp(ws.name, "headless") != 0) {
        ws.screen_size(&width, &height);
        // One small side replaces both values. The GTK backend reports 0x0 when it finds no
        // monitor, which becomes 1024x768 here.
        if (width < 320 || height < 240) {
            width = 1024;
            height = 768;
        }
        face_set(screen_face(), "size", make_pair(width, height));
    }
    return ws;
}

// Brings one window face onto the screen, and is used both for the first show and for later ones.
// An existing native window is kept and resized if needed, while its controls are made again each
// time.
static void show_one_window(const Value& face) {
    const WindowSystem& ws = chosen_window_system();
    int width, height;
    wanted_size(face, 20, &width, &height);
    WindowRecord* w = record_of_face(face);
    if (!w) {
        // A new record goes to the head of the list and is linked before its window is made, so
        // the face is held by the registry from then on.
        w = mem_new<WindowRecord>();
        w->face = face;
        w->next = window_registry;
        window_registry = w;
    }
    if (!w->handle) {
        int x, y;
        if (!face_pair(face, "offset", &x, &y)) x = y = 60;
        w->handle = ws.window_create(window_title(face).c_str(), x, y, width, height);
        // The record stays with handle 0 after a failure, so the next show of this face tries
        // again.
        if (!w->handle) return;
        view_loop_flag = true;
        ws.window_activate(w->handle);
        view_trace("[activate] window=%d\n", w->handle);
    }
    int cw, ch;
    ws.window_client_size(w->handle, &cw, &ch);
    // Resizing is skipped when the client area already has the wanted size.
    if (cw != width || ch != height) ws.window_resize(w->handle, width, height);
    remake_controls(w);
    // Read again on each show, so a changed rate takes effect then. Positive values are held
    // between 10 and 60000 ms: 3 becomes 10 and 120000 becomes 60000. An interval of 0 stops a
    // timer set by an earlier show.
    int interval = face_tree_interval(face, 0);
    if (interval > 60000) interval = 60000;
    if (interval > 0 && interval < 10) interval = 10;
    ws.window_set_timer(w->handle, interval);
}

// Looks in three places, and the first object found wins: focal-face in system/view, then in its
// screen-face, then the global word. The result is none when no place holds an object.
static Value focal_face() {
    Value* system = ctx_resolve(g.global, intern("system"));
    Value view = system ? face_get(*system, "view") : make_none();
    Value focal = face_get(view, "focal-face");
    if (focal.type == TYPE_OBJECT) return focal;
    focal = face_get(face_get(view, "screen-face"), "focal-face");
    if (focal.type == TYPE_OBJECT) return focal;
    Value* global = ctx_resolve(g.global, intern("focal-face"));
    return global && global->type == TYPE_OBJECT ? *global : make_none();
}

// Refreshes a face that is a direct child of some window. The first record with this face is used
// and the search ends there; a face without a record, such as one nested deeper, is left alone.
static void show_child(const Value& face) {
    const WindowSystem& ws = window_system();
    for (WindowRecord* w = window_registry; w; w = w->next) {
        for (ControlRecord* c = w->controls; c; c = c->next) {
            if (!same_object(c->face, face)) continue;
            if (!c->handle) {
                // No native control stands behind this record, so the whole window is rebuilt,
                // which tries to make this one again along with its neighbours.
                if (w->handle) remake_controls(w);
                return;
            }
            // This also overwrites the content of fields and areas with the face's text.
            if (has_caption(c->kind)) ws.control_set_text(c->handle, face_text(face).c_str());
            ws.control_invalidate(c->handle);
            // Showing the edit face that has the focus in the script's view also raises its window
            // and gives the native control the keyboard.
            if ((c->kind == CONTROL_FIELD || c->kind == CONTROL_AREA) && same_object(focal_face(), face)) {
                ws.window_activate(w->handle);
                ws.control_focus(c->handle);
            }
            return;
        }
    }
}

// Blocks of faces nested deeper than this are not followed (a block may hold itself).
static const int SHOW_BLOCK_DEPTH = 64;

// Declared ahead because show_value stands before the definition and starts it at depth 0.
static void show_at(const Value& v, int depth);

void show_value(const Value& v) { show_at(v, 0); }

static void show_at(const Value& v, int depth) {
    if (v.type == TYPE_BLOCK) {
        if (depth >= SHOW_BLOCK_DEPTH) return;
        // The length is tested again on each turn, because showing a face can run script code that
        // changes the block.
        for (uint32_t i = 0; i + v.index < v.series->length; i++) show_at(v.series->cells[v.index + i], depth + 1);
        return;
    }
    if (v.type != TYPE_OBJECT) return;
    Value screen = screen_face();
    Value pane = face_get(screen, "pane");
    if (same_object(v, screen)) {
        // Stale windows go first, before the pane's faces are shown. destroy_window leaves the
        // record linked, so w->next is still good after it.
        for (WindowRecord* w = window_registry; w; w = w->next) {
            if (w->handle && block_find_object(face_get(screen, "pane"), w->face) < 0) {
                fputs("[view] destroy stale window\n", stderr);
                destroy_window(w);
            }
        }
        if (!any_window_live()) view_loop_flag = false;
        for (uint32_t i = 0; pane.type == TYPE_BLOCK && i + pane.index < pane.series->length; i++) {
            Value face = pane.series->cells[pane.index + i];
            if (face.type == TYPE_OBJECT) show_one_window(face);
            // Read again because showing a window can run redraw code that alters the pane. The
            // loop condition then tests the new block's type and length.
            pane = face_get(screen, "pane");
        }
    } else if (block_find_object(pane, v) >= 0) {
        show_one_window(v);
    } else {
        show_child(v);
    }
}

// ---- natives ----------------------------------------------------------------------------------

// show: face
void n_show(Value* result, Value* args, int count) {
    Value face = args[0];
    show_value(face);
    *result = face;
}

// hide: face /show
void n_hide(Value* result, Value* args, int count) { *result = args[0]; }

// view: spec /no-wait (the working view is the Doru script's function)
void n_view(Value* result, Value* args, int count) { *result = make_none(); }

// Hides without destroying: the handle, controls and record stay. If the face has left the
// screen's pane, the next show of the screen face destroys the window as stale.
static void hide_face_windows(const Value& face) {
    for (WindowRecord* w = window_registry; w; w = w->next) {
        if (w->handle && same_object(w->face, face)) window_system().window_hide(w->handle);
    }
}

// unview: /all /only face
void n_unview(Value* result, Value* args, int count) {
    *result = make_none();
    bool all = native_flag(args, count, native_cell(SPEC_UNVIEW, "/all"));
    bool only = native_flag(args, count, native_cell(SPEC_UNVIEW, "/only"));
    constexpr int FACE = native_cell(SPEC_UNVIEW, "face");
    Value screen = screen_face();
    Value pane = face_get(screen, "pane");
    // /only takes effect just with an object argument; otherwise control falls through to the
    // other cases. The count is tested first because args may be shorter than the face position.
    if (only && FACE < count && args[FACE].type == TYPE_OBJECT) {
        Value face = args[FACE];
        int64_t at = block_find_object(pane, face);
        // A face that is not in the pane removes nothing, but its windows are still hidden below.
        if (at >= 0) series_remove(pane.series, at, 1);
        hide_face_windows(face);
    } else if (all) {
        // The whole series is emptied from its head, whatever position the pane value stands at.
        if (pane.type == TYPE_BLOCK) series_remove(pane.series, 0, pane.series->length);
        for (WindowRecord* w = window_registry; w; w = w->next) destroy_window(w);
        view_loop_flag = false;
    } else if (pane.type == TYPE_BLOCK && series_remaining(pane) > 1) {
        Value last = pane.series->cells[pane.series->length - 1];
        series_remove(pane.series, pane.series->length - 1, 1);
        hide_face_windows(last);
    }
}

// init-view-system: chooses the window system and makes sure system/view has screen-gob,
// screen-size and screen-offset.
void n_init_view_system(Value* result, Value* args, int count) {
    *result = make_none();
    chosen_window_system();
    Value* system = ctx_resolve(g.global, intern("system"));
    Value view = system ? face_get(*system, "view") : make_none();
    if (view.type != TYPE_OBJECT) return;
    // Fields that already exist keep their values; the ones that are missing get the defaults.
    if (!face_has(view, "screen-gob")) face_set(view, "screen-gob", make_none());
    if (!face_has(view, "screen-size")) face_set(view, "screen-size", make_pair(1024, 768));
    if (!face_has(view, "screen-offset")) face_set(view, "screen-offset", make_pair(0, 0));
}

// The screen size for start-up: known only once a backend is chosen; before that the headless
// size stands, so start-up never opens a display.
bool view_screen_size(int* width, int* height) {
    const WindowSystem* ws = window_system_if_chosen();
    // The headless backend is only asked for its size and is not recorded as the choice, so a
    // later window_system() can still open GTK.
    if (!ws) ws = ws_headless_open(&ws_sink);
    ws->screen_size(width, height);
    return true;
}
