// Conditionals, block evaluation and the small evaluation natives. Every walk over a block
// stops once an exit (break, return, exit) is pending, as the evaluator's own walk does.
#include "lang/control.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "core/state.h"
#include "lang/call.h"
#include "lang/eval.h"
#include "lang/eval_walk.h"
#include "lang/load.h"
#include "lang/native_specs.h"
#include "natives/compare.h"

// A body as the conditionals, case, switch and collect run it: a block or paren is walked where
// it stands with the current chain (as do_series with g.chain walks it, without the call); any
// other value is itself.
static Value control_do_body(const Value& body) {
    if (body.type != TYPE_BLOCK && body.type != TYPE_PAREN) return body;
    check_stack();  // the block may hold the native itself
    return eval_walk(body.series, body.index);
}

// ---- conditionals -------------------------------------------------------------------------

// The natives do the body the conditional's rule chooses from their argument cells, as the
// evaluator does with blocks written in place.
static void run_conditional(Conditional kind, Value* result, Value* args) {
    const Value* chosen = control_conditional_choice(kind, args[0], &args[1]);
    *result = chosen ? control_do_body(*chosen) : make_none();
}

void n_if(Value* result, Value* args, int count) { run_conditional(CONDITIONAL_IF, result, args); }

void n_either(Value* result, Value* args, int count) { run_conditional(CONDITIONAL_EITHER, result, args); }

void n_unless(Value* result, Value* args, int count) { run_conditional(CONDITIONAL_UNLESS, result, args); }

Conditional control_conditional_of(const Function* f, uint8_t kind) {
    if (kind == CONDITIONAL_NONE || f->infix || f->ref_count != 0) return CONDITIONAL_NONE;
    if (f->arg_count != 1 + control_conditional_blocks(kind)) return CONDITIONAL_NONE;
    for (int i = 0; i < f->arg_count; i++) {
        if (f->arg_kinds[i] != ARG_EVALUATED) return CONDITIONAL_NONE;
    }
    return static_cast<Conditional>(kind);
}

// A case action: a block or paren is done, any other value simply evaluated (a word gives its
// value without being called).
static Value case_action(const Value& action) {
    if (action.type == TYPE_BLOCK || action.type == TYPE_PAREN) return control_do_body(action);
    return simple_evaluate(action);
}

void n_case(Value* result, Value* args, int count) {
    *result = make_none();
    if (args[0].type != TYPE_BLOCK) return;
    bool all = native_flag(args, count, native_cell(SPEC_CASE, "/all"));
    Series* s = args[0].series;
    uint32_t pos = args[0].index;
    while (pos < s->length && g.pending_exit == EXIT_NONE) {
        Value condition = eval_expression_at(s, &pos);
        if (g.pending_exit != EXIT_NONE) return;
        if (pos >= s->length) {
            // A condition with no action after it is itself the result when true.
            if (is_true(condition)) *result = condition;
            return;
        }
        Value action = s->cells[pos++];
        if (!is_true(condition)) continue;
        *result = case_action(action);
        if (!all) return;
    }
}

// The name of a word or datatype without a final "!", for the datatype matching of switch.
static std::string bare_type_name(const char* name) {
    size_t n = strlen(name);
    if (n > 0 && name[n - 1] == '!') n--;
    return std::string(name, n);
}

// A datatype value matches a word whose name is the datatype's name, with or without the
// final "!" and without regard to letter case.
static bool datatype_names_word(const Value& datatype, const Value& word) {
    if (datatype.type != TYPE_DATATYPE || !is_any_word(word.type)) return false;
    return strcasecmp(bare_type_name(type_name(datatype.datatype)).c_str(),
                      bare_type_name(word.word.sym->text).c_str()) == 0;
}

static bool switch_matches(const Value& value, const Value& candidate) {
    return compare_equal(value, candidate, false) || datatype_names_word(candidate, value) ||
           datatype_names_word(value, candidate);
}

