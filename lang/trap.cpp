// Traps restore, after the try/catch, the state they saved on entry: the current chain, the
// trap and catch depths, the current native, the depth of running calls. Kinds that are not theirs travel on.
#include "lang/trap.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/context.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/eval.h"
#include "lang/interrupt.h"
#include "lang/mold.h"
#include "lang/object.h"
#include "lang/where.h"

namespace {

struct Mark {
    Context* chain;
    int trap_depth;
    int catch_depth;
    Function* current_native;
    int call_depth;
};

Mark mark_now() { return Mark{g.chain, g.trap_depth, g.catch_depth, g.current_native, g.call_depth}; }

void restore(const Mark& m) {
    g.chain = m.chain;
    g.trap_depth = m.trap_depth;
    g.catch_depth = m.catch_depth;
    g.current_native = m.current_native;
    g.call_depth = m.call_depth;
}

// Blocks and parens are done; any other value is itself.
Value evaluate_body(const Value& v) {
    if (v.type == TYPE_BLOCK || v.type == TYPE_PAREN) return do_block(v, g.chain);
    return v;
}

// Evaluates under an error trap; false when an error was raised (the raised state holds it).
// With take_interrupt, an interrupt that stopped the evaluation is raised as an error here.
bool run_trapped(const Value& body, Value* result, bool take_interrupt = false) {
    Mark m = mark_now();
    g.trap_depth++;
    try {
        *result = evaluate_body(body);
        if (take_interrupt && g.pending_exit == EXIT_INTERRUPT) {
            g.pending_exit = EXIT_NONE;
            raise_error("interrupted");
        }
    } catch (const Unwind& u) {
        restore(m);
        if (u.kind != Unwind::ERROR) throw;
        return false;
    }
    restore(m);
    return true;
}

}  // namespace

bool trap_top_level(const Value& block, Value* result) {
    bool was_armed = interrupt_arm(true);
    bool ok = run_trapped(block, result, true);
    interrupt_arm(was_armed);
    if (!ok) {
        error_report_script();
        where_report();
        *result = make_none();
    }
    g.pending_exit = EXIT_NONE;
    return ok;
}

bool trap_module(const char* name, const Value& block) {
    Value result;
    bool ok = run_trapped(block, &result);
    if (!ok) {
        const RaisedError& e = g.error;
        fflush(stdout);
        fprintf(stderr, "** module %s stopped: %s %s %s\n", name, e.has_id ? e.id.c_str() : "",
                e.has_text1 ? e.text1.c_str() : "", e.has_text2 ? e.text2.c_str() : "");
        fflush(stderr);
    }
    g.pending_exit = EXIT_NONE;
    return ok;
}

void n_try(Value* result, Value* args, int count) {
    if (!run_trapped(args[0], result)) {
        *result = error_value_from_raised(is_any_block(args[0].type) ? args[0].series : nullptr);
    }
    g.error.flag = false;
}

void n_attempt(Value* result, Value* args, int count) {
    if (!run_trapped(args[0], result)) *result = make_none();
    g.error.expected.clear();
    g.error.flag = false;
}

void n_catch(Value* result, Value* args, int count) {
    Mark m = mark_now();
    g.catch_depth++;
    try {
        *result = evaluate_body(args[0]);
    } catch (const Unwind& u) {
        restore(m);
        if (u.kind != Unwind::THROW) throw;
        *result = g.thrown;
        g.thrown = make_none();
        return;
    }
    restore(m);
}

void n_throw(Value* result, Value* args, int count) { throw_value(args[0]); }

void n_disarm(Value* result, Value* args, int count) { *result = error_disarm(args[0]); }

void n_error(Value* result, Value* args, int count) {
    *result = make_error_value(nullptr);
}

// ---- errors raised by script code ----------------------------------------------------------

