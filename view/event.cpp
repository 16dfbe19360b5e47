// Window messages made into event objects and delivered to faces: the sink the window-system
// backends call, the feel callbacks under their traps, the hit test, time events, the keyboard
// table and shortcuts, and the pump behind wait and do-events.
#include "view/event.h"

#include <cstdio>
#include <string>

#include "core/context.h"
#include "core/error.h"
#include "core/intern.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/eval.h"
#include "lang/mold.h"
#include "ports/poller.h"
#include "ports/port_units.h"
#include "view/face.h"
#include "view/render.h"
#include "view/request.h"
#include "view/window.h"

// ---- callbacks under traps ----------------------------------------------------------------------

bool call_trapped(const Value& fn, const Value* args, int count, Value* result, const char* kind) {
    // An unwind can leave these fields as they stood deep inside the callback. They are saved here
    // and put back on success and failure alike, so the interrupted interpreter code goes on with
    // its own state.
    Context* chain = g.chain;
    int trap_depth = g.trap_depth, catch_depth = g.catch_depth, call_depth = g.call_depth;
    Function* native = g.current_native;
    g.trap_depth++;
    bool ok = true;
    try {
        // A block runs in the current context and gets none of the arguments; any other value is
        // called as a function.
        if (fn.type == TYPE_BLOCK) {
            *result = do_block(fn, g.chain);
        } else {
            *result = call_with_args(fn.func, args, count);
        }
    } catch (const Unwind& u) {
        // Every Unwind makes the call fail with a none result, but only one of kind ERROR is
        // reported.
        ok = false;
        *result = make_none();
        if (u.kind == Unwind::ERROR) {
            const RaisedError& e = g.error;
            // The first letter picks the stream: "event" reports go to stderr, "action" reports to
            // stdout. Flushing stdout first keeps earlier output ahead of the report.
            FILE* out = kind[0] == 'e' ? stderr : stdout;
            fflush(stdout);
            fprintf(out, "** Doru %s error: %s %s\n", kind, e.has_id ? e.id.c_str() : "?", e.has_text1 ? e.text1.c_str() : "");
            fflush(out);
            g.error.flag = false;
        }
    }
    g.chain = chain;
    g.trap_depth = trap_depth;
    g.catch_depth = catch_depth;
    g.call_depth = call_depth;
    g.current_native = native;
    // Cleared rather than restored, so that an exit left pending by the callback does not carry on
    // into the code that triggered it.
    g.pending_exit = EXIT_NONE;
    return ok;
}

static Value feel_function(const Value& face, const char* name) {
    Value fn = face_get(face_get(face, "feel"), name);
    // Whatever is not a function becomes none, so callers need only test for TYPE_NONE.
    return is_any_function(fn.type) ? fn : make_none();
}

// detect of the window face's feel: true when the event was consumed (the call returned no
// object, or raised an error).
static bool call_detect(const Value& window_face, const Value& event, bool error_consumes = true) {
    Value fn = feel_function(window_face, "detect");
    if (fn.type == TYPE_NONE) return false;
    Value args[2] = {window_face, event};
    Value result;
    // The caller decides what a failing detect means: for keys and resizes it counts as consumed,
    // for a close request it does not.
    if (!call_trapped(fn, args, 2, &result, "event")) return error_consumes;
    // A detect passes an event on by returning an object, such as the event itself; none, false or
    // any other value consumes it.
    return result.type != TYPE_OBJECT;
}

// engage of a face's feel: true when it was called and returned without error.
static bool call_engage(const Value& face, const char* type, const Value& event) {
    Value fn = feel_function(face, "engage");
    if (fn.type == TYPE_NONE) return false;
    Value args[3] = {face, make_word_text(TYPE_WORD, type), event};
    Value result;
    // False stands both for a missing engage and for one that failed. On a mouse release,
    // sink_mouse then falls back to the face's action.
    return call_trapped(fn, args, 3, &result, "event");
}

