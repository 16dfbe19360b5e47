// The program entry: runs the interpreter on a thread with a large stack, so deep recursion
// reaches the evaluator's depth check long before the machine stack runs out. While that thread
// boots, the main thread readies the heap start-up allocates from (memory_warm_start_up_heap),
// on another processor when the process may use one.
#include <gc/gc.h>
#include <pthread.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/boot_image.h"
#include "lang/entry.h"

// As deep as start-up's calls reach into the interpreter's stack (between 32 and 64 KiB).
static constexpr size_t START_UP_STACK_BYTES = 64 * 1024;

struct EntryArgs {
    int argc;
    char** argv;
    bool pinned;        // the thread starts on the main thread's processor only
    cpu_set_t allowed;  //   and may then use these again
};

static void* interpreter_thread(void* p) {
    EntryArgs* a = static_cast<EntryArgs*>(p);
    if (a->pinned) sched_setaffinity(0, sizeof a->allowed, &a->allowed);
    char base;
    set_stack_base(reinterpret_cast<uintptr_t>(&base));
    // The stack start-up runs on, made resident in one call: its pages would otherwise fault one
    // by one as the boot texts' calls nest, at ten times what populating a page costs.
    mem_populate(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&base) - START_UP_STACK_BYTES),
                 START_UP_STACK_BYTES);
    // Nearly all that start-up allocates lives for the whole run, so collecting during it
    // would only mark the same growing heap again and again.
    memory_hold_collections(true);
    boot_environment();
    boot_run_texts(boot_image);
    memory_hold_collections(false);
    boot_run_extra_module();
    // The process ends here, with the interpreter's status: the main thread only waits, and
    // ending from here spares tearing down this thread and its large stack first.
    exit(entry_run(a->argc, a->argv));
}

static cpu_set_t only_processor(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return set;
}

// A processor the process may use other than `here`, or -1.
static int spare_processor(const cpu_set_t& allowed, int here) {
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
        if (cpu != here && CPU_ISSET(cpu, &allowed)) return cpu;
    }
    return -1;
}

int main(int argc, char** argv) {
    memory_init();
    GC_allow_register_threads();
    EntryArgs args{argc, argv, false, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, INTERPRETER_STACK_BYTES);
    // The interpreter thread starts on this processor and the main thread moves to a spare one,
    // so the two run side by side from the start instead of waiting for the system to spread
    // them. With no processor to spare the heap is only made resident, before the interpreter
    // starts: reading its pages there would cost as much as the interpreter's first writes.
    int here = sched_getcpu();
    int spare = -1;
    if (here >= 0 && sched_getaffinity(0, sizeof args.allowed, &args.allowed) == 0) {
        spare = spare_processor(args.allowed, here);
    }
    if (spare >= 0) {
        cpu_set_t start = only_processor(here);
        args.pinned = pthread_attr_setaffinity_np(&attr, sizeof start, &start) == 0;
    } else {
        memory_warm_start_up_heap(false);
    }
    pthread_t thread;
    if (pthread_create(&thread, &attr, interpreter_thread, &args) != 0) {
        fputs("** cannot start the interpreter thread\n", stderr);
        return 1;
    }
    if (spare >= 0) {
        cpu_set_t away = only_processor(spare);
        if (sched_setaffinity(0, sizeof away, &away) == 0) memory_warm_start_up_heap(true);
    }
    pthread_join(thread, nullptr);  // never returns: the interpreter thread ends the process
    return EXIT_FAILURE;
}
