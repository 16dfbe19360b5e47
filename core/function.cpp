// Spec parsing and the argument cell layout of function records.
#include "core/function.h"

#include <cstring>

#include "core/limits.h"
#include "core/memory.h"
#include "core/series.h"

static ArgKind kind_of(TypeId t) {
    return t == TYPE_LIT_WORD ? ARG_LITERAL : t == TYPE_GET_WORD ? ARG_GET : ARG_EVALUATED;
}

void function_parse_spec(Function* f, const Value& spec) {
    f->spec = spec;
    f->arg_names = mem_new<Symbol*>(LIMIT_ARGS);
    f->arg_kinds = static_cast<uint8_t*>(mem_alloc_bytes(LIMIT_ARGS));
    f->ref_names = mem_new<Symbol*>(LIMIT_REFINEMENTS);
    f->ref_arg_counts = static_cast<uint16_t*>(mem_alloc_bytes(sizeof(uint16_t) * LIMIT_REFINEMENTS));
    f->ref_arg_names = mem_new<Symbol*>(LIMIT_REF_ARGS);
    f->ref_arg_kinds = static_cast<uint8_t*>(mem_alloc_bytes(LIMIT_REF_ARGS));
    f->local_names = mem_new<Symbol*>(LIMIT_LOCALS);
    f->arg_count = f->ref_count = f->ref_arg_total = f->local_count = 0;

    bool local_mode = false;
    bool in_refinement = false;
    bool refinements_full = false;
    if (is_any_block(spec.type)) {
        Series* s = spec.series;
        for (uint32_t i = spec.index; i < s->length; i++) {
            const Value& v = s->cells[i];
            if (v.type == TYPE_REFINEMENT) {
                if (strcasecmp(v.word.sym->text, "local") == 0) {
                    local_mode = true;
                    continue;
                }
                local_mode = false;
                if (f->ref_count >= LIMIT_REFINEMENTS) {
                    refinements_full = true;
                    continue;
                }
                f->ref_names[f->ref_count] = v.word.sym;
                f->ref_arg_counts[f->ref_count] = 0;
                f->ref_count++;
                in_refinement = true;
                continue;
            }
            if (v.type != TYPE_WORD && v.type != TYPE_LIT_WORD && v.type != TYPE_GET_WORD) continue;
            if (local_mode) {
                if (f->local_count < LIMIT_LOCALS) f->local_names[f->local_count++] = v.word.sym;
            } else if (!in_refinement) {
                if (f->arg_count < LIMIT_ARGS) {
                    f->arg_names[f->arg_count] = v.word.sym;
                    f->arg_kinds[f->arg_count] = kind_of(v.type);
                    f->arg_count++;
                }
            } else if (!refinements_full && f->ref_arg_total < LIMIT_REF_ARGS) {
                f->ref_arg_names[f->ref_arg_total] = v.word.sym;
                f->ref_arg_kinds[f->ref_arg_total] = kind_of(v.type);
                f->ref_arg_total++;
                f->ref_arg_counts[f->ref_count - 1]++;
            }
        }
    }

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
