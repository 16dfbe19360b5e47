// routine! values: the type table, routine specs, and the marshalling of arguments and results
// around a foreign call.
#include "ffi/routine.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "core/error.h"
#include "core/memory.h"
#include "core/series.h"
#include "ffi/foreign_call.h"
#include "ffi/foreign_read.h"
#include "ffi/library.h"
#include "ffi/loader.h"
#include "ffi/struct.h"
#include "lang/call.h"
#include "lang/mold.h"

// ---- the type table ----------------------------------------------------------------------

static const struct {
    const char* name;
    CType type;
} ctype_names[] = {
    {"integer!", CTYPE_INTEGER}, {"integer", CTYPE_INTEGER}, {"int", CTYPE_INTEGER},
    {"long", CTYPE_INTEGER},     {"int32", CTYPE_INTEGER},   {"word", CTYPE_INTEGER},
    {"char!", CTYPE_CHAR},       {"char", CTYPE_CHAR},       {"byte", CTYPE_CHAR},
    {"int8", CTYPE_CHAR},        {"logic!", CTYPE_LOGIC},    {"logic", CTYPE_LOGIC},
    {"bool", CTYPE_LOGIC},       {"boolean", CTYPE_LOGIC},   {"string!", CTYPE_STRING},
    {"string", CTYPE_STRING},    {"file!", CTYPE_STRING},    {"c-string", CTYPE_STRING},
    {"decimal!", CTYPE_DECIMAL}, {"decimal", CTYPE_DECIMAL}, {"float", CTYPE_DECIMAL},
    {"double", CTYPE_DECIMAL},   {"pair!", CTYPE_PAIR},      {"pair", CTYPE_PAIR},
    {"struct!", CTYPE_STRUCT},   {"struct", CTYPE_STRUCT},
};

static CType ctype_from_name(const char* name) {
    for (const auto& entry : ctype_names) {
        if (strcasecmp(entry.name, name) == 0) return entry.type;
    }
    return CTYPE_UNKNOWN;
}

CType ctype_of_block(const Value& type_block, const char** name) {
    *name = nullptr;
    if (type_block.type != TYPE_BLOCK || series_remaining(type_block) == 0) return CTYPE_NONE;
    const Value& first = type_block.series->cells[type_block.index];
    switch (first.type) {
        case TYPE_WORD:
        case TYPE_LIT_WORD: *name = first.word.sym->text; break;
        case TYPE_STRING: *name = ctype_text_at(first); break;
        case TYPE_DATATYPE: *name = type_name(first.datatype); break;
        case TYPE_STRUCT: *name = "struct!"; break;
        default: return CTYPE_NONE;
    }
    return ctype_from_name(*name);
}

// Truncated toward zero, then cut to 32 bits; decimals beyond the 64-bit range count as its
// ends and NaN as 0, where a plain conversion would be undefined.
static int32_t truncated_word(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return static_cast<int32_t>(INT64_MAX);
    if (d <= -9223372036854775808.0) return static_cast<int32_t>(INT64_MIN);
    return static_cast<int32_t>(static_cast<int64_t>(d));
}

int32_t ctype_int_word(const Value& v) {
    switch (v.type) {
        case TYPE_INTEGER: return static_cast<int32_t>(v.integer);
        case TYPE_DECIMAL: return truncated_word(v.decimal);
        case TYPE_LOGIC: return v.logic ? 1 : 0;
        case TYPE_CHAR: return v.ch;
        default: return 0;
    }
}

char* ctype_text_copy(const char* text, size_t n) {
    char* copy = static_cast<char*>(mem_alloc_bytes(n + 1));
    memcpy(copy, text, n);
    copy[n] = 0;
    return copy;
}

Value ctype_foreign_string(const void* p) {
    std::string text;
    if (!p || !foreign_text(p, &text)) return make_none();
    return make_string_n(TYPE_STRING, text.data(), text.size());
}

// ---- making a routine ----------------------------------------------------------------------

static ForeignWord word_of(CType t) {
    return t == CTYPE_STRING || t == CTYPE_STRUCT ? FOREIGN_POINTER : FOREIGN_INT32;
}

static ForeignWord result_word_of(CType t) {
    return t == CTYPE_NONE || t == CTYPE_UNKNOWN ? FOREIGN_VOID : word_of(t);
}

// The result's declaration block: a struct result with a nested declaration after the type
// name gets a template record.
static void declare_result(Routine* r, const Value& type_block) {
    const char* name;
    r->result_type = ctype_of_block(type_block, &name);
    if (r->result_type != CTYPE_STRUCT || series_remaining(type_block) < 2) return;
    const Value& nested = type_block.series->cells[type_block.index + 1];
    if (nested.type == TYPE_BLOCK) r->result_template = struct_record_from_spec(nested);
}

