// routine! values: entry points of a library with declared argument and result types, the type
// table that declarations and struct fields share, and the marshalling of a call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/function.h"
#include "core/series.h"
#include "core/value.h"
#include "ffi/foreign_call.h"

struct Library;
struct StructRecord;

// The types a declaration can name (ORDER CTYPE: ctype_names in routine.cpp).
enum CType : uint8_t {
    CTYPE_NONE = 0,  // nothing declared: a block without a usable name, or no return: at all
    CTYPE_INTEGER,
    CTYPE_CHAR,
    CTYPE_LOGIC,
    CTYPE_STRING,
    CTYPE_DECIMAL,
    CTYPE_PAIR,
    CTYPE_STRUCT,
    CTYPE_UNKNOWN,   // a name not in the table
};

// Most arguments a routine declares; later declarations are ignored.
enum { ROUTINE_MAX_ARGS = FOREIGN_MAX_ARGS };

// What make routine! records besides the function record that script code sees.
struct Routine {
    Library* library;                     // kept so a call can tell a freed library
    void* entry;                          // the entry point
    char* name;                           // the routine's name as looked up
    uint8_t arg_count;
    uint8_t arg_types[ROUTINE_MAX_ARGS];  // CType of each argument
    uint8_t result_type;                  // CType of the result
    StructRecord* result_template;        // struct results: the record every call fills, or null
    ForeignCall* call;                    // the call interface prepared when the routine was made
};

// The type a type block declares: its first value (a word, lit-word, string or datatype; a
// struct value counts as struct!) names it, compared ignoring case. *name receives the name
// (null for CTYPE_NONE); a string's text is not copied.
CType ctype_of_block(const Value& type_block, const char** name);
// The 32-bit word of a value for an integer, char or logic argument or an integer field: an
// integer's low 32 bits, a decimal truncated toward zero, 1 or 0 for a logic, a char's code,
// 0 for anything else.
int32_t ctype_int_word(const Value& v);

// make routine! with its spec block, library and name; raises the errors of a bad operand.
Value routine_make(const Value& spec, const Value& library, const Value& name);
// Calls the routine behind f with its argument cells (count of them; none past the end).
Value routine_call(const Function* f, const Value* args, int count);

// The text of a string-like value from its index; empty for an index past the tail (the series
// may have shrunk under the value).
inline const char* ctype_text_at(const Value& v) {
    return reinterpret_cast<const char*>(v.series->bytes) + (v.index < v.series->length ? v.index : v.series->length);
}
// A new string of the zero-terminated text foreign memory holds at p; none for a null or
// unreadable pointer.
Value ctype_foreign_string(const void* p);
// A zero-terminated copy of n bytes of text in collected memory that is not scanned, for the
// names records keep and the text string fields point at.
char* ctype_text_copy(const char* text, size_t n);
