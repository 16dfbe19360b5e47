// Mold (source form) and form (human form): one writer, steered by a mold flag, that appends
// the text of a value to a text series; and the output natives built on it.
#include "lang/mold.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/context.h"
#include "core/error.h"
#include "core/function.h"
#include "core/intern.h"
#include "core/limits.h"
#include "core/state.h"
#include "ffi/struct.h"
#include "lang/eval.h"
#include "lang/native_specs.h"
#include "ports/port_actions.h"

// State of one top-level mold or form; reset when one starts. Nothing here evaluates, so the
// series and contexts being written cannot change while they are written.
static struct {
    int depth;                             // indentation level: 4 spaces each for object fields
    int nesting;                           // blocks, parens, objects and ports entered; bounded
    const void* objects[LIMIT_MOLD_OBJECTS];  // objects and struct records being written: the cycle guard
    int object_count;
    Series* blocks[LIMIT_MOLD_DEPTH];      // block and paren series being written
    int block_count;
    bool lenient;                          // diagnostics: the nesting limit elides instead of raising
} writer;

static void write_value(Series* out, const Value& v, bool mold);

// ---- small writers ----------------------------------------------------------------------

static void put(Series* out, const char* text) { series_append_text(out, text); }
static void put_char(Series* out, uint8_t c) { series_append_byte(out, c); }

[[gnu::format(printf, 2, 3)]] static void put_format(Series* out, const char* format, ...) {
    char buffer[96];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0) series_append_bytes(out, buffer, static_cast<uint32_t>(n < 95 ? n : 95));
}

// An integer in decimal: std::to_chars writes what "%" PRId64 does, without parsing a format.
static void put_integer(Series* out, int64_t n) {
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    series_append_bytes(out, buffer, static_cast<uint32_t>(end - buffer));
}

static void put_indent(Series* out) {
    for (int i = 0; i < writer.depth; i++) put(out, "    ");
}

static void put_indented_line(Series* out) {
    put_char(out, '\n');
    put_indent(out);
}

// One character in its escaped source form.
static void put_escaped(Series* out, uint8_t c) {
    switch (c) {
        case '^': put(out, "^^"); return;
        case '\n': put(out, "^/"); return;
        case '\t': put(out, "^-"); return;
        case 127: put(out, "^~"); return;
        default: break;
    }
    if (c < 32) {
        put_char(out, '^');
        put_char(out, static_cast<uint8_t>(c + 64));
    } else {
        put_char(out, c);
    }
}

// The characters of an any-string value from its index.
struct Text {
    const uint8_t* bytes;
    uint32_t length;
};
static Text text_of(const Value& v) {
    uint32_t n = series_remaining(v);
    return Text{n ? v.series->bytes + v.index : v.series->bytes, n};
}

static void put_text(Series* out, const Value& v, bool escaped) {
    Text t = text_of(v);
    if (!escaped) {
        series_append_bytes(out, t.bytes, t.length);
        return;
    }
    for (uint32_t i = 0; i < t.length; i++) put_escaped(out, t.bytes[i]);
}

// ---- scalars ----------------------------------------------------------------------------

