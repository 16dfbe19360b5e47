// Chooses the window-system backend on first need and opens the GTK module (zavik-view-gtk.so,
// beside the executable) when a display may be there or text must be painted.
#include "view/window_system.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "view/dialogs.h"
#include "view/text_draw.h"

static const WindowSystem* chosen;

// The module's handle; null when it is missing or cannot be loaded. Opened once.
static void* gtk_module() {
    static bool tried;
    static void* module;
    if (tried) return module;
    tried = true;
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return nullptr;
    path[n] = 0;
    char* slash = strrchr(path, '/');
    const char* name = "zavik-view-gtk.so";
    if (!slash || static_cast<size_t>(slash + 1 - path) + strlen(name) >= sizeof path) return nullptr;
    strcpy(slash + 1, name);
    module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return module;
}

static bool display_named() {
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

const WindowSystem& window_system() {
    if (chosen) return *chosen;
    if (display_named()) {
        void* module = gtk_module();
        auto open = module ? reinterpret_cast<decltype(&zavik_gtk_open)>(dlsym(module, "zavik_gtk_open")) : nullptr;
        if (open) chosen = open(&ws_sink);
    }
    if (!chosen) chosen = ws_headless_open(&ws_sink);
    return *chosen;
}

const WindowSystem* window_system_if_chosen() { return chosen; }

const TextOps* text_ops() {
    static bool tried;
    static const TextOps* ops;
    if (tried) return ops;
    tried = true;
    void* module = gtk_module();
    auto get = module ? reinterpret_cast<decltype(&zavik_text_ops)>(dlsym(module, "zavik_text_ops")) : nullptr;
    if (get) ops = get();
    return ops;
}

const DialogOps* dialog_ops() {
    if (std::strcmp(window_system().name, "gtk") != 0) return nullptr;
    auto get = reinterpret_cast<decltype(&zavik_gtk_dialogs)>(dlsym(gtk_module(), "zavik_gtk_dialogs"));
    return get ? get() : nullptr;
}
