// Scalar natives: sign, rounding, random numbers, transcendentals, shifts, complements, logic
// and number predicates. Values a native has no rule for come back unchanged (or false), never
// as an error.
#include "natives/math.h"

#include <cmath>
#include <cstring>

#include "core/series.h"
#include "lang/native_specs.h"
#include "natives/arith.h"

static constexpr double PI = 3.141592653589793;
static constexpr double LN_2 = 0.6931471805599452862;

// ---- sign --------------------------------------------------------------------------------

void n_negate(Value* result, Value* args, int) {
    Value v = args[0];
    switch (v.type) {
        case TYPE_INTEGER: v.integer = arith_wrap_neg(v.integer); break;
        case TYPE_DECIMAL: v.decimal = -v.decimal; break;
        case TYPE_PAIR:
            v.pair.x = arith_wrap_neg(v.pair.x);
            v.pair.y = arith_wrap_neg(v.pair.y);
            break;
        case TYPE_TIME:
            v.time.secs = arith_wrap_neg(v.time.secs);
            v.time.nanos = static_cast<int32_t>(0 - static_cast<uint32_t>(v.time.nanos));
            break;
        case TYPE_MONEY: v.money = arith_wrap_neg(v.money); break;
        default: break;
    }
    *result = v;
}

void n_absolute(Value* result, Value* args, int) {
    Value v = args[0];
    if (v.type == TYPE_INTEGER && v.integer < 0) v.integer = arith_wrap_neg(v.integer);
    if (v.type == TYPE_DECIMAL) v.decimal = std::fabs(v.decimal);
    *result = v;
}

// ---- round -------------------------------------------------------------------------------

// Argument cells: n, the six mode flags, /to and its scale.
constexpr int ROUND_N = native_cell(SPEC_ROUND, "n");
constexpr int ROUND_EVEN = native_cell(SPEC_ROUND, "/even");
constexpr int ROUND_DOWN = native_cell(SPEC_ROUND, "/down");
constexpr int ROUND_HALF_DOWN = native_cell(SPEC_ROUND, "/half-down");
constexpr int ROUND_FLOOR = native_cell(SPEC_ROUND, "/floor");
constexpr int ROUND_CEILING = native_cell(SPEC_ROUND, "/ceiling");
constexpr int ROUND_TO = native_cell(SPEC_ROUND, "/to");
constexpr int ROUND_SCALE = native_cell(SPEC_ROUND, "scale");

// The amount a money or time stands for, in units or seconds.
static double scalar_amount(const Value& v) {
    switch (v.type) {
        case TYPE_MONEY: return static_cast<double>(v.money) / 10000.0;
        case TYPE_TIME: return static_cast<double>(v.time.secs) + v.time.nanos / 1e9;
        case TYPE_DECIMAL: return v.decimal;
        default: return static_cast<double>(arith_payload_word(v));
    }
}

// m rounded to a whole number by the mode flags: /down, /floor and /ceiling first, else to the
// nearest with halves settled by /even or /half-down, or away from zero. /half-ceiling is read
// but changes nothing.
static double round_quotient(double m, const Value* args) {
    if (is_true(args[ROUND_DOWN])) return std::trunc(m);
    double r = std::floor(m);
    if (is_true(args[ROUND_FLOOR])) return r;
    if (is_true(args[ROUND_CEILING])) return std::ceil(m);
    if (m - r > 0.5) return r + 1;
    if (m - r < 0.5) return r;
    if (is_true(args[ROUND_EVEN])) return std::fmod(r, 2.0) != 0.0 ? r + 1 : r;
    if (is_true(args[ROUND_HALF_DOWN])) return m < 0 ? r + 1 : r;
    return m >= 0 ? r + 1 : r;
}

