// The intern table: an open-addressing hash table from spelling to its permanent symbol.
// Symbols and their text live in plain memory that is never freed: they hold no pointers into
// collected memory, so the collector need not see them, and words point at them for ever.
#include "core/intern.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ascii.h"
#include "core/memory.h"

static void* checked(void* p) {
    if (!p) abort();
    return p;
}

// ---- permanent storage ----------------------------------------------------------------------

// Symbols and their text are carved from chunks of this size (a longer text gets its own).
constexpr size_t ARENA_CHUNK_BYTES = 64 * 1024;
static char* arena_next;
static size_t arena_left;

static void* arena_alloc(size_t bytes) {
    bytes = (bytes + alignof(Symbol) - 1) & ~(alignof(Symbol) - 1);
    if (bytes > arena_left) {
        if (bytes > ARENA_CHUNK_BYTES / 4) return checked(malloc(bytes));
        arena_next = static_cast<char*>(checked(malloc(ARENA_CHUNK_BYTES)));
        arena_left = ARENA_CHUNK_BYTES;
        mem_populate(arena_next, ARENA_CHUNK_BYTES);  // start-up fills it: one call, not a fault a page
    }
    void* p = arena_next;
    arena_next += bytes;
    arena_left -= bytes;
    return p;
}

// ---- the table --------------------------------------------------------------------------------

// A symbol as stored: the symbol, the hash of its spelling (compared before the text), then
// the text itself.
struct Entry {
    Symbol sym;
    uint32_t hash;
};

constexpr uint32_t INITIAL_SLOTS = 4096;  // a power of two; start-up interns about 1500 spellings
static Entry** slots;                     // null where free; at most half are used
static uint32_t slot_mask;
static uint32_t used;

static uint32_t next_id;
static uint32_t next_fold;
uint8_t* intern_fold_marks;
static uint32_t marks_capacity;

// FNV-1a over the bytes.
static uint32_t hash_of(const char* text, uint32_t length) {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < length; i++) h = (h ^ static_cast<uint8_t>(text[i])) * 16777619u;
    return h;
}

// The slot holding the spelling, or the free slot where it belongs.
static Entry** find_slot(Entry** table, uint32_t mask, uint32_t hash, const char* text, uint32_t length) {
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        Entry* e = table[i];
        if (!e || (e->hash == hash && e->sym.length == length && memcmp(e->sym.text, text, length) == 0)) {
            return &table[i];
        }
    }
}

// Doubles the table when it is half full (and makes it on first use).
static void make_room() {
    if (slots && used * 2 < slot_mask + 1) return;
    uint32_t count = slots ? (slot_mask + 1) * 2 : INITIAL_SLOTS;
    // Made resident in one call before it is cleared: calloc would clear it first, a page fault
    // a page.
    size_t bytes = count * sizeof(Entry*);
    Entry** grown = static_cast<Entry**>(checked(malloc(bytes)));
    mem_populate(grown, bytes);
    memset(grown, 0, bytes);
    for (uint32_t i = 0; slots && i <= slot_mask; i++) {
        if (Entry* e = slots[i]) *find_slot(grown, count - 1, e->hash, e->sym.text, e->sym.length) = e;
    }
    free(slots);
    slots = grown;
    slot_mask = count - 1;
}

// A new fold id, with room for its mark.
static uint32_t new_fold() {
    if (next_fold == marks_capacity) {
        uint32_t capacity = marks_capacity ? marks_capacity * 2 : 1024;
        // Plain memory: the marks hold no pointers.
        intern_fold_marks = static_cast<uint8_t*>(checked(realloc(intern_fold_marks, capacity)));
        memset(intern_fold_marks + marks_capacity, 0, capacity - marks_capacity);
        marks_capacity = capacity;
    }
    return next_fold++;
}

// Stores a new symbol in the free slot found for it.
static Symbol* store(Entry** slot, uint32_t hash, const char* text, uint32_t length, uint32_t fold) {
    Entry* e = static_cast<Entry*>(arena_alloc(sizeof(Entry) + length + 1));
    char* copy = reinterpret_cast<char*>(e + 1);
    memcpy(copy, text, length);
    copy[length] = 0;
    e->sym.text = copy;
    e->sym.length = length;
    e->sym.id = next_id++;
    e->sym.fold = fold;
    e->sym.cache_start = &no_remembered_lookup;
    e->sym.cache_slot = nullptr;
    e->sym.native_row = -1;
    e->hash = hash;
    *slot = e;
    used++;
    return &e->sym;
}

Symbol* intern_n(const char* text, uint32_t length) {
    make_room();
    uint32_t hash = hash_of(text, length);
    Entry** slot = find_slot(slots, slot_mask, hash, text, length);
    if (*slot) return &(*slot)->sym;
    std::string lower(text, length);
    for (char& c : lower) c = static_cast<char>(ascii_lower(static_cast<uint8_t>(c)));
    uint32_t fold;
    if (lower.compare(0, length, text, length) == 0) {
        fold = new_fold();
    } else {
        fold = intern_n(lower.data(), length)->fold;
        // Interning the lower-case spelling may have grown the table and moved the free slot.
        slot = find_slot(slots, slot_mask, hash, text, length);
    }
    return store(slot, hash, text, length, fold);
}

Symbol* intern(const char* text) { return intern_n(text, static_cast<uint32_t>(strlen(text))); }

uint32_t intern_fold_count() { return next_fold; }
