// Reading memory that foreign code or raw bytes point at, which may not be readable: a
// pointer a library returned, or one a struct's bytes hold after C or a binary wrote them.
// Implemented by foreign_read_posix.cpp.
#pragma once

#include <cstddef>
#include <string>

// Copies n bytes from p to out; false, with out partly written, when any of them is unreadable.
bool foreign_copy(void* out, const void* p, size_t n);
// The zero-terminated text at p, into *text; false when it runs into unreadable memory.
bool foreign_text(const void* p, std::string* text);
