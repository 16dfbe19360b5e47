// The arithmetic dispatcher: one switch over the pair of operand types and the operation code.
// Rows are tried in a fixed order and the first whose types match decides; every pair without
// a row, and every operation a row does not support, raises cannot-use. Integers, pairs, money
// counts and time fields wrap silently: no overflow error exists.
#include "natives/arith.h"

#include <cmath>
#include <cstring>

#include "core/error.h"
#include "natives/compare.h"

// Computes the six arithmetic operations for pairs of script values. A native passes its two
// arguments to arith_apply, which picks a helper by operand types; the helper switches on the
// operation and falls out of the switch into cannot_use when it has no case for it. Add, subtract
// and multiply handle two integers themselves, with the same wrapping helpers integer_op uses.
// Rows for swapped operands reuse the helper of the other order where the operation allows it.
// Zero divisors are tested in the helpers, since wrap_div and wrap_rem do not test for them.
static constexpr int64_t NANOS_PER_SECOND = 1000000000;
static constexpr int64_t SECONDS_PER_DAY = 86400;

// These names become the first argument of the cannot-use error, so a script can see them.
const char* arith_op_name(int op) {
    switch (op) {
        case ARITH_ADD: return "add";
        case ARITH_SUBTRACT: return "subtract";
        case ARITH_MULTIPLY: return "multiply";
        case ARITH_DIVIDE: return "divide";
        case ARITH_REMAINDER: return "remainder";
        case ARITH_POWER: return "power";
        default: return "arithmetic";
    }
}