void n_switch(Value* result, Value* args, int count) {
    const Value& value = args[0];
    const Value& cases = args[1];
    if (cases.type == TYPE_BLOCK || cases.type == TYPE_PAREN) {
        bool matched = false;
        for (uint32_t i = cases.index; i < cases.series->length; i++) {
            Value candidate = cases.series->cells[i];
            if (candidate.type == TYPE_BLOCK || candidate.type == TYPE_PAREN) {
                if (matched) {
                    *result = control_do_body(candidate);
                    return;
                }
            } else if (!matched && switch_matches(value, candidate)) {
                matched = true;
            }
        }
    }
    bool fallback = native_flag(args, count, native_cell(SPEC_SWITCH, "/default"));
    *result = fallback ? case_action(args[native_cell(SPEC_SWITCH, "default-case")]) : make_none();
}

void n_all(Value* result, Value* args, int count) {
    const Value& block = args[0];
    if (block.type != TYPE_BLOCK && block.type != TYPE_PAREN) {
        *result = block;
        return;
    }
    Series* s = block.series;
    uint32_t pos = block.index;
    Value last = make_none();
    while (pos < s->length && g.pending_exit == EXIT_NONE) {
        last = eval_expression_at(s, &pos);
        if (!is_true(last)) {
            last = make_none();
            break;
        }
    }
    *result = last;
}

void n_any(Value* result, Value* args, int count) {
    const Value& block = args[0];
    if (block.type != TYPE_BLOCK && block.type != TYPE_PAREN) {
        *result = block;
        return;
    }
    Series* s = block.series;
    uint32_t pos = block.index;
    *result = make_none();
    while (pos < s->length && g.pending_exit == EXIT_NONE) {
        Value v = eval_expression_at(s, &pos);
        if (is_true(v)) {
            *result = v;
            return;
        }
    }
}

// ---- block evaluation ---------------------------------------------------------------------

void n_do(Value* result, Value* args, int count) {
    const Value v = args[0];
    switch (v.type) {
        case TYPE_STRING: *result = do_block(load_text(series_text(v.series, v.index), nullptr), g.chain); return;
        case TYPE_BLOCK:
        case TYPE_PAREN: *result = do_block(v, g.chain); return;
        case TYPE_FILE: *result = do_block(load_script_value(v, nullptr), g.chain); return;
        case TYPE_FUNCTION:
        case TYPE_NATIVE:
        case TYPE_ROUTINE: {
            Value none = make_none();
            *result = call_with_args(v.func, &none, 0);
            return;
        }
        default: *result = v; return;
    }
}

void n_reduce(Value* result, Value* args, int count) { *result = reduce_value(args[0]); }

// Every element from the head of the series; a paren is done and its result appended (a block
// of exactly one value appends that value); nested blocks are not searched.
void n_compose(Value* result, Value* args, int count) {
    const Value source = args[0];
    if (source.type != TYPE_BLOCK && source.type != TYPE_PAREN) {
        *result = source;
        return;
    }
    Series* s = source.series;
    Value out = make_block(s->length + 1);
    for (uint32_t i = 0; i < s->length; i++) {
        Value e = s->cells[i];  // a copy: the paren may change the series it sits in
        if (e.type != TYPE_PAREN) {
            series_append_value(out.series, e);
            continue;
        }
        Value r = do_block(e, g.chain);
        if (r.type == TYPE_BLOCK && series_remaining(r) == 1) r = r.series->cells[r.index];
        series_append_value(out.series, r);
    }
    *result = out;
}

void n_collect(Value* result, Value* args, int count) {
    Value outer = g.collect_target;
    g.collect_target = make_block();
    control_do_body(args[0]);
    *result = g.collect_target;
    g.collect_target = outer;
}

void n_keep(Value* result, Value* args, int count) {
    if (g.collect_target.type == TYPE_BLOCK) series_append_value(g.collect_target.series, args[0]);
    *result = args[0];
}

void n_break(Value* result, Value* args, int count) {
    g.pending_exit = EXIT_BREAK;
    *result = make_none();
}

// ---- other evaluation natives -------------------------------------------------------------

void n_new_line_q(Value* result, Value* args, int count) { *result = make_logic(false); }

void n_script_q(Value* result, Value* args, int count) { *result = make_logic(true); }
