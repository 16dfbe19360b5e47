// The command line: the banner, then exactly one of the console, a script file, a --do
// expression, the version line or the usage text.
#include "lang/entry.h"

#include <cstdio>
#include <cstring>

#include "core/context.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/console.h"
#include "lang/interrupt.h"
#include "lang/load.h"
#include "lang/trap.h"
#include "lang/where.h"

// Turns the command line into one action and an exit code. entry_run scans the arguments from left
// to right and returns at the first one that acts, so later ones are not looked at. Script and
// --do text is loaded first and then evaluated by trap_top_level; a script's header block goes
// into system/script between the two, so the body can already read it.
static const char* const VERSION_TEXT = "2.7.8.3.1";
static const char* const BUILD_TAG = "zozi20-2026-11-14";

// The value after the first `Title:` set-word of a header block, or null.
static const Value* header_title(const Value& header) {
    Symbol* title = intern("title");
    uint32_t n = series_remaining(header);
    for (uint32_t i = 0; i < n; i++) {
        const Value& v = header.series->cells[header.index + i];
        if (v.type == TYPE_SET_WORD && same_name(v.word.sym, title)) {
            // The result points into the header's own cells, so it holds only while that series is
            // unchanged. A header of just `Title:` has n = 1 and i = 0, and gives null.
            return i + 1 < n ? &header.series->cells[header.index + i + 1] : nullptr;
        }
    }
    return nullptr;
}

void entry_set_script_header(const Value& header) {
    Value* system = ctx_resolve(g.global, intern("system"));
    // Without a system object holding a script object, the header is dropped silently and the
    // script still runs.
    if (!system || system->type != TYPE_OBJECT) return;
    int32_t slot = ctx_find(system->object, intern("script"));
    if (slot < 0 || system->object->values[slot].type != TYPE_OBJECT) return;
    Context* script = system->object->values[slot].object;

    const Value* title = header_title(header);
    // A title of another type, such as a word or a number, counts as missing.
    bool usable = title && (title->type == TYPE_STRING || title->type == TYPE_FILE || title->type == TYPE_URL);
    Value title_value = usable ? *title : make_string("Untitled");
    ctx_put(script, intern("header"), header);
    ctx_put(script, intern("title"), title_value);
}

static int run_script(const char* path) {
    Value header;
    Value body = load_script_file(path, &header);  // no trap yet: a missing file ends with code 1
    if (header.type == TYPE_BLOCK) entry_set_script_header(header);
    Value result;
    trap_top_level(body, &result);
    return 0;
}

static int run_do(const char* code) {
    Value result;
    Value block = load_text(code, nullptr);
    where_remember("--do", code, block, 0);
    trap_top_level(block, &result);
    return 0;
}

int entry_run(int argc, char** argv) {
    printf("ZAVIK 2 clone -- %s (%s)\n", VERSION_TEXT, BUILD_TAG);
    interrupt_install();
    if (argc < 2) return console_run();
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // An -s or --do in last place has no operand, matches nothing below and is skipped.
        bool has_next = i + 1 < argc;
        // With `-q a --do b`, -q is passed over, a runs as the script and --do is never reached.
        if (arg[0] != '-') return run_script(arg);
        if (strcmp(arg, "-s") == 0 && has_next) return run_script(argv[i + 1]);
        if (strcmp(arg, "--do") == 0 && has_next) return run_do(argv[i + 1]);
        if (strcmp(arg, "-v") == 0 || strcmp(arg, "--version") == 0) {
            printf("ZAVIK/Doru %s (%s)\n", VERSION_TEXT, BUILD_TAG);
            return 0;
        }
        if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
            fputs("Usage: zavik-view [options] [script]\n"
                  "  -s file   run script\n"
                  "  -q        quiet\n"
                  "  --do code run code\n",
                  stdout);
            return 0;
        }
        // -q, --quiet and every other option are accepted and ignored.
    }
    // Reached when no argument acted; the console opens only when there are no arguments.
    return 0;
}
