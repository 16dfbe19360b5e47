// The evaluator: walks a block from left to right, one expression at a time, with infix
// lookahead; words are looked up when they are evaluated.
//
// The tree walk (lang/eval_walk.h, lang/eval.cpp, lang/call.cpp) is the reference for every
// fast path beside it: the plans of short blocks (lang/plan.h), the native shortcuts of base
// functions (lang/shortcut.cpp), operators on two integers and conditionals with their blocks
// written in place, which the walk works out without their natives. Each must give the values,
// effects and errors the tree walk gives. With Z2_REFERENCE_WALK set (read once at start-up,
// into g.reference_walk) none of them is ever made: no plan is decoded, no shortcut attached,
// and native records get no IntegerOp and no Conditional. A normal run never reads the flag
// on a walk. tests/lang/walk_reference_test.py compares the two on generated scripts.
#pragma once

#include "core/context.h"
#include "core/series.h"
#include "core/state.h"

// Evaluates a block (or paren) from its index to its end with ctx as the current chain;
// the value of the last expression, or unset for an empty block. Stops early while an exit
// is pending. The chain is restored on the normal path only (traps restore it on errors).
Value do_series(Series* s, uint32_t index, Context* ctx);
inline Value do_block(const Value& block, Context* ctx) { return do_series(block.series, block.index, ctx); }
// One expression at *pos with infix lookahead; advances *pos past it.
Value do_expression(Series* s, uint32_t* pos);
// Calls f, reached by a path whose later words (refs[0..ref_names)) are its refinements, with
// its arguments from s at *pos, just past the path.
Value eval_path_call(Function* f, Series* s, uint32_t* pos, Symbol* const* refs, int ref_names);
// The rest of a walk from pos, just past a value `left` that began an expression: its infix
// operators, then the expressions after it. For a walk that leaves a plan midway (lang/plan.h).
[[gnu::noinline]] Value eval_walk_rest(Series* s, uint32_t pos, Value left);
// Exactly one value at *pos (no infix lookahead); advances *pos.
Value do_value(Series* s, uint32_t* pos);
// A block or paren: a new block of the value of each expression. Other values: themselves.
Value reduce_value(const Value& v);
// The value of a single value taken alone: words looked up (not called), lit-words become
// words, parens done; everything else is itself.
Value simple_evaluate(const Value& v);
// Evaluates a single value as if it were the only element of a block.
Value do_one(const Value& v);
// The block from index to its end with the current chain, as do_series walks it but without
// changing the chain or checking the stack: the inline walk of lang/eval_walk.h, for callers
// outside the evaluator (parens in parse rules).
Value eval_walk_here(Series* s, uint32_t index);

// Where the lookup of a word starts: its binding, else the chain (the current chain unless
// given). Every lookup of a word's value and every loop-variable store starts here.
inline Context* word_lookup_start(const Value& word, Context* chain = g.chain) {
    return word.word.binding ? word.word.binding : chain;
}
// The slot a word resolves to (see word_lookup_start), or null.
inline Value* word_slot(const Value& word) { return ctx_resolve_cached(word_lookup_start(word), word.word.sym); }
// The value of a word; raises not-defined (without the diagnostic line) when unresolvable.
inline Value word_value(const Value& word) {
    Value* slot = word_slot(word);
    if (!slot) raise_error("not-defined", word.word.sym->text);
    return *slot;
}
// Stores a loop variable: bound words from their binding through the parents (appended to the
// binding context when absent), unbound ones along the current chain (else its first context).
// loop_var_slot gives the slot, appending one (of none) when absent; a store of a value that
// can be an operator goes through loop_var_store, which marks its name.
inline Value* loop_var_slot(const Value& word) {
    Context* start = word_lookup_start(word);
    if (Value* slot = ctx_resolve_cached(start, word.word.sym)) return slot;
    return ctx_slot(start, ctx_append(start, word.word.sym, make_none()));
}
inline void loop_var_store(const Value& word, const Value& v) { ctx_store(loop_var_slot(word), word.word.sym, v); }
