// The value cell: one fixed-size tagged record that every datum of the language lives in.
// Cells are copied whole by plain assignment; series, contexts and function records behind
// them are shared by every copy. A zeroed cell is `none`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

struct Series;
struct Context;
struct Function;
struct Symbol;
struct ErrorRecord;
struct Image;

// ORDER TYPE: the ids are observable (type?, datatypes, error messages); type_names in
// value.cpp follows this order and its length is checked there.
enum TypeId : uint8_t {
    TYPE_NONE,        // 0
    TYPE_UNSET,       // 1
    TYPE_LOGIC,       // 2
    TYPE_INTEGER,     // 3
    TYPE_DECIMAL,     // 4
    TYPE_CHAR,        // 5
    TYPE_TUPLE,       // 6
    TYPE_PAIR,        // 7
    TYPE_STRING,      // 8
    TYPE_BINARY,      // 9
    TYPE_BLOCK,       // 10
    TYPE_WORD,        // 11
    TYPE_SET_WORD,    // 12
    TYPE_GET_WORD,    // 13
    TYPE_LIT_WORD,    // 14
    TYPE_REFINEMENT,  // 15
    TYPE_PAREN,       // 16
    TYPE_PATH,        // 17
    TYPE_FILE,        // 18
    TYPE_URL,         // 19
    TYPE_EMAIL,       // 20
    TYPE_ISSUE,       // 21
    TYPE_TAG,         // 22
    TYPE_OBJECT,      // 23
    TYPE_FUNCTION,    // 24
    TYPE_NATIVE,      // 25
    TYPE_OP,          // 26: no cell carries it; operators are natives with the infix flag
    TYPE_DATATYPE,    // 27
    TYPE_ERROR,       // 28
    TYPE_TIME,        // 29
    TYPE_DATE,        // 30
    TYPE_MONEY,       // 31
    TYPE_IMAGE,       // 32
    TYPE_VECTOR,      // 33: registered, never made
    TYPE_BITSET,      // 34
    TYPE_SET_PATH,    // 35
    TYPE_GET_PATH,    // 36
    TYPE_LIT_PATH,    // 37
    TYPE_LIBRARY,     // 38
    TYPE_ROUTINE,     // 39
    TYPE_STRUCT,      // 40
    TYPE_PORT,        // 41: reported by type? for port objects only
    TYPE_COUNT
};

struct Value {
    TypeId type;
    uint8_t tuple_len;  // tuple: number of components (at most 10)
    uint16_t reserved;  // always zero
    uint32_t index;     // series types: 0-based position in the series
    union {
        int64_t integer;  // integer
        double decimal;   // decimal
        bool logic;       // logic
        uint8_t ch;       // char: one 8-bit character
        uint8_t tuple[10];
        struct {
            int64_t x, y;
        } pair;
        Series* series;  // string, binary, block, paren, paths, any-string, bitset
        struct {
            Symbol* sym;       // interned name, spelling as written
            Context* binding;  // context the word is bound to, or null
        } word;                // word, set-word, get-word, lit-word, refinement
        Context* object;
        Function* func;   // function, native, routine
        TypeId datatype;  // datatype: the id it names
        struct {
            ErrorRecord* rec;  // error made by try (null for the others)
            Series* text;      // error made from a string: its text (index in `index`)
        } error;
        struct {
            int64_t secs;   // whole seconds; its sign is the sign of the time
            int32_t nanos;  // below one billion, never negative
        } time;
        struct {
            int64_t day;     // day number, 0 = 1-Jan-1970, proleptic Gregorian
            int32_t secs;    // seconds since midnight
            int32_t nanos;   // nanoseconds of the second
            int32_t zone;    // zone offset in minutes (a colon-less zone reads as hours, so it can be large)
            bool has_time;   // the date carries a time of day
        } date;
        int64_t money;  // count of ten-thousandths
        Image* image;   // image record, null for an empty image
        void* record;   // library and struct records
    };
};

static_assert(sizeof(Value) == 32, "the value cell stays 32 bytes");
static_assert(std::is_trivially_copyable_v<Value>, "cells are copied whole by assignment");

// ---- type classes --------------------------------------------------------------------

inline bool is_any_word(TypeId t) { return t >= TYPE_WORD && t <= TYPE_REFINEMENT; }
inline bool is_any_path(TypeId t) {
    return t == TYPE_PATH || (t >= TYPE_SET_PATH && t <= TYPE_LIT_PATH);
}
inline bool is_any_block(TypeId t) { return t == TYPE_BLOCK || t == TYPE_PAREN || is_any_path(t); }
// One bit per type, tested with one shift (every type id is below TYPE_COUNT): asked on every
// append and insert.
inline bool is_any_string(TypeId t) {
    static_assert(TYPE_COUNT <= 64, "type ids fit the mask");
    constexpr uint64_t ANY_STRING = uint64_t(1) << TYPE_STRING | uint64_t(1) << TYPE_FILE | uint64_t(1) << TYPE_URL |
                                    uint64_t(1) << TYPE_EMAIL | uint64_t(1) << TYPE_ISSUE | uint64_t(1) << TYPE_TAG;
    return (uint64_t(1) << t & ANY_STRING) != 0;
}
inline bool is_series(TypeId t) { return is_any_block(t) || is_any_string(t) || t == TYPE_BINARY; }
inline bool is_any_function(TypeId t) {
    return t == TYPE_FUNCTION || t == TYPE_NATIVE || t == TYPE_ROUTINE;
}

// ---- constructors, in type order ------------------------------------------------------
// Each writes the whole cell.

