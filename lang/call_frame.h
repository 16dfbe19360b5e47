// Running a script function's body in its frame: the frame's values are saved on the machine
// stack and put back after the body, and the arguments go straight into their slots. Written
// out where calls are made most: in the evaluator's call of a word (see lang/eval.cpp) and in
// call_function. The invariants at the top of lang/eval.cpp hold here.
#pragma once

#include "core/context.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/eval_walk.h"

// Frames and argument arrays up to this many cells live in fixed arrays on the machine stack;
// larger ones in room allocated there by size.
enum { CALL_SMALL_CELLS = 8 };

// Doubles the room for running calls.
void call_grow_running_calls();

inline void call_push_running(Context* frame, Context* caller_chain) {
    if (g.call_depth == g.call_capacity) call_grow_running_calls();
    g.calls[g.call_depth++] = RunningCall{frame, caller_chain};
}

// Copies a frame's cells, in 16-byte halves: frames are small, and a call of memcpy would cost
// more than the copy itself for a cell or two.
[[gnu::always_inline]] inline void call_copy_frame_cells(Value* to, const Value* from, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) to[i] = cell_copy(from[i]);
}

// Runs f's body (f is a script function) with count argument cells; saved has room for the
// frame's cells, of which there are saved_count. The caller checks the machine stack, and marks
// the body handed out when f has a shortcut: a call at a word has done the one and needs not the
// other (its route says f has no shortcut).
WALK_STEP Value call_function_saving(Function* f, Value* args, int count, Value* saved, uint32_t saved_count) {
    Context* frame = f->frame;
    Value* values = frame->values;
    call_copy_frame_cells(saved, values, saved_count);
    // The slot numbers are read once: a store of a cell could otherwise be taken to change them.
    const int32_t* slots = f->cell_slot;
    for (int k = 0; k < count; k++) ctx_store(&values[slots[k]], frame->names[slots[k]], args[k]);

    Context* caller_chain = g.chain;
    int depth = g.call_depth;
    call_push_running(frame, caller_chain);
    Value result = make_none();
    if (is_any_block(f->body.type)) {
        g.chain = frame;
        result = eval_walk(f->body.series, f->body.index);
    }
    g.call_depth = depth;
    // The body may have grown the frame (moving its values) or appended to it.
    values = frame->values;
    call_copy_frame_cells(values, saved, saved_count);
    if (frame->count > saved_count) ctx_truncate(frame, saved_count);
    g.chain = caller_chain;

    if (g.pending_exit == EXIT_RETURN) {
        g.pending_exit = EXIT_NONE;
        result = g.exit_value;
        g.exit_value = make_none();
    }
    return result;
}
