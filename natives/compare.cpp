// The equality and ordering tests, and the comparison natives built on them. Nothing here
// raises an error: values that cannot be compared count as unequal (equality) or equal
// (ordering).
#include "natives/compare.h"

#include <cstring>

#include "core/ascii.h"
#include "core/error.h"
#include "core/intern.h"
#include "core/series.h"
#include "core/state.h"
#include "natives/arith.h"

static bool is_string_like(TypeId t) { return is_any_string(t) || t == TYPE_BINARY; }

int64_t compare_date_instant(const Value& d) {
    return arith_wrap_sub(arith_wrap_add(arith_wrap_mul(d.date.day, 86400), d.date.secs),
                          static_cast<int64_t>(d.date.zone) * 60);
}

// ---- equality ----------------------------------------------------------------------------

static bool equal_bytes(const Value& a, const Value& b) {
    uint32_t n = series_remaining(a);
    if (n != series_remaining(b)) return false;
    return n == 0 || memcmp(a.series->bytes + a.index, b.series->bytes + b.index, n) == 0;
}

// Blocks pair off element by element. Nesting is bounded by the stack check, so a block that
// holds itself raises stack-overflow instead of recursing forever.
static bool equal_cells(const Value& a, const Value& b, bool strict) {
    uint32_t n = series_remaining(a);
    if (n != series_remaining(b)) return false;
    if (a.series == b.series && a.index == b.index) return true;
    check_stack();
    for (uint32_t i = 0; i < n; i++) {
        if (!compare_equal(a.series->cells[a.index + i], b.series->cells[b.index + i], strict)) return false;
    }
    return true;
}

// An error made by try is known by its code; one made from a string by its text series.
static intptr_t error_key(const Value& e) {
    return e.error.rec ? static_cast<intptr_t>(e.error.rec->code) : reinterpret_cast<intptr_t>(e.error.text);
}

static bool equal_same_type(const Value& a, const Value& b, bool strict) {
    switch (a.type) {
        case TYPE_NONE:
        case TYPE_UNSET:
        case TYPE_VECTOR:
        case TYPE_OP: return true;
        case TYPE_LOGIC: return a.logic == b.logic;
        case TYPE_INTEGER: return a.integer == b.integer;
        case TYPE_MONEY: return a.money == b.money;
        case TYPE_DECIMAL: return a.decimal == b.decimal;
        case TYPE_CHAR: return a.ch == b.ch;
        case TYPE_TUPLE:
            return a.tuple_len == b.tuple_len && memcmp(a.tuple, b.tuple, a.tuple_len > 10 ? 10 : a.tuple_len) == 0;
        case TYPE_PAIR: return a.pair.x == b.pair.x && a.pair.y == b.pair.y;
        case TYPE_STRING:
        case TYPE_BINARY:
        case TYPE_FILE:
        case TYPE_URL:
        case TYPE_EMAIL:
        case TYPE_ISSUE:
        case TYPE_TAG: return equal_bytes(a, b);
        case TYPE_BLOCK:
        case TYPE_PAREN: return equal_cells(a, b, strict);
        case TYPE_WORD:
        case TYPE_SET_WORD:
        case TYPE_GET_WORD:
        case TYPE_LIT_WORD:
        case TYPE_REFINEMENT: return same_name(a.word.sym, b.word.sym);
        case TYPE_TIME: return a.time.secs == b.time.secs && a.time.nanos == b.time.nanos;
        case TYPE_DATE: return compare_date_instant(a) == compare_date_instant(b);
        case TYPE_DATATYPE: return a.datatype == b.datatype;
        case TYPE_ERROR: return error_key(a) == error_key(b);
        // Paths and bitsets by series identity alone, the position not compared.
        case TYPE_PATH:
        case TYPE_SET_PATH:
        case TYPE_GET_PATH:
        case TYPE_LIT_PATH:
        case TYPE_BITSET: return a.series == b.series;
        case TYPE_OBJECT: return a.object == b.object;
        case TYPE_FUNCTION:
        case TYPE_NATIVE:
        case TYPE_ROUTINE: return a.func == b.func;
        case TYPE_IMAGE: return a.image == b.image;
        case TYPE_LIBRARY:
        case TYPE_STRUCT:
        case TYPE_PORT:
        case TYPE_COUNT: return a.record == b.record;
    }
    return false;
}