void call_redraw(const Value& face) {
    Value fn = feel_function(face, "redraw");
    if (fn.type == TYPE_NONE) return;
    Value args[3] = {face, make_word_text(TYPE_WORD, "draw"), make_integer(0)};
    Value result;
    call_trapped(fn, args, 3, &result, "event");
}

static void run_action(const Value& face) {
    Value action = face_get(face, "action");
    // A block is accepted too: call_trapped evaluates it and leaves the arguments unused.
    if (!is_any_function(action.type) && action.type != TYPE_BLOCK) return;
    Value args[2] = {face, make_none()};
    Value result;
    call_trapped(action, args, 2, &result, "action");
}

// ---- event objects ------------------------------------------------------------------------------

static Value make_event(const char* type, Value offset, Value key, const Value& face, const Value& window,
                        Modifiers mods) {
    // The size matches the twelve fields appended below, self included. The time and value fields
    // are always none and double-click is always false.
    Context* c = ctx_new(g.global, 12);
    ctx_append(c, intern("self"), make_object(c));
    ctx_append(c, intern("type"), make_word_text(TYPE_WORD, type));
    ctx_append(c, intern("time"), make_none());
    ctx_append(c, intern("offset"), offset);
    ctx_append(c, intern("key"), key);
    ctx_append(c, intern("face"), face);
    ctx_append(c, intern("window"), window);
    ctx_append(c, intern("value"), make_none());
    ctx_append(c, intern("shift"), make_logic(mods.shift));
    ctx_append(c, intern("control"), make_logic(mods.control));
    ctx_append(c, intern("alt"), make_logic(mods.alt));
    ctx_append(c, intern("double-click"), make_logic(false));
    return make_object(c);
}

static std::string pair_text(const Value& face, const char* name) {
    Value v = face_get(face, name);
    return v.type == TYPE_PAIR ? mold_text(v, true) : std::string("none");
}

static int pane_kind(const Value& face) { return face_get(face, "pane").type; }

// ---- timers -------------------------------------------------------------------------------------

static int face_interval(const Value& face) {
    Value rate = face_get(face, "rate");
    switch (rate.type) {
        case TYPE_INTEGER: {
            // An integer rate counts events per second: 20 gives 50 ms. Only the low 32 bits are
            // used, and a result of zero or less falls back to 50 ms.
            int32_t n = static_cast<int32_t>(static_cast<uint32_t>(rate.integer));
            return n > 0 ? 1000 / n : 50;
        }
        // A rate of 0.5 gives 2000 ms; zero, negative numbers and NaN give 50.
        case TYPE_DECIMAL: return rate.decimal > 0 ? static_cast<int>(1000 / rate.decimal) : 50;
        case TYPE_TIME: {
            // A time is the interval itself: 2.5 seconds gives 2 * 1000 + 500 = 2500 ms. Long
            // times are capped so that the cast cannot overflow.
            int64_t ms = rate.time.secs * 1000 + rate.time.nanos / 1000000;
            return ms > 0 ? static_cast<int>(ms > INT32_MAX ? INT32_MAX : ms) : 50;
        }
        // Zero means that the face has no timer, unlike an unusable rate of the types above, which
        // gets 50 ms.
        default: return 0;
    }
}

int face_tree_interval(const Value& face, int depth) {
    int best = face_interval(face);
    // A face at depth 13 still counts but its children do not, the same limit as in time_events,
    // so both walk the same levels.
    if (depth >= 13) return best;
    auto take = [&](const Value& child) {
        if (child.type != TYPE_OBJECT) return;
        int n = face_tree_interval(child, depth + 1);
        // Zero marks a subtree without timers and must not win as the minimum. With no rate on the
        // window and children at 200 and 50 ms, the result is 50.
        if (n > 0 && (best == 0 || n < best)) best = n;
    };
    Value pane = face_get(face, "pane");
    if (pane.type == TYPE_OBJECT) take(pane);
    for (uint32_t i = 0; pane.type == TYPE_BLOCK && i + pane.index < pane.series->length; i++) {
        take(pane.series->cells[pane.index + i]);
    }
    return best;
}

