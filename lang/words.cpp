// Words and contexts as scripts see them.
#include "lang/words.h"

#include <vector>

#include "core/context.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/eval.h"
#include "lang/object.h"

// Reads, writes and rebinds the slots that words name, and takes objects and functions apart into
// blocks. A word reaches its value through its binding: the natives that read or unset go through
// word_slot, while set_one resolves the slot itself and can append a missing one. The binding
// natives change where later lookups start, and the reflection natives share object_fields.
// Arguments of an unsuitable type raise no error here; they give none, false, an empty block or
// the argument back.
void n_get(Value* result, Value* args, int count) {
    const Value& v = args[0];
    *result = make_none();
    if (is_any_word(v.type)) {
        // A slot holding unset is copied out as unset; none stands only for a word without a slot.
        if (Value* slot = word_slot(v)) *result = *slot;
    } else if (v.type == TYPE_OBJECT && count > 1 && is_any_word(args[1].type)) {
        int32_t slot = ctx_find(v.object, args[1].word.sym);
        if (slot >= 0) *result = v.object->values[slot];
    }
}

// set through the word's binding and its parents, else append to the binding context (or global).
static void set_one(const Value& word, const Value& v) {
    Value* slot = ctx_resolve(word_lookup_start(word), word.word.sym);
    if (slot) {
        ctx_store(slot, word.word.sym, v);
    } else {
        // Reached only when no context on the lookup path has the word, so an existing outer
        // variable is changed, not shadowed.
        ctx_append(word.word.binding ? word.word.binding : g.global, word.word.sym, v);
    }
}

void n_set(Value* result, Value* args, int count) {
    const Value& target = args[0];
    const Value& value = args[1];
    *result = value;
    if (is_any_word(target.type)) {
        set_one(target, value);
    } else if (is_any_block(target.type) && is_any_block(value.type)) {
        uint32_t n = series_remaining(target);
        uint32_t m = series_remaining(value);
        // The shorter block decides: set [a b c] [1 2] sets a and b and leaves c as it was.
        for (uint32_t i = 0; i < n && i < m; i++) {
            Value word = target.series->cells[target.index + i];
            // A cell that is not a word still uses up its value: [a 5 b] with [1 2 3] gives a 1
            // and b 3.
            if (is_any_word(word.type)) set_one(word, value.series->cells[value.index + i]);
        }
    }
}

// A slot holding none counts as a value; only a missing slot or an unset one gives false.
void n_value_q(Value* result, Value* args, int count) {
    Value* slot = is_any_word(args[0].type) ? word_slot(args[0]) : nullptr;
    *result = make_logic(slot && slot->type != TYPE_UNSET);
}

void n_unset(Value* result, Value* args, int count) {
    if (is_any_word(args[0].type)) {
        // The slot stays in its context with its value cleared, so a later set finds it again
        // there.
        if (Value* slot = word_slot(args[0])) *slot = make_unset();
    }
    *result = make_unset();
}

void n_in(Value* result, Value* args, int count) {
    if (args[0].type != TYPE_OBJECT || args[1].type != TYPE_WORD) {
        *result = make_none();
        return;
    }
    *result = make_word(TYPE_WORD, args[1].word.sym, args[0].object);
}

static void bind_object(Context* obj, Context* target, std::vector<Context*>* seen) {
    // Objects can reach each other in a ring through their fields; without this check the
    // recursion would not end.
    for (Context* c : *seen) {
        if (c == obj) return;
    }
    // Entered before the fields are walked, so a field that leads straight back here stops at
    // once.
    seen->push_back(obj);
    for (uint32_t i = 0; i < obj->count; i++) {
        const Value& field = obj->values[i];
        if (field.type == TYPE_BLOCK || field.type == TYPE_PAREN) {
            bind_block(field.series, field.index, target, true);
        } else if (field.type == TYPE_FUNCTION && field.func->body.type == TYPE_BLOCK) {
            const Value body = function_body_handed_out(field.func);
            bind_block(body.series, body.index, target, true);
        } else if (field.type == TYPE_OBJECT) {
            bind_object(field.object, target, seen);
        }
    }
}

