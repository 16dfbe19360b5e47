// The native table: 330 rows of name, short argument spec and routine, in the fixed row order
// (a row's position is its native index and is observable).
#pragma once

#include "core/function.h"

// How `do` and `make` gather their arguments at a call site: by rules of their own (see
// call_gathered), not by their specs.
enum NativeGather : uint8_t { GATHER_BY_SPEC, GATHER_DO, GATHER_MAKE };

// What the evaluator does itself with the natives of a row instead of calling the routine. Most
// rows leave it out (all zero: nothing special); those that have one name it in a fourth column,
// as in {"add", "value1 value2", n_add, {.integer_op = INTEGER_OP_ADD}}.
struct NativeRule {
    uint8_t integer_op = 0;   // IntegerOp (natives/arith.h): applied by the evaluator to two integers
    uint8_t conditional = 0;  // Conditional (lang/control.h): its blocks done by the evaluator
                              //   when they are written in place
    uint8_t gather = 0;       // NativeGather
};

struct NativeEntry {
    const char* name;       // matched exactly and case-sensitively
    const char* spec;       // short argument spec in source syntax, for example "series value /part range";
                            //   a row whose routine reads its cells by name names one of
                            //   lang/native_specs.h (SPEC_INSERT ...), which native_cell reads
    NativeRoutine routine;  // the implementing routine
    NativeRule rule = {};   // what the evaluator treats specially
};

constexpr int NATIVE_COUNT = 330;
extern const NativeEntry native_table[NATIVE_COUNT];

// The row of a name (exact comparison), or -1.
int native_table_find(const char* name);
// The row of an interned name, or -1: Symbol::native_row, which start-up sets for every row
// (native_table_index_names).
inline int native_row_of(const Symbol* name) { return name->native_row; }
// Marks each row's name with its first row.
void native_table_index_names();

// Every row names its routine by the fixed rule: "n_", then the native's name with "-" -> "_",
// "?" -> "_q", "~" -> "_x" and "/" -> "_" (`equal?` is n_equal_q, `random/seed` n_random_seed);
// rows that share a routine name it again. Routines are declared weak in the table file, so a
// row whose unit does not define its routine yet has a null routine: it is registered with
// its name and spec, and calling it raises native-not-implemented with its name. Adding the
// routine of an existing row takes no line here: define it, by its name, in its unit.
void native_not_built(Value* result, Value* args, int count);

// Gives a native record the routine of a row (native_not_built for a null one) and what the
// evaluator does itself with it (the row's NativeRule, as far as the record's arguments allow).
void native_attach_row(Function* f, int row);
// The NativeGather of a record: its row's, for a native attached to one.
inline uint8_t native_gather(const Function* f) {
    return f->is_native && f->native_index >= 0 ? native_table[f->native_index].rule.gather : uint8_t(GATHER_BY_SPEC);
}
