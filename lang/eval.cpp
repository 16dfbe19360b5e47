// The evaluator's walk: values, words, set-words and the infix lookahead.
//
// Invariants of the walk: of this file and of the walk's own headers, which natives/ and
// ports/ never include (they have lang/eval.h): eval_walk.h, eval_call.h, call_frame.h,
// walk_step.h and plan.h. Each rule of the walk (where a word's lookup starts, the slot a
// set-word stores into, the operator a word names to the infix lookahead) is written once, in
// lang/eval.h and lang/eval_walk.h, and the fast paths call it.
// 1. Never hold a Value* into a series or a context across anything that can evaluate: a
//    script can append to the block being walked or to the context being read, and growth
//    moves storage. Hold the series and an index, and copy cells out before evaluating.
// 2. Nothing here restores state on the way out of an error; traps do (see lang/trap.cpp).
// 3. A pending exit (break, return, exit) stops every block walk after its current expression.
// A block's plan (lang/plan.h) does hold slots of contexts across evaluation, but follows them
// only while the context layout it resolved them in holds, and a layout change is the only
// thing that moves a slot.
#include "lang/eval.h"

#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "lang/call.h"
#include "lang/diagnostic.h"
#include "lang/eval_call.h"
#include "lang/native_table.h"
#include "lang/path.h"
#include "natives/arith.h"

// "** not-defined 'name' idx=.. len=.. root?=.. near: ..." on standard error.
static void not_defined_diagnostic(const Value& word, Series* s, uint32_t pos) {
    fflush(stdout);
    fprintf(stderr, "** not-defined '%s' idx=%u len=%u root?=%d near:", word.word.sym->text, pos, s->length,
            ctx_find(g.global, word.word.sym) >= 0 ? 1 : 0);
    diagnostic_write_near(s, pos);
}

// The names whose stores the set-word trace (Z2_SETTRACE) reports.
static const char* const TRACED_SET_WORDS[] = {"facet-words", "vid-words", "track"};

// "SET name wc=.. Current=.. Root=.." on standard error for a store of a traced name.
static void set_word_trace(const Value& word) {
    const char* name = word.word.sym->text;
    for (const char* traced : TRACED_SET_WORDS) {
        if (strcmp(name, traced) != 0) continue;
        fprintf(stderr, "SET %s wc=%p Current=%p Root=%p\n", name, static_cast<void*>(word.word.binding),
                static_cast<void*>(g.chain), static_cast<void*>(g.global));
        return;
    }
}

// The set-word rule: attaches native-table rows and names functions, then stores.
void set_word_assign(const Value& word, const Value& v) {
    if (g.settrace) set_word_trace(word);
    if (v.type == TYPE_NATIVE && v.func->native_index < 0 && !v.func->is_routine) {
        int row = native_row_of(word.word.sym);
        Function* f = v.func;
        f->name = word.word.sym;
        if (row >= 0) {
            f->native_index = row;
            native_attach_row(f, row);
        }
    } else if (v.type == TYPE_FUNCTION && !v.func->name) {
        v.func->name = word.word.sym;
    }
    word_store(word, v);
}

// A call of a conditional with its arguments from s at *pos.
[[gnu::always_inline]] static inline Value call_conditional(Function* f, Series* s, uint32_t* pos) {
    Value condition = *pos < s->length ? eval_expression_at(s, pos) : make_unset();
    return call_conditional_rest(f, condition, s, pos);
}

// A call of f by its route with arguments from s at *pos, just past the word or path that named
// f; refs[0..ref_names) are the refinements the path named.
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
    return call_route_rest(f, args, i, s, pos, refs, ref_names);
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
    if (f->call_route == ROUTE_GATHERED) return call_gathered(f, s, pos, nullptr, 0);
    return call_by_route(f, s, pos, nullptr, 0);
}

Value eval_conditional_call(Function* f, Series* s, uint32_t* pos) {
    note_eval_position(s, *pos - 1);
    check_stack();
    return call_conditional(f, s, pos);
}

Value eval_path_call(Function* f, Series* s, uint32_t* pos, Symbol* const* refs, int ref_names) {
    check_stack();
    if (f->call_route == ROUTE_GATHERED) return call_gathered(f, s, pos, refs, ref_names);
    // A conditional has no refinements: those the path named are not its own.
    if (f->call_route == ROUTE_CONDITIONAL) return call_conditional(f, s, pos);
    return call_by_route(f, s, pos, refs, ref_names);
}

Value eval_set_word(Series* s, uint32_t* pos) { return eval_set_word_here(s, pos); }

Value eval_walk_rest(Series* s, uint32_t pos, Value left) {
    eval_infix_rest(&left, s, &pos);
    return eval_walk_from(s, pos, left);
}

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

Value eval_walk_here(Series* s, uint32_t index) { return eval_walk(s, index); }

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
