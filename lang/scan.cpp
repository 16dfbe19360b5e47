// The scanner: source text to values, one value at a time. The first character of a token
// picks the literal form; text that fits no form becomes a word. Nothing here raises, every
// routine stops at the terminating zero, and nested blocks are read with an explicit stack so
// that no nesting depth can exhaust the machine stack. Number forms are in scan_number.cpp.
//
// Values and bytes are gathered in two scratch buffers that live as long as the process, and
// each block, path, string and binary is allocated once, when it is complete: blocks, parens
// and paths with room for exactly their values, strings and binaries with the capacity that
// growing them from their initial capacity would have given.
#include "lang/scan.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/intern.h"
#include "core/limits.h"
#include "core/series.h"
#include "lang/scan_number.h"

// Initial capacities of the strings and binaries the scanner makes; the texts not listed get
// their own length.
enum {
    STRING_CAPACITY = 32,
    HEX_BINARY_CAPACITY = 16,
    BASE64_BINARY_CAPACITY = 64,
};

// The capacity of a series made with `initial` and grown by doubling to hold n elements.
static uint32_t grown_capacity(uint32_t initial, uint32_t n) {
    uint64_t c = initial;
    while (c < n) c *= 2;
    return c > UINT32_MAX - 1 ? UINT32_MAX - 1 : static_cast<uint32_t>(c);
}

// ---- scratch buffers ----------------------------------------------------------------------

// Values read for the blocks and paths still open, innermost last: collected memory that a
// global points at, so the collector sees every value in it. Each open block owns the cells
// from its mark to the end; closing it moves them into the block and clears them.
static Series* scratch_values;
// Above this many cells the scratch is let go after a whole value is read, so that reading one
// huge block does not keep its room for the rest of the run.
enum { SCRATCH_KEPT_CELLS = 4096 };

static uint32_t scratch_mark() {
    if (!scratch_values) scratch_values = series_new(KIND_VALUES, 256);
    return scratch_values->length;
}

static void scratch_push(const Value& v) { series_append_value(scratch_values, v); }

// A block, paren or path of the given type holding the values from `mark` on, which leave the
// scratch. Its capacity is its length (at least 1) when `initial` is 0: most scanned blocks are
// never appended to; otherwise it is what growing from `initial` gives.
static Value scratch_take(TypeId type, uint32_t mark, uint32_t initial = 0) {
    uint32_t n = scratch_values->length - mark;
    Series* s = series_new(KIND_VALUES, initial ? grown_capacity(initial, n) : n);
    memcpy(s->cells, &scratch_values->cells[mark], sizeof(Value) * n);
    s->length = n;
    memset(&scratch_values->cells[mark], 0, sizeof(Value) * n);
    scratch_values->length = mark;
    return make_series(type, s);
}

// Bytes of the string or binary being read (plain memory: bytes hold no pointers).
static std::string scratch_bytes;

// A string or binary holding the scratch bytes, made with the given initial capacity.
static Value bytes_value(TypeId type, uint32_t initial) {
    uint32_t n = static_cast<uint32_t>(scratch_bytes.size());
    Series* s = series_new(type == TYPE_BINARY ? KIND_BYTES : KIND_TEXT, grown_capacity(initial, n));
    series_append_bytes(s, scratch_bytes.data(), n);
    return make_series(type, s);
}

static const char* token_end(const char* p) {
    while (!scan_is_delimiter(static_cast<unsigned char>(*p))) p++;
    return p;
}

static size_t at_most(size_t n, size_t limit) { return n < limit ? n : limit; }

static Value make_name(TypeId type, const char* text, size_t n) {
    return make_word(type, intern_n(text, static_cast<uint32_t>(n)));
}

// ---- whitespace and escapes -------------------------------------------------------------

void scan_skip_space(const char** cursor) {
    const char* p = *cursor;
    for (;;) {
        if (scan_is_space(static_cast<unsigned char>(*p))) {
            p++;
        } else if (*p == ';') {
            while (*p && *p != '\n' && *p != '\r') p++;
        } else {
            break;
        }
    }
    *cursor = p;
}

struct CharName {
    const char* name;
    uint8_t code;
};
static const CharName char_names[] = {{"null", 0}, {"back", 8},   {"tab", 9},    {"line", 10}, {"page", 12},
                                      {"esc", 27}, {"del", 127}, {"space", 32}, {"cr", 13}};