int64_t arith_trunc(double d) {
    // Casting a double outside the int64 range is undefined, so such values become INT64_MIN. The
    // negated form of the test also catches NaN, for which both comparisons are false. The upper
    // bound is excluded because 2^63 itself does not fit.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Gives one 64-bit word of a value's stored contents, not a numeric conversion: a decimal yields
// its bit pattern, a pair its x, a time its seconds without the nanoseconds, a date its day
// without the time. Types not listed give 0.
int64_t arith_payload_word(const Value& v) {
    switch (v.type) {
        case TYPE_LOGIC: return v.logic ? 1 : 0;
        case TYPE_INTEGER: return v.integer;
        case TYPE_DECIMAL: {
            int64_t bits;
            memcpy(&bits, &v.decimal, sizeof bits);
            return bits;
        }
        case TYPE_CHAR: return v.ch;
        case TYPE_TUPLE: {
            uint64_t bits = 0;
            // Runs from slot 7 down so that slot 0 ends in the lowest byte: slots 1, 2, 3, 255
            // followed by zeros give 0xFF030201. Slots 8 and 9 do not take part.
            for (int i = 7; i >= 0; i--) bits = (bits << 8) | v.tuple[i];
            return static_cast<int64_t>(bits);
        }
        case TYPE_PAIR: return v.pair.x;
        case TYPE_DATATYPE: return v.datatype;
        case TYPE_TIME: return v.time.secs;
        case TYPE_DATE: return v.date.day;
        case TYPE_MONEY: return v.money;
        default: return 0;
    }
}

static bool is_number(TypeId t) { return t == TYPE_INTEGER || t == TYPE_DECIMAL; }

// The type named by cannot-use: the second operand's when the first is an integer, decimal,
// time, date or money, else the first operand's; a datatype value stands for the type it names.
[[noreturn]] static void cannot_use(int op, const Value& a, const Value& b) {
    TypeId ta = a.type;
    // With an integer first, 5 + a block names block!, and a block + 5 names block! too, because a
    // block is not among these types and so the first operand is named.
    bool name_second = is_number(ta) || ta == TYPE_TIME || ta == TYPE_DATE || ta == TYPE_MONEY;
    const Value& named = name_second ? b : a;
    TypeId t = named.type == TYPE_DATATYPE ? named.datatype : named.type;
    raise_error("cannot-use", arith_op_name(op), type_name(t));
}

[[noreturn]] static void divide_by_zero() { raise_error("divide-by-zero"); }

// Quotient and remainder truncated toward zero, without the overflow of MIN / -1.
static int64_t wrap_div(int64_t a, int64_t b) { return b == -1 ? arith_wrap_neg(a) : a / b; }
// Every integer is a multiple of -1, so 0 is exact. A zero divisor must be ruled out by the
// caller, here as in wrap_div.
static int64_t wrap_rem(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

// ---- numbers -----------------------------------------------------------------------------

static Value integer_op(int op, const Value& a, const Value& b) {
    int64_t x = a.integer, y = b.integer;
    switch (op) {
        case ARITH_ADD: return make_integer(arith_wrap_add(x, y));
        case ARITH_SUBTRACT: return make_integer(arith_wrap_sub(x, y));
        case ARITH_MULTIPLY: return make_integer(arith_wrap_mul(x, y));
        case ARITH_DIVIDE:
            if (y == 0) divide_by_zero();
            // Division stays an integer when it is exact and becomes a decimal otherwise: 6 / 3
            // gives 2, 7 / 2 gives 3.5. The most negative integer divided by -1 counts as exact
            // and wraps to itself.
            if (wrap_rem(x, y) == 0) return make_integer(wrap_div(x, y));
            return make_decimal(static_cast<double>(x) / static_cast<double>(y));
        case ARITH_REMAINDER:
            if (y == 0) divide_by_zero();
            // The remainder takes the sign of the dividend: -7 and 3 give -1.
            return make_integer(wrap_rem(x, y));
        // Power gives a decimal even for two integers: 2 to the power 3 is 8.0.
        case ARITH_POWER: return make_decimal(std::pow(static_cast<double>(x), static_cast<double>(y)));
    }
    // All six operations return or raise above, so this is reached only by an operation code
    // outside them.
    cannot_use(op, a, b);
}

static Value decimal_op(int op, const Value& a, const Value& b) {
    // At least one operand is a decimal here; an integer partner is converted to double and loses
    // precision beyond 2^53.
    double x = arith_number(a), y = arith_number(b);
    switch (op) {
        case ARITH_ADD: return make_decimal(x + y);
        case ARITH_SUBTRACT: return make_decimal(x - y);
        case ARITH_MULTIPLY: return make_decimal(x * y);
        case ARITH_DIVIDE:
            // The comparison also holds for -0.0.
            if (y == 0.0) divide_by_zero();
            return make_decimal(x / y);
        // fmod keeps the sign of x, and a zero y gives NaN, not the divide-by-zero error of the
        // integer row.
        case ARITH_REMAINDER: return make_decimal(std::fmod(x, y));
        case ARITH_POWER: return make_decimal(std::pow(x, y));
    }
    cannot_use(op, a, b);
}

// ---- tuples ------------------------------------------------------------------------------

static uint8_t clamp_byte(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v); }

// A tuple result of n elements: zeros with 255 in the fourth slot, which a tuple of three or
// fewer elements keeps.
static Value new_tuple(int n) {
    Value v{};
    v.type = TYPE_TUPLE;
    // Callers then write slots 0 to n - 1, so a result of four or more elements replaces this 255
    // with its own fourth element.
    v.tuple[3] = 255;
    v.tuple_len = static_cast<uint8_t>(n);
    return v;
}

// Slots are computed for the larger element count; a shorter operand contributes what it
// stores there (255 in slot 3 for a three-element tuple). + and - wrap, * clamps.
static Value tuple_tuple(int op, const Value& a, const Value& b) {
    int n = a.tuple_len > b.tuple_len ? a.tuple_len : b.tuple_len;
    // Keeps the loop within ten slots whatever length the operands claim.
    if (n > 10) n = 10;
    Value r = new_tuple(n);
    for (int i = 0; i < n; i++) {
        unsigned x = a.tuple[i], y = b.tuple[i];
        unsigned slot = 0;
        switch (op) {
            // 200 + 100 is 300, which wraps to 44.
            case ARITH_ADD: slot = (x + y) & 0xFF; break;
            // The subtraction is unsigned, so 5 - 10 wraps and its low byte is 251.
            case ARITH_SUBTRACT: slot = (x - y) & 0xFF; break;
            case ARITH_MULTIPLY: slot = x * y > 255 ? 255 : x * y; break;
            // A zero slot in the divisor gives 0 for that slot; tuples raise no divide-by-zero
            // error.
            case ARITH_DIVIDE: slot = y == 0 ? 0 : x / y; break;
            case ARITH_REMAINDER: slot = y == 0 ? 0 : x % y; break;
            // Between two tuples power gives zeros, whereas tuple_number returns the slots as they
            // were.
            case ARITH_POWER: slot = 0; break;
        }
        r.tuple[i] = static_cast<uint8_t>(slot);
    }
    return r;
}

// Each slot becomes the clamped result of the slot and the number; power changes nothing.
static Value tuple_number(int op, const Value& a, const Value& b) {
    int n = a.tuple_len > 10 ? 10 : a.tuple_len;
    Value r = new_tuple(n);
    // Both forms of the number are needed: division uses d with its fraction, the other operations
    // use the whole number k.
    double d = arith_number(b);
    // Beyond +-512 every clamped result is the same, so k is cut there to keep x op k exact.
    int64_t k = b.type == TYPE_INTEGER ? b.integer : arith_trunc(d);
    // Slots are at most 255, so 512 already pushes a sum or a nonzero product past 255, pushes a
    // difference below 0, and leaves x % k equal to x. A decimal was truncated first: 10.20.30 +
    // 1.9 adds 1 and gives 11.21.31.
    if (k > 512) k = 512;
    if (k < -512) k = -512;
    for (int i = 0; i < n; i++) {
        int64_t x = a.tuple[i];
        switch (op) {
            case ARITH_POWER: r.tuple[i] = a.tuple[i]; break;
            case ARITH_ADD: r.tuple[i] = clamp_byte(x + k); break;
            case ARITH_SUBTRACT: r.tuple[i] = clamp_byte(x - k); break;
            case ARITH_MULTIPLY: r.tuple[i] = clamp_byte(x * k); break;
            // x is not negative, so the remainder is not either, whatever the sign of k.
            case ARITH_REMAINDER: r.tuple[i] = k == 0 ? 0 : clamp_byte(x % k); break;
            case ARITH_DIVIDE:
                // Uses the uncut d and rounds down: 7 / 2.5 is 2.8 and gives 2. A negative divisor
                // gives a quotient of zero or below, which clamps to 0.
                r.tuple[i] = d == 0.0 ? 0 : clamp_byte(arith_trunc(std::floor(static_cast<double>(x) / d)));
                break;
        }
    }
    return r;
}

// A number times a tuple scales each slot, capped at 255 and rounded; a negative factor keeps
// the low byte of the rounded product.
static Value number_times_tuple(const Value& a, const Value& b) {
    double d = arith_number(a);
    int n = b.tuple_len > 10 ? 10 : b.tuple_len;
    Value r = new_tuple(n);
    for (int i = 0; i < n; i++) {
        // The product is formed in double, so a fractional factor counts in full: 3 * 1.5 is 4.5
        // and rounds to 5.
        double p = b.tuple[i] * d;
        // The cap works on the high side only: 200 * 2 gives 255, while 10 * -1.5 rounds to -15
        // and its low byte is 241.
        r.tuple[i] = static_cast<uint8_t>(round_half_away(p < 255.0 ? p : 255.0) & 0xFF);
    }
    return r;
}

// ---- pairs -------------------------------------------------------------------------------

static Value pair_pair(int op, const Value& a, const Value& b) {
    // Each coordinate is worked out on its own. Remainder and power have no case and end in
    // cannot_use.
    int64_t ax = a.pair.x, ay = a.pair.y, bx = b.pair.x, by = b.pair.y;
    switch (op) {
        case ARITH_ADD: return make_pair(arith_wrap_add(ax, bx), arith_wrap_add(ay, by));
        case ARITH_SUBTRACT: return make_pair(arith_wrap_sub(ax, bx), arith_wrap_sub(ay, by));
        case ARITH_MULTIPLY: return make_pair(arith_wrap_mul(ax, bx), arith_wrap_mul(ay, by));
        case ARITH_DIVIDE:
            // One zero coordinate in the divisor fails the whole division, before either quotient
            // is taken.
            if (bx == 0 || by == 0) divide_by_zero();
            // Quotients are truncated toward zero, with no decimal result: 7x-7 / 2x2 gives 3x-3.
            return make_pair(wrap_div(ax, bx), wrap_div(ay, by));
    }
    cannot_use(op, a, b);
}

// Pair with number; the number's side only matters for the operations it allows.
static Value pair_number(int op, const Value& p, const Value& num, const Value& a, const Value& b) {
    // p and num are already sorted by type; a and b keep the order of the call and serve only to
    // name the right operand in the error.
    double d = arith_number(num);
    int64_t x = p.pair.x, y = p.pair.y;
    switch (op) {
        // The number is rounded before it is added to both coordinates: 10x20 + 1.5 gives 12x22.
        case ARITH_ADD: return make_pair(arith_wrap_add(x, round_half_away(d)), arith_wrap_add(y, round_half_away(d)));
        case ARITH_SUBTRACT:
            return make_pair(arith_wrap_sub(x, round_half_away(d)), arith_wrap_sub(y, round_half_away(d)));
        case ARITH_MULTIPLY:
            // Here the product is truncated, not rounded: 3x5 * 1.5 gives 4x7.
            return make_pair(arith_trunc(static_cast<double>(x) * d), arith_trunc(static_cast<double>(y) * d));
        case ARITH_DIVIDE:
            return make_pair(arith_trunc(static_cast<double>(x) / d), arith_trunc(static_cast<double>(y) / d));
    }
    cannot_use(op, a, b);
}

// ---- money -------------------------------------------------------------------------------

static Value money_money(int op, const Value& a, const Value& b) {
    // Both operands are counts in the same unit, so adding needs no scaling. Multiplying money by
    // money has no case and raises cannot-use.
    switch (op) {
        case ARITH_ADD: return make_money(arith_wrap_add(a.money, b.money));
        case ARITH_SUBTRACT: return make_money(arith_wrap_sub(a.money, b.money));
        case ARITH_DIVIDE:
            if (b.money == 0) divide_by_zero();
            // The unit cancels out, so the ratio is a plain decimal, even when it is whole.
            return make_decimal(static_cast<double>(a.money) / static_cast<double>(b.money));
    }
    cannot_use(op, a, b);
}

static Value money_number(int op, const Value& a, const Value& b) {
    int64_t m = a.money;
    double d = arith_number(b);
    switch (op) {
        // A plain number is scaled to money counts, 10000 to one unit, and rounded: adding 1.5
        // adds 15000 counts.
        case ARITH_ADD: return make_money(arith_wrap_add(m, round_half_away(d * 10000.0)));
        case ARITH_SUBTRACT: return make_money(arith_wrap_sub(m, round_half_away(d * 10000.0)));
        // The factor is not scaled, because m already is a count: 20000 counts times 1.5 is 30000.
        case ARITH_MULTIPLY: return make_money(round_half_away(static_cast<double>(m) * d));
        case ARITH_DIVIDE:
            if (d == 0.0) divide_by_zero();
            // The quotient is rounded to a whole count: 10000 / 3 gives 3333.
            return make_money(round_half_away(static_cast<double>(m) / d));
    }
    cannot_use(op, a, b);
}

static Value number_money(int op, const Value& a, const Value& b) {
    // Has its own subtraction because the order matters: 5 minus 20000 counts is 50000 - 20000 =
    // 30000. A number divided by money has no case and raises cannot-use.
    double d = arith_number(a);
    int64_t m = b.money;
    switch (op) {
        case ARITH_ADD: return make_money(arith_wrap_add(round_half_away(d * 10000.0), m));
        case ARITH_SUBTRACT: return make_money(arith_wrap_sub(round_half_away(d * 10000.0), m));
        case ARITH_MULTIPLY: return make_money(round_half_away(static_cast<double>(m) * d));
    }
    cannot_use(op, a, b);
}

// ---- times -------------------------------------------------------------------------------

// A time as one count of nanoseconds (64-bit, wrapping).
static int64_t time_total(const Value& t) {
    // The count covers about 9.2 billion seconds either way; longer times wrap.
    return arith_wrap_add(arith_wrap_mul(t.time.secs, NANOS_PER_SECOND), t.time.nanos);
}

// A count of nanoseconds back to seconds and nanoseconds, both truncated toward zero (a
// negative count gives negative nanoseconds).
static Value time_from_total(int64_t total) {
    // The remainder stays below one thousand million in size, so it fits 32 bits: -1500000000
    // becomes -1 second and -500000000 nanoseconds.
    return make_time(total / NANOS_PER_SECOND, static_cast<int32_t>(total % NANOS_PER_SECOND));
}

// Keeps the low 32 bits by way of the unsigned type. Callers form the sum in 64 bits first, so the
// addition itself cannot overflow.
static int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Seconds and nanoseconds are added or subtracted each on its own, with no carry between them.
static Value time_time(int op, const Value& a, const Value& b) {
    switch (op) {
        case ARITH_ADD:
            // 0.7 s + 0.6 s is stored as 0 seconds and 1300000000 nanoseconds. time_total still
            // counts such a value correctly, and a result built by time_from_total is carried
            // again.
            return make_time(arith_wrap_add(a.time.secs, b.time.secs),
                             wrap32(static_cast<int64_t>(a.time.nanos) + b.time.nanos));
        case ARITH_SUBTRACT:
            return make_time(arith_wrap_sub(a.time.secs, b.time.secs),
                             wrap32(static_cast<int64_t>(a.time.nanos) - b.time.nanos));
        case ARITH_DIVIDE: {
            // Both times become single counts so that the nanoseconds take part. The result is a
            // whole number truncated toward zero: 7 s / 2 s gives 3.
            int64_t ta = time_total(a), tb = time_total(b);
            if (tb == 0) divide_by_zero();
            return make_integer(wrap_div(ta, tb));
        }
    }
    cannot_use(op, a, b);
}

static Value time_number(int op, const Value& a, const Value& b) {
    double d = arith_number(b);
    switch (op) {
        // The number means seconds and is rounded to whole ones, and the nanoseconds stay as they
        // are: 10 s + 1.5 gives 12 s.
        case ARITH_ADD: return make_time(arith_wrap_add(a.time.secs, round_half_away(d)), a.time.nanos);
        case ARITH_SUBTRACT: return make_time(arith_wrap_sub(a.time.secs, round_half_away(d)), a.time.nanos);
        case ARITH_MULTIPLY:
            // The count passes through a double, which is exact up to 2^53 nanoseconds, about 104
            // days; longer times may lose their last nanoseconds.
            return time_from_total(round_half_away(static_cast<double>(time_total(a)) * d));
        case ARITH_DIVIDE:
            if (d == 0.0) divide_by_zero();
            // Division rounds down where multiplication rounds to nearest: -1 nanosecond / 2 is
            // -0.5 and gives -1.
            return time_from_total(arith_trunc(std::floor(static_cast<double>(time_total(a)) / d)));
    }
    cannot_use(op, a, b);
}

// ---- dates -------------------------------------------------------------------------------

static Value date_integer(int op, const Value& a, const Value& b) {
    // Starts from a copy so that the time of day and the date's other fields carry over; only the
    // day number moves.
    Value r = a;
    if (op == ARITH_ADD) r.date.day = arith_wrap_add(a.date.day, b.integer);
    else if (op == ARITH_SUBTRACT) r.date.day = arith_wrap_sub(a.date.day, b.integer);
    else cannot_use(op, a, b);
    return r;
}

// The time's whole seconds move the time of day; whole days carried out of it move the day
// number, so the time of day ends in 0 .. 86399.
static Value date_time(int op, const Value& a, const Value& b) {
    if (op != ARITH_ADD && op != ARITH_SUBTRACT) cannot_use(op, a, b);
    // A date without a time of day has nothing for the seconds to move, so it raises an error and
    // is not treated as midnight.
    if (!a.date.has_time) raise_error("cannot-use", "add", "date!");
    // The nanoseconds of b are not used.
    int64_t s = op == ARITH_ADD ? arith_wrap_add(a.date.secs, b.time.secs) : arith_wrap_sub(a.date.secs, b.time.secs);
    int64_t day = a.date.day;
    // 23:00 plus two hours is 82800 + 7200 = 90000 seconds: one day is carried and 3600 remain,
    // which is 01:00.
    if (s > SECONDS_PER_DAY - 1) {
        day = arith_wrap_add(day, s / SECONDS_PER_DAY);
        s %= SECONDS_PER_DAY;
    } else if (s < 0) {
        // -(s + 1) / 86400 + 1 is ceil(-s / 86400) without negating the most negative value.
        day = arith_wrap_sub(day, -(s + 1) / SECONDS_PER_DAY + 1);
        // 01:00 minus two hours is -3600: the line above takes off 3599 / 86400 + 1 = 1 day, and
        // -3600 + 86400 leaves 82800, which is 23:00.
        s %= SECONDS_PER_DAY;
        // An exact multiple such as -86400 has already moved the day by one and must stay 0;
        // adding a day's seconds would leave the range.
        if (s != 0) s += SECONDS_PER_DAY;
    }
    Value r = a;
    r.date.day = day;
    r.date.secs = static_cast<int32_t>(s);
    return r;
}

// ---- the dispatcher ----------------------------------------------------------------------

Value arith_apply(int op, const Value& a, const Value& b) {
    TypeId ta = a.type, tb = b.type;
    // Must come before the next row, since is_number accepts integers too and would turn their
    // results into decimals.
    if (ta == TYPE_INTEGER && tb == TYPE_INTEGER) return integer_op(op, a, b);
    if (is_number(ta) && is_number(tb)) return decimal_op(op, a, b);
    if (ta == TYPE_TUPLE && tb == TYPE_TUPLE) return tuple_tuple(op, a, b);
    if (ta == TYPE_TUPLE && is_number(tb)) return tuple_number(op, a, b);
    if (is_number(ta) && tb == TYPE_TUPLE) {
        // Multiplication is the one operation allowed with the number first; 5 + 1.2.3 raises
        // cannot-use although 1.2.3 + 5 works.
        if (op == ARITH_MULTIPLY) return number_times_tuple(a, b);
        cannot_use(op, a, b);
    }
    if (ta == TYPE_PAIR && tb == TYPE_PAIR) return pair_pair(op, a, b);
    if (ta == TYPE_PAIR && is_number(tb)) return pair_number(op, a, b, a, b);
    if (is_number(ta) && tb == TYPE_PAIR) {
        // The pair is passed first as p, while a and b keep their order for the error. Subtraction
        // and division are left out because swapping the operands would change their result.
        if (op == ARITH_ADD || op == ARITH_MULTIPLY) return pair_number(op, b, a, a, b);
        cannot_use(op, a, b);
    }
    if (ta == TYPE_CHAR && tb == TYPE_INTEGER) {
        // Only the low byte of the integer counts, and the result wraps within 0 to 255: 250 + 10
        // gives 4, and adding -1 adds 255, which turns 97 into 96.
        unsigned k = static_cast<unsigned>(b.integer & 0xFF);
        if (op == ARITH_ADD) return make_char(static_cast<uint8_t>(a.ch + k));
        if (op == ARITH_SUBTRACT) return make_char(static_cast<uint8_t>(a.ch - k));
        cannot_use(op, a, b);
    }
    if (ta == TYPE_MONEY && tb == TYPE_MONEY) return money_money(op, a, b);
    if (ta == TYPE_MONEY && is_number(tb)) return money_number(op, a, b);
    if (is_number(ta) && tb == TYPE_MONEY) return number_money(op, a, b);
    if (ta == TYPE_TIME && tb == TYPE_TIME) return time_time(op, a, b);
    if (ta == TYPE_TIME && is_number(tb)) return time_number(op, a, b);
    if (is_number(ta) && tb == TYPE_TIME) {
        // Swapping the operands leads to the time and number row above, so this recurses just
        // once.
        if (op == ARITH_ADD || op == ARITH_MULTIPLY) return arith_apply(op, b, a);
        cannot_use(op, a, b);
    }
    // Only integers move a date. A decimal has no row with a date and falls through to cannot_use.
    if (ta == TYPE_DATE && tb == TYPE_INTEGER) return date_integer(op, a, b);
    if (ta == TYPE_INTEGER && tb == TYPE_DATE) {
        if (op == ARITH_ADD) return arith_apply(op, b, a);
        cannot_use(op, a, b);
    }
    if (ta == TYPE_DATE && tb == TYPE_DATE) {
        // The difference is in days; the times of day are not compared.
        if (op == ARITH_SUBTRACT) return make_integer(arith_wrap_sub(a.date.day, b.date.day));
        cannot_use(op, a, b);
    }
    if (ta == TYPE_DATE && tb == TYPE_TIME) return date_time(op, a, b);
    if (ta == TYPE_TIME && tb == TYPE_DATE) {
        if (op == ARITH_ADD) return arith_apply(op, b, a);
        cannot_use(op, a, b);
    }
    // Reached by pairs of types without a row, such as two chars.
    cannot_use(op, a, b);
}

// ---- natives -----------------------------------------------------------------------------

// Two integers take the fast path (arith_both_integers); it gives what integer_op gives.

void n_add(Value* result, Value* args, int) {
    if (arith_both_integers(args)) {
        *result = make_integer(arith_wrap_add(args[0].integer, args[1].integer));
        return;
    }
    *result = arith_apply(ARITH_ADD, args[0], args[1]);
}
void n_subtract(Value* result, Value* args, int) {
    if (arith_both_integers(args)) {
        *result = make_integer(arith_wrap_sub(args[0].integer, args[1].integer));
        return;
    }
    *result = arith_apply(ARITH_SUBTRACT, args[0], args[1]);
}
void n_multiply(Value* result, Value* args, int) {
    if (arith_both_integers(args)) {
        *result = make_integer(arith_wrap_mul(args[0].integer, args[1].integer));
        return;
    }
    *result = arith_apply(ARITH_MULTIPLY, args[0], args[1]);
}
void n_divide(Value* result, Value* args, int) { *result = arith_apply(ARITH_DIVIDE, args[0], args[1]); }
void n_remainder(Value* result, Value* args, int) { *result = arith_apply(ARITH_REMAINDER, args[0], args[1]); }
void n_power(Value* result, Value* args, int) { *result = arith_apply(ARITH_POWER, args[0], args[1]); }