bool compare_equal(const Value& a, const Value& b, bool strict) {
    if (a.type == b.type) return equal_same_type(a, b, strict);
    if (strict) return false;
    if (a.type == TYPE_INTEGER && b.type == TYPE_DECIMAL) return static_cast<double>(a.integer) == b.decimal;
    if (a.type == TYPE_DECIMAL && b.type == TYPE_INTEGER) return a.decimal == static_cast<double>(b.integer);
    return false;
}

// Series values may be of different types and still the same (as-string and as-binary make a
// string and a binary share one series).
static bool has_shared_series(TypeId t) { return is_string_like(t) || t == TYPE_BLOCK || t == TYPE_PAREN; }

bool compare_same(const Value& a, const Value& b) {
    if (has_shared_series(a.type) && has_shared_series(b.type)) return a.series == b.series && a.index == b.index;
    return compare_equal(a, b, true);
}

// ---- ordering ----------------------------------------------------------------------------

template <typename T>
static int sign_of(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Types whose first payload word is a number rather than the address of a record.
static bool has_scalar_payload(TypeId t) {
    switch (t) {
        case TYPE_NONE:
        case TYPE_UNSET:
        case TYPE_LOGIC:
        case TYPE_INTEGER:
        case TYPE_DECIMAL:
        case TYPE_CHAR:
        case TYPE_TUPLE:
        case TYPE_PAIR:
        case TYPE_DATATYPE:
        case TYPE_TIME:
        case TYPE_DATE:
        case TYPE_MONEY: return true;
        default: return false;
    }
}

// A decimal against any other value: its double when it is a decimal, else its first payload
// word as an integer (a money count, a time's seconds ...). Values behind references are not
// comparable with a decimal.
static int decimal_against(double d, const Value& other, bool decimal_first) {
    if (!has_scalar_payload(other.type)) return 0;
    double o = other.type == TYPE_DECIMAL ? other.decimal : static_cast<double>(arith_payload_word(other));
    return decimal_first ? sign_of(d, o) : sign_of(o, d);
}

static int compare_names(const Symbol* a, const Symbol* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a->text);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b->text);
    for (;; p++, q++) {
        int x = ascii_lower(*p), y = ascii_lower(*q);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

static int compare_tuples(const Value& a, const Value& b) {
    int n = a.tuple_len > b.tuple_len ? a.tuple_len : b.tuple_len;
    if (n > 10) n = 10;
    for (int i = 0; i < n; i++) {
        if (a.tuple[i] != b.tuple[i]) return a.tuple[i] < b.tuple[i] ? -1 : 1;
    }
    return 0;
}

// Strings order by their whole text from the head of the series, whatever their positions.
static int compare_string_heads(const Value& a, const Value& b) {
    uint32_t la = a.series->length, lb = b.series->length;
    int c = memcmp(a.series->bytes, b.series->bytes, la < lb ? la : lb);
    if (c != 0) return c < 0 ? -1 : 1;
    return sign_of(la, lb);
}

int compare_order(const Value& a, const Value& b) {
    TypeId ta = a.type, tb = b.type;
    if (ta == TYPE_INTEGER && tb == TYPE_INTEGER) return sign_of(a.integer, b.integer);
    if (ta == TYPE_INTEGER && tb == TYPE_DECIMAL) return sign_of(static_cast<double>(a.integer), b.decimal);
    if (ta == TYPE_DECIMAL) return decimal_against(a.decimal, b, true);
    if (tb == TYPE_DECIMAL) return decimal_against(b.decimal, a, false);
    if (ta == TYPE_CHAR && tb == TYPE_CHAR) return sign_of(a.ch, b.ch);
    if (is_any_word(ta) && is_any_word(tb)) return compare_names(a.word.sym, b.word.sym);
    if (ta != tb) return 0;
    switch (ta) {
        case TYPE_PAIR: return a.pair.x != b.pair.x ? sign_of(a.pair.x, b.pair.x) : sign_of(a.pair.y, b.pair.y);
        case TYPE_TUPLE: return compare_tuples(a, b);
        case TYPE_DATE: return sign_of(compare_date_instant(a), compare_date_instant(b));
        case TYPE_TIME: {
            // Exact: seconds and nanoseconds as one count, wide enough for any field values.
            __int128 x = static_cast<__int128>(a.time.secs) * 1000000000 + a.time.nanos;
            __int128 y = static_cast<__int128>(b.time.secs) * 1000000000 + b.time.nanos;
            return sign_of(x, y);
        }
        case TYPE_MONEY: return sign_of(a.money, b.money);
        case TYPE_STRING: return compare_string_heads(a, b);
        default: return 0;
    }
}

int compare_text(const Value& a, const Value& b, bool case_sensitive) {
    uint32_t la = series_remaining(a), lb = series_remaining(b);
    const uint8_t* p = a.series->bytes + a.index;
    const uint8_t* q = b.series->bytes + b.index;
    uint32_t n = la < lb ? la : lb;
    for (uint32_t i = 0; i < n; i++) {
        int x = case_sensitive ? p[i] : ascii_lower(p[i]);
        int y = case_sensitive ? q[i] : ascii_lower(q[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return sign_of(la, lb);
}

// ---- natives -----------------------------------------------------------------------------

// Two integers (arith_both_integers) are compared here directly, with the result the general
// tests give.

static bool equal_args(const Value* args) {
    return arith_both_integers(args) ? args[0].integer == args[1].integer : compare_equal(args[0], args[1], false);
}

static int order_args(const Value* args) {
    return arith_both_integers(args) ? sign_of(args[0].integer, args[1].integer) : compare_order(args[0], args[1]);
}

void n_equal_q(Value* result, Value* args, int) { *result = make_logic(equal_args(args)); }
void n_not_equal_q(Value* result, Value* args, int) { *result = make_logic(!equal_args(args)); }
void n_strict_equal_q(Value* result, Value* args, int) {
    *result = make_logic(compare_equal(args[0], args[1], true));
}
void n_strict_not_equal_q(Value* result, Value* args, int) {
    *result = make_logic(!compare_equal(args[0], args[1], true));
}
void n_same_q(Value* result, Value* args, int) { *result = make_logic(compare_same(args[0], args[1])); }
void n_lesser_q(Value* result, Value* args, int) { *result = make_logic(order_args(args) < 0); }
void n_greater_q(Value* result, Value* args, int) { *result = make_logic(order_args(args) > 0); }
void n_lesser_or_equal_q(Value* result, Value* args, int) { *result = make_logic(order_args(args) <= 0); }
void n_greater_or_equal_q(Value* result, Value* args, int) { *result = make_logic(order_args(args) >= 0); }

// Pairs and tuples take the greater (lesser) of each component; everything else the greater
// (lesser) value by the ordering test, the first on a tie.
static Value extreme_of_two(const Value& a, const Value& b, bool greatest) {
    if (a.type == TYPE_PAIR && b.type == TYPE_PAIR) {
        auto pick = [greatest](int64_t x, int64_t y) { return (x < y) == greatest ? y : x; };
        return make_pair(pick(a.pair.x, b.pair.x), pick(a.pair.y, b.pair.y));
    }
    if (a.type == TYPE_TUPLE && b.type == TYPE_TUPLE) {
        int n = a.tuple_len > b.tuple_len ? a.tuple_len : b.tuple_len;
        if (n > 10) n = 10;
        Value r{};
        r.type = TYPE_TUPLE;
        r.tuple_len = static_cast<uint8_t>(n);
        for (int i = 0; i < n; i++) {
            uint8_t x = a.tuple[i], y = b.tuple[i];
            r.tuple[i] = (x < y) == greatest ? y : x;
        }
        if (n < 4) r.tuple[3] = 255;
        return r;
    }
    int c = compare_order(a, b);
    if (greatest) return c < 0 ? b : a;
    return c <= 0 ? a : b;
}

void n_maximum(Value* result, Value* args, int) { *result = extreme_of_two(args[0], args[1], true); }
void n_minimum(Value* result, Value* args, int) { *result = extreme_of_two(args[0], args[1], false); }

// [best-value index] over the whole series from its head; ties keep the earlier element. Only
// series of value cells are scanned; any other argument gives none.
static void extreme_of_series(Value* result, const Value& v, bool greatest) {
    if (!is_any_block(v.type)) {
        *result = make_none();
        return;
    }
    Series* s = v.series;
    Value out = make_block(2);
    if (s->length > 0) {
        uint32_t best = 0;
        for (uint32_t i = 1; i < s->length; i++) {
            int c = compare_order(s->cells[i], s->cells[best]);
            if (greatest ? c > 0 : c < 0) best = i;
        }
        series_append_value(out.series, s->cells[best]);
        series_append_value(out.series, make_integer(best + 1));
    }
    *result = out;
}

void n_maximum_of(Value* result, Value* args, int) { extreme_of_series(result, args[0], true); }
void n_minimum_of(Value* result, Value* args, int) { extreme_of_series(result, args[0], false); }
