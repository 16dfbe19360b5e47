// The one record behind function!, native! (actions and operators too) and routine! values.
#pragma once

#include <cstdint>

#include "core/intern.h"
#include "core/value.h"

// A native routine fills the whole result cell from its argument cells. Plain arguments come
// first, then for each refinement in spec order its flag cell followed by its arguments.
using NativeRoutine = void (*)(Value* result, Value* args, int count);
struct Function;
// Does a script function's work natively when its guard allows; false runs the body instead.
// It is attached only to a function with the argument layout it was written for, and every
// call hands it all of that function's cells (count is the function's cell_count).
using ShortcutRoutine = bool (*)(const Function* f, Value* result, Value* args, int count);

// How the evaluator calls a function whose word or path it meets (see eval_word_call); set by
// call_route_update (lang/call.h) whenever a field it depends on is set.
enum CallRoute : uint8_t {
    ROUTE_GATHERED = 0,  // through call_gathered: do, make, many cells
    ROUTE_CONDITIONAL,   // if, either, unless (see Function::conditional)
    ROUTE_NATIVE,        // a native with a routine
    ROUTE_SCRIPT,        // a script function without a shortcut
    ROUTE_SHORTCUT,      // a script function with a shortcut
};

enum ArgKind : uint8_t {
    ARG_EVALUATED = 0,  // name
    ARG_LITERAL = 1,    // 'name
    ARG_GET = 2,        // :name
};

struct Function {
    Symbol* name;          // table name, operator text or first set-word name; null until named
    Context* home;         // functions: the context the body resolves through after the frame
    Context* frame;        // functions: the frame holding arguments, refinements and locals
    Value spec;            // the spec block
    Value body;            // functions: the body block
    bool is_native;        // natives, actions and operators
    bool infix;            // operators
    bool is_routine;       // routines of external libraries
    int32_t native_index;  // row of the native table, or -1
    NativeRoutine routine; // natives: the row's routine, cached for the call
    uint8_t integer_op;    // natives of two plain arguments: the routine's IntegerOp (natives/arith.h)
    uint8_t conditional;   // natives: the Conditional the routine is (lang/control.h), or none
    uint8_t call_route;    // the CallRoute of a call at a word or through a path
    bool args_evaluated;   // every plain argument is evaluated (none is literal or get)
    void* routine_record;  // routines: the routine record

    uint16_t arg_count;         // plain arguments
    Symbol** arg_names;
    uint8_t* arg_kinds;         // ArgKind per plain argument
    uint16_t ref_count;         // refinements
    Symbol** ref_names;
    uint16_t* ref_arg_counts;   // arguments of each refinement
    uint16_t ref_arg_total;     // arguments of all refinements
    Symbol** ref_arg_names;
    uint8_t* ref_arg_kinds;
    uint16_t local_count;       // words after /local
    Symbol** local_names;

    uint16_t cell_count;        // argument cells of a call: plain + one flag and args per refinement
    uint16_t* ref_cell;         // cell of each refinement's flag
    int32_t* cell_slot;         // functions: frame slot that receives each argument cell
    ShortcutRoutine shortcut;   // functions: a native shortcut (lang/shortcut.cpp), or null
    void* shortcut_guard;       // what the shortcut checks before it runs (it keeps a cache there)
    bool body_handed_out;       // the body was run or given to script code since the shortcut
                                //   was attached, so script code may have changed its cells
    mutable uint64_t shortcut_epoch;  // the context layout epoch at which the shortcut's guard
                                      //   last held with the body not handed out (0: not since):
                                      //   till the layout changes only its words need comparing
};

// The body of a function for script code to hold: from then on the body may change under
// the function, which its shortcut (if any) has to check on every call.
inline Value function_body_handed_out(Function* f) {
    f->body_handed_out = true;
    f->shortcut_epoch = 0;
    return f->body;
}

// Parses a spec block from its index into the record's argument lists and cell layout.
void function_parse_spec(Function* f, const Value& spec);
// A copy of a record (operators are copies of natives with the infix flag set).
Function* function_clone(const Function* f);
// The refinement index of a name in f (exact, case-sensitive), or -1.
int function_find_refinement(const Function* f, const Symbol* name);
