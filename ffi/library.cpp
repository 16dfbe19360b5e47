// library! values: opening by name with the ".so" retry, and free.
#include "ffi/library.h"

#include <cstring>
#include <string>

#include "core/error.h"
#include "core/memory.h"
#include "ffi/loader.h"
#include "ffi/routine.h"

Value library_open(const char* text) {
    void* handle = loader_open(text);
    if (!handle && !strchr(text, '.')) handle = loader_open((std::string(text) + ".so").c_str());
    if (!handle) raise_error("cannot-open", text);
    Library* lib = mem_new<Library>();
    lib->handle = handle;
    lib->name = ctype_text_copy(text, strlen(text));
    return make_cell(TYPE_LIBRARY, cell_word(lib));
}

Library* library_of(const Value& v) {
    if (v.type != TYPE_LIBRARY) return nullptr;
    Library* lib = static_cast<Library*>(v.record);
    return lib && lib->handle ? lib : nullptr;
}

// Closes a library; freeing it again, or freeing anything else, does nothing.
void n_free(Value* result, Value* args, int count) {
    if (Library* lib = library_of(args[0])) {
        loader_close(lib->handle);
        lib->handle = nullptr;
    }
    *result = make_none();
}
