// Path evaluation: the head, the walk over the later elements, calls through paths, set-paths
// walking to the cell they store into, and get-paths. Selection is in path_select.cpp, the
// store rules in path_store.cpp.
//
// A set-path holds a Value* to the cell its container was read from; that is safe because
// nothing between finding the cell and storing into it evaluates or appends (the value is
// evaluated first, and selectors are only looked up).
#include "lang/path.h"

#include "core/context.h"
#include "core/error.h"
#include "core/state.h"
#include "ffi/struct.h"
#include "lang/call.h"
#include "lang/eval.h"
#include "lang/eval_walk.h"

// A later path element as a selector: a get-word is replaced by its value (unset when it
// resolves nowhere), a lit-word becomes the word; anything else is itself.
static inline Value path_selector(const Value& element) {
    if (element.type == TYPE_GET_WORD) {
        Value* slot = word_slot(element);
        return slot ? *slot : make_unset();
    }
    if (element.type == TYPE_LIT_WORD) {
        Value w = element;
        w.type = TYPE_WORD;
        return w;
    }
    return element;
}

// The value of the head element: a word is looked up (not-defined when it resolves nowhere);
// any other head is simply evaluated.
static Value head_value(const Value& head) {
    if (head.type == TYPE_WORD) return word_value(head);
    return simple_evaluate(head);
}

// The two commonest selections, an object's field by word and a block's element by an index in
// range, taken in place; false leaves the step (and its errors) to path_select.
static inline bool select_in_place(Value* current, const Value& element) {
    if (current->type == TYPE_OBJECT && element.type == TYPE_WORD) {
        int32_t field = ctx_find(current->object, element.word.sym);
        if (field < 0) return false;
        *current = current->object->values[field];
        return true;
    }
    if (current->type == TYPE_BLOCK && element.type == TYPE_INTEGER) {
        int64_t cell = path_block_cell(*current, element, false);
        if (cell < 0) return false;
        *current = current->series->cells[cell];
        return true;
    }
    return false;
}

// The word elements from position i on (at most LIMIT_PATH_REFINEMENTS) into refs, as the
// refinements of the call the path makes; returns how many.
static int collect_refinements(Series* path, uint32_t i, Symbol** refs) {
    int n = 0;
    for (; i < path->length && n < LIMIT_PATH_REFINEMENTS; i++) {
        if (path->cells[i].type == TYPE_WORD) refs[n++] = path->cells[i].word.sym;
    }
    return n;
}

Value path_evaluate(const Value& path, Series* block, uint32_t* pos) {
    Series* s = path.series;
    if (path.index >= s->length) return make_none();
    Value current = head_value(Value(s->cells[path.index]));
    bool callable = true;  // the head, or a field just taken from an object
    for (uint32_t i = path.index + 1;; i++) {
        if (callable && is_any_function(current.type)) {
            Symbol* refs[LIMIT_PATH_REFINEMENTS];
            int ref_names = collect_refinements(s, i, refs);
            return eval_path_call(current.func, block, pos, refs, ref_names);
        }
        if (i >= s->length) return current;
        callable = current.type == TYPE_OBJECT;
        if (!select_in_place(&current, s->cells[i])) current = path_select(current, path_selector(s->cells[i]));
    }
}

Value path_set(const Value& set_path, Series* block, uint32_t* pos) {
    Value value = *pos < block->length ? eval_expression_at(block, pos) : make_unset();
    Series* s = set_path.series;
    if (series_remaining(set_path) < 2) return value;

    Value head = s->cells[set_path.index];
    Value* slot = nullptr;  // the cell `current` was read from, when a store can reach it
    Series* slot_block = nullptr;  // the block holding slot, when slot is one of its cells
    Value current;
    if (head.type == TYPE_WORD) {
        slot = word_slot(head);
        if (!slot) raise_error("not-defined", head.word.sym->text);
        current = *slot;
    } else {
        current = simple_evaluate(head);
    }

    uint32_t last = s->length - 1;
    for (uint32_t i = set_path.index + 1; i < last; i++) {
        Value sel = path_selector(s->cells[i]);
        if (current.type == TYPE_OBJECT) {
            if (!is_any_word(sel.type)) path_invalid(sel);
            int32_t field = ctx_find(current.object, sel.word.sym);
            if (field < 0) raise_error("no-field", sel.word.sym->text);
            slot = &current.object->values[field];
            slot_block = nullptr;
        } else if (current.type == TYPE_BLOCK) {
            int64_t cell = path_block_cell(current, sel, true);
            if (cell < 0) path_invalid(sel);
            slot = &current.series->cells[cell];
            slot_block = current.series;
        } else {
            current = path_select(current, sel);
            slot = nullptr;
            slot_block = nullptr;
            continue;
        }
        current = *slot;
    }
    path_store(current, slot, slot_block, path_selector(s->cells[last]), value);
    return value;
}

Value path_get(const Value& get_path) {
    Series* s = get_path.series;
    if (get_path.index >= s->length) return make_none();
    Value head = s->cells[get_path.index];
    Value current;
    if (head.type == TYPE_WORD || head.type == TYPE_GET_WORD) {
        Value* slot = word_slot(head);
        if (!slot) return make_none();
        current = *slot;
    } else {
        current = simple_evaluate(head);
    }
    for (uint32_t i = get_path.index + 1; i < s->length; i++) {
        Value sel = path_selector(s->cells[i]);
        switch (current.type) {
            case TYPE_OBJECT:
                if (is_any_word(sel.type)) {
                    int32_t field = ctx_find(current.object, sel.word.sym);
                    current = field >= 0 ? current.object->values[field] : make_none();
                }
                break;
            case TYPE_BLOCK: {
                int64_t cell = path_block_cell(current, sel, false);
                if (cell >= 0) current = current.series->cells[cell];
                break;
            }
            case TYPE_STRUCT: {
                Value field;
                if (is_any_word(sel.type) && struct_field_read(current, sel.word.sym, &field)) {
                    current = field;
                }
                break;
            }
            default: break;  // every other value stays as it is and the walk goes on
        }
    }
    return current;
}
