// Command-line handling: a script path or `--do` code, each run under the top-level trap.
#include "lang/entry.h"

#include <cstring>

#include "core/state.h"
#include "lang/load.h"
#include "lang/trap.h"

int entry_run(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        Value result;
        if (strcmp(argv[i], "--do") == 0 && i + 1 < argc) {
            trap_top_level(load_text(argv[++i], nullptr), &result);
            return 0;
        }
        if (argv[i][0] != '-' || (strcmp(argv[i], "-s") == 0 && ++i < argc)) {
            Value header;
            Value script = load_script_file(argv[i], &header);
            trap_top_level(script, &result);
            return 0;
        }
    }
    return 0;
}
