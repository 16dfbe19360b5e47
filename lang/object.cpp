// Making objects and deriving them from prototypes.
#include "lang/object.h"

#include <cstring>
#include <vector>

#include "core/limits.h"
#include "core/memory.h"
#include "core/state.h"
#include "ffi/routine.h"
#include "ffi/struct.h"
#include "lang/call.h"
#include "lang/eval.h"
#include "lang/shortcut_guard.h"

// Conversions own make for every type other than objects and functions.
void convert_make(Value* result, const Value& type, const Value& spec) __attribute__((weak));

bool object_is_self(const Symbol* name) { return strcmp(name->text, "self") == 0; }

Value* object_field(const Value& object, const char* name) {
    if (object.type != TYPE_OBJECT) return nullptr;
    int32_t slot = ctx_find(object.object, intern(name));
    return slot >= 0 ? ctx_slot(object.object, slot) : nullptr;
}

// The blocks being copied on the way down from one value, with their copies. An element that
// refers back to one of them gets that copy, so a block that holds itself is copied once, and
// the copy holds itself, instead of being copied again on every path down to the depth limit
// (twice at each level for a block that holds itself twice).
struct CopyTrail {
    Series* originals[LIMIT_COPY_BODY_DEPTH + 1];
    Series* copies[LIMIT_COPY_BODY_DEPTH + 1];
    int depth = 0;
};

// Copies the series of v into c and returns true, or returns false when v's series is on the
// trail, giving c its copy instead.
static bool copy_onto_trail(CopyTrail* trail, const Value& v, Value* c) {
    *c = v;
    for (int i = 0; i < trail->depth; i++) {
        if (trail->originals[i] == v.series) {
            c->series = trail->copies[i];
            return false;
        }
    }
    c->series = series_copy_part(v.series, 0, v.series->length);
    trail->originals[trail->depth] = v.series;
    trail->copies[trail->depth] = c->series;
    trail->depth++;
    return true;
}

static Value copy_field_depth(const Value& v, CopyTrail* trail) {
    if (trail->depth > LIMIT_COPY_FIELD_DEPTH) return v;  // deeper structures stay shared
    switch (v.type) {
        case TYPE_STRING:
        case TYPE_BINARY: {
            Value c = v;
            c.series = series_copy_part(v.series, 0, v.series->length);
            return c;
        }
        case TYPE_BLOCK:
        case TYPE_PAREN: {
            Value c;
            if (!copy_onto_trail(trail, v, &c)) return c;
            for (uint32_t i = 0; i < c.series->length; i++) {
                c.series->cells[i] = copy_field_depth(c.series->cells[i], trail);
            }
            trail->depth--;
            return c;
        }
        default: return v;
    }
}

Value object_copy_field(const Value& v) {
    CopyTrail trail;
    return copy_field_depth(v, &trail);
}

// Deep copy of a body block: every nested block, paren and path gets its own series.
static Value copy_body_depth(const Value& v, CopyTrail* trail) {
    if (!is_any_block(v.type) || trail->depth > LIMIT_COPY_BODY_DEPTH) return v;
    Value c;
    if (!copy_onto_trail(trail, v, &c)) return c;
    for (uint32_t i = 0; i < c.series->length; i++) c.series->cells[i] = copy_body_depth(c.series->cells[i], trail);
    trail->depth--;
    return c;
}

static Value copy_body(const Value& v) {
    CopyTrail trail;
    return copy_body_depth(v, &trail);
}

// A function field of a derived object: new record, new frame of copied slots, body copied
// and bound again to the new object and frame.
static Value clone_function(const Value& fv, Context* object) {
    Function* f = function_clone(fv.func);
    f->home = object;
    Context* old = fv.func->frame;
    Context* frame = ctx_new(object, old->capacity);
    for (uint32_t i = 0; i < old->count; i++) ctx_append(frame, old->names[i], old->values[i]);
    f->frame = frame;
    f->body = copy_body(fv.func->body);
    if (f->shortcut) shortcut_detach(f);
    if (is_any_block(f->body.type)) {
        bind_block(f->body.series, 0, object, false);
        bind_block(f->body.series, 0, frame, false);
    }
    Value v = fv;
    v.func = f;
    return v;
}

