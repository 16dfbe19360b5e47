// All interpreter state in one record. There is one interpreter thread and nothing is locked.
#pragma once

#include <cstdint>

#include "core/error.h"
#include "core/limits.h"
#include "core/value.h"

struct Function;
struct Symbol;

// EXIT_INTERRUPT is set by Ctrl-C (lang/interrupt.h): only the top-level trap takes it.
enum PendingExit { EXIT_NONE = 0, EXIT_BREAK = 1, EXIT_RETURN = 2, EXIT_INTERRUPT = 3 };

// A running call of a script function: its frame and the chain it was called from.
struct RunningCall {
    Context* frame;
    Context* caller_chain;
};

struct State {
    Context* global;          // the global context; created first, lives forever
    Context* chain;           // current chain: where unbound lookups start; every changer restores it
    int pending_exit;         // PendingExit; set by break/return/exit, cleared by loops, calls and traps
    Value exit_value;         // return value travelling with EXIT_RETURN
    Series* eval_block;       // evaluation position: the block last walked (for diagnostics)
    uint32_t eval_index;      //   and the index of the value being evaluated there
    Function* current_native; // the native whose routine runs now; the call restores it
    int trap_depth;           // error traps active (console, module, try, attempt); traps restore it
    int catch_depth;          // catch points active; catch and traps restore it
    RaisedError error;        // the raised error state; persists until the next raise
    Value thrown;             // value travelling to a catch point
    long loop_limit;          // Z2_LOOP_LIMIT (0 = none), read on first use
    bool loop_limit_read;     //   whether it has been read
    bool settrace;            // Z2_SETTRACE is set
    void (*trace_error)();    // writes the trace line of a raised error before it unwinds (set at
                              //   start-up when Z2_TRACE is set), else null
    bool reference_walk;      // Z2_REFERENCE_WALK is set: the tree walk alone, no fast path (see
                              //   lang/eval.h); read once at start-up, before any native is made
    uintptr_t stack_limit;    // deepest machine stack address calls may reach, or 0 (no check)
    Value collect_target;     // block that `keep` appends to inside `collect`; collect restores it
    RunningCall* calls;       // running script-function calls, innermost last (collected memory)
    int call_depth;           //   entries in use; a call restores it on return, traps on errors
    int call_capacity;        //   room in calls
};

extern State g;

// Reads Z2_LOOP_LIMIT into the state; loop_limit calls it once.
long loop_limit_read_env();
// The loop limit from Z2_LOOP_LIMIT, read once (0 means none).
inline long loop_limit() { return g.loop_limit_read ? g.loop_limit : loop_limit_read_env(); }
[[noreturn]] void raise_stack_overflow();
// Raises stack-overflow when the machine stack used since start-up nears its limit.
inline void check_stack() {
    if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < g.stack_limit) raise_stack_overflow();
}
// Sets the depth check's limit from the address of a variable at the interpreter's start.
inline void set_stack_base(uintptr_t base) { g.stack_limit = base - LIMIT_STACK_BYTES; }
