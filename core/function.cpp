// Spec parsing and the argument cell layout of function records.
#include "core/function.h"

#include <cstring>

#include "core/limits.h"
#include "core/memory.h"
#include "core/series.h"

static ArgKind kind_of(TypeId t) {
    return t == TYPE_LIT_WORD ? ARG_LITERAL : t == TYPE_GET_WORD ? ARG_GET : ARG_EVALUATED;
}

// How many names each list of a spec receives, counted by the same walk that fills them.
struct SpecCounts {
    uint16_t args, refs, ref_args, locals;
};

// Walks the spec block from its index; with f null it only counts, otherwise it fills f's lists
// (sized by a counting walk first).
static SpecCounts walk_spec(const Value& spec, Function* f) {
    SpecCounts n{0, 0, 0, 0};
    if (!is_any_block(spec.type)) return n;
    bool local_mode = false;
    bool in_refinement = false;
    bool refinements_full = false;
    Series* s = spec.series;
    for (uint32_t i = spec.index; i < s->length; i++) {
        const Value& v = s->cells[i];
        if (v.type == TYPE_REFINEMENT) {
            if (strcasecmp(v.word.sym->text, "local") == 0) {
                local_mode = true;
                continue;
            }
            local_mode = false;
            if (n.refs >= LIMIT_REFINEMENTS) {
                refinements_full = true;
                continue;
            }
            if (f) {
                f->ref_names[n.refs] = v.word.sym;
                f->ref_arg_counts[n.refs] = 0;
            }
            n.refs++;
            in_refinement = true;
            continue;
        }
        if (v.type != TYPE_WORD && v.type != TYPE_LIT_WORD && v.type != TYPE_GET_WORD) continue;
        if (local_mode) {
            if (n.locals < LIMIT_LOCALS) {
                if (f) f->local_names[n.locals] = v.word.sym;
                n.locals++;
            }
        } else if (!in_refinement) {
            if (n.args < LIMIT_ARGS) {
                if (f) {
                    f->arg_names[n.args] = v.word.sym;
                    f->arg_kinds[n.args] = kind_of(v.type);
                }
                n.args++;
            }
        } else if (!refinements_full && n.ref_args < LIMIT_REF_ARGS) {
            if (f) {
                f->ref_arg_names[n.ref_args] = v.word.sym;
                f->ref_arg_kinds[n.ref_args] = kind_of(v.type);
                f->ref_arg_counts[n.refs - 1]++;
            }
            n.ref_args++;
        }
    }
    return n;
}

void function_parse_spec(Function* f, const Value& spec) {
    f->spec = spec;
    SpecCounts n = walk_spec(spec, nullptr);
    f->arg_names = mem_new<Symbol*>(n.args);
    f->arg_kinds = static_cast<uint8_t*>(mem_alloc_bytes(n.args));
    f->ref_names = mem_new<Symbol*>(n.refs);
    f->ref_arg_counts = static_cast<uint16_t*>(mem_alloc_bytes(sizeof(uint16_t) * n.refs));
    f->ref_arg_names = mem_new<Symbol*>(n.ref_args);
    f->ref_arg_kinds = static_cast<uint8_t*>(mem_alloc_bytes(n.ref_args));
    f->local_names = mem_new<Symbol*>(n.locals);
    walk_spec(spec, f);
    f->arg_count = n.args;
    f->ref_count = n.refs;
    f->ref_arg_total = n.ref_args;
    f->local_count = n.locals;

    f->ref_cell = static_cast<uint16_t*>(mem_alloc_bytes(sizeof(uint16_t) * (f->ref_count + 1)));
    uint32_t cell = f->arg_count;
    for (uint16_t r = 0; r < f->ref_count; r++) {
        f->ref_cell[r] = static_cast<uint16_t>(cell);
        cell += 1 + f->ref_arg_counts[r];
    }
    f->cell_count = static_cast<uint16_t>(cell > uint32_t(LIMIT_ARG_CELLS) ? uint32_t(LIMIT_ARG_CELLS) : cell);
}

Function* function_clone(const Function* f) {
    Function* copy = mem_new<Function>();
    *copy = *f;
    return copy;
}

int function_find_refinement(const Function* f, const Symbol* name) {
    for (int r = 0; r < f->ref_count; r++) {
        if (f->ref_names[r] == name) return r;
    }
    return -1;
}
