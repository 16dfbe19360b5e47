// struct! values: the packed layout of a declaration, field reads and writes, initial values
// and ordinals.
#include "ffi/struct.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/error.h"
#include "core/limits.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/state.h"
#include "ffi/routine.h"
#include "lang/mold.h"

// ---- layout --------------------------------------------------------------------------------

// Declarations laid out so far by one make, nested ones included.
struct LayoutBudget {
    uint32_t declarations;
};

static void count_declaration(LayoutBudget* budget) {
    if (++budget->declarations > LIMIT_STRUCT_DECLARATIONS) raise_error("out-of-range", "struct!");
}

// A word or lit-word directly followed by a block declares a field.
static bool is_declaration(const Series* s, uint32_t i) {
    TypeId t = s->cells[i].type;
    return (t == TYPE_WORD || t == TYPE_LIT_WORD) && i + 1 < s->length && s->cells[i + 1].type == TYPE_BLOCK;
}

// Bytes of a field of each kind on a 64-bit host: pointers (string text, a referenced struct)
// take 8; an inline nested area is sized apart.
static uint32_t kind_size(CType kind) {
    switch (kind) {
        case CTYPE_CHAR: return 1;
        case CTYPE_DECIMAL:
        case CTYPE_PAIR:
        case CTYPE_STRING:
        case CTYPE_STRUCT: return 8;
        default: return 4;
    }
}

static uint32_t nested_size(const Value& spec, LayoutBudget* budget);

// The kind, size and type name of a field from its type block. A struct type followed by a
// declaration block is an inline area of that declaration's size, read and written as an
// integer; names outside the table lay out as integers.
static CType field_type(const Value& type_block, const char** name, uint32_t* size, LayoutBudget* budget) {
    CType kind = ctype_of_block(type_block, name);
    if (kind == CTYPE_NONE) *name = "integer!";
    if (kind == CTYPE_STRUCT && series_remaining(type_block) >= 2) {
        const Value& nested = type_block.series->cells[type_block.index + 1];
        if (nested.type == TYPE_BLOCK) {
            *size = nested_size(nested, budget);
            return CTYPE_INTEGER;
        }
    }
    if (kind == CTYPE_NONE || kind == CTYPE_UNKNOWN) kind = CTYPE_INTEGER;
    *size = kind_size(kind);
    return kind;
}

// The size a nested declaration block lays out to, by the same rules as a whole struct.
static uint32_t nested_size(const Value& spec, LayoutBudget* budget) {
    check_stack();  // a declaration block may hold itself
    uint32_t size = 0;
    const Series* s = spec.series;
    for (uint32_t i = spec.index; i < s->length; i++) {
        if (!is_declaration(s, i)) continue;
        count_declaration(budget);
        const char* name;
        uint32_t field_size;
        field_type(s->cells[i + 1], &name, &field_size, budget);
        size += field_size;
    }
    return size;
}

StructRecord* struct_record_from_spec(const Value& spec) {
    const Series* s = spec.series;
    uint32_t count = 0;
    for (uint32_t i = spec.index; i < s->length; i++) count += is_declaration(s, i);

    StructRecord* r = mem_new<StructRecord>();
    r->fields = mem_new<StructField>(count);
    r->kept = mem_new<void*>(count);
    LayoutBudget budget{};
    uint32_t offset = 0, k = 0;
    for (uint32_t i = spec.index; i < s->length; i++) {
        if (!is_declaration(s, i)) continue;
        count_declaration(&budget);
        StructField& f = r->fields[k++];
        f.name = s->cells[i].word.sym;
        const char* name;
        f.kind = field_type(s->cells[i + 1], &name, &f.size, &budget);
        f.type_name = ctype_text_copy(name, strlen(name));
        f.offset = offset;
        offset += f.size;
    }
    r->field_count = count;
    r->size = offset;
    r->data = static_cast<uint8_t*>(mem_alloc_bytes(offset ? offset : 1));
    memset(r->data, 0, offset ? offset : 1);
    return r;
}

// ---- fields --------------------------------------------------------------------------------

static void* stored_pointer(const uint8_t* at) {
    void* p;
    memcpy(&p, at, sizeof p);
    return p;
}

static void store_pointer(uint8_t* at, const void* p) { memcpy(at, &p, sizeof p); }

Value struct_field_get(const StructRecord* s, uint32_t i) {
    const StructField& f = s->fields[i];
    const uint8_t* at = s->data + f.offset;
    switch (f.kind) {
        case CTYPE_LOGIC: return make_logic(at[0] != 0);
        case CTYPE_CHAR: return make_char(at[0]);
        case CTYPE_DECIMAL: {
            double d;
            memcpy(&d, at, sizeof d);
            return make_decimal(d);
        }
        case CTYPE_PAIR: {
            int32_t xy[2];
            memcpy(xy, at, sizeof xy);
            return make_pair(xy[0], xy[1]);
        }
        case CTYPE_STRING: {
            // The struct's own copy, or memory that C or a binary put there, read without
            // faulting (unreadable memory reads as none).
            void* p = stored_pointer(at);
            if (p && p == s->kept[i]) return make_string(static_cast<const char*>(p));
            return ctype_foreign_string(p);
        }
        case CTYPE_STRUCT:
            return s->kept[i] ? struct_value(static_cast<StructRecord*>(s->kept[i])) : make_none();
        default: {
            // An inline nested area may be smaller than an integer: only its own bytes count.
            int32_t n = 0;
            memcpy(&n, at, std::min<uint32_t>(f.size, sizeof n));
            return make_integer(n);
        }
    }
}

