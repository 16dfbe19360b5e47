// What the natives outside ports/ ask of ports: first, length?, copy and insert on an object
// go to the port's kind (or to the unit of a port object without a native record). Each
// returns false, leaving result alone, when obj is not a port it serves.
#pragma once

#include "core/value.h"

bool port_first(Value* result, const Value& obj);
bool port_length(Value* result, const Value& obj);
// part is null without /part, else the size cell.
bool port_copy(Value* result, const Value& obj, const Value* part);
// Native ports and the registered port objects (mail, sound) take insert.
bool port_insert(Value* result, const Value& obj, const Value& value);