static bool same_letters(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; i++) {
        if ((a[i] | 0x20) != (b[i] | 0x20) || !scan_is_letter(static_cast<unsigned char>(a[i]))) return false;
    }
    return true;
}

// The body of a ^( ) escape at p (just after the parenthesis): 1 to 14 characters and a
// closing parenthesis, all hexadecimal digits (the low 8 bits of their value) or a character
// name in any letter case. On success sets *code and *end (past the closing parenthesis).
static bool read_paren_escape(const char* p, uint8_t* code, const char** end) {
    size_t n = 0;
    while (p[n] && p[n] != ')' && n <= LIMIT_ESCAPE_NAME) n++;
    if (p[n] != ')' || n == 0 || n > LIMIT_ESCAPE_NAME) return false;
    bool hex = true;
    unsigned value = 0;
    for (size_t i = 0; i < n && hex; i++) {
        hex = scan_is_hex(static_cast<unsigned char>(p[i]));
        if (hex) value = value * 16 + scan_hex_value(static_cast<unsigned char>(p[i]));
    }
    if (hex) {
        *code = static_cast<uint8_t>(value & 0xFF);
        *end = p + n + 1;
        return true;
    }
    for (const CharName& c : char_names) {
        if (strlen(c.name) == n && same_letters(p, c.name, n)) {
            *code = c.code;
            *end = p + n + 1;
            return true;
        }
    }
    return false;
}

uint8_t scan_read_char(const char** cursor) {
    const char* p = *cursor;
    uint8_t c = static_cast<uint8_t>(*p);
    if (c == 0) return 0;
    if (c != '^') {
        *cursor = p + 1;
        return c;
    }
    uint8_t e = static_cast<uint8_t>(p[1]);
    if (e == 0) {  // a caret at the very end stands for itself
        *cursor = p + 1;
        return '^';
    }
    *cursor = p + 2;
    switch (e) {
        case '"': return '"';
        case '-': return 9;
        case '/': return 10;
        case '^': return '^';
        case '{':
        case '}': return e;
        case '~': return 127;
        case '(': {
            uint8_t code;
            if (read_paren_escape(p + 2, &code, cursor)) return code;
            return '(';  // not an escape: the parenthesis itself, and reading goes on after it
        }
        default: break;
    }
    if (e >= 64 && e <= 95) return static_cast<uint8_t>(e - 64);
    if (e >= 'a' && e <= 'z') return static_cast<uint8_t>(e - 96);
    return e;
}

// ---- strings ----------------------------------------------------------------------------

// Appends the characters from p up to the first one of `stops` (or the zero) to the scratch
// bytes as they are, and returns where it stopped. Used for the runs between escapes.
static const char* copy_plain_run(const char* p, const char* stops) {
    size_t n = strcspn(p, stops);
    scratch_bytes.append(p, n);
    return p + n;
}

// "text": up to the next unescaped double quote (consumed) or the end of the text.
static Value scan_quoted(const char** cursor) {
    const char* p = *cursor + 1;
    scratch_bytes.clear();
    for (;;) {
        p = copy_plain_run(p, "\"^");
        if (*p != '^') break;
        scratch_bytes.push_back(static_cast<char>(scan_read_char(&p)));
    }
    if (*p == '"') p++;
    *cursor = p;
    return bytes_value(TYPE_STRING, STRING_CAPACITY);
}

// {text}: inner braces are counted and kept; the unescaped brace that balances the first one
// closes the string (consumed).
static Value scan_braced(const char** cursor) {
    const char* p = *cursor + 1;
    scratch_bytes.clear();
    int64_t depth = 1;
    for (;;) {
        p = copy_plain_run(p, "{}^");
        if (!*p) break;
        if (*p == '{') {
            depth++;
        } else if (*p == '}' && --depth == 0) {
            p++;
            break;
        }
        scratch_bytes.push_back(static_cast<char>(scan_read_char(&p)));
    }
    *cursor = p;
    return bytes_value(TYPE_STRING, STRING_CAPACITY);
}

// ---- forms after # and 64# --------------------------------------------------------------

// #"c": one possibly escaped character; #"" is character 0.
static Value scan_char(const char* p, const char** cursor) {
    if (*p == '"') {
        *cursor = p + 1;
        return make_char(0);
    }
    uint8_t c = scan_read_char(&p);
    if (*p == '"') p++;
    *cursor = p;
    return make_char(c);
}

