// The calls a walk makes of the functions its words name, after the plain arguments: the
// conditionals the evaluator runs itself, and the call of a function by its route. Shared by the
// tree walk (lang/eval.cpp) and the walk of plans (lang/plan.cpp), which gather the
// arguments each in their own way. The invariants at the top of lang/eval.cpp hold here.
#pragma once

#include "core/state.h"
#include "lang/call.h"
#include "lang/call_frame.h"
#include "lang/control.h"
#include "lang/eval_walk.h"

// The blocks of a conditional at pos, when they are block values written in place with no
// word that may name an operator after the last; else null. The cells stay valid until
// anything evaluates.
inline Value* conditional_blocks_in_place(uint8_t kind, Series* s, uint32_t pos) {
    int count = control_conditional_blocks(kind);
    uint32_t end = pos + count;
    if (end > s->length) return nullptr;
    // One block or two.
    if (s->cells[pos].type != TYPE_BLOCK || (count == 2 && s->cells[pos + 1].type != TYPE_BLOCK)) return nullptr;
    if (end < s->length && may_name_operator(s->cells[end])) return nullptr;
    return &s->cells[pos];
}

// A call of a conditional (if, either, unless) whose condition has been evaluated, with the
// rest of its arguments from s at *pos. A block evaluates to itself, so when the blocks are
// written in place (and no operator follows the last) the chosen one is done straight away;
// else the native runs.
// The value of a conditional whose blocks are written in place at `blocks`.
[[gnu::always_inline]] inline Value call_conditional_in_place(Function* f, const Value& condition,
                                                              const Value* blocks) {
    const Value* chosen = control_conditional_choice(f->conditional, condition, blocks);
    if (!chosen) return make_none();
    return eval_walk(chosen->series, chosen->index);
}

[[gnu::always_inline]] inline Value call_conditional_rest(Function* f, const Value& condition, Series* s,
                                                          uint32_t* pos) {
    if (Value* blocks = conditional_blocks_in_place(f->conditional, s, *pos)) {
        *pos += control_conditional_blocks(f->conditional);
        return call_conditional_in_place(f, condition, blocks);
    }
    Value args[3 + 1];  // the condition, one block or two, and one cell of none past the last
    args[0] = condition;
    int i = 1;
    for (; i < f->arg_count; i++) args[i] = *pos < s->length ? eval_expression_at(s, pos) : make_unset();
    args[i] = make_none();
    return call_native(f, args, f->cell_count);
}

// Runs a script function without a shortcut whose frame fits the fixed array. An optimised
// build writes it out in its callers (the calls at a word and through a path); an unoptimised
// one (the sanitizer build) keeps it apart, so that the saved cells take room on the machine
// stack only for calls of script functions, not for every call, and deep recursion fits that
// build's stack.
WALK_STEP Value call_small_frame(Function* f, Value* args, int cells, uint32_t frame_cells) {
    Value saved[CALL_SMALL_CELLS];
    return call_function_saving(f, args, cells, saved, frame_cells);
}

// A call of f by its route (see CallRoute) whose `plain` plain arguments are in args, the rest
// of its arguments from s at *pos; refs[0..ref_names) are the refinements a path named. args
// has room for CALL_INLINE_CELLS + 1 cells. The routes of gathered calls and of conditionals are
// taken before this (a conditional here would simply run its native).
[[gnu::always_inline]] inline Value call_route_rest(Function* f, Value* args, int plain, Series* s, uint32_t* pos,
                                                    Symbol* const* refs, int ref_names) {
    // None in the cells of refinements and in the one past the last; a script function without
    // refinements reads neither.
    int cells = f->cell_count;
    if (cells != plain || f->call_route != ROUTE_SCRIPT) {
        for (int k = plain; k <= cells; k++) args[k] = make_none();
    }
    if (ref_names || (f->ref_count && *pos < s->length && s->cells[*pos].type == TYPE_REFINEMENT)) {
        call_gather_refinements(f, args, refs, ref_names, s, pos);
    }
    switch (f->call_route) {
        case ROUTE_SCRIPT: {
            uint32_t frame_cells = f->frame->count;
            if (frame_cells <= CALL_SMALL_CELLS) return call_small_frame(f, args, cells, frame_cells);
            return call_function(f, args, cells);
        }
        case ROUTE_SHORTCUT: return call_shortcut_or_body(f, args, cells);
        default: return call_native(f, args, cells);
    }
}