static void time_events(const Value& face, int depth) {
    if (depth > 13 || face.type != TYPE_OBJECT) return;
    int interval = face_interval(face);
    // The interval only tells whether the face has a timer. Each tick of the window's timer
    // reaches all such faces, however long their own intervals are.
    if (interval != 0) {
        Value event = make_event("time", make_pair(0, 0), make_none(), face, face, Modifiers{});
        Value engage = feel_function(face, "engage");
        view_trace("[time] depth=%d rate=%d feel=%s\n", depth, interval, engage.type == TYPE_NONE ? "none" : "engage");
        call_engage(face, "time", event);
    }
    // The pane is read after engage has run, so a pane replaced by the callback is the one walked.
    // The loop below rereads the length on each pass, since callbacks may shorten the block.
    Value pane = face_get(face, "pane");
    if (pane.type == TYPE_OBJECT) time_events(pane, depth + 1);
    for (uint32_t i = 0; pane.type == TYPE_BLOCK && i + pane.index < pane.series->length; i++) {
        time_events(pane.series->cells[pane.index + i], depth + 1);
    }
}

// ---- hit test -----------------------------------------------------------------------------------

static bool hit(const Value& g_face, int x, int y, int* ox, int* oy) {
    int sx, sy;
    // A face without a size cannot be hit, while a missing offset counts as 0,0. Left and top
    // edges are inside, right and bottom outside: offset 10 with size 20 covers 10 to 29.
    if (!face_pair(g_face, "size", &sx, &sy)) return false;
    if (!face_pair(g_face, "offset", ox, oy)) *ox = *oy = 0;
    return *ox <= x && x < *ox + sx && *oy <= y && y < *oy + sy;
}

// The deepest face under (x, y) inside face, or none; (x, y) becomes relative to it.
static Value hit_test(const Value& face, int* x, int* y, int depth) {
    // At the depth limit the caller's descend returns the face it had already reached.
    if (depth >= 9) return make_none();
    Value pane = face_get(face, "pane");
    int ox, oy;
    auto descend = [&](const Value& g_face) {
        *x -= ox;
        *y -= oy;
        // When nothing deeper is hit, x and y are left alone by the inner call, so they stay
        // relative to the face returned.
        Value inner = hit_test(g_face, x, y, depth + 1);
        return inner.type == TYPE_OBJECT ? inner : g_face;
    };
    if (pane.type == TYPE_BLOCK) {
        // The block is searched from its end, so where faces overlap the later one gets the event.
        // Once a face is hit its earlier siblings are not tried, even if none of its children
        // match.
        for (uint32_t i = pane.series->length; i > pane.index; i--) {
            Value g_face = pane.series->cells[i - 1];
            if (g_face.type == TYPE_OBJECT && hit(g_face, *x, *y, &ox, &oy)) return descend(g_face);
        }
    } else if (pane.type == TYPE_OBJECT) {
        // A single face as pane needs an offset of its own to be hit; inside a block a missing one
        // would do.
        if (face_get(pane, "offset").type == TYPE_PAIR && hit(pane, *x, *y, &ox, &oy)) return descend(pane);
    } else if (is_any_function(pane.type)) {
        // A pane function is asked twice: called with the point it gives a row number, called with
        // that number it gives the row's face. For point 5,45, a row number of 3 and a row face at
        // 0,40, the local point becomes 5,5.
        Value args[2] = {face, make_pair(*x, *y)};
        Value id;
        bool ok = call_trapped(pane, args, 2, &id, "event");
        view_trace("[pane-hit] face=%s xy=%d,%d id=%s\n", face_text(face).c_str(), *x, *y,
                   ok ? mold_text(id, true).c_str() : "error");
        // A failed call, a value that is not an integer, or a number below 1 means no row, and the
        // face that owns the pane stays the target.
        if (!ok || id.type != TYPE_INTEGER || id.integer <= 0) return make_none();
        args[1] = id;
        Value row;
        ok = call_trapped(pane, args, 2, &row, "event");
        view_trace("[pane-row] id=%lld ok=%d text=%s\n", static_cast<long long>(id.integer), ok ? 1 : 0,
                   ok && row.type == TYPE_OBJECT ? face_text(row).c_str() : "");
        if (!ok || row.type != TYPE_OBJECT) return make_none();
        if (!face_pair(row, "offset", &ox, &oy)) ox = oy = 0;
        return descend(row);
    }
    return make_none();
}