// Reads the declarations: name-and-block pairs are arguments (at most ROUTINE_MAX_ARGS),
// return: and a block the result; everything else is skipped. The argument names go into a
// spec of plain words for the function record.
static Value read_spec(Routine* r, const Value& spec) {
    Value names = make_block(ROUTINE_MAX_ARGS);
    Series* s = spec.series;
    for (uint32_t i = spec.index; i + 1 < s->length; i++) {
        const Value& v = s->cells[i];
        const Value& type_block = s->cells[i + 1];
        if (type_block.type != TYPE_BLOCK) continue;
        if (v.type == TYPE_SET_WORD && strcasecmp(v.word.sym->text, "return") == 0) {
            declare_result(r, type_block);
        } else if ((v.type == TYPE_WORD || v.type == TYPE_LIT_WORD) && r->arg_count < ROUTINE_MAX_ARGS) {
            const char* name;
            r->arg_types[r->arg_count++] = ctype_of_block(type_block, &name);
            series_append_value(names.series, make_word(TYPE_WORD, v.word.sym));
        }
    }
    return names;
}

// The text of a routine name: a string's or file's from its index, else the formed value.
static std::string entry_name(const Value& name) {
    if (name.type == TYPE_STRING || name.type == TYPE_FILE) {
        return std::string(ctype_text_at(name), series_remaining(name));
    }
    return mold_data_text(name, false);
}

Value routine_make(const Value& spec, const Value& library, const Value& name) {
    if (library.type != TYPE_LIBRARY) raise_error("invalid-arg", "routine!");
    Library* lib = library_of(library);
    if (!lib) raise_error("invalid-arg", "library!");
    if (spec.type != TYPE_BLOCK) raise_error("invalid-arg", "routine!");

    std::string text = entry_name(name);
    void* entry = loader_symbol(lib->handle, text.c_str());
    if (!entry) raise_error("cannot-open", text.c_str());

    Routine* r = mem_new<Routine>();
    r->library = lib;
    r->entry = entry;
    r->name = ctype_text_copy(text.data(), text.size());
    Value names = read_spec(r, spec);
    ForeignWord words[ROUTINE_MAX_ARGS];
    for (int i = 0; i < r->arg_count; i++) words[i] = word_of(static_cast<CType>(r->arg_types[i]));
    r->call = foreign_call_prepare(r->arg_count, words, result_word_of(static_cast<CType>(r->result_type)));
    if (!r->call) raise_error("invalid-arg", "routine!");

    Function* f = mem_new<Function>();
    f->native_index = -1;
    function_parse_spec(f, names);
    f->spec = spec;
    f->body = make_block(1);
    f->is_routine = true;
    f->routine_record = r;
    call_route_update(f);
    return make_cell(TYPE_ROUTINE, cell_word(f));
}

// ---- calling -----------------------------------------------------------------------------

// The word passed for one argument. A formed text is made into *held, which stays on the
// caller's stack (where the collector sees it) until the call returns.
static uint64_t argument_word(CType t, const Value& v, Value* held) {
    switch (t) {
        case CTYPE_INTEGER:
        case CTYPE_CHAR:
        case CTYPE_LOGIC: return static_cast<uint32_t>(ctype_int_word(v));
        case CTYPE_STRING:
            if (is_any_string(v.type)) return reinterpret_cast<uintptr_t>(ctype_text_at(v));
            // A missing argument (unset) counts as none: an empty text.
            *held = v.type == TYPE_NONE || v.type == TYPE_UNSET ? make_string("") : mold_to_string(v, false);
            return reinterpret_cast<uintptr_t>(series_text(held->series, 0));
        case CTYPE_STRUCT: return v.type == TYPE_STRUCT ? reinterpret_cast<uintptr_t>(struct_of(v)->data) : 0;
        case CTYPE_DECIMAL: raise_error("invalid-arg", "decimal!");
        default: return 0;
    }
}

static Value result_value(const Routine* r, uint64_t raw) {
    switch (r->result_type) {
        case CTYPE_CHAR: return make_char(static_cast<uint8_t>(raw));
        case CTYPE_LOGIC: return make_logic(static_cast<uint32_t>(raw) != 0);
        case CTYPE_INTEGER:
        case CTYPE_DECIMAL:
        case CTYPE_PAIR: return make_integer(static_cast<int32_t>(raw));
        case CTYPE_STRING: return ctype_foreign_string(reinterpret_cast<const void*>(raw));
        case CTYPE_STRUCT: {
            StructRecord* t = r->result_template;
            if (!t || !raw || !foreign_copy(t->data, reinterpret_cast<const void*>(raw), t->size)) return make_none();
            return struct_value(t);
        }
        default: return make_unset();
    }
}

Value routine_call(const Function* f, const Value* args, int count) {
    const Routine* r = static_cast<const Routine*>(f->routine_record);
    if (!r->library->handle) raise_error("invalid-arg", "library!");
    uint64_t words[ROUTINE_MAX_ARGS];
    Value held[ROUTINE_MAX_ARGS];
    for (int i = 0; i < r->arg_count; i++) {
        Value missing = make_none();
        const Value& v = i < count ? args[i] : missing;
        words[i] = argument_word(static_cast<CType>(r->arg_types[i]), v, &held[i]);
    }
    return result_value(r, foreign_call(r->call, r->entry, words));
}