// A string field gets a copy of the text (a string-like value's from its index, any other
// value's formed text), or a null pointer for none. Only the copy the struct made before is
// freed: a pointer C or a binary stored there belongs to someone else.
static void write_string(StructRecord* s, uint32_t i, const Value& v) {
    char* copy = nullptr;
    if (v.type != TYPE_NONE) {
        if (is_any_string(v.type)) {
            copy = ctype_text_copy(ctype_text_at(v), series_remaining(v));
        } else {
            std::string text = mold_data_text(v, false);
            copy = ctype_text_copy(text.data(), text.size());
        }
    }
    void* previous = s->kept[i];
    store_pointer(s->data + s->fields[i].offset, copy);
    s->kept[i] = copy;
    if (previous) mem_free(previous, mem_usable_bytes(previous));
}

static void write_field(StructRecord* s, uint32_t i, const Value& v) {
    const StructField& f = s->fields[i];
    uint8_t* at = s->data + f.offset;
    switch (f.kind) {
        case CTYPE_LOGIC:
            memset(at, 0, 4);
            at[0] = is_true(v) ? 1 : 0;
            break;
        case CTYPE_CHAR: at[0] = v.type == TYPE_CHAR ? v.ch : v.type == TYPE_INTEGER ? static_cast<uint8_t>(v.integer) : 0; break;
        case CTYPE_DECIMAL: {
            double d = v.type == TYPE_DECIMAL ? v.decimal : v.type == TYPE_INTEGER ? static_cast<double>(v.integer) : 0.0;
            memcpy(at, &d, sizeof d);
            break;
        }
        case CTYPE_PAIR: {
            int32_t xy[2] = {0, 0};
            if (v.type == TYPE_PAIR) {
                xy[0] = static_cast<int32_t>(v.pair.x);
                xy[1] = static_cast<int32_t>(v.pair.y);
            }
            memcpy(at, xy, sizeof xy);
            break;
        }
        case CTYPE_STRING: write_string(s, i, v); break;
        case CTYPE_STRUCT:
            // The memory points at the referenced struct's memory, as C expects of a pointer
            // field; the record is kept where the collector sees it.
            if (v.type == TYPE_STRUCT) {
                store_pointer(at, struct_of(v)->data);
                s->kept[i] = struct_of(v);
            }
            break;
        default: {
            int32_t n = ctype_int_word(v);
            memcpy(at, &n, std::min<uint32_t>(f.size, sizeof n));
            break;
        }
    }
}

static int field_index(const StructRecord* s, const Symbol* name) {
    for (uint32_t i = 0; i < s->field_count; i++) {
        if (same_name(s->fields[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

bool struct_field_read(const Value& st, const Symbol* field, Value* out) {
    const StructRecord* s = struct_of(st);
    int i = field_index(s, field);
    if (i < 0) return false;
    *out = struct_field_get(s, static_cast<uint32_t>(i));
    return true;
}

bool struct_field_write(const Value& st, const Symbol* field, const Value& v) {
    StructRecord* s = struct_of(st);
    int i = field_index(s, field);
    if (i < 0) return false;
    write_field(s, static_cast<uint32_t>(i), v);
    return true;
}

// ---- make and ordinals -------------------------------------------------------------------------

// A block gives the fields their values in order, as far as both go; a binary exactly the
// struct's size is its memory; anything else leaves the memory zero.
static void set_initial(StructRecord* s, const Value& initial) {
    if (initial.type == TYPE_BLOCK) {
        uint32_t n = std::min(series_remaining(initial), s->field_count);
        for (uint32_t i = 0; i < n; i++) write_field(s, i, initial.series->cells[initial.index + i]);
    } else if (initial.type == TYPE_BINARY && series_remaining(initial) == s->size) {
        memcpy(s->data, initial.series->bytes + initial.index, s->size);
    }
}

Value struct_make(const Value& spec, const Value& initial) {
    if (spec.type != TYPE_BLOCK) raise_error("invalid-arg", "struct!");
    StructRecord* s = struct_record_from_spec(spec);
    set_initial(s, initial);
    return struct_value(s);
}

Value struct_ordinal(const Value& st, int n) {
    const StructRecord* s = struct_of(st);
    if (n == 2) return make_binary(s->data, s->size);
    Value block = make_block(s->field_count);
    for (uint32_t i = 0; i < s->field_count; i++) {
        Value v = n == 0 ? make_word(TYPE_WORD, s->fields[i].name) : struct_field_get(s, i);
        series_append_value(block.series, v);
    }
    return block;
}
