// Building the boot texts' blocks from the boot image (layout in boot_image.h). Every read is
// checked against the end of what it reads from and every name index against the names
// interned, so a corrupt image gives an error, never a read outside it. Blocks are filled with
// an explicit stack, so no nesting depth can exhaust the machine stack.
#include "lang/boot_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/intern.h"
#include "core/limits.h"
#include "core/series.h"
#include "lang/load.h"

// ---- reading bytes and numbers ------------------------------------------------------------

// A span of the image being read; error is set by the first read that fails.
namespace {
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;
    const char* error;
};
}  // namespace

static bool fail(Cursor* c, const char* why) {
    if (!c->error) c->error = why;
    c->at = c->end;
    return false;
}

static bool read_byte(Cursor* c, uint8_t* out) {
    if (c->at == c->end) return fail(c, "ends inside a value");
    *out = *c->at++;
    return true;
}

// An unsigned LEB128 number of at most 5 bytes that fits 32 bits.
static bool read_long_number(Cursor* c, uint32_t* out) {
    uint64_t n = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        uint8_t b;
        if (!read_byte(c, &b)) return false;
        n |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            if (n > UINT32_MAX) break;
            *out = static_cast<uint32_t>(n);
            return true;
        }
    }
    return fail(c, "holds a number too large");
}

// Most numbers (name indexes, lengths, capacities) take one byte: read without a call.
static inline bool read_number(Cursor* c, uint32_t* out) {
    if (c->at != c->end && *c->at < 0x80) {
        *out = *c->at++;
        return true;
    }
    return read_long_number(c, out);
}

static bool read_bytes(Cursor* c, uint32_t n, const uint8_t** out) {
    if (n > static_cast<size_t>(c->end - c->at)) return fail(c, "ends inside a value");
    *out = c->at;
    c->at += n;
    return true;
}

// A length-prefixed run of bytes.
static bool read_text(Cursor* c, const uint8_t** text, uint32_t* length) {
    return read_number(c, length) && read_bytes(c, *length, text);
}

// ---- cells --------------------------------------------------------------------------------

// A block whose cells are still to be read: its series (cells so far in its length) and the
// length it will have.
namespace {
struct OpenBlock {
    Series* series;
    uint32_t length;
};
}  // namespace

// A plain cell's bytes, the type's byte first. Fields that index tables or must hold one of
// two values are checked before the bytes are read as a cell: a logic and a date's time flag
// are 0 or 1, a tuple has at most 10 components, a datatype names a type.
static bool plain_cell_sound(const uint8_t* cell) {
    switch (cell[0]) {
        case TYPE_LOGIC: return cell[offsetof(Value, logic)] <= 1;
        case TYPE_DATE: return cell[offsetof(Value, date.has_time)] <= 1;
        case TYPE_TUPLE: return cell[offsetof(Value, tuple_len)] <= LIMIT_TUPLE;
        case TYPE_DATATYPE: return cell[offsetof(Value, datatype)] < TYPE_COUNT;
        default: return true;
    }
}

static bool read_plain(Cursor* c, TypeId type, Value* v) {
    uint8_t n;
    const uint8_t* bytes;
    if (!read_byte(c, &n) || n >= sizeof(Value) || !read_bytes(c, n, &bytes)) return fail(c, "holds a bad plain value");
    uint8_t cell[sizeof(Value)] = {};
    cell[0] = type;
    memcpy(cell + 1, bytes, n);
    if (!plain_cell_sound(cell)) return fail(c, "holds a bad plain value");
    memcpy(static_cast<void*>(v), cell, sizeof cell);
    return true;
}

// The capacities the scanner gives come from doubling an initial capacity of at most 64, so
// none is larger than this; a bound keeps a corrupt capacity from asking for a huge block.
static bool capacity_sound(uint32_t length, uint32_t capacity) {
    return capacity >= length && capacity >= 1 && capacity <= std::max<uint64_t>(64, uint64_t(length) * 2);
}

// A series cell: a string or binary is read whole; a block is made empty at its final size and
// handed back in *open for its cells to be read into.
static bool read_series(Cursor* c, TypeId type, Value* v, OpenBlock* open) {
    uint32_t index, length, capacity;
    uint8_t line_end;
    if (!read_number(c, &index) || !read_byte(c, &line_end) || !read_number(c, &length) ||
        !read_number(c, &capacity)) {
        return false;
    }
    if (line_end > 1 || !capacity_sound(length, capacity)) return fail(c, "holds a bad series");
    // Each cell and byte takes at least one byte of the image.
    if (length > static_cast<size_t>(c->end - c->at)) return fail(c, "ends inside a series");
    SeriesKind kind = boot_image_series_kind(type);
    Series* s;
    if (kind == KIND_VALUES) {
        s = series_new(kind, capacity);
        *open = {s, length};
    } else {
        const uint8_t* bytes;
        if (!read_bytes(c, length, &bytes)) return false;
        s = series_new_unfilled(kind, capacity);
        memcpy(s->bytes, bytes, length);
        series_fill_done(s, length);
    }
    s->line_end = line_end != 0;
    *v = make_series(type, s, index);
    return true;
}

