// Conversions between datatypes (to, make and the fixed-target to- natives), the sharing
// conversions as-string and as-binary, and the type tests.
#pragma once

#include "core/value.h"

// make with a datatype other than object! and function!, or with an example value.
void convert_make(Value* result, const Value& type_or_example, const Value& spec);
// to with a target datatype id.
Value convert_to(TypeId target, const Value& spec);

// The scalar targets of to, shared with make (each takes any spec).
Value convert_to_integer(const Value& spec);
Value convert_to_decimal(const Value& spec);
Value convert_to_char(const Value& spec);
Value convert_to_tuple(const Value& spec);
Value convert_to_pair(const Value& spec);
Value convert_to_time(const Value& spec);
Value convert_to_date(const Value& spec);
Value convert_to_money(const Value& spec);

// The first value the scanner reads from a string's text (unset when there is none).
Value convert_scan_first(const Value& string);
// A date value of a day number, without time of day.
Value convert_date_of_day(int64_t day);
// A number read from a block element: an integer as it is, a decimal rounded half away, a
// char its code, anything else 0.
int64_t convert_element_number(const Value& v);

// The datatype type? reports: the TypeId, or TYPE_PORT for a port object.
TypeId convert_type_of(const Value& v);
// An object with a field __port holding logic true.
bool convert_is_port(const Value& v);
