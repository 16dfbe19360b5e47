// struct! values: raw memory laid out from a declaration, read and written field by field,
// and passed to routines by address.
#pragma once

#include <cstdint>

#include "core/intern.h"
#include "core/value.h"

struct StructField {
    Symbol* name;           // as declared
    const char* type_name;  // as declared ("integer!" when the type block names nothing)
    uint8_t kind;           // CType (ffi/routine.h); an inline nested area is CTYPE_INTEGER
    uint32_t offset;        // from the start of the memory, with no padding before it
    uint32_t size;          // bytes
};

// The memory is not scanned by the collector, yet holds pointers to the text of string fields
// and to the memory of referenced structs: `kept` holds the same records where it sees them.
struct StructRecord {
    uint32_t field_count;
    StructField* fields;
    uint8_t* data;  // zero-filled at creation, at least one byte
    void** kept;    // per field: the string copy the struct owns, or the referenced StructRecord
    uint32_t size;  // sum of the field sizes
};

// make struct! with its spec block and initial value (none when there is none); raises
// invalid-arg with "struct!" for a spec that is no block.
Value struct_make(const Value& spec, const Value& initial);
// A new zero-filled record laid out from a declaration block.
StructRecord* struct_record_from_spec(const Value& spec);
inline Value struct_value(StructRecord* s) { return make_cell(TYPE_STRUCT, cell_word(s)); }
inline StructRecord* struct_of(const Value& v) { return static_cast<StructRecord*>(v.record); }

// The value of field i.
Value struct_field_get(const StructRecord* s, uint32_t i);
// A path's read and write of the field named (ignoring case); false when there is none.
bool struct_field_read(const Value& st, const Symbol* field, Value* out);
bool struct_field_write(const Value& st, const Symbol* field, const Value& v);
// first (n 0): the field names as words; second (n 1): the field values; third (n 2): a
// binary copy of the memory.
Value struct_ordinal(const Value& st, int n);
