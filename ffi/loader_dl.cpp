// The loader over dlopen, dlsym and dlclose.
#include "ffi/loader.h"

#include <dlfcn.h>

// Every symbol is bound at once, so a missing one fails here and not in the middle of a call;
// a library's symbols stay out of the global namespace of later libraries.
void* loader_open(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }

void* loader_symbol(void* handle, const char* name) { return dlsym(handle, name); }

void loader_close(void* handle) { dlclose(handle); }