void n_bind(Value* result, Value* args, int count) {
    const Value& words = args[0];
    const Value& where = args[1];
    *result = words;
    Context* target = is_any_word(where.type) ? where.word.binding : where.type == TYPE_OBJECT ? where.object : nullptr;
    // A word without a binding gives no target, and the first argument is returned unchanged.
    if (!target) return;
    if (words.type == TYPE_BLOCK || words.type == TYPE_PAREN) {
        // The block's own series is bound, from its current index on, so other values sharing that
        // series see the change.
        bind_block(words.series, words.index, target, true);
    } else if (words.type == TYPE_OBJECT) {
        std::vector<Context*> seen;
        bind_object(words.object, target, &seen);
    } else if (is_any_word(words.type) && words.type != TYPE_LIT_WORD && words.type != TYPE_REFINEMENT) {
        // A single word has no series to change, so the new binding goes on the returned value.
        result->word.binding = target;
    }
}

void n_use(Value* result, Value* args, int count) {
    Context* scope = ctx_new(g.chain);
    const Value& vars = args[0];
    if (is_any_block(vars.type)) {
        for (uint32_t i = vars.index; i < vars.series->length; i++) {
            // Cells of other types, set-words included, are passed over and get no local slot.
            const Value& w = vars.series->cells[i];
            if (w.type == TYPE_WORD) ctx_append(scope, w.word.sym, make_unset());
        }
    } else if (vars.type == TYPE_WORD) {
        ctx_append(scope, vars.word.sym, make_unset());
    }
    *result = is_any_block(args[1].type) ? do_block(args[1], scope) : args[1];
}

// Fields of an object except `self`, as words, values, or set-word/value pairs.
enum FieldsAs { FIELD_WORDS, FIELD_VALUES, FIELD_PAIRS };

static Value object_fields(Context* c, FieldsAs as) {
    // Pairs take two cells per field: three fields, one of them self, ask for 3 * 2 + 1 = 7 cells
    // and fill 4.
    Value block = make_block(c->count * (as == FIELD_PAIRS ? 2 : 1) + 1);
    for (uint32_t i = 0; i < c->count; i++) {
        if (object_is_self(c->names[i])) continue;
        if (as != FIELD_VALUES) {
            series_append_value(block.series, make_word(as == FIELD_WORDS ? TYPE_WORD : TYPE_SET_WORD, c->names[i]));
        }
        if (as != FIELD_WORDS) series_append_value(block.series, c->values[i]);
    }
    return block;
}

void n_words_of(Value* result, Value* args, int count) {
    const Value& v = args[0];
    // Unlike n_spec_of, which takes any function type, only TYPE_FUNCTION yields its spec here.
    if (v.type == TYPE_OBJECT) *result = object_fields(v.object, FIELD_WORDS);
    else if (v.type == TYPE_FUNCTION) *result = v.func->spec;
    else *result = make_block();
}

void n_values_of(Value* result, Value* args, int count) {
    *result = args[0].type == TYPE_OBJECT ? object_fields(args[0].object, FIELD_VALUES) : make_block();
}

void n_body_of(Value* result, Value* args, int count) {
    const Value& v = args[0];
    // The body comes through function_body_handed_out, the same route bind_object takes before
    // binding it.
    if (v.type == TYPE_FUNCTION) *result = function_body_handed_out(v.func);
    else if (v.type == TYPE_OBJECT) *result = object_fields(v.object, FIELD_PAIRS);
    else *result = make_block();
}

void n_spec_of(Value* result, Value* args, int count) {
    *result = is_any_function(args[0].type) ? args[0].func->spec : make_block();
}

void n_bound_q(Value* result, Value* args, int count) { *result = make_logic(true); }
