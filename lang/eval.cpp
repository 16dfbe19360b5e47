// The evaluator's walk: values, words, set-words and the infix lookahead.
//
// Invariants of this file:
// 1. Never hold a Value* into a series or a context across anything that can evaluate: a
//    script can append to the block being walked or to the context being read, and growth
//    moves storage. Hold the series and an index, and copy cells out before evaluating.
// 2. Nothing here restores state on the way out of an error; traps do (see lang/trap.cpp).
// 3. A pending exit (break, return, exit) stops every block walk after its current expression.
#include "lang/eval.h"

#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "lang/call.h"
#include "lang/call_frame.h"
#include "lang/control.h"
#include "lang/eval_walk.h"
#include "lang/mold.h"
#include "lang/native_table.h"
#include "lang/path.h"
#include "natives/arith.h"

// "** not-defined 'name' idx=.. len=.. root?=.. near: ..." on standard error.
static void not_defined_diagnostic(const Value& word, Series* s, uint32_t pos) {
    fflush(stdout);
    fprintf(stderr, "** not-defined '%s' idx=%u len=%u root?=%d near:", word.word.sym->text, pos, s->length,
            ctx_find(g.global, word.word.sym) >= 0 ? 1 : 0);
    int64_t from = static_cast<int64_t>(pos) - 6;
    if (from < 0) from = 0;
    for (int64_t i = from; i <= static_cast<int64_t>(pos) + 5 && i < s->length; i++) {
        fprintf(stderr, " %s", mold_text(s->cells[i], true).c_str());
    }
    fputc('\n', stderr);
}

// The set-word rule: attaches native-table rows and names functions, then stores.
void set_word_assign(const Value& word, const Value& v) {
    if (g.settrace) {
        const char* name = word.word.sym->text;
        if (strcmp(name, "facet-words") == 0 || strcmp(name, "vid-words") == 0 || strcmp(name, "track") == 0) {
            fprintf(stderr, "SET %s wc=%p Current=%p Root=%p\n", name, static_cast<void*>(word.word.binding),
                    static_cast<void*>(g.chain), static_cast<void*>(g.global));
        }
    }
    if (v.type == TYPE_NATIVE && v.func->native_index < 0 && !v.func->is_routine) {
        int row = native_table_find(word.word.sym->text);
        Function* f = v.func;
        f->name = word.word.sym;
        if (row >= 0) {
            f->native_index = row;
            native_set_routine(f, native_table[row].routine);
        }
    } else if (v.type == TYPE_FUNCTION && !v.func->name) {
        v.func->name = word.word.sym;
    }
    word_store(word, v);
}

// The blocks of a conditional at pos, when they are block values written in place with no
// word that may name an operator after the last; else null. The cells stay valid until
// anything evaluates.
static inline Value* conditional_blocks_in_place(uint8_t kind, Series* s, uint32_t pos) {
    int count = control_conditional_blocks(kind);
    uint32_t end = pos + count;
    if (end > s->length) return nullptr;
    // One block or two.
    if (s->cells[pos].type != TYPE_BLOCK || (count == 2 && s->cells[pos + 1].type != TYPE_BLOCK)) return nullptr;
    if (end < s->length && s->cells[end].type == TYPE_WORD && intern_may_name_operator(s->cells[end].word.sym)) {
        return nullptr;
    }
    return &s->cells[pos];
}