void n_round(Value* result, Value* given, int count) {
    // A caller with a shorter spec leaves the missing flags unset.
    Value args[ROUND_SCALE + 1] = {};
    memcpy(static_cast<void*>(args), given, sizeof(Value) * (count < ROUND_SCALE + 1 ? count : ROUND_SCALE + 1));
    const Value& n = args[ROUND_N];
    double scale = 1;
    bool integer_result = true;
    if (is_true(args[ROUND_TO])) {
        const Value& s = args[ROUND_SCALE];
        switch (s.type) {
            case TYPE_INTEGER: scale = static_cast<double>(s.integer); break;
            case TYPE_DECIMAL:
            case TYPE_MONEY:
            case TYPE_TIME:
                scale = scalar_amount(s);
                integer_result = false;
                break;
            default: break;
        }
        if (scale == 0) scale = 1;
    }
    double o = round_quotient(scalar_amount(n) / scale, args) * scale;
    if (n.type == TYPE_MONEY) {
        *result = make_money(round_half_away(o * 10000.0));
    } else if (n.type == TYPE_TIME) {
        double whole = std::floor(o);
        *result = make_time(arith_trunc(whole), static_cast<int32_t>(round_half_away((o - whole) * 1e9)));
    } else {
        *result = integer_result ? make_integer(round_half_away(o)) : make_decimal(o);
    }
}

// ---- random ------------------------------------------------------------------------------

// A linear congruential generator giving 15-bit numbers (0 .. 32767). It starts from the same
// seed on every run, so without random/seed every run draws the same sequence.
static uint32_t random_state = 1;

static int64_t next_random() {
    random_state = random_state * 214013u + 2531011u;
    return (random_state >> 16) & 0x7FFF;
}

// 1 .. n for a positive bound, else 0.
static int64_t random_up_to(int64_t n) { return n <= 0 ? 0 : next_random() % n + 1; }

void n_random(Value* result, Value* args, int) {
    Value v = args[0];
    switch (v.type) {
        case TYPE_INTEGER: v.integer = random_up_to(v.integer); break;
        case TYPE_PAIR:
            v.pair.y = random_up_to(v.pair.y);
            v.pair.x = random_up_to(v.pair.x);
            break;
        case TYPE_TUPLE:
            for (int i = 0; i < v.tuple_len && i < 10; i++) {
                if (v.tuple[i] != 0) v.tuple[i] = static_cast<uint8_t>(next_random() % v.tuple[i]);
            }
            break;
        default: break;
    }
    *result = v;
}

void n_random_seed(Value* result, Value* args, int) {
    random_state = static_cast<uint32_t>(arith_payload_word(args[0]));
    *result = make_none();
}

// ---- transcendentals ---------------------------------------------------------------------

// The argument as a double: integers converted, decimals as they are; any other value's first
// payload word is read as the bits of a double.
static double real_argument(const Value& v) {
    if (v.type == TYPE_INTEGER) return static_cast<double>(v.integer);
    if (v.type == TYPE_DECIMAL) return v.decimal;
    int64_t word = arith_payload_word(v);
    double d;
    memcpy(&d, &word, sizeof d);
    return d;
}

static double degrees_to_radians(double x) { return x * PI / 180; }
static double radians_to_degrees(double x) { return x * 180 / PI; }

void n_square_root(Value* result, Value* args, int) { *result = make_decimal(std::sqrt(real_argument(args[0]))); }
void n_exp(Value* result, Value* args, int) { *result = make_decimal(std::exp(real_argument(args[0]))); }
void n_log_e(Value* result, Value* args, int) { *result = make_decimal(std::log(real_argument(args[0]))); }
void n_log_10(Value* result, Value* args, int) { *result = make_decimal(std::log10(real_argument(args[0]))); }
void n_log_2(Value* result, Value* args, int) { *result = make_decimal(std::log(real_argument(args[0])) / LN_2); }
void n_sine(Value* result, Value* args, int) {
    *result = make_decimal(std::sin(degrees_to_radians(real_argument(args[0]))));
}
void n_cosine(Value* result, Value* args, int) {
    *result = make_decimal(std::cos(degrees_to_radians(real_argument(args[0]))));
}
void n_tangent(Value* result, Value* args, int) {
    *result = make_decimal(std::tan(degrees_to_radians(real_argument(args[0]))));
}
void n_arcsine(Value* result, Value* args, int) {
    *result = make_decimal(radians_to_degrees(std::asin(real_argument(args[0]))));
}
void n_arccosine(Value* result, Value* args, int) {
    *result = make_decimal(radians_to_degrees(std::acos(real_argument(args[0]))));
}
void n_arctangent(Value* result, Value* args, int) {
    *result = make_decimal(radians_to_degrees(std::atan(real_argument(args[0]))));
}

