// Collected memory. Every record that holds a Value or a pointer to another collected record
// lives here, so the collector sees the whole graph (see docs/memory.md).
#pragma once

#include <cstddef>

// Sets up the collector and grows the heap for start-up; calls after the first do nothing.
void memory_init();
// Makes the heap start-up allocates from resident, and with `touch` reads each of its pages
// once, for a thread with nothing else to do while another boots the interpreter: on a
// virtual machine the first access to a page costs several microseconds even after the system
// has made it resident, and a page fault twice that. Stops once collections may run again.
void memory_warm_start_up_heap(bool touch);
// While held, the collector grows the heap instead of collecting; calls may not nest.
void memory_hold_collections(bool hold);
// Scanned memory (may hold pointers), zeroed.
void* mem_alloc(size_t bytes);
// Unscanned memory for raw bytes and text, not zeroed.
void* mem_alloc_bytes(size_t bytes);
// The bytes a block from these allocators holds: what was asked, rounded up to the size class
// the collector gave it.
size_t mem_usable_bytes(const void* p);
// Grows a block from either allocator, keeping its kind; new bytes are not cleared.
void* mem_realloc(void* p, size_t bytes);
// Scanned memory that the allocator does not clear, so pages nobody writes never become
// resident; the caller fills or clears (mem_zero) every byte before anything reads it.
void* mem_alloc_uncleared(size_t bytes);
// Zeroes bytes at p; whole pages inside the range are handed back to the system (they read as
// zero again) instead of being written.
void mem_zero(void* p, size_t bytes);
// Makes the whole pages inside [p, p + bytes) resident in one call, for a caller about to write
// them all: a page fault costs several times what populating a page does, and on a virtual
// machine over ten times. An older kernel refuses; then the pages fault as they are written.
void mem_populate(void* p, size_t bytes);
// Frees collected memory of the given size that nothing refers to any more, handing its whole
// pages back to the system at once.
void mem_free(void* p, size_t bytes);
// Allocates a zeroed, scanned array of n records of T.
template <typename T>
T* mem_new(size_t n = 1) {
    return static_cast<T*>(mem_alloc(sizeof(T) * n));
}