// One cell; a block cell comes back with its series in *open (else open->series is null).
// Inline in the loop that fills blocks, which reads nearly every cell.
[[gnu::always_inline]] static inline bool read_cell(BootImageReader* r, Cursor* c, uint32_t names_end, Value* v,
                                                   OpenBlock* open) {
    open->series = nullptr;
    uint8_t type;
    if (!read_byte(c, &type)) return false;
    if (type >= TYPE_COUNT) return fail(c, "holds an unknown type");
    TypeId t = static_cast<TypeId>(type);
    if (is_any_word(t)) {
        uint32_t name;
        if (!read_number(c, &name)) return false;
        if (name >= names_end) return fail(c, "names a word past its name table");
        *v = make_word(t, r->symbols[name]);
        return true;
    }
    if (is_series(t)) return read_series(c, t, v, open);
    if (boot_image_plain_type(t)) return read_plain(c, t, v);
    return fail(c, "holds a type no text makes");
}

// The block of a text's body, which must be exactly one block cell.
static bool read_body(BootImageReader* r, Cursor* c, uint32_t names_end, Value* block) {
    OpenBlock open;
    if (!read_cell(r, c, names_end, block, &open)) return false;
    if (block->type != TYPE_BLOCK) return fail(c, "holds a text that is not a block");
    std::vector<OpenBlock> open_blocks{open};  // every series here is reachable from *block
    while (!open_blocks.empty()) {
        Series* s = open_blocks.back().series;
        if (s->length == open_blocks.back().length) {
            open_blocks.pop_back();
            continue;
        }
        Value v;
        if (!read_cell(r, c, names_end, &v, &open)) return false;
        s->cells[s->length++] = v;
        if (open.series) open_blocks.push_back(open);
    }
    if (c->at != c->end) return fail(c, "holds bytes after a text's block");
    return true;
}

// ---- the reader ---------------------------------------------------------------------------

static bool reader_fail(BootImageReader* r, const char* why) {
    r->error = why;
    return false;
}

bool boot_image_open(BootImageReader* r, const BootImage& image) {
    *r = {};
    r->image = image;
    Cursor c{image.bytes, image.bytes + image.size, nullptr};
    const uint8_t* magic;
    uint8_t format;
    uint32_t table_bytes;
    if (!read_bytes(&c, sizeof BOOT_IMAGE_MAGIC, &magic) ||
        memcmp(magic, BOOT_IMAGE_MAGIC, sizeof BOOT_IMAGE_MAGIC) != 0 || !read_byte(&c, &format) ||
        format != BOOT_IMAGE_FORMAT) {
        return reader_fail(r, "is not a boot image of this format");
    }
    const uint8_t* table;
    if (!read_number(&c, &r->name_count) || !read_number(&c, &table_bytes) || !read_bytes(&c, table_bytes, &table)) {
        return reader_fail(r, c.error);
    }
    // Each name takes at least its length byte.
    if (r->name_count > table_bytes) return reader_fail(r, "holds a bad name table");
    r->next_name = static_cast<uint32_t>(table - image.bytes);
    r->texts_at = r->next_name + table_bytes;
    r->symbols = static_cast<Symbol**>(malloc(sizeof(Symbol*) * (r->name_count ? r->name_count : 1)));
    if (!r->symbols) abort();
    return true;
}

void boot_image_close(BootImageReader* r) {
    free(r->symbols);
    r->symbols = nullptr;
}

// Interns the names below names_end not yet interned, in table order.
static bool intern_names(BootImageReader* r, uint32_t names_end) {
    Cursor c{r->image.bytes + r->next_name, r->image.bytes + r->texts_at, nullptr};
    for (; r->interned < names_end; r->interned++) {
        const uint8_t* text;
        uint32_t length;
        if (!read_text(&c, &text, &length)) return reader_fail(r, "holds a bad name table");
        r->symbols[r->interned] = intern_n(reinterpret_cast<const char*>(text), length);
    }
    r->next_name = static_cast<uint32_t>(c.at - r->image.bytes);
    return true;
}

bool boot_image_load(BootImageReader* r, const char* name, Value* block) {
    Cursor c{r->image.bytes + r->texts_at, r->image.bytes + r->image.size, nullptr};
    uint32_t count;
    if (!read_number(&c, &count)) return reader_fail(r, c.error);
    size_t name_length = strlen(name);
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *file, *body;
        uint32_t file_length, names_end, body_length;
        if (!read_text(&c, &file, &file_length) || !read_number(&c, &names_end) ||
            !read_text(&c, &body, &body_length)) {
            return reader_fail(r, c.error);
        }
        if (file_length != name_length || memcmp(file, name, name_length) != 0) continue;
        if (names_end > r->name_count) return reader_fail(r, "holds a text past its name table");
        if (!intern_names(r, names_end)) return false;
        Cursor text{body, body + body_length, nullptr};
        if (!read_body(r, &text, names_end, block)) return reader_fail(r, text.error);
        load_take_header(*block, nullptr);
        return true;
    }
    return reader_fail(r, "holds no text of that name");
}