// ---- the sink -----------------------------------------------------------------------------------

static void sink_mouse(int canvas, MouseAction action, int x, int y, Modifiers mods) {
    WindowRecord* w = nullptr;
    ControlRecord* c = control_of_handle(canvas, &w);
    if (!c) return;
    // The face values are copied out of the records because the callbacks below may close the
    // window or remake its controls.
    Value window_face = w->face;
    Value face = c->face;
    control_sync(w);
    // Into the canvas face's coordinates, through its ancestors up to the window face.
    Value f = face;
    // The window face's own offset is not subtracted. A point 50,60 on a canvas at 10,10 in a
    // panel at 20,20 becomes 20,30. The limit of 12 steps also ends a cycle of parent-face links.
    for (int n = 0; n < 12 && f.type == TYPE_OBJECT && !same_object(f, window_face); n++) {
        int ox, oy;
        if (face_pair(f, "offset", &ox, &oy)) {
            x -= ox;
            y -= oy;
        }
        f = face_get(f, "parent-face");
    }
    // Indexed by the action, so the order has to follow the values of MouseAction.
    static const char* const types[] = {"down", "up", "over", "away"};
    const char* type = types[action];
    Value target = hit_test(face, &x, &y, 0);
    // With no child under the pointer the canvas face itself is the target, and x and y are
    // already relative to it.
    if (target.type != TYPE_OBJECT) target = face;
    view_trace("[hit-target] text=%s pane=%d size=%s off=%s xy=%d,%d\n", face_text(target).c_str(), pane_kind(target),
               pair_text(target, "size").c_str(), pair_text(target, "offset").c_str(), x, y);
    view_trace("[mouse] act=%s target=%s local=%d,%d\n", type, face_text(target).c_str(), x, y);
    Value event = make_event(type, make_pair(x, y), make_none(), target, window_face, mods);
    bool engaged = call_engage(target, type, event);
    // The action runs on release only, and only when engage was missing or failed; an engage that
    // succeeds replaces it.
    if (!engaged && action == MOUSE_UP) run_action(target);
    // The callbacks may have closed the window or remade its controls.
    w = control_of_handle(canvas) ? w : nullptr;
    // Moves skip the repositioning, so only presses and releases pay for it.
    if (action == MOUSE_UP || action == MOUSE_DOWN) {
        if (WindowRecord* live = window_of_handle(w ? w->handle : 0)) reposition_controls(live);
    }
    // The handle is looked up once more, since repositioning has run in between.
    if (control_of_handle(canvas)) window_system().control_invalidate(canvas);
}

// The key value of a virtual key code: false when the key has none.
static bool key_value(int vk, bool ctrl, Value* key) {
    // The names follow the consecutive key codes from VK_PRIOR to VK_DOWN: VK_HOME is VK_PRIOR + 3
    // and picks "home".
    static const char* const named[] = {"page-up", "page-down", "end", "home", "left", "up", "right", "down"};
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) {
        *key = make_char(static_cast<uint8_t>(vk));
    } else if (vk >= VK_PRIOR && vk <= VK_DOWN) {
        *key = make_word_text(TYPE_WORD, named[vk - VK_PRIOR]);
    } else if (vk == VK_INSERT || vk == VK_DELETE) {
        *key = make_word_text(TYPE_WORD, vk == VK_INSERT ? "insert" : "delete");
    } else if (vk >= VK_F1 && vk <= VK_F12) {
        char name[8];
        snprintf(name, sizeof name, "f%d", vk - VK_F1 + 1);
        *key = make_word_text(TYPE_WORD, name);
    } else if (ctrl && vk >= 'A' && vk <= 'Z') {
        *key = make_char(static_cast<uint8_t>(vk - 64));
    } else {
        // Plain letters and digits end here. With control held, letters become control characters:
        // A is 65 - 64 = 1.
        return false;
    }
    return true;
}

