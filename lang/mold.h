// Mold (source form) and form (human form) of every value, and the output natives on them.
#pragma once

#include <string>

#include "core/series.h"

// Appends the text of v to a text series; mold selects the source form.
void mold_into(Series* out, const Value& v, bool mold);
// A new string! value (initial capacity 32) holding the text of v.
Value mold_to_string(const Value& v, bool mold);
// The text of v as a C++ string for diagnostics and error messages: nesting past the limit is
// elided, never raised.
std::string mold_text(const Value& v, bool mold);
// The text of v as a C++ string for data (written to a file, a port or a string): nesting past
// the limit raises stack-overflow, as the mold and form natives do.
std::string mold_data_text(const Value& v, bool mold);

// The text of a decimal as mold and form write it ("%.15g", with ".0" after a whole number),
// zero-terminated, into out, which has room for DECIMAL_TEXT_SIZE bytes; returns its length.
enum { DECIMAL_TEXT_SIZE = 32 };
size_t decimal_text(double d, char* out);

// natives
void n_print(Value* result, Value* args, int count);
void n_prin(Value* result, Value* args, int count);
void n_probe(Value* result, Value* args, int count);
void n_mold(Value* result, Value* args, int count);
void n_form(Value* result, Value* args, int count);
void n_reform(Value* result, Value* args, int count);
void n_rejoin(Value* result, Value* args, int count);
