// Text natives. They work on bytes, never on a terminating zero (a string may share a binary's
// storage), and except for `split` each builds a new value and leaves its argument alone.
// Letter case is the plain ASCII mapping of the default C locale: bytes 128..255 never change.
#include "natives/text.h"

#include <cstdio>
#include <string>

#include "core/ascii.h"
#include "core/series.h"
#include "lang/native_specs.h"

// ---- helpers ------------------------------------------------------------------------------

// The bytes of a text or binary value from its position to its tail.
namespace {
struct Bytes {
    const uint8_t* data;
    uint32_t size;
};
}  // namespace

static Bytes bytes_from_position(const Value& v) {
    return {v.series->bytes + v.index, series_remaining(v)};
}

static Bytes bytes_from_head(const Value& v) { return {v.series->bytes, v.series->length}; }

// Space, tab, carriage return and line feed: what trim removes.
static bool is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of a hexadecimal digit in either case, or -1.
static int hex_digit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static Value string_from(const std::string& text) {
    return make_string_n(TYPE_STRING, text.data(), text.size());
}

// ---- uppercase, lowercase -------------------------------------------------------------------

// The number of leading characters /part converts: an integer as it is, a series its remaining
// length; anything else converts the whole copy.
static int64_t part_count(const Value& range, int64_t whole) {
    if (range.type == TYPE_INTEGER) return range.integer;
    if (is_series(range.type)) return series_remaining(range);
    return whole;
}

static void change_case(Value* result, Value* args, uint8_t (*convert)(uint8_t)) {
    const Value& v = args[0];
    if (v.type == TYPE_CHAR) {
        *result = make_char(convert(v.ch));
        return;
    }
    if (v.type != TYPE_STRING) {
        *result = v;
        return;
    }
    Bytes text = bytes_from_position(v);
    Value copy = make_string_n(TYPE_STRING, reinterpret_cast<const char*>(text.data), text.size);
    int64_t n = text.size;
    // uppercase and lowercase share the layout.
    static_assert(native_cell(SPEC_UPPERCASE, "range") == native_cell(SPEC_LOWERCASE, "range"));
    if (is_true(args[native_cell(SPEC_UPPERCASE, "/part")])) n = part_count(args[native_cell(SPEC_UPPERCASE, "range")], n);
    if (n < 0) n = 0;
    if (n > text.size) n = text.size;
    uint8_t* out = copy.series->bytes;
    for (int64_t i = 0; i < n; i++) out[i] = convert(out[i]);
    *result = copy;
}

void n_uppercase(Value* result, Value* args, int count) { change_case(result, args, ascii_upper); }
void n_lowercase(Value* result, Value* args, int count) { change_case(result, args, ascii_lower); }

// ---- trim ---------------------------------------------------------------------------------

// Keeps every byte not in the removal set (the blanks, plus the characters of `extra`).
static std::string trim_all(Bytes text, const Value& extra) {
    bool remove[256] = {};
    for (uint8_t c : {' ', '\t', '\r', '\n'}) remove[c] = true;
    if (extra.type == TYPE_CHAR) remove[extra.ch] = true;
    if (extra.type == TYPE_STRING) {
        Bytes more = bytes_from_position(extra);
        for (uint32_t i = 0; i < more.size; i++) remove[more.data[i]] = true;
    }
    std::string out;
    for (uint32_t i = 0; i < text.size; i++)
        if (!remove[text.data[i]]) out += static_cast<char>(text.data[i]);
    return out;
}

// Drops leading lines holding only spaces, tabs and carriage returns, then takes the first
// remaining line's indentation away from every line (as far as each line has it).
static std::string trim_auto(Bytes text) {
    const uint8_t* p = text.data;
    uint32_t n = text.size, pos = 0;
    for (;;) {
        uint32_t end = pos;
        while (end < n && (p[end] == ' ' || p[end] == '\t' || p[end] == '\r')) end++;
        if (end < n && p[end] != '\n') break;  // a line with content
        pos = end < n ? end + 1 : n;
        if (pos == n) break;
    }
    uint32_t indent = 0;
    while (pos + indent < n && (p[pos + indent] == ' ' || p[pos + indent] == '\t')) indent++;
    std::string out;
    while (pos < n) {
        for (uint32_t k = 0; k < indent && pos < n && (p[pos] == ' ' || p[pos] == '\t'); k++) pos++;
        while (pos < n && p[pos] != '\n') out += static_cast<char>(p[pos++]);
        if (pos < n) out += static_cast<char>(p[pos++]);
    }
    return out;
}