// Cells are made as two 16-byte halves built in registers. Writing single fields into a zeroed
// cell and then copying it whole (as 16-byte moves) makes the processor wait for the narrow
// stores to land before the wide loads can read them. a and b are the payload's first two
// words; index is a series position.
inline Value make_cell(TypeId t, uint64_t a, uint64_t b = 0, uint32_t index = 0) {
    Value v;
    const uint64_t head = uint64_t(t) | uint64_t(index) << 32;
#ifdef __SSE2__
    __m128i low = _mm_set_epi64x(static_cast<long long>(a), static_cast<long long>(head));
    __m128i high = _mm_set_epi64x(0, static_cast<long long>(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v) + 1, high);
#else
    const uint64_t words[4] = {head, a, b, 0};
    std::memcpy(static_cast<void*>(&v), words, sizeof v);
#endif
    return v;
}
// A cell read as two 16-byte halves, as make_cell builds them; loops of these copies are not
// turned into calls of memcpy.
inline Value cell_copy(const Value& from) {
#ifdef __SSE2__
    Value v;
    const __m128i* halves = reinterpret_cast<const __m128i*>(&from);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v), _mm_loadu_si128(halves));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&v) + 1, _mm_loadu_si128(halves + 1));
    return v;
#else
    return from;
#endif
}
// The bits of a payload field as a payload word.
template <typename T>
inline uint64_t cell_word(T x) {
    static_assert(sizeof(T) <= 8 && std::is_trivially_copyable_v<T>, "one payload word");
    uint64_t w = 0;
    std::memcpy(&w, &x, sizeof x);
    return w;
}

inline Value make_none() { return make_cell(TYPE_NONE, 0); }
inline Value make_unset() { return make_cell(TYPE_UNSET, 0); }
inline Value make_logic(bool b) { return make_cell(TYPE_LOGIC, b ? 1 : 0); }
inline Value make_integer(int64_t n) { return make_cell(TYPE_INTEGER, cell_word(n)); }
inline Value make_decimal(double d) { return make_cell(TYPE_DECIMAL, cell_word(d)); }
inline Value make_char(uint8_t c) { return make_cell(TYPE_CHAR, c); }
// A four-component colour: the count is 3 when the fourth byte is 255 (full alpha).
Value make_tuple4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
inline Value make_pair(int64_t x, int64_t y) { return make_cell(TYPE_PAIR, cell_word(x), cell_word(y)); }
// Any series type over an existing series at a position.
inline Value make_series(TypeId t, Series* s, uint32_t index = 0) { return make_cell(t, cell_word(s), 0, index); }
Value make_string(const char* text);
Value make_string_n(TypeId t, const char* text, size_t n);
Value make_binary(const uint8_t* bytes, size_t n);
Value make_block(uint32_t capacity = 8);
inline Value make_word(TypeId t, Symbol* sym, Context* binding = nullptr) {
    return make_cell(t, cell_word(sym), cell_word(binding));
}
Value make_word_text(TypeId t, const char* name);
inline Value make_object(Context* c) { return make_cell(TYPE_OBJECT, cell_word(c)); }
// The function! and native! values of a record (core/function.h).
inline Value make_function_value(Function* f) { return make_cell(TYPE_FUNCTION, cell_word(f)); }
inline Value make_native_value(Function* f) { return make_cell(TYPE_NATIVE, cell_word(f)); }
// An error! value: of a record made by try, or of none (the error native's).
inline Value make_error_value(ErrorRecord* r) { return make_cell(TYPE_ERROR, cell_word(r)); }
inline Value make_datatype(TypeId id) { return make_cell(TYPE_DATATYPE, id); }
inline Value make_time(int64_t secs, int32_t nanos) {
    return make_cell(TYPE_TIME, cell_word(secs), static_cast<uint32_t>(nanos));
}
inline Value make_money(int64_t units) { return make_cell(TYPE_MONEY, cell_word(units)); }
Value make_image(int width, int height);
// An image whose pixel bytes are not cleared: for a caller that writes every byte at once.
Value make_image_uncleared(int width, int height);
// An image record over pixel bytes already in collected memory (at least width x height x 4).
Value make_image_over(int width, int height, uint8_t* pixels);
// Whether an image of width x height (each below 1 counted as 1) stays within
// LIMIT_IMAGE_PIXELS; no arithmetic overflows for any 64-bit sizes.
bool image_size_allowed(int64_t width, int64_t height);

// ---- truth and names ------------------------------------------------------------------

// none and unset are false, a logic is itself, everything else is true.
inline bool is_true(const Value& v) {
    return v.type == TYPE_LOGIC ? v.logic : v.type > TYPE_UNSET;
}

// The datatype word of a TypeId, for example "integer!".
const char* type_name(TypeId t);

// Rounds half away from zero to a 64-bit integer (the rule wherever a decimal becomes whole);
// out-of-range values and NaN give the most negative integer.
int64_t round_half_away(double d);

// ---- day numbers ----------------------------------------------------------------------

// The day number of a calendar date (proleptic Gregorian, 0 = 1-Jan-1970). A month outside
// 1 .. 12 carries into the year and a day outside the month rolls into the neighbouring months
// (month 0 is the December before, day 0 the last day of the month before). A result beyond
// 64 bits keeps its low 64 bits.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day);

// The calendar date of any day number.
void civil_from_days(int64_t days, int64_t* year, unsigned* month, unsigned* day);

// ---- images ---------------------------------------------------------------------------

struct Image {
    int32_t width;     // at least 1
    int32_t height;    // at least 1
    uint8_t* pixels;   // width*height pixels of red, green, blue, transparency (0 opaque)
};
