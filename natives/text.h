// Text natives over 8-bit strings: letter case, white-space trimming, splitting, percent
// unescaping, the base 2/16/64 encodings and the hexadecimal issue of a number.
#pragma once

#include <string>

#include "core/value.h"

// The Base64 text of bytes (standard alphabet, "=" padding, no line breaks), as enbase makes it.
// For up to 4 GiB of bytes.
std::string text_base64(const std::string& bytes);

// natives
void n_uppercase(Value* result, Value* args, int count);
void n_lowercase(Value* result, Value* args, int count);
void n_trim(Value* result, Value* args, int count);
void n_split(Value* result, Value* args, int count);
void n_dehex(Value* result, Value* args, int count);
void n_enbase(Value* result, Value* args, int count);
void n_debase(Value* result, Value* args, int count);
void n_to_hex(Value* result, Value* args, int count);
void n_entab(Value* result, Value* args, int count);
void n_detab(Value* result, Value* args, int count);