static std::string trim_ends(Bytes text, bool head, bool tail) {
    uint32_t from = 0, to = text.size;
    if (head)
        while (from < to && is_blank(text.data[from])) from++;
    if (tail)
        while (to > from && is_blank(text.data[to - 1])) to--;
    return std::string(reinterpret_cast<const char*>(text.data) + from, to - from);
}

// Each run of blanks becomes one space between kept characters; none at either end.
static std::string trim_lines(Bytes text) {
    std::string out;
    bool gap = false;
    for (uint32_t i = 0; i < text.size; i++) {
        uint8_t c = text.data[i];
        if (is_blank(c)) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out += ' ';
        gap = false;
        out += static_cast<char>(c);
    }
    return out;
}

// Cells: series /head /tail /auto /lines /all /with str. The modes are tried in this order:
// /all or /with, /auto, head and tail (unless /lines), /lines.
void n_trim(Value* result, Value* args, int count) {
    const Value& v = args[native_cell(SPEC_TRIM, "series")];
    if (v.type != TYPE_STRING) {
        *result = v;
        return;
    }
    bool head = native_flag(args, count, native_cell(SPEC_TRIM, "/head"));
    bool tail = native_flag(args, count, native_cell(SPEC_TRIM, "/tail"));
    bool automatic = native_flag(args, count, native_cell(SPEC_TRIM, "/auto"));
    bool lines = native_flag(args, count, native_cell(SPEC_TRIM, "/lines"));
    bool all = native_flag(args, count, native_cell(SPEC_TRIM, "/all"));
    bool with = native_flag(args, count, native_cell(SPEC_TRIM, "/with"));
    Bytes text = bytes_from_position(v);
    std::string out;
    if (all || with)
        out = trim_all(text, with ? args[native_cell(SPEC_TRIM, "str")] : make_none());
    else if (automatic)
        out = trim_auto(text);
    else if (!lines)
        out = trim_ends(text, head || !tail, tail || !head);
    else
        out = trim_lines(text);
    *result = string_from(out);
}

// ---- split, dehex ---------------------------------------------------------------------------

void n_split(Value* result, Value* args, int count) {
    const Value& v = args[0];
    const Value& delimiter = args[1];
    Value block = make_block();
    if (v.type == TYPE_STRING) {
        uint8_t cut = ' ';
        if (delimiter.type == TYPE_CHAR) cut = delimiter.ch;
        if (delimiter.type == TYPE_STRING && series_remaining(delimiter) > 0)
            cut = delimiter.series->bytes[delimiter.index];
        Bytes text = bytes_from_position(v);
        const char* p = reinterpret_cast<const char*>(text.data);
        uint32_t start = 0;
        for (uint32_t i = 0; i <= text.size; i++) {
            if (i < text.size && text.data[i] != cut) continue;
            series_append_value(block.series, make_string_n(TYPE_STRING, p + start, i - start));
            start = i + 1;
        }
    }
    *result = block;
}

void n_dehex(Value* result, Value* args, int count) {
    const Value& v = args[0];
    if (v.type != TYPE_STRING) {
        *result = v;
        return;
    }
    Bytes text = bytes_from_position(v);
    std::string out;
    for (uint32_t i = 0; i < text.size; i++) {
        uint8_t c = text.data[i];
        if (c == '%' && i + 2 < text.size && hex_digit(text.data[i + 1]) >= 0 &&
            hex_digit(text.data[i + 2]) >= 0) {
            c = static_cast<uint8_t>(hex_digit(text.data[i + 1]) * 16 + hex_digit(text.data[i + 2]));
            i += 2;
        }
        out += static_cast<char>(c);
    }
    *result = string_from(out);
}

// ---- enbase, debase -------------------------------------------------------------------------

static const char BASE64_DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The base chosen by /base: its integer argument, else 64.
static int64_t chosen_base(const Value& flag, const Value& base) {
    return is_true(flag) && base.type == TYPE_INTEGER ? base.integer : 64;
}

// Each encoder sizes its text first and writes the digits in place.
static std::string encode_base16(Bytes in) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out(size_t(in.size) * 2, '\0');
    char* at = out.data();
    for (uint32_t i = 0; i < in.size; i++) {
        *at++ = digits[in.data[i] >> 4];
        *at++ = digits[in.data[i] & 15];
    }
    return out;
}