// #{hex}: digit pairs make bytes, a lone digit before a non-digit makes a byte of its own value,
// anything else is skipped.
static Value scan_hex_binary(const char* p, const char** cursor) {
    scratch_bytes.clear();
    while (*p && *p != '}') {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!scan_is_hex(c)) {
            p++;
        } else if (scan_is_hex(static_cast<unsigned char>(p[1]))) {
            scratch_bytes.push_back(static_cast<char>(scan_hex_value(c) * 16 +
                                                      scan_hex_value(static_cast<unsigned char>(p[1]))));
            p += 2;
        } else {
            scratch_bytes.push_back(static_cast<char>(scan_hex_value(c)));
            p++;
        }
    }
    if (*p == '}') p++;
    *cursor = p;
    return bytes_value(TYPE_BINARY, HEX_BINARY_CAPACITY);
}

// #[text]: the constructed values none, true, false and unset; any other text is an issue.
static Value scan_construct(const char* p, const char** cursor) {
    const char* start = p;
    while (*p && *p != ']') p++;
    size_t n = at_most(static_cast<size_t>(p - start), LIMIT_CONSTRUCT_TOKEN);
    if (*p == ']') p++;
    *cursor = p;
    auto is = [&](const char* word) { return strlen(word) == n && memcmp(start, word, n) == 0; };
    if (is("none")) return make_none();
    if (is("true")) return make_logic(true);
    if (is("false")) return make_logic(false);
    if (is("unset")) return make_unset();
    return make_string_n(TYPE_ISSUE, start, n);
}

// At `#`: a char, a hex binary, a construction, a #RRGGBB colour or an issue.
static Value scan_hash(const char** cursor) {
    const char* p = *cursor + 1;
    switch (*p) {
        case '"': return scan_char(p + 1, cursor);
        case '{': return scan_hex_binary(p + 1, cursor);
        case '[': return scan_construct(p + 1, cursor);
        default: break;
    }
    const char* end = token_end(p);
    size_t n = at_most(static_cast<size_t>(end - p), LIMIT_ISSUE_TOKEN);
    *cursor = end;
    bool colour = n == 6;
    for (size_t i = 0; i < n && colour; i++) colour = scan_is_hex(static_cast<unsigned char>(p[i]));
    if (colour) {
        auto byte = [p](int i) {
            return static_cast<uint8_t>(scan_hex_value(static_cast<unsigned char>(p[i])) * 16 +
                                        scan_hex_value(static_cast<unsigned char>(p[i + 1])));
        };
        return make_tuple4(byte(0), byte(2), byte(4), 255);
    }
    return make_string_n(TYPE_ISSUE, p, n);
}

static int base64_digit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (scan_is_digit(c)) return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// 64#{...} or 64#"...": six bits per alphabet character, everything else skipped. Ends at `}`
// (consumed), a double quote or the end of the text. A literal opened with a double quote also
// consumes the one that closes it, so the closing quote cannot open a string.
static Value scan_base64(const char** cursor) {
    const char* p = *cursor + 3;
    bool quoted = *p == '"';
    if (*p == '{' || *p == '"') p++;
    scratch_bytes.clear();
    uint32_t bits = 0;
    int count = 0;
    while (*p && *p != '}' && *p != '"') {
        int d = base64_digit(static_cast<unsigned char>(*p++));
        if (d < 0) continue;
        bits = (bits << 6 | static_cast<uint32_t>(d)) & 0xFFFF;
        count += 6;
        if (count >= 8) {
            count -= 8;
            scratch_bytes.push_back(static_cast<char>(bits >> count));
        }
    }
    if (*p == '}' || (*p == '"' && quoted)) p++;
    *cursor = p;
    return bytes_value(TYPE_BINARY, BASE64_BINARY_CAPACITY);
}

// ---- words and paths --------------------------------------------------------------------