// A call of a conditional (if, either, unless) with its arguments from s at *pos. A block
// evaluates to itself, so when the blocks are written in place (and no operator follows the
// last) the chosen one is done straight away; else the native runs.
[[gnu::always_inline]] static inline Value call_conditional(Function* f, Series* s, uint32_t* pos) {
    Value args[3 + 1];  // the condition, one block or two, and one cell of none past the last
    args[0] = *pos < s->length ? eval_expression_at(s, pos) : make_unset();
    if (Value* blocks = conditional_blocks_in_place(f->conditional, s, *pos)) {
        *pos += control_conditional_blocks(f->conditional);
        const Value* chosen = control_conditional_choice(f->conditional, args[0], blocks);
        if (!chosen) return make_none();
        return eval_walk(chosen->series, chosen->index);
    }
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
WALK_STEP static Value call_small_frame(Function* f, Value* args, int cells, uint32_t frame_cells) {
    Value saved[CALL_SMALL_CELLS];
    return call_function_saving(f, args, cells, saved, frame_cells);
}

// A call of f by its route (see CallRoute) with arguments from s at *pos, just past the word or
// path that named f; refs[0..ref_names) are the refinements the path named. The routes of
// gathered calls and of conditionals are taken before this (a conditional here would simply
// run its native).
[[gnu::always_inline]] static inline Value call_by_route(Function* f, Series* s, uint32_t* pos, Symbol* const* refs,
                                                         int ref_names) {
    Value args[CALL_INLINE_CELLS + 1];
    int i = 0;
    // The record's fields are read where they are needed, not kept from before the arguments:
    // what lives across the walks of the arguments has to stay in registers or be saved.
    if (f->args_evaluated) {
        for (; i < f->arg_count; i++) args[i] = *pos < s->length ? eval_expression_at(s, pos) : make_unset();
    } else {
        // Evaluated ones among them are walked here too; call_gather_one takes the others.
        for (; i < f->arg_count; i++) {
            args[i] = f->arg_kinds[i] == ARG_EVALUATED ? (*pos < s->length ? eval_expression_at(s, pos) : make_unset())
                                                       : call_gather_one(f->arg_kinds[i], s, pos);
        }
    }
    // None in the cells of refinements and in the one past the last: most calls have no
    // refinements, and then that one cell is all.
    int cells = f->cell_count;
    args[i] = make_none();
    for (int k = i + 1; k <= cells; k++) args[k] = make_none();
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

// A word whose slot holds a function, or that resolves nowhere; *pos is just past the word.
// Every call checks the depth of the machine stack: a block that reaches itself again does so
// through a call (all, any, reduce ... walk their blocks without a check of their own).
Value eval_word_call(Value* slot, Series* s, uint32_t* pos) {
    note_eval_position(s, *pos - 1);
    check_stack();
    if (!slot) {
        Value word = s->cells[*pos - 1];
        not_defined_diagnostic(word, s, *pos);
        raise_error("not-defined", word.word.sym->text);
    }
    Function* f = slot->func;
    if (f->call_route == ROUTE_GATHERED) return call_gathered(f, s, pos);
    return call_by_route(f, s, pos, nullptr, 0);
}

Value eval_conditional_call(Function* f, Series* s, uint32_t* pos) {
    note_eval_position(s, *pos - 1);
    check_stack();
    return call_conditional(f, s, pos);
}

Value eval_path_call(Function* f, Series* s, uint32_t* pos) {
    check_stack();
    if (f->call_route == ROUTE_GATHERED) return call_gathered(f, s, pos);
    // A conditional has no refinements: those the path named are not its own.
    if (f->call_route == ROUTE_CONDITIONAL) {
        g.path_ref_count = 0;
        return call_conditional(f, s, pos);
    }
    Symbol* refs[LIMIT_PATH_REFINEMENTS];
    int ref_names = call_take_path_refinements(refs);
    return call_by_route(f, s, pos, refs, ref_names);
}

Value eval_set_word(Series* s, uint32_t* pos) { return eval_set_word_here(s, pos); }

// The value types other than words and set-words, taken out of line to keep the common path short.
// A paren, the commonest of them, is walked from its series and index alone, without a copy of
// its whole cell.
Value eval_cell(Series* s, uint32_t* pos) {
    uint32_t at = *pos - 1;
    note_eval_position(s, at);
    if (s->cells[at].type == TYPE_PAREN) {
        Series* paren = s->cells[at].series;
        uint32_t index = s->cells[at].index;
        check_stack();  // the paren may hold itself
        return eval_walk<false>(paren, index);
    }
    const Value cell = s->cells[at];
    switch (cell.type) {
        case TYPE_PATH: return path_evaluate(cell, s, pos);
        case TYPE_SET_PATH: return path_set(cell, s, pos);
        case TYPE_GET_PATH: return path_get(cell);
        default: return simple_evaluate(cell);  // get-words and lit-words
    }
}

Value do_value(Series* s, uint32_t* pos) {
    if (*pos >= s->length) return make_unset();
    return eval_value_at(s, pos);
}

Value do_expression(Series* s, uint32_t* pos) {
    if (*pos >= s->length) return make_unset();
    return eval_expression_at(s, pos);
}

Value do_series(Series* s, uint32_t index, Context* ctx) {
    check_stack();
    Context* saved = g.chain;
    g.chain = ctx;
    Value result = eval_walk(s, index);
    g.chain = saved;
    return result;
}

Value reduce_value(const Value& v) {
    if (v.type != TYPE_BLOCK && v.type != TYPE_PAREN) return v;
    Series* s = v.series;
    Value out = make_block(series_remaining(v) + 1);
    uint32_t pos = v.index;
    while (pos < s->length && g.pending_exit == EXIT_NONE) series_append_value(out.series, eval_expression_at(s, &pos));
    return out;
}

Value simple_evaluate(const Value& v) {
    switch (v.type) {
        case TYPE_WORD:
        case TYPE_GET_WORD: return word_value(v);
        case TYPE_LIT_WORD: {
            Value w = v;
            w.type = TYPE_WORD;
            return w;
        }
        case TYPE_PAREN: return do_series(v.series, v.index, g.chain);
        default: return v;
    }
}

Value do_one(const Value& v) {
    Series* s = series_new(KIND_VALUES, 1);
    series_append_value(s, v);
    return do_series(s, 0, g.chain);
}