// ---- bits --------------------------------------------------------------------------------

// Left for a positive count, arithmetic right for a negative one; the count is taken modulo 64.
void n_shift(Value* result, Value* args, int) {
    const Value& data = args[0];
    const Value& bits = args[1];
    if (data.type != TYPE_INTEGER || bits.type != TYPE_INTEGER) {
        *result = data;
        return;
    }
    uint64_t magnitude = bits.integer >= 0 ? static_cast<uint64_t>(bits.integer)
                                           : 0 - static_cast<uint64_t>(bits.integer);
    unsigned n = static_cast<unsigned>(magnitude % 64);
    int64_t shifted = bits.integer >= 0 ? static_cast<int64_t>(static_cast<uint64_t>(data.integer) << n)
                                        : data.integer >> n;
    *result = make_integer(shifted);
}

// Integers bit by bit, logic values negated, bitsets as a new set of all 256 bits inverted.
void n_complement(Value* result, Value* args, int) {
    const Value& v = args[0];
    switch (v.type) {
        case TYPE_INTEGER: *result = make_integer(~v.integer); break;
        case TYPE_LOGIC: *result = make_logic(!v.logic); break;
        case TYPE_BITSET: {
            Series* bits = series_new(KIND_BYTES, 32);
            for (uint32_t i = 0; i < 32; i++) {
                uint8_t b = i < v.series->length ? v.series->bytes[i] : 0;
                series_append_byte(bits, static_cast<uint8_t>(~b));
            }
            *result = make_series(TYPE_BITSET, bits);
            break;
        }
        default: *result = v; break;
    }
}

// ---- logic -------------------------------------------------------------------------------

// These work on truth values only, never bit by bit: 6 and 3 is true.
void n_and_x(Value* result, Value* args, int) { *result = make_logic(is_true(args[0]) && is_true(args[1])); }
void n_or_x(Value* result, Value* args, int) { *result = make_logic(is_true(args[0]) || is_true(args[1])); }
void n_xor_x(Value* result, Value* args, int) { *result = make_logic(is_true(args[0]) != is_true(args[1])); }
void n_not(Value* result, Value* args, int) { *result = make_logic(!is_true(args[0])); }

// ---- number predicates -------------------------------------------------------------------

// The sign of an integer or decimal: -1, 0 or 1; other types answer 2 (no sign).
static int number_sign(const Value& v) {
    if (v.type == TYPE_INTEGER) return v.integer < 0 ? -1 : v.integer > 0 ? 1 : 0;
    if (v.type == TYPE_DECIMAL) return v.decimal < 0 ? -1 : v.decimal > 0 ? 1 : v.decimal == 0 ? 0 : 2;
    return 2;
}

void n_zero_q(Value* result, Value* args, int) { *result = make_logic(number_sign(args[0]) == 0); }
void n_positive_q(Value* result, Value* args, int) { *result = make_logic(number_sign(args[0]) == 1); }
void n_negative_q(Value* result, Value* args, int) { *result = make_logic(number_sign(args[0]) == -1); }
void n_odd_q(Value* result, Value* args, int) {
    *result = make_logic(args[0].type == TYPE_INTEGER && (args[0].integer & 1) != 0);
}
void n_even_q(Value* result, Value* args, int) {
    *result = make_logic(args[0].type == TYPE_INTEGER && (args[0].integer & 1) == 0);
}