// One element of a path: :get, 'lit, a signed integer, or a word.
static Value path_element(const char* t, size_t n) {
    if (n > 1 && t[0] == ':') return make_name(TYPE_GET_WORD, t + 1, n - 1);
    if (n > 1 && t[0] == '\'') return make_name(TYPE_LIT_WORD, t + 1, n - 1);
    size_t sign = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    bool integer = n > sign;
    for (size_t i = sign; i < n && integer; i++) integer = scan_is_digit(static_cast<unsigned char>(t[i]));
    if (integer) {
        uint64_t magnitude = scan_digit_run(t + sign, t + n);
        return make_integer(static_cast<int64_t>(t[0] == '-' ? 0 - magnitude : magnitude));
    }
    return make_name(TYPE_WORD, t, n);
}

// A token holding a slash after its first character: split at each slash, empty parts dropped.
static Value scan_path(const char* t, size_t n) {
    TypeId type = TYPE_PATH;
    if (t[0] == '\'') {
        type = TYPE_LIT_PATH;
    } else if (t[0] == ':') {
        type = TYPE_GET_PATH;
    } else if (t[n - 1] == ':') {
        type = TYPE_SET_PATH;
        n--;
    }
    if (type == TYPE_LIT_PATH || type == TYPE_GET_PATH) {
        t++;
        n--;
    }
    uint32_t mark = scratch_mark();
    const char* end = t + n;
    while (t < end) {
        const char* slash = static_cast<const char*>(memchr(t, '/', static_cast<size_t>(end - t)));
        if (!slash) slash = end;
        if (slash > t) scratch_push(path_element(t, static_cast<size_t>(slash - t)));
        t = slash + 1;
    }
    return scratch_take(type, mark);
}

// A word-like token of n (at least 1) characters, by its shape.
static Value word_from_token(const char* t, size_t n) {
    bool colon_last = t[n - 1] == ':';
    if (n == 1 && (t[0] == '\'' || t[0] == ':')) return make_name(TYPE_WORD, t, 1);
    if (n >= 2 && t[0] == ':' && t[1] == ':') {
        return colon_last ? make_name(TYPE_SET_WORD, t, n - 1) : make_name(TYPE_WORD, t, n);
    }
    if (t[0] == '/') {
        if (n >= 2 && (scan_is_letter(static_cast<unsigned char>(t[1])) || t[1] == '_')) {
            return make_name(TYPE_REFINEMENT, t + 1, n - 1);
        }
        return make_name(TYPE_WORD, t, n);
    }
    if (n > 1 && memchr(t + 1, '/', n - 1)) return scan_path(t, n);
    if (t[0] == '\'' || t[0] == ':') {
        // 'name and :name; a trailing colon makes either a set-word. A name left empty (the
        // token ':) keeps the whole token as a word.
        size_t name_length = n - 1 - (colon_last ? 1 : 0);
        if (name_length == 0) return make_name(TYPE_WORD, t, n);
        if (colon_last) return make_name(TYPE_SET_WORD, t + 1, name_length);
        return make_name(t[0] == '\'' ? TYPE_LIT_WORD : TYPE_GET_WORD, t + 1, name_length);
    }
    if (colon_last) return make_name(TYPE_SET_WORD, t, n - 1);
    return make_name(TYPE_WORD, t, n);
}

// A word-like token at the cursor: its first character always belongs to it (so a stray `}`
// is a word, not an empty token), then characters up to a delimiter, at most 510 kept.
static Value scan_word_like(const char** cursor) {
    const char* start = *cursor;
    const char* end = token_end(start + 1);
    *cursor = end;
    return word_from_token(start, at_most(static_cast<size_t>(end - start), LIMIT_WORD_TOKEN));
}

// A token starting with a letter: a url when its first 499 characters hold "://", else an
// email when they hold an at sign, else word-like.
static Value scan_letter_token(const char** cursor) {
    const char* start = *cursor;
    // To the end of the token, noting whether it holds a character a url or email needs: most
    // tokens are words, which then need no second look.
    const char* end = start;
    uint8_t seen = 0;
    for (uint8_t bits; !((bits = scan_classes.bits[static_cast<unsigned char>(*end)]) & SCAN_DELIMITER); end++) {
        seen |= bits;
    }
    size_t n = static_cast<size_t>(end - start);
    size_t tested = (seen & SCAN_URL_MARK) ? at_most(n, LIMIT_URL_TEST) : 0;
    TypeId type = TYPE_WORD;
    for (size_t i = 0; i < tested && type != TYPE_URL; i++) {
        if (start[i] == ':' && i + 3 <= tested && start[i + 1] == '/' && start[i + 2] == '/') type = TYPE_URL;
        else if (start[i] == '@') type = TYPE_EMAIL;
    }
    *cursor = end;
    if (type == TYPE_WORD) return word_from_token(start, at_most(n, LIMIT_WORD_TOKEN));
    return make_string_n(type, start, n);
}

