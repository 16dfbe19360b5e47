// Function values and calls: making functions from specs, gathering arguments at a call site,
// and invoking natives and functions with their frames.
#pragma once


#include "core/assert.h"
#include "core/function.h"
#include "core/series.h"
#include "core/state.h"
#include "ffi/routine.h"

// A function! record made from a spec and a body (the body is bound to the frame in place).
Function* make_function(const Value& spec, const Value& body);
// A native! record made from a spec (native, action, op and routine): not attached to a row.
Function* make_native_record(const Value& spec);
// Calls f with arguments gathered from s after *pos (the function's word or path was just
// consumed); advances *pos past the arguments. refs[0..ref_names) are the refinements a path
// named.
Value call_gathered(Function* f, Series* s, uint32_t* pos, Symbol* const* refs, int ref_names);
// Functions and natives with at most this many argument cells have their arguments gathered by
// the evaluator's call of a word itself, through the inline expression walk (see
// eval_word_call).
enum { CALL_INLINE_CELLS = 16 };
// make reads up to this many argument cells however few its own argument block names (the
// type, the block to make from and, for routine!, a library and a name): every call through
// call_with_args has at least that many.
enum { CALL_MAKE_CELLS = 4 };
// Sets f->call_route and f->args_evaluated from the fields they depend on: a function's maker
// calls it, and so does every change of them afterwards (a routine attached, a shortcut, a
// table row).
void call_route_update(Function* f);
// After the plain arguments of a call: the refinements a path named (refs[0..ref_names)), then
// the refinement values that follow in the block, with their arguments, into the cells of args.
void call_gather_refinements(Function* f, Value* args, Symbol* const* refs, int ref_names, Series* s,
                             uint32_t* pos);
// One plain argument of the given ArgKind from s at *pos; unset at the end of the block.
Value call_gather_one(uint8_t kind, Series* s, uint32_t* pos);
// Runs a script function's body with its frame holding the argument cells (no shortcut tried).
Value call_function(Function* f, Value* args, int count);
// Raises native-not-implemented with the record's name.
[[noreturn]] void call_not_implemented(const Function* f);
// Runs a native's routine as the current native; the record has a routine.
inline Value call_native(Function* f, Value* args, int count) {
    ASSERT(f->routine, "a native called without its routine");
    Function* previous = g.current_native;
    g.current_native = f;
    Value result{};
    f->routine(&result, args, count);
    g.current_native = previous;
    return result;
}
// Runs a script function that has a shortcut: the shortcut, or the body when the shortcut
// declines. Every path returns the one named result, so an inlined call fills its caller's
// result cell directly rather than a copy of it.
inline Value call_shortcut_or_body(Function* f, Value* args, int count) {
    Value result;
    if (!f->shortcut(f, &result, args, count)) result = call_function(f, args, count);
    return result;
}
// Calls f with argument cells gathered by the caller: count cells, and one more cell of none
// after them. A native gets its routine from a table row (registration or the set-word rule),
// or, for the few support natives start-up registers outside the table, directly; a spec that
// never met a row has none. A script function tries its shortcut first.
inline Value call_invoke(Function* f, Value* args, int count) {
    if (f->is_routine) return routine_call(f, args, count);
    if (f->is_native) {
        if (!f->routine) call_not_implemented(f);
        return call_native(f, args, count);
    }
    if (f->shortcut) return call_shortcut_or_body(f, args, count);
    return call_function(f, args, count);
}
// Calls f directly with prepared argument cells (missing cells read as none).
Value call_with_args(Function* f, const Value* args, int count);
// Calls an operator (an infix native) with its two operands, as call_with_args would. (The
// evaluator applies operators on two integers itself, see natives/arith.h.)
Value call_operator(Function* op, const Value& left, const Value& right);
// Binds every word!, set-word! and get-word! in a block (any depth of blocks, parens, paths)
// whose name ctx holds to ctx; with all set, binds every such word whatever its name.
void bind_block(Series* s, uint32_t from, Context* ctx, bool all);

// natives
void n_func(Value* result, Value* args, int count);
void n_does(Value* result, Value* args, int count);
void n_native(Value* result, Value* args, int count);
void n_return(Value* result, Value* args, int count);
void n_exit(Value* result, Value* args, int count);
void n_infix(Value* result, Value* args, int count);
void n_apply(Value* result, Value* args, int count);
void n_returns_first_arg(Value* result, Value* args, int count);
void n_returns_none(Value* result, Value* args, int count);
