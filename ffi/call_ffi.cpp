// Foreign calls through libffi: one ffi_cif per routine, prepared when the routine is made.
#include "ffi/foreign_call.h"

#include <ffi.h>

#include "core/memory.h"

struct ForeignCall {
    ffi_cif cif;
    // ffi_prep_cif keeps a pointer to this array instead of copying it, so it has to live as long
    // as cif.
    ffi_type* args[FOREIGN_MAX_ARGS];
    ForeignWord result;
};

static ffi_type* ffi_type_of(ForeignWord w) {
    switch (w) {
        case FOREIGN_INT32: return &ffi_type_sint32;
        case FOREIGN_POINTER: return &ffi_type_pointer;
        default: return &ffi_type_void;
    }
}

ForeignCall* foreign_call_prepare(int count, const ForeignWord* args, ForeignWord result) {
    ForeignCall* call = mem_new<ForeignCall>();
    for (int i = 0; i < count; i++) call->args[i] = ffi_type_of(args[i]);
    call->result = result;
    ffi_status status = ffi_prep_cif(&call->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count),
                                     ffi_type_of(result), call->args);
    return status == FFI_OK ? call : nullptr;
}

uint64_t foreign_call(const ForeignCall* call, void* entry, const uint64_t* words) {
    void* values[FOREIGN_MAX_ARGS];
    // libffi takes the address of each argument, not its value; the words are only read, and the
    // cast just fits its non-const signature.
    for (unsigned i = 0; i < call->cif.nargs; i++) values[i] = const_cast<uint64_t*>(words + i);
    // libffi widens a small integer result to a whole ffi_arg, so a plain int here would be
    // overrun.
    ffi_arg raw = 0;
    ffi_call(const_cast<ffi_cif*>(&call->cif), FFI_FN(entry), &raw, values);
    // Cutting to 32 bits first drops whatever the upper half holds: 0xFFFFFFFF becomes -1, then 64
    // one bits.
    if (call->result == FOREIGN_INT32) return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(raw)));
    return call->result == FOREIGN_POINTER ? static_cast<uint64_t>(raw) : 0;
}
