// Interned names. Each distinct spelling is stored once; each also carries the id of its
// case-folded spelling, so contexts compare names as integers without regard to letter case.
#pragma once

#include <cstdint>

struct Context;
struct Value;

struct Symbol {
    const char* text;  // the spelling, zero-terminated, never changed
    uint32_t length;   // bytes of text
    uint32_t id;       // unique per spelling
    uint32_t fold;     // id shared by every spelling that differs only in letter case
    bool cache_own;    // the remembered slot is the start context's own, not a parent's
    int16_t native_row;// the first native-table row of this name, or -1 (set at start-up)
    // The last lookup of this spelling (see ctx_resolve_cached): where it started and the slot
    // it found; the start is &no_remembered_lookup when there is none. Forgotten whenever the
    // context layout changes.
    Context* cache_start;
    Value* cache_slot;
};

// Stands in a symbol's cache_start when it remembers no lookup: no lookup starts from it.
extern Context no_remembered_lookup;

// The unique symbol of a spelling, added when new. Symbols live until the process ends.
Symbol* intern(const char* text);
Symbol* intern_n(const char* text, uint32_t length);
// Number of distinct case-folded names so far (fold ids are below it).
uint32_t intern_fold_count();

inline bool same_name(const Symbol* a, const Symbol* b) { return a->fold == b->fold; }

// One byte per case-folded name, indexed by fold id, for the marks below.
extern uint8_t* intern_fold_marks;
// Marks a name (all its spellings) as one that has named an operator somewhere; never cleared.
inline void intern_mark_operator_name(const Symbol* s) { intern_fold_marks[s->fold] = 1; }
// False when no context slot under this name (any spelling) has ever held an operator.
inline bool intern_may_name_operator(const Symbol* s) { return intern_fold_marks[s->fold] != 0; }
