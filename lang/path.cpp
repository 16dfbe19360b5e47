// Path evaluation: the head, selection step by step, calls through paths, set-paths and
// get-paths.
#include "lang/path.h"

#include "core/context.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/eval.h"

// A later element fetched for use as a selector.
static Value selector(const Value& e) {
    if (e.type == TYPE_GET_WORD) {
        Value* slot = word_slot(e);
        return slot ? *slot : make_unset();
    }
    if (e.type == TYPE_LIT_WORD) {
        Value w = e;
        w.type = TYPE_WORD;
        return w;
    }
    return e;
}

// The value of the head element; a word head raises not-defined when unresolvable.
static Value head_value(const Value& head) {
    if (head.type == TYPE_WORD) return word_value(head);
    return do_one(head);
}

// One selection step; raises as the selection rules say.
static Value select_step(const Value& current, const Value& sel) {
    switch (current.type) {
        case TYPE_OBJECT: {
            if (!is_any_word(sel.type)) break;
            int32_t slot = ctx_find(current.object, sel.word.sym);
            if (slot < 0) raise_error("no-field", sel.word.sym->text);
            return current.object->values[slot];
        }
        case TYPE_BLOCK: {
            Series* s = current.series;
            if (sel.type == TYPE_INTEGER) {
                int64_t n = sel.integer;
                if (n < 1 || n > series_remaining(current)) raise_error("out-of-range");
                return s->cells[current.index + n - 1];
            }
            if (is_any_word(sel.type)) {
                for (uint32_t i = current.index; i + 1 < s->length; i++) {
                    const Value& e = s->cells[i];
                    if (is_any_word(e.type) && same_name(e.word.sym, sel.word.sym)) return s->cells[i + 1];
                }
                raise_error("no-field", sel.word.sym->text);
            }
            break;
        }
        default: break;
    }
    raise_error("invalid-path", is_any_word(sel.type) ? sel.word.sym->text : "path");
}

// Takes the word elements after position i as the refinements of the next call.
static void collect_refinements(const Value& path, uint32_t i) {
    Series* s = path.series;
    g.path_ref_count = 0;
    for (; i < s->length && g.path_ref_count < LIMIT_PATH_REFINEMENTS; i++) {
        if (s->cells[i].type == TYPE_WORD) g.path_refs[g.path_ref_count++] = s->cells[i].word.sym;
    }
}

Value path_evaluate(const Value& path, Series* block, uint32_t* pos) {
    Series* s = path.series;
    if (path.index >= s->length) return make_none();
    Value current = head_value(s->cells[path.index]);
    for (uint32_t i = path.index + 1;; i++) {
        if (is_any_function(current.type)) {
            collect_refinements(path, i);
            return call_gathered(current.func, block, pos);
        }
        if (i >= s->length) return current;
        current = select_step(current, selector(s->cells[i]));
    }
}

Value path_set(const Value& set_path, Series* block, uint32_t* pos) {
    Value value = *pos < block->length ? do_expression(block, pos) : make_unset();
    Series* s = set_path.series;
    if (series_remaining(set_path) < 2) return value;
    Value container = head_value(s->cells[set_path.index]);
    for (uint32_t i = set_path.index + 1; i + 1 < s->length; i++) {
        container = select_step(container, selector(s->cells[i]));
    }
    Value last = selector(s->cells[s->length - 1]);
    if (container.type == TYPE_OBJECT && is_any_word(last.type)) {
        ctx_put(container.object, last.word.sym, value);
        return value;
    }
    if (container.type == TYPE_BLOCK) {
        Series* b = container.series;
        if (last.type == TYPE_INTEGER) {
            if (last.integer < 1 || last.integer > series_remaining(container)) raise_error("out-of-range");
            b->cells[container.index + last.integer - 1] = value;
            return value;
        }
        if (is_any_word(last.type)) {
            for (uint32_t i = container.index; i < b->length; i++) {
                const Value& e = b->cells[i];
                if (is_any_word(e.type) && same_name(e.word.sym, last.word.sym) && i + 1 < b->length) {
                    b->cells[i + 1] = value;
                    return value;
                }
            }
            series_append_value(b, last);
            series_append_value(b, value);
            return value;
        }
    }
    raise_error("invalid-path", is_any_word(last.type) ? last.word.sym->text : "path");
}

Value path_get(const Value& get_path) {
    Series* s = get_path.series;
    if (get_path.index >= s->length) return make_none();
    const Value& head = s->cells[get_path.index];
    Value current;
    if (head.type == TYPE_WORD) {
        Value* slot = word_slot(head);
        if (!slot) return make_none();
        current = *slot;
    } else {
        current = do_one(head);
    }
    for (uint32_t i = get_path.index + 1; i < s->length; i++) {
        Value sel = selector(s->cells[i]);
        if (current.type == TYPE_OBJECT && is_any_word(sel.type)) {
            int32_t slot = ctx_find(current.object, sel.word.sym);
            current = slot >= 0 ? current.object->values[slot] : make_none();
        } else if (current.type == TYPE_BLOCK && sel.type == TYPE_INTEGER) {
            if (sel.integer >= 1 && sel.integer <= series_remaining(current)) {
                current = current.series->cells[current.index + sel.integer - 1];
            }
        } else if (current.type == TYPE_BLOCK && is_any_word(sel.type)) {
            Series* b = current.series;
            for (uint32_t j = current.index; j + 1 < b->length; j++) {
                if (is_any_word(b->cells[j].type) && same_name(b->cells[j].word.sym, sel.word.sym)) {
                    current = b->cells[j + 1];
                    break;
                }
            }
        }
    }
    return current;
}
