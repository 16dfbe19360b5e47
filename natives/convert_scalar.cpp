// to with the scalar targets: integer!, decimal!, char!, tuple!, pair!, time!, date!,
// money!. Only to integer! of a text without digits, to tuple! of a block of more than ten
// elements and to date! of a block that is no date raise; everything else yields a value.
#include "natives/convert.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/error.h"
#include "core/limits.h"
#include "core/series.h"
#include "lang/scan.h"
#include "natives/arith.h"
#include "natives/datetime.h"

std::string convert_text_of(const Value& s) {
    uint32_t from = s.index < s.series->length ? s.index : s.series->length;
    return std::string(reinterpret_cast<const char*>(s.series->bytes + from), series_remaining(s));
}

// A double truncated toward zero into 64 bits; NaN gives 0, and values beyond the range
// saturate.
static int64_t truncate_decimal(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

Value convert_scan_first(const Value& string) {
    std::string text = convert_text_of(string);
    const char* cursor = text.c_str();
    return scan_value(&cursor);
}

Value convert_to_integer(const Value& spec) {
    switch (spec.type) {
    case TYPE_INTEGER: return spec;
    case TYPE_LOGIC: return make_integer(spec.logic ? 1 : 0);
    case TYPE_DECIMAL: return make_integer(truncate_decimal(spec.decimal));
    case TYPE_CHAR: return make_integer(spec.ch);
    case TYPE_PAIR: return make_integer(spec.pair.x);
    case TYPE_TIME: return make_integer(spec.time.secs);
    case TYPE_MONEY: return make_integer(spec.money / 10000);
    case TYPE_STRING: {
        std::string text = convert_text_of(spec);
        char* end;
        long long n = strtoll(text.c_str(), &end, 10);
        if (end == text.c_str()) raise_error("invalid-arg", "to-integer", text.c_str());
        return make_integer(n);
    }
    default: return make_integer(0);
    }
}

Value convert_to_decimal(const Value& spec) {
    switch (spec.type) {
    case TYPE_INTEGER: return make_decimal(static_cast<double>(spec.integer));
    case TYPE_DECIMAL: return spec;
    case TYPE_STRING: return make_decimal(strtod(convert_text_of(spec).c_str(), nullptr));
    case TYPE_TIME: return make_decimal(static_cast<double>(spec.time.secs) + spec.time.nanos / 1e9);
    case TYPE_MONEY: return make_decimal(static_cast<double>(spec.money) / 10000);
    default: return make_decimal(0.0);
    }
}

Value convert_to_char(const Value& spec) {
    switch (spec.type) {
    case TYPE_CHAR: return spec;
    case TYPE_INTEGER: return make_char(static_cast<uint8_t>(spec.integer));
    case TYPE_STRING: return make_char(spec.index < spec.series->length ? spec.series->bytes[spec.index] : 0);
    default: return make_char(0);
    }
}

// ---- tuples ------------------------------------------------------------------------------

// A tuple of n components (0 .. 10); fewer than four keep 255 in slot 3.
static Value tuple_of(const uint8_t* components, int n) {
    Value v{};
    v.type = TYPE_TUPLE;
    v.tuple_len = static_cast<uint8_t>(n);
    for (int i = 0; i < n; i++) v.tuple[i] = components[i];
    if (n <= 3) v.tuple[3] = 255;
    return v;
}

static uint8_t clamp_byte(int64_t n) { return static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n); }

// One or two components are padded with zeros to three.
static int padded(int n) { return n == 1 || n == 2 ? 3 : n; }

// Numbers read with strtol, separated by single dots; reading stops at the first character
// that is neither part of a number nor a dot followed by a number.
static Value tuple_from_text(const std::string& text) {
    uint8_t c[LIMIT_TUPLE] = {};
    int n = 0;
    const char* p = text.c_str();
    while (n < LIMIT_TUPLE) {
        char* end;
        long v = strtol(p, &end, 10);
        if (end == p) break;
        c[n++] = clamp_byte(v);
        if (*end != '.') break;
        p = end + 1;
    }
    return tuple_of(c, padded(n));
}

static Value tuple_from_block(const Value& block) {
    uint32_t n = series_remaining(block);
    if (n > LIMIT_TUPLE) raise_error("out-of-range", "11");
    uint8_t c[LIMIT_TUPLE] = {};
    for (uint32_t i = 0; i < n; i++) c[i] = clamp_byte(arith_element_number(block.series->cells[block.index + i]));
    return tuple_of(c, padded(static_cast<int>(n)));
}

static Value tuple_from_binary(const Value& bin) {
    uint32_t n = series_remaining(bin);
    const uint8_t* b = bin.series->bytes + bin.index;
    if (n >= 4) return make_tuple4(b[0], b[1], b[2], b[3]);
    uint8_t c[3] = {};
    for (uint32_t i = 0; i < n; i++) c[i] = b[i];
    return tuple_of(c, 3);
}

