// Spec parsing and the argument cell layout of function records.
#include "core/function.h"

#include <cstring>

#include "core/limits.h"
#include "core/memory.h"
#include "core/series.h"

static ArgKind kind_of(TypeId t) {
    return t == TYPE_LIT_WORD ? ARG_LITERAL : t == TYPE_GET_WORD ? ARG_GET : ARG_EVALUATED;
}

// Copies the first n entries of a scratch array into collected memory of exactly that size.
template <typename T>
static T* keep_exact(const T* scratch, size_t n, bool scanned) {
    // Arrays of symbol pointers are allocated as scanned memory, arrays of plain numbers as bytes.
    // An empty list still gets room for one entry, so no zero-size allocation is requested.
    void* p = scanned ? mem_alloc(sizeof(T) * (n ? n : 1)) : mem_alloc_bytes(sizeof(T) * (n ? n : 1));
    memcpy(p, scratch, sizeof(T) * n);
    return static_cast<T*>(p);
}

// Collects names in stack arrays bounded by the LIMIT constants, then copies each list at its
// exact size. Entries past a limit are dropped without an error, and a spec that is not a block
// leaves every count at 0.
void function_parse_spec(Function* f, const Value& spec) {
    Symbol* arg_names[LIMIT_ARGS];
    uint8_t arg_kinds[LIMIT_ARGS];
    Symbol* ref_names[LIMIT_REFINEMENTS];
    uint16_t ref_arg_counts[LIMIT_REFINEMENTS];
    Symbol* ref_arg_names[LIMIT_REF_ARGS];
    uint8_t ref_arg_kinds[LIMIT_REF_ARGS];
    Symbol* local_names[LIMIT_LOCALS];
    uint16_t args = 0, refs = 0, ref_args = 0, locals = 0;

    bool local_mode = false;
    bool in_refinement = false;
    bool refinements_full = false;
    if (is_any_block(spec.type)) {
        Series* s = spec.series;
        for (uint32_t i = spec.index; i < s->length; i++) {
            const Value& v = s->cells[i];
            if (v.type == TYPE_REFINEMENT) {
                // /local takes no refinement entry or flag cell. The words after it are locals
                // until another refinement ends the mode.
                if (strcasecmp(v.word.sym->text, "local") == 0) {
                    local_mode = true;
                    continue;
                }
                local_mode = false;
                if (refs >= LIMIT_REFINEMENTS) {
                    // Keeps the arguments of a dropped refinement from being counted as arguments
                    // of the last one stored.
                    refinements_full = true;
                    continue;
                }
                ref_names[refs] = v.word.sym;
                ref_arg_counts[refs] = 0;
                refs++;
                in_refinement = true;
                continue;
            }
            // Other spec values, such as doc strings and type blocks, take no part in the layout.
            if (v.type != TYPE_WORD && v.type != TYPE_LIT_WORD && v.type != TYPE_GET_WORD) continue;
            if (local_mode) {
                if (locals < LIMIT_LOCALS) local_names[locals++] = v.word.sym;
            } else if (!in_refinement) {
                if (args < LIMIT_ARGS) {
                    arg_names[args] = v.word.sym;
                    arg_kinds[args] = kind_of(v.type);
                    args++;
                }
            } else if (!refinements_full && ref_args < LIMIT_REF_ARGS) {
                ref_arg_names[ref_args] = v.word.sym;
                ref_arg_kinds[ref_args] = kind_of(v.type);
                ref_args++;
                // refs is at least 1 here, because in_refinement is set only after a refinement
                // has been stored.
                ref_arg_counts[refs - 1]++;
            }
        }
    }

    f->spec = spec;
    f->arg_count = args;
    f->arg_names = keep_exact(arg_names, args, true);
    f->arg_kinds = keep_exact(arg_kinds, args, false);
    f->ref_count = refs;
    f->ref_names = keep_exact(ref_names, refs, true);
    f->ref_arg_counts = keep_exact(ref_arg_counts, refs, false);
    f->ref_arg_total = ref_args;
    f->ref_arg_names = keep_exact(ref_arg_names, ref_args, true);
    f->ref_arg_kinds = keep_exact(ref_arg_kinds, ref_args, false);
    f->local_count = locals;
    f->local_names = keep_exact(local_names, locals, true);

    // Lays out the cells: plain arguments, then each refinement's flag followed by its arguments.
    // For [a b /x c d /y] the flag of x is cell 2, c and d are 3 and 4, the flag of y is 5, and
    // the count is 6.
    uint16_t ref_cell[LIMIT_REFINEMENTS];
    uint32_t cell = args;
    for (uint16_t r = 0; r < refs; r++) {
        ref_cell[r] = static_cast<uint16_t>(cell);
        cell += 1 + ref_arg_counts[r];
    }
    f->ref_cell = keep_exact(ref_cell, refs, false);
    f->cell_count = static_cast<uint16_t>(cell > uint32_t(LIMIT_ARG_CELLS) ? uint32_t(LIMIT_ARG_CELLS) : cell);
}

// The copy is shallow: it shares the name lists, spec and body with f, while fields set on the
// copy, such as infix, leave f alone.
Function* function_clone(const Function* f) {
    Function* copy = mem_new<Function>();
    *copy = *f;
    return copy;
}

int function_find_refinement(const Function* f, const Symbol* name) {
    for (int r = 0; r < f->ref_count; r++) {
        // Each spelling has one permanent symbol, so comparing pointers compares exact spellings.
        // The first match wins if a spec repeats a refinement.
        if (f->ref_names[r] == name) return r;
    }
    return -1;
}