static bool keycode_matches(const Value& keycode, const Value& key) {
    if (keycode.type == TYPE_BLOCK) {
        // A block lists alternatives, and blocks nested in it are searched as well.
        for (uint32_t i = keycode.index; i < keycode.series->length; i++) {
            if (keycode_matches(keycode.series->cells[i], key)) return true;
        }
        return false;
    }
    if (keycode.type == TYPE_CHAR) return key.type == TYPE_CHAR && key.ch == keycode.ch;
    // Any kind of word may stand in the keycode; it is compared by name with keys such as page-up
    // or f5.
    return is_any_word(keycode.type) && key.type == TYPE_WORD && same_name(keycode.word.sym, key.word.sym);
}

static Value keycode_face(const Value& face, const Value& key, int depth) {
    if (face.type != TYPE_OBJECT || depth > 13) return make_none();
    // The face is tested before its pane, and the pane in order, so the first match from the top
    // of the tree gets the shortcut.
    if (keycode_matches(face_get(face, "keycode"), key)) return face;
    Value pane = face_get(face, "pane");
    if (pane.type == TYPE_OBJECT) return keycode_face(pane, key, depth + 1);
    for (uint32_t i = 0; pane.type == TYPE_BLOCK && i + pane.index < pane.series->length; i++) {
        Value found = keycode_face(pane.series->cells[pane.index + i], key, depth + 1);
        if (found.type == TYPE_OBJECT) return found;
    }
    return make_none();
}

static void control_action(ControlRecord* c);

static bool sink_key(int window, int vk, Modifiers mods) {
    WindowRecord* w = window_of_handle(window);
    if (!w) return false;
    Value key;
    bool has_key = key_value(vk, mods.control, &key);
    view_trace("[key] vk=%u ctrl=%d key=%s\n", static_cast<unsigned>(vk), mods.control ? 1 : 0,
               !has_key ? "none" : key.type == TYPE_CHAR ? "char" : key.word.sym->text);
    // Ordinary typing has no key value and is reported as unhandled here, before the window's
    // detect is asked.
    if (!has_key) return false;
    const WindowSystem& ws = window_system();
    control_sync(w);
    ControlRecord* focus = control_of_handle(ws.focused_control(window));
    // Enter in a focused field runs the field's action at once; neither detect nor the shortcut
    // search sees it.
    if (vk == VK_RETURN && focus && focus->kind == CONTROL_FIELD) {
        control_action(focus);
        return true;
    }
    for (ControlRecord* c = w->controls; c; c = c->next) {
        if (c->kind != CONTROL_FIELD && c->kind != CONTROL_AREA) continue;
        std::string text = face_text(c->face);
        view_trace("[key] sync %s hwnd=%d focus=%d len=%d text=%s\n", text.c_str(), c->handle, focus ? focus->handle : 0,
                   static_cast<int>(text.size()), text.c_str());
    }
    // A key event carries the pointer's position in the window as its offset.
    int x, y;
    ws.window_pointer(window, &x, &y);
    Value window_face = w->face;
    Value event = make_event("key", make_pair(x, y), key, window_face, window_face, mods);
    if (call_detect(window_face, event)) {
        view_trace("[key] handled by window detect\n");
        return true;
    }
    view_trace("[key] not handled\n");
    // Shortcuts are tried only after detect has let the key through.
    Value target = keycode_face(window_face, key, 0);
    if (target.type != TYPE_OBJECT) return false;
    run_action(target);
    // The action may have closed the window, so the record is looked up again by its handle.
    if (WindowRecord* live = window_of_handle(window)) reposition_controls(live);
    return true;
}

