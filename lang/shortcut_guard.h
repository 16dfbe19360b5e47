// What a native shortcut of a base-library script function checks before it runs, and the
// helpers the shortcuts share (see lang/shortcut.cpp). A shortcut is taken only while nothing a
// script could change has changed: the body still holds exactly the cells it held at start-up
// (at every depth), and every word the body looks up outside its frame still holds, where the
// body finds it, the function it held then.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/context.h"
#include "core/function.h"
#include "core/series.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// One series of the body (the body itself or a block, paren or path inside it) as it was when
// the shortcut was attached.
struct GuardedSeries {
    Series* series;
    uint32_t length;
    Value* cells;  // a copy of its cells
    bool path;     // a path's: only its first word is looked up
};

// A word the body looks up outside its frame: where the lookup starts (the word's binding, or
// the frame's parent for an unbound word).
struct GuardedWord {
    Symbol* name;
    Context* start;
};

// The value a guarded word held at start-up. Aligned (the collector's blocks are, to its 16-byte
// granule) so that the guard reads the cell's first half in one aligned load.
struct alignas(16) HeldValue {
    Value value;
};

// The most words a guarded body may look up outside its frame (replace's looks up 27). The
// guard keeps their values and slots in its own record, where a guard check reads them
// without loading where they are first.
constexpr int LIMIT_GUARDED_WORDS = 32;

// Room for the cells of the functions shortcuts call: their arguments and refinements, and the
// cell of none after them.
constexpr int LIMIT_SHORTCUT_CELLS = 8;

// The body's series, the frame's size and the words the body looks up. The records live in
// collected memory, so the values they hold stay alive: a native dropped by the script cannot
// be collected and another record made at its address.
struct alignas(16) ShortcutGuard {
    HeldValue held[LIMIT_GUARDED_WORDS];   // the value of each word at start-up
    Value* slots[LIMIT_GUARDED_WORDS];     // where the words resolved at layout epoch slots_epoch
    uint64_t slots_epoch;                  //   (0: not yet)
    uint32_t frame_count;
    int series_count;
    GuardedSeries* series;
    int word_count;
    GuardedWord* words;
    Function* callees[8];  // functions a shortcut calls itself, in its own order
};

// What a shortcut was written for: the argument layout of a script function as a short spec
// (plain arguments and refinements without arguments, read by native_cell), the 24-bit
// checksum (checksum's CRC) of its molded body, and the number of words that body looks up
// outside its frame.
struct ShortcutTarget {
    const char* name;
    const char* spec;
    uint32_t body_checksum;
    int words;
};

// The guard of the function the global word target.name holds, when it is what the shortcut
// was written for, with the function in *out; null otherwise. A body that stores outside its
// frame, or looks up a word that holds no function, gets none.
ShortcutGuard* shortcut_guard_for(const ShortcutTarget& target, Function** out);

// A function a shortcut calls itself where the body calls it: the word the body names it by,
// and the number of arguments the call passes (its refinements not given). A shortcut that
// fills other cells names the native's routine, or the script function's own shortcut, which
// fix what those cells are.
struct ShortcutCallee {
    const char* name;
    int args;
    NativeRoutine routine = nullptr;
    ShortcutRoutine shortcut = nullptr;
};

// Fills guard->callees with the functions the guarded words held at start-up, in the order
// wanted; false when one is missing or not as wanted.
bool shortcut_find_callees(ShortcutGuard* guard, std::initializer_list<ShortcutCallee> wanted);

void shortcut_attach(Function* f, ShortcutGuard* guard, ShortcutRoutine routine);
// Takes the shortcut off a copy of a function record whose body is not the original's: the
// guard was recorded for the original's body, so the copy runs its own. Only the record the
// shortcut was attached to keeps it, which spares every call a check of the body it runs.
void shortcut_detach(Function* f);

// Calls a function whose cells after the first few are none (refinements not given), as a
// call with those arguments gathers it.
Value shortcut_call(Function* fn, std::initializer_list<Value> first);

