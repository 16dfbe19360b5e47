// The platform's dynamic loader: opening shared libraries and finding their entry points.
// Implemented by loader_dl.cpp.
#pragma once

// The handle of the shared library named (a path when it holds a slash, else searched for by
// the loader), or null when it cannot be opened.
void* loader_open(const char* name);
// The address of an exported symbol of an open library, or null when it has none.
void* loader_symbol(void* handle, const char* name);
// Closes a handle loader_open gave; the library's code may be unmapped afterwards.
void loader_close(void* handle);