static void sink_close_request(int window) {
    WindowRecord* w = window_of_handle(window);
    if (!w) return;
    control_sync(w);
    Value face = w->face;
    Value event = make_event("close", make_pair(0, 0), make_none(), face, face, Modifiers{});
    // A detect that raises lets the window close: counting the error as consumed would leave
    // a window that can never be closed.
    if (call_detect(face, event, false)) return;
    Value screen = screen_face();
    Value pane = face_get(screen, "pane");
    // A face listed in the screen's pane is closed by removing it there and showing the screen
    // again. One that is not listed is destroyed directly, after a new lookup because detect may
    // already have closed it.
    int64_t at = block_find_object(pane, face);
    if (at >= 0) {
        series_remove(pane.series, at, 1);
        show_value(screen);
    } else if ((w = window_of_handle(window))) {
        destroy_window(w);
    }
}

static void sink_resized(int window, int width, int height) {
    WindowRecord* w = window_of_handle(window);
    // The flag stops a resize caused by detect or by the remaking of controls from nesting inside
    // this one.
    if (!w || w->resizing || width < 2 || height < 2) return;
    if (!word_or_block_has(face_get(w->face, "options"), "resize")) return;
    w->resizing = true;
    Value face = w->face;
    // The new size is stored before detect runs, so the callback finds it in the face. The return
    // value of detect is ignored: a resize cannot be refused.
    face_set(face, "size", make_pair(width, height));
    Value event = make_event("resize", make_pair(width, height), make_none(), face, face, Modifiers{});
    call_detect(face, event);
    // Detect may have closed the window, which leaves no controls to remake.
    if (w->handle) remake_controls(w);
    w->resizing = false;
}

static void sink_destroyed(int window) { window_forget(window); }

static void sink_timer(int window) {
    WindowRecord* w = window_of_handle(window);
    // Ticks that arrive while a modal request is open are dropped, not saved up.
    if (!w || view_modal_depth > 0) return;
    view_trace("[timer] wp=%u\n", 1u);
    time_events(w->face, 0);
}

// A click of a button, check box or radio button, or Enter in a field.
static void control_action(ControlRecord* c) {
    // Face and handle are copied first, because the control record may not survive the calls
    // below.
    Value face = c->face;
    int handle = c->handle;
    // One face can be shown by controls in several windows, so every window holding it is synced;
    // the break leaves only the inner loop.
    for (WindowRecord* w = window_registry; w; w = w->next) {
        for (ControlRecord* k = w->controls; k; k = k->next) {
            if (same_object(k->face, face)) {
                control_sync(w);
                break;
            }
        }
    }
    WindowRecord* owner = nullptr;
    control_of_handle(handle, &owner);
    Value window_face = owner ? owner->face : make_none();
    run_action(face);
    Value screen = screen_face();
    // An action closes a window by taking its face out of the screen's pane. Each live window
    // whose face is no longer listed is destroyed here, and all of them are if the pane is not a
    // block.
    if (screen.type == TYPE_OBJECT) {
        Value pane = face_get(screen, "pane");
        for (WindowRecord* w = window_registry; w; w = w->next) {
            if (w->handle && (pane.type != TYPE_BLOCK || block_find_object(pane, w->face) < 0)) destroy_window(w);
        }
    }
    // The owner is found again by its face, since the action may have removed the record that the
    // earlier pointer named.
    for (WindowRecord* w = window_registry; w; w = w->next) {
        if (w->handle && same_object(w->face, window_face)) {
            view_trace("[action] reposition\n");
            reposition_controls(w);
        }
    }
}

static void sink_activated(int control) {
    if (ControlRecord* c = control_of_handle(control)) control_action(c);
}

static void sink_focused(int control) {
    ControlRecord* c = control_of_handle(control);
    // Buttons and other controls leave the focal face as it was; only fields and areas set it.
    if (!c || (c->kind != CONTROL_FIELD && c->kind != CONTROL_AREA)) return;
    Value face = c->face;
    Value* system = ctx_resolve(g.global, intern("system"));
    Value view = system ? face_get(*system, "view") : make_none();
    // The focal face is kept in three places, the system's view object, the screen face and a
    // global word, and they have to be set together.
    face_set(view, "focal-face", face);
    face_set(screen_face(), "focal-face", face);
    ctx_put(g.global, intern("focal-face"), face);
}