// Calls fn as shortcut_call does, from where f's body would call it: with f's frame holding the
// argument cells args as the current chain and f's call among the running calls, so that the
// code fn runs (the values of a block reduced) finds unbound words, operators and the maker's
// chain of a function made there as in the body. f's frame has at most CALL_SMALL_CELLS
// cells (see shortcut_frame_fits).
Value shortcut_call_in_frame(const Function* f, const Value* args, Function* fn, std::initializer_list<Value> first);
// Whether a function's frame is small enough for shortcut_call_in_frame.
bool shortcut_frame_fits(const Function* f);

// A frame's end of a call: a return pending from the body is the call's result.
void shortcut_take_return(Value* result);

// Whether each guarded word's slot holds what it held at start-up: the first halves of the
// cells, the type and the function record, are compared whole (so bytes no reader looks at may
// differ, which only sends the call down the script path), all words at once and with one
// branch for all.
template <int WORDS>
[[gnu::always_inline]] inline bool shortcut_words_hold(const ShortcutGuard* guard) {
#ifdef __SSE2__
    __m128i same = _mm_set1_epi8(-1);
    for (int i = 0; i < WORDS; i++) {
        __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(guard->slots[i]));
        __m128i then = _mm_load_si128(reinterpret_cast<const __m128i*>(&guard->held[i].value));
        same = _mm_and_si128(same, _mm_cmpeq_epi8(now, then));
    }
    return _mm_movemask_epi8(same) == 0xffff;
#else
    for (int i = 0; i < WORDS; i++) {
        if (memcmp(guard->slots[i], &guard->held[i].value, 16) != 0) return false;
    }
    return true;
#endif
}

// Until the body is handed out (run, or given to script code by reflection), nothing but the
// function holds its series, so they are as recorded. After that the cells are compared byte
// for byte: a cell stored again with an equal value may differ in bytes no reader looks at,
// which only sends the call down the script path. The guarded words must hold the functions
// they held, in the slots they resolved to at the current layout epoch. Those comparisons of
// the body and the finding of the slots take calls, so they are out of line, in
// shortcut_guard_recheck; a short call of a shortcut (whose guard is most of what it costs)
// needs neither.
enum GuardState { GUARD_FAILS, GUARD_HOLDS, GUARD_TO_RECHECK };

// The checks that take no call, written out in each shortcut for its fixed number of words
// (the loop unrolled).
template <int WORDS>
[[gnu::always_inline]] inline GuardState shortcut_guard_state(const Function* f, const ShortcutGuard* guard) {
    if (f->shortcut_epoch != ctx_layout_epoch) return GUARD_TO_RECHECK;
    return shortcut_words_hold<WORDS>(guard) ? GUARD_HOLDS : GUARD_FAILS;
}

// After GUARD_TO_RECHECK: the body of a function that handed it out compared with the record,
// and the words' slots found again when the layout epoch moved. False when either fails. While
// the body is not handed out, a pass is noted in f->shortcut_epoch, and the calls before the
// next layout change need no recheck.
bool shortcut_guard_recheck(const Function* f, ShortcutGuard* guard);

// Whether the guard holds after GUARD_TO_RECHECK: the rechecks, then the words.
template <int WORDS>
inline bool shortcut_guard_holds_rechecked(const Function* f, ShortcutGuard* guard) {
    return shortcut_guard_recheck(f, guard) && shortcut_words_hold<WORDS>(guard);
}

// Whether the guard holds, with the rechecks when they are due.
template <int WORDS>
[[gnu::always_inline]] inline bool shortcut_guard_holds(const Function* f, ShortcutGuard* guard) {
    GuardState state = shortcut_guard_state<WORDS>(f, guard);
    if (state == GUARD_TO_RECHECK) return shortcut_guard_holds_rechecked<WORDS>(f, guard);
    return state == GUARD_HOLDS;
}