// ---- other forms ------------------------------------------------------------------------

// %name: up to a delimiter, at most 510 characters kept.
static Value scan_file(const char** cursor) {
    const char* start = *cursor + 1;
    const char* end = token_end(start);
    *cursor = end;
    return make_string_n(TYPE_FILE, start, at_most(static_cast<size_t>(end - start), LIMIT_FILE_TOKEN));
}

// <text>: when the next character is not whitespace, `=` or `>`, and a `>` comes later.
static bool scan_tag(const char** cursor, Value* out) {
    const char* p = *cursor;
    unsigned char next = static_cast<unsigned char>(p[1]);
    if (next == 0 || scan_is_space(next) || next == '=' || next == '>') return false;
    const char* close = strchr(p + 1, '>');
    if (!close) return false;
    *out = make_string_n(TYPE_TAG, p + 1, static_cast<size_t>(close - p - 1));
    *cursor = close + 1;
    return true;
}

// Every form except blocks and parens, at a character that is not whitespace.
static Value scan_form(const char** cursor) {
    const char* p = *cursor;
    unsigned char c = static_cast<unsigned char>(*p);
    Value v;
    switch (c) {
        case 0: return make_unset();
        case '"': return scan_quoted(cursor);
        case '{': return scan_braced(cursor);
        case ')':
        case ']': *cursor = p + 1; return make_unset();
        case '%': return scan_file(cursor);
        case '#': return scan_hash(cursor);
        case '<': if (scan_tag(cursor, &v)) return v; break;
        case '$': if (scan_money(cursor, &v)) return v; break;
        default: break;
    }
    if (c == '6' && p[1] == '4' && p[2] == '#') return scan_base64(cursor);
    if ((c == '+' || c == '-' || c == '.' || scan_is_digit(c)) && scan_number(cursor, &v)) return v;
    if (scan_is_letter(c)) return scan_letter_token(cursor);
    return scan_word_like(cursor);
}

// ---- blocks -----------------------------------------------------------------------------

// A block or paren being read: its type and where its values start in the scratch values.
namespace {
struct OpenBlock {
    TypeId type;
    uint32_t mark;
};
}  // namespace

// Blocks opened and not yet closed, innermost last; a stack instead of recursion.
static std::vector<OpenBlock> open_blocks;

// Reads the values of a block opened just before the cursor until its closer, a stray closer
// of the other kind, the end of the text or a scan giving unset, and returns it. A block is
// made when it closes, so each inner one lands in its parent at the place it was opened. The
// outermost block gets the capacity that growing from `initial` gives (0: its length).
static Value scan_block(const char** cursor, TypeId type, uint32_t initial = 0) {
    size_t base = open_blocks.size();
    open_blocks.push_back({type, scratch_mark()});
    for (;;) {
        scan_skip_space(cursor);
        char c = **cursor;
        if (c == '[' || c == '(') {
            ++*cursor;
            open_blocks.push_back({c == '[' ? TYPE_BLOCK : TYPE_PAREN, scratch_mark()});
            continue;
        }
        Value v = scan_form(cursor);
        if (v.type != TYPE_UNSET) {
            scratch_push(v);
            continue;
        }
        OpenBlock closed = open_blocks.back();
        open_blocks.pop_back();
        bool outermost = open_blocks.size() == base;
        Value block = scratch_take(closed.type, closed.mark, outermost ? initial : 0);
        if (!outermost) {
            scratch_push(block);
            continue;
        }
        if (base == 0 && scratch_values->capacity > SCRATCH_KEPT_CELLS) scratch_values = nullptr;
        return block;
    }
}

Value scan_all(const char* text, uint32_t initial) {
    const char* cursor = text;
    return scan_block(&cursor, TYPE_BLOCK, initial);
}

Value scan_value(const char** cursor) {
    scan_skip_space(cursor);
    char c = **cursor;
    if (c != '[' && c != '(') return scan_form(cursor);
    ++*cursor;
    return scan_block(cursor, c == '[' ? TYPE_BLOCK : TYPE_PAREN);
}
