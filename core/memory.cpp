// Collected memory on top of the Boehm-Demers-Weiser collector.
#include "core/memory.h"

#include <gc/gc.h>
#include <gc/gc_mark.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

static void* checked(void* p) {
    if (!p) {
        fputs("** out of memory\n", stderr);
        abort();
    }
    return p;
}

// A kind like the collector's normal one (scanned whole, conservatively) whose objects are not
// cleared when allocated; 0 until made (kind 0 is the collector's own pointer-free kind).
static int uncleared_kind;

// About what start-up allocates, and as much again: the block then holds one whole huge page
// wherever it lands. The collector would grow the heap step by step, and each new page would
// fault on first use as the collector carves it into objects; a huge page faults once for 2 MiB.
// (Start-up's resident size grows by about 2 MiB; it starts a millisecond sooner.)
static constexpr size_t START_UP_HEAP_BYTES = 4 * 1024 * 1024;

// The part of the block the heap grew by for start-up that start-up allocates from, while
// memory_warm_start_up_heap may still read it: until collections may run, which could hand its
// free pages back to the system.
static uint8_t* start_up_heap;
static size_t start_up_heap_bytes;
static std::mutex start_up_heap_lock;

// Objects held while start-up runs, or null: the free part of the heap the collector starts
// with, and the part of the start-up block below its first huge-page boundary. The collector
// carves objects from the smallest free block that fits, and from its low end, so without them
// start-up would fill small pages, a fault each, before it reached the huge page.
static void* start_up_holds[2];

// Large blocks ask for huge pages: filling a block of megabytes then takes a page fault per
// 2 MiB instead of one per 4 KiB, and faults are dear. The system may ignore the advice. It
// only counts for pages nothing has touched yet, so a reallocation, which copies first, does
// without it.
static constexpr size_t HUGE_PAGE_BYTES = 2 * 1024 * 1024;

// The whole units of `unit` bytes (a power of two) inside [p, p + bytes), at multiples of unit,
// as [*first, *last); false when there are none.
static bool whole_units(void* p, size_t bytes, uintptr_t unit, uintptr_t* first, uintptr_t* last) {
    uintptr_t start = reinterpret_cast<uintptr_t>(p);
    *first = (start + unit - 1) & ~(unit - 1);
    *last = (start + bytes) & ~(unit - 1);
    return *last > *first;
}

static void* advise_huge_pages(void* p, size_t bytes) {
    uintptr_t first, last;
    if (bytes >= HUGE_PAGE_BYTES && whole_units(p, bytes, HUGE_PAGE_BYTES, &first, &last)) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
    return p;
}

