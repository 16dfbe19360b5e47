// The program entry: runs the interpreter on a thread with a large stack, so deep recursion
// reaches the evaluator's depth check long before the machine stack runs out.
#include <gc/gc.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/entry.h"

struct EntryArgs {
    int argc;
    char** argv;
};

static void* interpreter_thread(void* p) {
    EntryArgs* a = static_cast<EntryArgs*>(p);
    char base;
    set_stack_base(reinterpret_cast<uintptr_t>(&base));
    // Nearly all that start-up allocates lives for the whole run, so collecting during it
    // would only mark the same growing heap again and again.
    memory_hold_collections(true);
    boot_environment();
    boot_run_texts();
    memory_hold_collections(false);
    boot_run_extra_module();
    // The process ends here, with the interpreter's status: the main thread only waits, and
    // ending from here spares tearing down this thread and its large stack first.
    exit(entry_run(a->argc, a->argv));
}

int main(int argc, char** argv) {
    memory_init();
    GC_allow_register_threads();
    EntryArgs args{argc, argv};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, INTERPRETER_STACK_BYTES);
    pthread_t thread;
    if (pthread_create(&thread, &attr, interpreter_thread, &args) != 0) {
        fputs("** cannot start the interpreter thread\n", stderr);
        return 1;
    }
    pthread_join(thread, nullptr);  // never returns: the interpreter thread ends the process
    return EXIT_FAILURE;
}