// The low 32 bits split into four bytes from the most significant.
static Value tuple_from_word(uint32_t w) {
    return make_tuple4(static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                       static_cast<uint8_t>(w));
}

Value convert_to_tuple(const Value& spec) {
    switch (spec.type) {
    case TYPE_INTEGER: return tuple_from_word(static_cast<uint32_t>(spec.integer));
    case TYPE_DECIMAL: return tuple_from_word(static_cast<uint32_t>(round_half_away(spec.decimal)));
    case TYPE_CHAR: return tuple_from_word(spec.ch);
    case TYPE_TUPLE: return spec;
    case TYPE_PAIR: {
        uint8_t c[3] = {static_cast<uint8_t>(spec.pair.x), static_cast<uint8_t>(spec.pair.y), 0};
        return tuple_of(c, 3);
    }
    case TYPE_STRING: return tuple_from_text(convert_text_of(spec));
    case TYPE_BINARY: return tuple_from_binary(spec);
    case TYPE_BLOCK:
    case TYPE_PAREN: return tuple_from_block(spec);
    default: return make_tuple4(0, 0, 0, 0);
    }
}

// ---- pairs -------------------------------------------------------------------------------

Value convert_to_pair(const Value& spec) {
    switch (spec.type) {
    case TYPE_INTEGER: return make_pair(spec.integer, spec.integer);
    case TYPE_DECIMAL: {
        int64_t n = round_half_away(spec.decimal);
        return make_pair(n, n);
    }
    case TYPE_CHAR: return make_pair(spec.ch, spec.ch);
    case TYPE_TUPLE: return make_pair(spec.tuple[0], spec.tuple[1]);
    case TYPE_PAIR: return spec;
    case TYPE_STRING: {
        std::string text = convert_text_of(spec);
        char* end;
        int64_t x = strtoll(text.c_str(), &end, 10);
        int64_t y = *end == 'x' || *end == 'X' ? strtoll(end + 1, nullptr, 10) : x;
        return make_pair(x, y);
    }
    case TYPE_BLOCK:
    case TYPE_PAREN: {
        uint32_t n = series_remaining(spec);
        if (n == 0) return make_pair(0, 0);
        int64_t x = arith_element_number(spec.series->cells[spec.index]);
        int64_t y = n > 1 ? arith_element_number(spec.series->cells[spec.index + 1]) : x;
        return make_pair(x, y);
    }
    default: return make_pair(0, 0);
    }
}

// ---- times, dates and money --------------------------------------------------------------

Value convert_to_time(const Value& spec) {
    switch (spec.type) {
    case TYPE_TIME: return spec;
    case TYPE_INTEGER: return make_time(spec.integer, 0);
    case TYPE_DECIMAL:
        // Infinities and NaN have no seconds to give.
        return std::isfinite(spec.decimal) ? datetime_time_from_decimal(spec.decimal) : make_time(0, 0);
    case TYPE_STRING: {
        Value first = convert_scan_first(spec);
        return first.type == TYPE_TIME ? first : make_time(0, 0);
    }
    default: return make_time(0, 0);
    }
}

Value convert_to_date(const Value& spec) {
    switch (spec.type) {
    case TYPE_DATE: return spec;
    case TYPE_INTEGER: return datetime_date_from_days(spec.integer);
    case TYPE_STRING: {
        Value first = convert_scan_first(spec);
        return first.type == TYPE_DATE ? first : datetime_date_from_days(0);
    }
    case TYPE_BLOCK:
    case TYPE_PAREN: {
        Value date;
        if (!date_from_block(spec, &date)) raise_error("invalid-arg", "date");
        return date;
    }
    default: return datetime_date_from_days(0);
    }
}

// A count scaled to ten-thousandths; it wraps in 64 bits like integer arithmetic.
static Value money_of_count(int64_t n, uint64_t scale) {
    return make_money(static_cast<int64_t>(static_cast<uint64_t>(n) * scale));
}
// Whole cents: the amount times 100, rounded half away.
static Value money_of_decimal(double d) { return money_of_count(round_half_away(d * 100), 100); }
static Value money_of_integer(int64_t n) { return money_of_count(n, 10000); }

// Texts are scanned: a money, integer or decimal literal converts, anything else gives $0.
Value convert_to_money(const Value& spec) {
    switch (spec.type) {
    case TYPE_MONEY: return spec;
    case TYPE_INTEGER: return money_of_integer(spec.integer);
    case TYPE_DECIMAL: return money_of_decimal(spec.decimal);
    case TYPE_STRING: {
        Value first = convert_scan_first(spec);
        if (first.type == TYPE_MONEY) return first;
        if (first.type == TYPE_INTEGER) return money_of_integer(first.integer);
        if (first.type == TYPE_DECIMAL) return money_of_decimal(first.decimal);
        return make_money(0);
    }
    default: return make_money(0);
    }
}
