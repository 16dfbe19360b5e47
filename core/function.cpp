// Spec parsing and the argument cell layout of function records.
#include "core/function.h"

#include <cstring>

#include "core/limits.h"
#include "core/memory.h"
#include "core/series.h"

static ArgKind kind_of(TypeId t) {
    return t == TYPE_LIT_WORD ? ARG_LITERAL : t == TYPE_GET_WORD ? ARG_GET : ARG_EVALUATED;
}

// Copies n entries of a parse buffer into a new array of exactly that size.
template <typename T>
static T* exact_copy(const T* from, int n, bool scanned) {
    size_t bytes = sizeof(T) * (n > 0 ? n : 1);
    T* to = static_cast<T*>(scanned ? mem_alloc(bytes) : mem_alloc_bytes(bytes));
    memcpy(to, from, sizeof(T) * n);
    return to;
}

void function_parse_spec(Function* f, const Value& spec) {
    // The lists are gathered in buffers on the stack and then stored in arrays of their exact
    // sizes: start-up parses a thousand specs, and arrays of the full limits would cost
    // several kilobytes each.
    Symbol* arg_names[LIMIT_ARGS];
    uint8_t arg_kinds[LIMIT_ARGS];
    Symbol* ref_names[LIMIT_REFINEMENTS];
    uint16_t ref_arg_counts[LIMIT_REFINEMENTS];
    Symbol* ref_arg_names[LIMIT_REF_ARGS];
    uint8_t ref_arg_kinds[LIMIT_REF_ARGS];
    Symbol* local_names[LIMIT_LOCALS];
    int arg_count = 0, ref_count = 0, ref_arg_total = 0, local_count = 0;

    f->spec = spec;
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
                if (ref_count >= LIMIT_REFINEMENTS) {
                    refinements_full = true;
                    continue;
                }
                ref_names[ref_count] = v.word.sym;
                ref_arg_counts[ref_count] = 0;
                ref_count++;
                in_refinement = true;
                continue;
            }
            if (v.type != TYPE_WORD && v.type != TYPE_LIT_WORD && v.type != TYPE_GET_WORD) continue;
            if (local_mode) {
                if (local_count < LIMIT_LOCALS) local_names[local_count++] = v.word.sym;
            } else if (!in_refinement) {
                if (arg_count < LIMIT_ARGS) {
                    arg_names[arg_count] = v.word.sym;
                    arg_kinds[arg_count] = kind_of(v.type);
                    arg_count++;
                }
            } else if (!refinements_full && ref_arg_total < LIMIT_REF_ARGS) {
                ref_arg_names[ref_arg_total] = v.word.sym;
                ref_arg_kinds[ref_arg_total] = kind_of(v.type);
                ref_arg_total++;
                ref_arg_counts[ref_count - 1]++;
            }
        }
    }

    f->arg_count = static_cast<uint16_t>(arg_count);
    f->arg_names = exact_copy(arg_names, arg_count, true);
    f->arg_kinds = exact_copy(arg_kinds, arg_count, false);
    f->ref_count = static_cast<uint16_t>(ref_count);
    f->ref_names = exact_copy(ref_names, ref_count, true);
    f->ref_arg_counts = exact_copy(ref_arg_counts, ref_count, false);
    f->ref_arg_total = static_cast<uint16_t>(ref_arg_total);
    f->ref_arg_names = exact_copy(ref_arg_names, ref_arg_total, true);
    f->ref_arg_kinds = exact_copy(ref_arg_kinds, ref_arg_total, false);
    f->local_count = static_cast<uint16_t>(local_count);
    f->local_names = exact_copy(local_names, local_count, true);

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