static uintptr_t page_bytes() {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// Takes `bytes` (whole pages) of the heap's free blocks as one object, or null when the
// collector had to grow the heap for it or put it other than at `at` (when given): then nothing
// is held. The request leaves room for the byte the collector may add to each object.
static void* hold_free(size_t bytes, void* at) {
    if (bytes < page_bytes()) return nullptr;
    size_t heap_bytes = GC_get_heap_size();
    void* held = GC_MALLOC_ATOMIC(bytes - 1);
    if (held && GC_size(held) == bytes && GC_get_heap_size() == heap_bytes && (!at || held == at)) return held;
    if (held) GC_FREE(held);
    return nullptr;
}

// Grows the heap by one block and frees it again at once: the collector carves start-up's
// objects out of it, from its first huge page on. Growing the heap this way must not start a
// collection of the nearly empty heap.
static void grow_heap_for_start_up() {
    GC_disable();
    start_up_holds[0] = hold_free(GC_get_free_bytes(), nullptr);
    void* p = GC_MALLOC_ATOMIC(START_UP_HEAP_BYTES);
    if (p) {
        advise_huge_pages(p, START_UP_HEAP_BYTES);
        GC_FREE(p);
        uintptr_t first, last;
        size_t lead = 0;
        if (whole_units(p, START_UP_HEAP_BYTES, HUGE_PAGE_BYTES, &first, &last)) {
            lead = first - reinterpret_cast<uintptr_t>(p);
        }
        start_up_holds[1] = hold_free(lead, p);
        if (!start_up_holds[1]) lead = 0;
        std::lock_guard<std::mutex> hold(start_up_heap_lock);
        start_up_heap = static_cast<uint8_t*>(p) + lead;
        start_up_heap_bytes = START_UP_HEAP_BYTES - lead;
    }
    GC_enable();
}

void memory_warm_start_up_heap(bool touch) {
    const size_t page = page_bytes();
    constexpr size_t CHUNK_BYTES = 64 * 1024;
    for (size_t done = 0;; done += CHUNK_BYTES) {
        std::lock_guard<std::mutex> hold(start_up_heap_lock);
        if (!start_up_heap || done >= start_up_heap_bytes) return;
        uint8_t* chunk = start_up_heap + done;
        size_t chunk_bytes = std::min(CHUNK_BYTES, start_up_heap_bytes - done);
        mem_populate(chunk, chunk_bytes);
        if (!touch) continue;
        // One read a page, whose value is never used: the first access to the page from the
        // program is then made here, not where the interpreter writes it.
        for (size_t at = 0; at < chunk_bytes; at += page) (void)*static_cast<volatile uint8_t*>(chunk + at);
    }
}

// What the collector would otherwise find out by reading /proc, a third of its start-up: where
// the main thread's stack ends (the C library knows) and, through GC_NPROCS for the moment it
// starts, how many processors the process may use. A GC_NPROCS of the user's own is kept.
// Returns whether it set GC_NPROCS, which is to be unset once the collector has read it.
extern "C" void* __libc_stack_end;

static bool tell_collector_the_process() {
    GC_stack_base main_stack{__libc_stack_end};
    GC_set_stackbottom(nullptr, &main_stack);
    cpu_set_t allowed;
    if (getenv("GC_NPROCS") || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    return setenv("GC_NPROCS", std::to_string(CPU_COUNT(&allowed)).c_str(), 1) == 0;
}

void memory_init() {
    // Only the first call sets up the heap; the unit tests call this in every test, and
    // growing the heap for start-up again, with the free part of a grown heap held, would
    // grow it further each time.
    static bool done;
    if (done) return;
    done = true;
    GC_set_dont_precollect(1);
    // The collector's warnings (a very large block allocated again and again, say) describe
    // its own bookkeeping, nothing a script can act on: they are dropped.
    GC_set_warn_proc(GC_ignore_warn_proc);
    // The interpreter runs one thread. Helper threads for marking pay off only on heaps of many
    // megabytes; on smaller ones waking them costs more than they save, and on a virtual
    // machine far more (a script with a 10 MB heap ran a quarter slower with them). The
    // collector's GC_MARKERS variable still sets the count.
    GC_set_markers_count(1);
    // A collection marks everything alive, and start-up alone leaves a megabyte and more of
    // boot data that every collection marks again. So the heap may grow by as much as is alive
    // before a collection (the collector's default is a third): a script that makes many
    // short-lived series collects a third as often, and its heap may grow by up to what is
    // alive (the benchmarks' peak sizes did not move). GC_FREE_SPACE_DIVISOR still sets it.
    GC_set_free_space_divisor(1);
    bool processors_named = !GC_is_init_called() && tell_collector_the_process();
    GC_INIT();
    if (processors_named) unsetenv("GC_NPROCS");
    uncleared_kind = static_cast<int>(GC_new_kind(GC_new_free_list(), GC_DS_LENGTH, 1, 0));
    grow_heap_for_start_up();
}

void memory_hold_collections(bool hold) {
    if (hold) {
        GC_disable();
        return;
    }
    {
        std::lock_guard<std::mutex> hold_heap(start_up_heap_lock);
        start_up_heap = nullptr;
    }
    for (void*& held : start_up_holds) {
        if (held) GC_FREE(held);
        held = nullptr;
    }
    GC_enable();
}

void* mem_alloc(size_t bytes) { return advise_huge_pages(checked(GC_MALLOC(bytes ? bytes : 1)), bytes); }

void* mem_alloc_bytes(size_t bytes) { return advise_huge_pages(checked(GC_MALLOC_ATOMIC(bytes ? bytes : 1)), bytes); }

size_t mem_usable_bytes(const void* p) { return GC_size(p); }

void* mem_realloc(void* p, size_t bytes) { return checked(GC_REALLOC(p, bytes ? bytes : 1)); }

void* mem_alloc_uncleared(size_t bytes) {
    return advise_huge_pages(checked(GC_generic_malloc(bytes ? bytes : 1, uncleared_kind)), bytes);
}

// The whole pages inside [p, p + bytes) as [*first, *last); false when there are none.
static bool whole_pages(void* p, size_t bytes, uintptr_t* first, uintptr_t* last) {
    return whole_units(p, bytes, page_bytes(), first, last);
}

// The whole pages inside [p, p + bytes) handed back to the system; false when there are none
// or the system refuses (then nothing changed).
static bool release_pages(void* p, size_t bytes, uintptr_t* first, uintptr_t* last) {
    if (!whole_pages(p, bytes, first, last)) return false;
    return madvise(reinterpret_cast<void*>(*first), *last - *first, MADV_DONTNEED) == 0;
}

void mem_populate(void* p, size_t bytes) {
    uintptr_t first, last;
    if (whole_pages(p, bytes, &first, &last)) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void mem_zero(void* p, size_t bytes) {
    uintptr_t first, last;
    if (!release_pages(p, bytes, &first, &last)) {
        memset(p, 0, bytes);
        return;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(p);
    memset(p, 0, first - start);
    memset(reinterpret_cast<void*>(last), 0, start + bytes - last);
}

void mem_free(void* p, size_t bytes) {
    uintptr_t first, last;
    release_pages(p, bytes, &first, &last);
    GC_FREE(p);
}
