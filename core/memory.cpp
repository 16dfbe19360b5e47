// Collected memory on top of the Boehm-Demers-Weiser collector.
#include "core/memory.h"

#include <gc/gc.h>

#include <cstdio>
#include <cstdlib>

static void* checked(void* p) {
    if (!p) {
        fputs("** out of memory\n", stderr);
        abort();
    }
    return p;
}

void memory_init() { GC_INIT(); }

void* mem_alloc(size_t bytes) { return checked(GC_MALLOC(bytes ? bytes : 1)); }

void* mem_alloc_bytes(size_t bytes) { return checked(GC_MALLOC_ATOMIC(bytes ? bytes : 1)); }

void* mem_realloc(void* p, size_t bytes) { return checked(GC_REALLOC(p, bytes ? bytes : 1)); }