static const char* keep_text(const std::string& text) {
    char* copy = static_cast<char*>(mem_alloc_bytes(text.size() + 1));
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The code of an id in the catalog system/error: the category's base plus the position of the
// id among the category's entries; -1 when the catalog has no such category or id.
static int64_t catalog_code(const Symbol* category, const Symbol* id) {
    Value* system = ctx_resolve(g.global, intern("system"));
    Value* catalog = system ? object_field(*system, "error") : nullptr;
    if (!catalog || catalog->type != TYPE_OBJECT) return -1;
    int32_t slot = ctx_find(catalog->object, category);
    if (slot < 0 || catalog->object->values[slot].type != TYPE_OBJECT) return -1;
    Context* c = catalog->object->values[slot].object;
    Value* base = object_field(catalog->object->values[slot], "code");
    if (!base || base->type != TYPE_INTEGER) return -1;
    int64_t position = 0;
    for (uint32_t i = 0; i < c->count; i++) {
        const char* field = c->names[i]->text;
        if (object_is_self(c->names[i]) || strcasecmp(field, "code") == 0 || strcasecmp(field, "type") == 0) continue;
        if (same_name(c->names[i], id)) return base->integer + position;
        position++;
    }
    return -1;
}

enum { KIND_NONE = 0, KIND_LIT_WORD = 1, KIND_STRING = 2, KIND_TYPES = 3, KIND_WORD = 4 };

// Stores one error argument as the text and kind that disarm turns back into a value.
static void set_error_arg(ErrorRecord* r, int i, const Value& v) {
    if (v.type == TYPE_NONE || v.type == TYPE_UNSET) return;
    if (v.type == TYPE_LIT_WORD) {
        r->arg_kind[i] = KIND_LIT_WORD;
        r->arg[i] = v.word.sym->text;
    } else if (is_any_word(v.type)) {
        r->arg_kind[i] = KIND_WORD;
        r->arg[i] = v.word.sym->text;
    } else if (v.type == TYPE_DATATYPE) {
        r->arg_kind[i] = i == 2 ? KIND_TYPES : KIND_WORD;
        r->arg[i] = type_name(v.datatype);
    } else if (i == 2 && v.type == TYPE_BLOCK && series_remaining(v) > 0 &&
               v.series->cells[v.index].type == TYPE_DATATYPE) {
        r->arg_kind[i] = KIND_TYPES;
        r->arg[i] = keep_text(mold_text(v, false));
    } else {
        r->arg_kind[i] = KIND_STRING;
        r->arg[i] = keep_text(mold_text(v, false));
    }
}

// An error! value raised again: a record made by try (or by this native) as it is; an error
// made from a string as the user error `message` with that text.
[[noreturn]] static void raise_error_value(const Value& err) {
    if (err.error.rec) {
        ErrorRecord* r = mem_new<ErrorRecord>();
        *r = *err.error.rec;
        raise_prepared(r, r->arg[0], r->arg[1]);
    }
    if (err.error.text) {
        std::string text(series_text(err.error.text, err.index));
        ErrorRecord* r = mem_new<ErrorRecord>();
        r->code = catalog_code(intern("user"), intern("message"));
        r->type = "user";
        r->id = "message";
        r->arg[0] = keep_text(text);
        r->arg_kind[0] = KIND_STRING;
        raise_prepared(r, r->arg[0], nullptr);
    }
    raise_error(nullptr);
}

void n_raise_error(Value* result, Value* args, int count) {
    if (args[0].type == TYPE_ERROR) raise_error_value(args[0]);
    const Value& category = args[0];
    const Value& id = args[1];
    if (!is_any_word(category.type)) raise_error("invalid-arg", mold_text(category, true).c_str());
    if (!is_any_word(id.type)) raise_error("invalid-arg", mold_text(id, true).c_str());
    int64_t code = catalog_code(category.word.sym, id.word.sym);
    if (code < 0) raise_error("invalid-arg", id.word.sym->text);

    ErrorRecord* r = mem_new<ErrorRecord>();
    r->code = code;
    r->type = category.word.sym->text;
    r->id = id.word.sym->text;
    Value parts[3] = {make_none(), make_none(), make_none()};
    if (args[2].type == TYPE_BLOCK) {
        uint32_t n = series_remaining(args[2]);
        for (uint32_t i = 0; i < n && i < 3; i++) parts[i] = args[2].series->cells[args[2].index + i];
    } else {
        parts[0] = args[2];
    }
    for (int i = 0; i < 3; i++) set_error_arg(r, i, parts[i]);
    raise_prepared(r, r->arg[0], r->arg[1]);
}