// A function field with a frame of its own, which a derived object clones.
static bool is_method(const Value& field) { return field.type == TYPE_FUNCTION && field.func->frame; }

// A new context holding `self` and, with a prototype, copies of its fields.
static Context* derive(Context* prototype) {
    Context* c = ctx_new(g.chain, prototype ? prototype->count + 8 : 16);
    Value self = make_object(c);
    if (!prototype) {
        ctx_append(c, intern("self"), self);
        return c;
    }
    // Every field is in place before a function is cloned, so that a function's body binds to
    // the new object's fields declared after it as well as before.
    for (uint32_t i = 0; i < prototype->count; i++) {
        const Value& field = prototype->values[i];
        ctx_append(c, prototype->names[i], is_method(field) ? field : object_copy_field(field));
    }
    for (uint32_t i = 0; i < prototype->count; i++) {
        if (is_method(prototype->values[i])) ctx_store(&c->values[i], c->names[i], clone_function(prototype->values[i], c));
    }
    ctx_put(c, intern("self"), self);
    return c;
}

// Collects the block's top-level set-words into c and binds the block's words to c.
static void collect_and_bind(Context* c, const Value& spec) {
    Series* s = spec.series;
    for (uint32_t i = spec.index; i < s->length; i++) {
        const Value& v = s->cells[i];
        if (v.type == TYPE_SET_WORD && ctx_find(c, v.word.sym) < 0) ctx_append(c, v.word.sym, make_none());
    }
    bind_block(s, spec.index, c, false);
}

Value object_make(Context* prototype, const Value& spec) {
    Context* c = derive(prototype);
    if (spec.type == TYPE_BLOCK) {
        collect_and_bind(c, spec);
        do_block(spec, c);
    }
    return make_object(c);
}

void n_make(Value* result, Value* args, int count) {
    const Value& type = args[0];
    if (type.type == TYPE_DATATYPE && type.datatype == TYPE_OBJECT) {
        *result = object_make(nullptr, args[1]);
    } else if (type.type == TYPE_OBJECT) {
        *result = object_make(type.object, args[1]);
    } else if (type.type == TYPE_DATATYPE && type.datatype == TYPE_FUNCTION) {
        *result = make_function_value(make_function(args[1], args[2]));
    } else if (type.type == TYPE_DATATYPE && type.datatype == TYPE_ROUTINE) {
        *result = routine_make(args[1], args[2], args[3]);
    } else if (type.type == TYPE_DATATYPE && type.datatype == TYPE_STRUCT) {
        *result = struct_make(args[1], args[2]);
    } else if (convert_make) {
        convert_make(result, type, args[1]);
    } else {
        raise_error("native-not-implemented", "make");
    }
}

void n_construct(Value* result, Value* args, int count) { *result = object_make(nullptr, args[0]); }

void n_with(Value* result, Value* args, int count) {
    if (args[0].type != TYPE_OBJECT || args[1].type != TYPE_BLOCK) {
        *result = args[0];
        return;
    }
    Context* c = derive(args[0].object);
    const Value& spec = args[1];
    collect_and_bind(c, spec);
    Context* saved = g.chain;
    g.chain = c;
    Series* s = spec.series;
    uint32_t pos = spec.index;
    while (pos < s->length) {
        Value v = s->cells[pos++];
        if (v.type == TYPE_SET_WORD) {
            Value value = pos < s->length ? do_expression(s, &pos) : make_unset();
            ctx_put(c, v.word.sym, value);
        } else if (v.type == TYPE_WORD) {
            Value value = make_none();
            if (pos < s->length) {
                value = s->cells[pos++];
                if (value.type == TYPE_PAREN) value = do_block(value, c);
            }
            ctx_put(c, v.word.sym, value);
        }
    }
    g.chain = saved;
    *result = make_object(c);
}