// Nothing may unwind into the backend (a GTK callback): whatever escapes the callbacks' own
// traps stops here.
template <auto F>
struct Guarded;
// Taking the callback as a template argument makes call a plain function with the same signature,
// which fits in a table of function pointers.
template <typename R, typename... A, R (*F)(A...)>
struct Guarded<F> {
    static R call(A... a) {
        try {
            return F(a...);
        } catch (...) {
            // The value-initialized result stands for a failure: sink_key reports false, so the
            // key counts as not handled.
            return R();
        }
    }
};

// The entries are matched to the members of WsSink by position, so the order matters.
const WsSink ws_sink = {
    Guarded<sink_mouse>::call,     Guarded<sink_key>::call,         Guarded<sink_close_request>::call,
    Guarded<sink_resized>::call,   Guarded<sink_destroyed>::call,   Guarded<sink_timer>::call,
    Guarded<sink_activated>::call, Guarded<sink_focused>::call,     Guarded<paint_canvas>::call,
    Guarded<paint_window>::call,   Guarded<paint_button_control>::call,
};

// ---- the pump -----------------------------------------------------------------------------------

void view_pump(int64_t ms) {
    // Without a live window this returns at once, even for a positive ms; it does not wait out the
    // time.
    if (!any_window_live()) {
        if (ms < 0) view_loop_flag = false;
        return;
    }
    const WindowSystem& ws = window_system();
    if (ms == 0) {
        ws.pump(false);
    } else if (ms > 0) {
        // Messages are pumped at least once, and the clock is checked after each 10 ms sleep, so
        // the wait can overrun its end slightly.
        int64_t end = poller_now_ms() + ms;
        do {
            ws.pump(false);
            poller_sleep_ms(10);
        } while (poller_now_ms() < end);
    } else {
        // A callback that clears this flag ends the loop once the current pump returns.
        view_loop_flag = true;
        for (;;) {
            // Queued messages are handled without blocking first, so that the flag and the windows
            // are checked before the blocking pump below can sleep.
            ws.pump(false);
            if (!view_loop_flag) break;
            if (!any_window_live()) break;
            // Nothing can ever arrive (headless, no events queued, no timers): the loop ends.
            if (!ws.pump(true)) break;
        }
        view_loop_flag = false;
    }
}

// The modal wait of wait []: waits while the newest pop-up (or, without one, the last of two or
// more windows) stays open.
static bool modal_wait() {
    Value screen = screen_face();
    Value pane = face_get(screen, "pane");
    if (pane.type != TYPE_BLOCK) return false;
    Value candidate = make_none();
    // Each match replaces the one before, so the last face in the pane with a pop-detect in its
    // feel is chosen.
    for (uint32_t i = pane.index; i < pane.series->length; i++) {
        const Value& f = pane.series->cells[i];
        if (face_has(face_get(f, "feel"), "pop-detect")) candidate = f;
    }
    // With a main window and a second one and no pop-up, the second is waited for. A lone window
    // gives no candidate, and the false result says that there was no modal wait.
    if (candidate.type == TYPE_NONE && series_remaining(pane) >= 2) candidate = pane.series->cells[pane.series->length - 1];
    if (candidate.type != TYPE_OBJECT) return false;
    for (;;) {
        // The pane is fetched anew on each round, because a callback may have replaced it. The
        // wait ends as soon as the candidate is no longer listed there.
        if (!any_window_live() || block_find_object(face_get(screen, "pane"), candidate) < 0) return true;
        // Sleeps until a message arrives; when none ever can (headless), the wait is over.
        if (!window_system().pump(true)) return true;
    }
}

static void pump_messages() { view_pump(0); }
static void event_loop() { view_pump(-1); }

void view_pump_init() {
    // The pump is registered by address, so it is static and outlives this call.
    static const WindowPump pump = {any_window_live, pump_messages, modal_wait, event_loop};
    poller_register_pump(&pump);
}

// do-events
void n_do_events(Value* result, Value* args, int count) {
    // A negative time runs the event loop until it is told to stop, no window is left or no
    // message can come.
    view_pump(-1);
    *result = make_none();
}
