// What code outside ports/ asks of ports: whether a value is a port, the standard port fields,
// and first, length?, copy and insert on an object, which go to the port's kind (or to the
// unit of a port object without a native record).
#pragma once

#include <cstddef>

#include "core/value.h"

// An object whose `__port` field holds true: what port? and type? answer, and what mold writes
// as a port. Native ports and the mail and sound ports are such objects, and so is any object a
// script gives that field.
bool port_is_port(const Value& v);

// The 45 standard fields of a port object in their order, as the boot block's standard port
// names them; mold writes a port as these fields.
constexpr size_t PORT_STANDARD_FIELD_COUNT = 45;
extern const char* const port_standard_fields[PORT_STANDARD_FIELD_COUNT];

// Each returns false, leaving result alone, when obj is not a port it serves.

bool port_first(Value* result, const Value& obj);
bool port_length(Value* result, const Value& obj);
// part is null without /part, else the size cell.
bool port_copy(Value* result, const Value& obj, const Value* part);
// Native ports and the registered port objects (mail, sound) take insert.
bool port_insert(Value* result, const Value& obj, const Value& value);