static std::string encode_base2(Bytes in) {
    std::string out(size_t(in.size) * 8, '\0');
    char* at = out.data();
    for (uint32_t i = 0; i < in.size; i++)
        for (int bit = 7; bit >= 0; bit--) *at++ = (in.data[i] >> bit) & 1 ? '1' : '0';
    return out;
}

static std::string encode_base64(Bytes in) {
    std::string out((size_t(in.size) + 2) / 3 * 4, '\0');
    char* at = out.data();
    uint32_t i = 0;
    for (; i + 3 <= in.size; i += 3) {
        uint32_t group = in.data[i] << 16 | in.data[i + 1] << 8 | in.data[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) *at++ = BASE64_DIGITS[(group >> shift) & 63];
    }
    uint32_t left = in.size - i;
    if (left > 0) {
        uint32_t group = in.data[i] << 16 | (left == 2 ? in.data[i + 1] << 8 : 0);
        *at++ = BASE64_DIGITS[group >> 18];
        *at++ = BASE64_DIGITS[(group >> 12) & 63];
        *at++ = left == 2 ? BASE64_DIGITS[(group >> 6) & 63] : '=';
        *at++ = '=';
    }
    return out;
}

std::string text_base64(const std::string& bytes) {
    return encode_base64({reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())});
}

// Cells: value /base base-value. A string gives its text, a binary all of its bytes.
void n_enbase(Value* result, Value* args, int count) {
    const Value& v = args[0];
    Bytes in = {nullptr, 0};
    if (v.type == TYPE_STRING) in = bytes_from_position(v);
    if (v.type == TYPE_BINARY) in = bytes_from_head(v);
    int64_t base = chosen_base(args[native_cell(SPEC_ENBASE, "/base")], args[native_cell(SPEC_ENBASE, "base-value")]);
    std::string out = base == 16 ? encode_base16(in) : base == 2 ? encode_base2(in) : encode_base64(in);
    *result = string_from(out);
}

// Pairs of characters; a character that is no hexadecimal digit counts as a zero nibble.
static std::string decode_base16(Bytes in) {
    std::string out;
    for (uint32_t i = 0; i + 2 <= in.size; i += 2) {
        int high = hex_digit(in.data[i]), low = hex_digit(in.data[i + 1]);
        out += static_cast<char>((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low));
    }
    return out;
}

// Gathers `bits_per_digit` bits from every character that `digit` accepts (others are
// skipped) and emits a byte each time eight have gathered; leftover bits are dropped.
static std::string decode_bits(Bytes in, int bits_per_digit, int (*digit)(uint8_t)) {
    std::string out;
    uint32_t acc = 0;
    int held = 0;
    for (uint32_t i = 0; i < in.size; i++) {
        int d = digit(in.data[i]);
        if (d < 0) continue;
        acc = (acc << bits_per_digit | static_cast<uint32_t>(d)) & 0xFFFF;
        held += bits_per_digit;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>(acc >> held);
        }
    }
    return out;
}

static int binary_digit(uint8_t c) { return c == '0' || c == '1' ? c - '0' : -1; }

static int base64_digit(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Cells: value /base base-value. Only a string's text is decoded.
void n_debase(Value* result, Value* args, int count) {
    const Value& v = args[0];
    std::string out;
    if (v.type == TYPE_STRING) {
        Bytes in = bytes_from_position(v);
        int64_t base = chosen_base(args[native_cell(SPEC_DEBASE, "/base")], args[native_cell(SPEC_DEBASE, "base-value")]);
        if (base == 16)
            out = decode_base16(in);
        else if (base == 2)
            out = decode_bits(in, 1, binary_digit);
        else
            out = decode_bits(in, 6, base64_digit);
    }
    *result = make_binary(reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

// ---- to-hex, entab, detab -------------------------------------------------------------------

void n_to_hex(Value* result, Value* args, int count) {
    const Value& v = args[0];
    uint32_t number = 0;
    if (v.type == TYPE_INTEGER) number = static_cast<uint32_t>(v.integer);
    if (v.type == TYPE_CHAR) number = v.ch;
    if (v.type == TYPE_DECIMAL) number = static_cast<uint32_t>(round_half_away(v.decimal));
    char text[20];
    snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(number));
    *result = make_string_n(TYPE_ISSUE, text, 8);
}

// Tabs are neither expanded nor compressed: both return their argument.
void n_entab(Value* result, Value* args, int count) { *result = args[0]; }
void n_detab(Value* result, Value* args, int count) { *result = args[0]; }