size_t decimal_text(double d, char* out) {
    // std::to_chars with a precision writes what printf's "%.15g" writes in the C locale,
    // several times faster.
    char* end = std::to_chars(out, out + DECIMAL_TEXT_SIZE - 3, d, std::chars_format::general, 15).ptr;
    // A whole number keeps a decimal point so it reads back as a decimal; inf and nan stay.
    if (std::find_if(out, end, [](char c) { return c == '.' || c == 'e' || c == 'n' || c == 'i'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    *end = 0;
    return static_cast<size_t>(end - out);
}

static void put_decimal(Series* out, double d) {
    char buffer[DECIMAL_TEXT_SIZE];
    series_append_bytes(out, buffer, static_cast<uint32_t>(decimal_text(d, buffer)));
}

static void put_tuple(Series* out, const Value& v) {
    int n = v.tuple_len < 1 ? 3 : v.tuple_len;
    if (n > LIMIT_TUPLE) n = LIMIT_TUPLE;
    for (int i = 0; i < n; i++) put_format(out, i ? ".%u" : "%u", v.tuple[i]);
}

// Nanoseconds after a point, nine digits with trailing zeros removed.
static void put_fraction(Series* out, int64_t nanos) {
    char digits[16];
    snprintf(digits, sizeof digits, "%09" PRId64, nanos);
    for (int i = 8; i > 0 && digits[i] == '0'; i--) digits[i] = 0;
    put(out, digits);
}

// A time is its seconds plus its nanoseconds (the scanner keeps the nanoseconds non-negative;
// field-by-field arithmetic may leave them negative or at a billion or more). A negative total
// writes "-" and then the absolute value.
static void put_time(Series* out, const Value& v) {
    const __int128 billion = 1000000000;
    __int128 secs = v.time.secs;
    __int128 total = secs * billion + v.time.nanos;
    bool negative = total < 0;
    __int128 magnitude = negative ? -total : total;
    if (negative) put_char(out, '-');
    if (magnitude == 0) {
        put(out, "0:00");
        return;
    }
    secs = magnitude / billion;
    int64_t nanos = static_cast<int64_t>(magnitude % billion);
    int64_t hours = static_cast<int64_t>(secs / 3600);
    int minutes = static_cast<int>(secs / 60 % 60);
    int seconds = static_cast<int>(secs % 60);
    if (seconds || nanos) {
        put_format(out, "%" PRId64 ":%02d:%02d", hours, minutes, seconds);
    } else {
        put_format(out, "%" PRId64 ":%02d", hours, minutes);
    }
    if (nanos > 0) {
        put_char(out, '.');
        put_fraction(out, nanos);
    }
}

static void put_date(Series* out, const Value& v) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int64_t year;
    unsigned month, day;
    civil_from_days(v.date.day, &year, &month, &day);
    put_format(out, "%u-%s-%04" PRId64, day, months[month - 1], year);
    if (!v.date.has_time) return;
    int hours = v.date.secs / 3600, minutes = v.date.secs / 60 % 60, seconds = v.date.secs % 60;
    if (v.date.nanos > 0) {
        put_format(out, "/%d:%02d:%02d.", hours, minutes, seconds);
        put_fraction(out, v.date.nanos);
    } else if (seconds == 0) {
        put_format(out, "/%d:%02d", hours, minutes);
    } else {
        put_format(out, "/%d:%02d:%02d", hours, minutes, seconds);
    }
    if (v.date.zone != 0) {
        // Widened before the sign is dropped: the most negative zone has no positive int.
        int64_t zone = v.date.zone < 0 ? -int64_t{v.date.zone} : v.date.zone;
        put_format(out, "%c%" PRId64 ":%02d", v.date.zone < 0 ? '-' : '+', zone / 60, static_cast<int>(zone % 60));
    }
}

// Whole units and hundredths; the last two of the four decimal places are dropped.
static void put_money(Series* out, int64_t amount) {
    uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    put_format(out, "%s$%" PRIu64 ".%02" PRIu64, amount < 0 ? "-" : "", magnitude / 10000,
               magnitude % 10000 / 100);
}

// ---- strings and binaries ---------------------------------------------------------------

// Short plain strings are quoted; long ones, or ones holding a double quote or three line
// feeds, are braced. Braces inside a braced string are escaped unless they nest properly.
static void put_string_mold(Series* out, const Value& v) {
    Text t = text_of(v);
    uint32_t quotes = 0, line_feeds = 0;
    int open = 0;
    bool unbalanced = false;
    for (uint32_t i = 0; i < t.length; i++) {
        switch (t.bytes[i]) {
            case '"': quotes++; break;
            case '\n': line_feeds++; break;
            case '{': open++; break;
            case '}':
                if (--open < 0) unbalanced = true;
                break;
            default: break;
        }
    }
    if (open != 0) unbalanced = true;
    if (t.length <= 50 && quotes == 0 && line_feeds < 3) {
        put_char(out, '"');
        for (uint32_t i = 0; i < t.length; i++) put_escaped(out, t.bytes[i]);
        put_char(out, '"');
        return;
    }
    put_char(out, '{');
    for (uint32_t i = 0; i < t.length; i++) {
        uint8_t c = t.bytes[i];
        if (c == '^' || (unbalanced && (c == '{' || c == '}'))) put_char(out, '^');
        put_char(out, c);
    }
    put_char(out, '}');
}

// system/options/binary-base, or 16 when any step of that path is missing.
static int binary_base() {
    static Symbol* const names[] = {intern("system"), intern("options"), intern("binary-base")};
    Context* c = g.global;
    Value found{};
    for (Symbol* name : names) {
        int32_t slot = ctx_find(c, name);
        if (slot < 0) return 16;
        found = c->values[slot];
        c = found.type == TYPE_OBJECT ? found.object : nullptr;
    }
    return found.type == TYPE_INTEGER ? static_cast<int>(found.integer) : 16;
}

static void put_base64(Series* out, const uint8_t* p, uint32_t n) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (uint32_t i = 0; i < n; i += 3) {
        uint32_t chunk = p[i] << 16 | (i + 1 < n ? p[i + 1] << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
        text += alphabet[chunk >> 18 & 63];
        text += alphabet[chunk >> 12 & 63];
        text += i + 1 < n ? alphabet[chunk >> 6 & 63] : '=';
        text += i + 2 < n ? alphabet[chunk & 63] : '=';
    }
    put(out, "64#{");
    if (text.size() <= 64) {
        put(out, text.c_str());
    } else {
        // Lines of 64 characters, each ended by a line break.
        for (size_t at = 0; at < text.size(); at += 64) {
            put_char(out, '\n');
            series_append_bytes(out, text.data() + at, static_cast<uint32_t>(std::min<size_t>(64, text.size() - at)));
        }
        put_char(out, '\n');
    }
    put_char(out, '}');
}

static void put_binary(Series* out, const Value& v) {
    uint32_t n = series_remaining(v);
    const uint8_t* p = n ? v.series->bytes + v.index : v.series->bytes;
    switch (binary_base()) {
        case 2:
            put(out, "2#{");
            for (uint32_t i = 0; i < n; i++) {
                for (int bit = 7; bit >= 0; bit--) put_char(out, p[i] >> bit & 1 ? '1' : '0');
            }
            put_char(out, '}');
            break;
        case 64: put_base64(out, p, n); break;
        default:
            put(out, "#{");
            for (uint32_t i = 0; i < n; i++) put_format(out, "%02X", p[i]);
            put_char(out, '}');
            break;
    }
}

static void put_bitset(Series* out, const Value& v) {
    put(out, "make bitset! #{\n");
    uint32_t n = v.series->length < 32 ? v.series->length : 32;
    for (uint32_t i = 0; i < n; i++) put_format(out, "%02X", v.series->bytes[i]);
    if (n == 32) put_char(out, '\n');
    put_char(out, '}');
}

// ---- blocks and paths -------------------------------------------------------------------

// Whether one more level of nesting may be written. At the limit a diagnostic mold writes the
// caller's elision marker; every other mold raises stack-overflow.
static bool may_descend() {
    if (writer.nesting < LIMIT_MOLD_DEPTH) return true;
    if (!writer.lenient) raise_error("stack-overflow");
    return false;
}

static bool block_in_progress(const Series* s) {
    for (int i = 0; i < writer.block_count; i++) {
        if (writer.blocks[i] == s) return true;
    }
    return false;
}

// A block that holds itself (directly or further in) writes its inner reference as "[...]".
static void write_block(Series* out, const Value& v, bool mold) {
    Series* s = v.series;
    bool paren = v.type == TYPE_PAREN;
    bool brackets = mold || paren;
    if (brackets) put_char(out, paren ? '(' : '[');
    if (block_in_progress(s) || !may_descend()) {
        put(out, "...");
    } else {
        writer.blocks[writer.block_count++] = s;
        writer.nesting++;
        writer.depth++;
        for (uint32_t i = v.index; i < s->length; i++) {
            if (i > v.index) put_char(out, ' ');
            write_value(out, s->cells[i], mold);
        }
        writer.depth--;
        writer.nesting--;
        writer.blocks[--writer.block_count] = nullptr;
        if (mold && s->line_end) put_char(out, '\n');
    }
    if (brackets) put_char(out, paren ? ')' : ']');
}

static void write_path(Series* out, const Value& v) {
    if (v.type == TYPE_GET_PATH) put_char(out, ':');
    if (v.type == TYPE_LIT_PATH) put_char(out, '\'');
    Series* s = v.series;
    for (uint32_t i = v.index; i < s->length; i++) {
        if (i > v.index) put_char(out, '/');
        const Value& e = s->cells[i];
        if (e.type == TYPE_INTEGER) {
            put_integer(out, e.integer);
        } else if (is_any_word(e.type)) {
            put(out, e.word.sym->text);
        } else {
            put_char(out, '?');
        }
    }
    if (v.type == TYPE_SET_PATH) put_char(out, ':');
}

// ---- objects ----------------------------------------------------------------------------

static bool object_in_progress(const void* c) {
    for (int i = 0; i < writer.object_count; i++) {
        if (writer.objects[i] == c) return true;
    }
    return false;
}

// Pushes c (an object's context or a struct record) on the object stack when there is room;
// says whether it was pushed.
static bool push_object(const void* c) {
    if (writer.object_count >= LIMIT_MOLD_OBJECTS) return false;
    writer.objects[writer.object_count++] = c;
    return true;
}

static void pop_object(bool pushed) {
    if (pushed) writer.objects[--writer.object_count] = nullptr;
}

// The standard port fields present, at the current indentation; formed, without the
// surrounding "make port! [" and "]" and ending with a line break. A port reached again
// through its own fields writes "make port! [...]".
static void write_port(Series* out, Context* c, bool mold) {
    static Symbol* fields[PORT_STANDARD_FIELD_COUNT];
    if (!fields[0]) {
        for (size_t i = 0; i < PORT_STANDARD_FIELD_COUNT; i++) fields[i] = intern(port_standard_fields[i]);
    }
    if (object_in_progress(c) || !may_descend()) {
        put(out, "make port! [...]");
        return;
    }
    bool pushed = push_object(c);
    writer.nesting++;
    if (mold) put(out, "make port! [");
    bool first = true;
    for (Symbol* name : fields) {
        int32_t slot = ctx_find(c, name);
        if (slot < 0) continue;
        if (mold || !first) put_char(out, '\n');
        put_indent(out);
        first = false;
        put(out, name->text);
        put(out, ": ");
        write_value(out, c->values[slot], mold);
    }
    if (mold) {
        put_indented_line(out);
        put_char(out, ']');
    } else {
        put_char(out, '\n');
    }
    writer.nesting--;
    pop_object(pushed);
}

// A word held by a field is written as a lit-word, so the text reads back as that word.
static void write_field_value(Series* out, const Value& v, bool mold) {
    if (v.type == TYPE_WORD) {
        Value lit = v;
        lit.type = TYPE_LIT_WORD;
        write_value(out, lit, mold);
    } else {
        write_value(out, v, mold);
    }
}

static void write_object(Series* out, Context* c, bool mold) {
    if (port_is_port(make_object(c))) {
        write_port(out, c, mold);
        return;
    }
    if (object_in_progress(c) || !may_descend()) {
        put(out, "make object! [...]");
        return;
    }
    bool pushed = push_object(c);
    writer.nesting++;
    put(out, "make object! [");
    writer.depth++;
    for (uint32_t i = 0; i < c->count; i++) {
        if (strcmp(c->names[i]->text, "self") == 0) continue;
        put_indented_line(out);
        put(out, c->names[i]->text);
        put(out, ": ");
        write_field_value(out, c->values[i], mold);
    }
    writer.depth--;
    writer.nesting--;
    pop_object(pushed);
    put_indented_line(out);
    put_char(out, ']');
}

// "make struct! [" with each field's name and declared type, then "] [", the field values
// and "]". A struct reached again through its own fields writes its values as "...".
static void write_struct(Series* out, const StructRecord* s) {
    put(out, "make struct! [");
    for (uint32_t i = 0; i < s->field_count; i++) {
        if (i) put_char(out, ' ');
        put(out, s->fields[i].name->text);
        put(out, " [");
        put(out, s->fields[i].type_name);
        put_char(out, ']');
    }
    put(out, "] [");
    if (object_in_progress(s) || !may_descend()) {
        put(out, "...");
    } else {
        bool pushed = push_object(s);
        writer.nesting++;
        for (uint32_t i = 0; i < s->field_count; i++) {
            if (i) put_char(out, ' ');
            write_value(out, struct_field_get(s, i), true);
        }
        writer.nesting--;
        pop_object(pushed);
    }
    put_char(out, ']');
}

// An error made by try: its code, category, id and the arguments it has, on one line, as
// "make error! [code: 300 type: 'script id: 'no-value arg1: 'foo]". The same text formed.
static void write_error(Series* out, const Value& v) {
    if (v.error.text) {
        put(out, "make error! \"");
        put_text(out, make_series(TYPE_STRING, v.error.text, v.index), false);
        put_char(out, '"');
        return;
    }
    Context* fields = error_disarm(v).object;
    static const char* const shown[] = {"code", "type", "id", "arg1", "arg2", "arg3"};
    put(out, "make error! [");
    bool first = true;
    for (const char* name : shown) {
        int32_t slot = ctx_find(fields, intern(name));
        if (slot < 0 || fields->values[slot].type == TYPE_NONE) continue;
        const Value& field = fields->values[slot];
        if (!first) put_char(out, ' ');
        first = false;
        put(out, name);
        put(out, ": ");
        write_field_value(out, field, true);
    }
    put_char(out, ']');
}

// ---- every type -------------------------------------------------------------------------

static void write_value(Series* out, const Value& v, bool mold) {
    switch (v.type) {
        case TYPE_NONE: put(out, "none"); break;
        case TYPE_UNSET: put(out, "unset"); break;
        case TYPE_LOGIC: put(out, v.logic ? "true" : "false"); break;
        case TYPE_INTEGER: put_integer(out, v.integer); break;
        case TYPE_DECIMAL: put_decimal(out, v.decimal); break;
        case TYPE_CHAR:
            if (!mold) {
                put_char(out, v.ch);
            } else {
                put(out, "#\"");
                if (v.ch == '"') {
                    put(out, "^\"");
                } else {
                    put_escaped(out, v.ch);
                }
                put_char(out, '"');
            }
            break;
        case TYPE_TUPLE: put_tuple(out, v); break;
        case TYPE_PAIR: put_format(out, "%" PRId64 "x%" PRId64, v.pair.x, v.pair.y); break;
        case TYPE_STRING:
            if (mold) {
                put_string_mold(out, v);
            } else {
                put_text(out, v, false);
            }
            break;
        case TYPE_BINARY: put_binary(out, v); break;
        case TYPE_BLOCK:
        case TYPE_PAREN: write_block(out, v, mold); break;
        case TYPE_WORD: put(out, v.word.sym->text); break;
        case TYPE_SET_WORD:
            put(out, v.word.sym->text);
            put_char(out, ':');
            break;
        case TYPE_GET_WORD:
            put_char(out, ':');
            put(out, v.word.sym->text);
            break;
        case TYPE_LIT_WORD:
            put_char(out, '\'');
            put(out, v.word.sym->text);
            break;
        case TYPE_REFINEMENT:
            put_char(out, '/');
            put(out, v.word.sym->text);
            break;
        case TYPE_PATH:
        case TYPE_SET_PATH:
        case TYPE_GET_PATH:
        case TYPE_LIT_PATH: write_path(out, v); break;
        case TYPE_FILE:
            if (mold) put_char(out, '%');
            put_text(out, v, mold);
            break;
        case TYPE_URL:
        case TYPE_EMAIL: put_text(out, v, mold); break;
        case TYPE_ISSUE:
            if (mold) put_char(out, '#');
            put_text(out, v, mold);
            break;
        case TYPE_TAG:
            put_char(out, '<');
            put_text(out, v, mold);
            put_char(out, '>');
            break;
        case TYPE_OBJECT: write_object(out, v.object, mold); break;
        case TYPE_FUNCTION:
            if (!v.func) {
                put(out, "?function");
            } else {
                // Spec and body are molded in both modes, so the text shows their brackets.
                put(out, "func ");
                write_value(out, v.func->spec, true);
                write_value(out, v.func->body, true);
            }
            break;
        case TYPE_NATIVE: put(out, "?native"); break;
        case TYPE_DATATYPE: {
            const char* name = type_name(v.datatype);
            size_t n = strlen(name);
            if (!mold && n > 0 && name[n - 1] == '!') n--;
            series_append_bytes(out, name, static_cast<uint32_t>(n));
            break;
        }
        case TYPE_ERROR: write_error(out, v); break;
        case TYPE_TIME: put_time(out, v); break;
        case TYPE_DATE: put_date(out, v); break;
        case TYPE_MONEY: put_money(out, v.money); break;
        case TYPE_IMAGE:
            if (v.image) {
                put_format(out, "make image! [%dx%d]", v.image->width, v.image->height);
            } else {
                put(out, "make image! []");
            }
            break;
        case TYPE_BITSET: put_bitset(out, v); break;
        case TYPE_LIBRARY: put(out, "library"); break;
        case TYPE_ROUTINE: put(out, "routine"); break;
        case TYPE_STRUCT: write_struct(out, struct_of(v)); break;
        default: put_char(out, '?'); break;  // op, vector and ids without a text
    }
}

// ---- entry points -----------------------------------------------------------------------

static void writer_reset(bool lenient) {
    writer.depth = 0;
    writer.nesting = 0;
    writer.object_count = 0;
    writer.block_count = 0;
    writer.lenient = lenient;
}

void mold_into(Series* out, const Value& v, bool mold) {
    writer_reset(false);
    write_value(out, v, mold);
}

Value mold_to_string(const Value& v, bool mold) {
    Series* s = series_new(KIND_TEXT, 32);
    mold_into(s, v, mold);
    return make_series(TYPE_STRING, s);
}

static std::string text_of_value(const Value& v, bool mold, bool lenient) {
    Series* s = series_new(KIND_TEXT, 32);
    writer_reset(lenient);
    write_value(s, v, mold);
    return std::string(series_text(s), s->length);
}

std::string mold_text(const Value& v, bool mold) { return text_of_value(v, mold, true); }

std::string mold_data_text(const Value& v, bool mold) { return text_of_value(v, mold, false); }

// ---- natives ----------------------------------------------------------------------------

// Writes the text of v to standard output, with a line break when asked, and flushes.
static void write_stdout(const Value& v, bool mold, bool line_break) {
    Series* s = series_new(KIND_TEXT, 32);
    mold_into(s, v, mold);
    if (line_break) put_char(s, '\n');
    fwrite(s->bytes, 1, s->length, stdout);
    fflush(stdout);
}

void n_print(Value* result, Value* args, int count) {
    Value v = args[0];
    if (v.type == TYPE_BLOCK) v = reduce_value(v);
    write_stdout(v, false, true);
    *result = make_none();
}

void n_prin(Value* result, Value* args, int count) {
    Value v = args[0];
    if (v.type == TYPE_BLOCK) v = reduce_value(v);
    write_stdout(v, false, false);
    *result = make_none();
}

void n_probe(Value* result, Value* args, int count) {
    Value v = args[0];
    write_stdout(v, true, true);
    *result = v;
}

// mold value /only /all /flat: /only drops the outer brackets of a block or paren; /all and
// /flat change nothing.
void n_mold(Value* result, Value* args, int count) {
    Value v = args[native_cell(SPEC_MOLD, "value")];
    bool only = native_flag(args, count, native_cell(SPEC_MOLD, "/only"));
    Value text = mold_to_string(v, true);
    Series* s = text.series;
    if (only && (v.type == TYPE_BLOCK || v.type == TYPE_PAREN) && s->length > 1) {
        series_remove(s, s->length - 1, 1);
        series_remove(s, 0, 1);
    }
    *result = text;
}

void n_form(Value* result, Value* args, int count) { *result = mold_to_string(args[0], false); }

// The formed elements of a block from its index, with separator between them (nothing
// evaluated); any other value is formed whole.
static Value join_formed(const Value& v, const char* separator) {
    if (v.type != TYPE_BLOCK) return mold_to_string(v, false);
    Series* out = series_new(KIND_TEXT, 32);
    for (uint32_t i = v.index; i < v.series->length; i++) {
        if (i > v.index) put(out, separator);
        mold_into(out, v.series->cells[i], false);
    }
    return make_series(TYPE_STRING, out);
}

void n_reform(Value* result, Value* args, int count) { *result = join_formed(args[0], " "); }

void n_rejoin(Value* result, Value* args, int count) { *result = join_formed(args[0], ""); }
