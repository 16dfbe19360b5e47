// The arithmetic dispatcher behind add, subtract, multiply, divide, remainder and power, and the
// numeric helpers the other scalar natives share.
#pragma once

#include <cstdint>

#include "core/value.h"

// Operation codes of the dispatcher, one character each.
enum ArithOp : char {
    ARITH_ADD = '+',
    ARITH_SUBTRACT = '-',
    ARITH_MULTIPLY = '*',
    ARITH_DIVIDE = '/',
    ARITH_REMAINDER = '%',
    ARITH_POWER = 'p',
};

// a op b over every supported pair of types. Raises cannot-use (naming the operation and the
// offending type) for any other pair and divide-by-zero where a zero divisor is not defined.
// `for` steps its counter with this too.
Value arith_apply(int op, const Value& a, const Value& b);

// "add", "subtract" ... for an operation code; "arithmetic" for any other code.
const char* arith_op_name(int op);

// Integer arithmetic that keeps the low 64 bits of the two's-complement result.
inline int64_t arith_wrap_add(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t arith_wrap_sub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t arith_wrap_mul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
inline int64_t arith_wrap_neg(int64_t a) { return static_cast<int64_t>(0 - static_cast<uint64_t>(a)); }

// A double made a 64-bit integer toward zero; NaN and values out of range give the most
// negative integer, as the hardware conversion does.
int64_t arith_trunc(double d);

// The number (integer or decimal) as a double.
inline double arith_number(const Value& v) {
    return v.type == TYPE_INTEGER ? static_cast<double>(v.integer) : v.decimal;
}

// Whether the first two argument cells of a native are integers: the fast path of the
// arithmetic and comparison natives.
inline bool arith_both_integers(const Value* args) {
    return args[0].type == TYPE_INTEGER && args[1].type == TYPE_INTEGER;
}

// A number read from a block element (the parts of a tuple, pair, date or time made of a block):
// an integer as it is, a decimal rounded half away, a char its code, anything else 0.
inline int64_t arith_element_number(const Value& v) {
    switch (v.type) {
        case TYPE_INTEGER: return v.integer;
        case TYPE_DECIMAL: return round_half_away(v.decimal);
        case TYPE_CHAR: return v.ch;
        default: return 0;
    }
}

// The first 64-bit payload word of a scalar value read as a signed integer (integer, money, a
// time's seconds, a date's day number, a pair's x, a tuple's first eight bytes, a char's code,
// a logic, a datatype's id). Values whose payload is a reference (series, objects, functions,
// images ...) give 0: their addresses mean nothing to a script.
int64_t arith_payload_word(const Value& v);

// Operations the evaluator applies to two integer operands without calling the native: each
// gives exactly what its routine gives for two integers.
enum IntegerOp : uint8_t {
    INTEGER_OP_NONE,
    INTEGER_OP_ADD,
    INTEGER_OP_SUBTRACT,
    INTEGER_OP_MULTIPLY,
    INTEGER_OP_REMAINDER,  // applies only to a divisor other than zero (zero raises divide-by-zero)
    INTEGER_OP_EQUAL,
    INTEGER_OP_NOT_EQUAL,
    INTEGER_OP_LESSER,
    INTEGER_OP_GREATER,
    INTEGER_OP_LESSER_OR_EQUAL,
    INTEGER_OP_GREATER_OR_EQUAL,
};

// Whether the operation applies to these operands here (else the native decides).
inline bool arith_integer_applies(uint8_t op, int64_t b) { return op != INTEGER_OP_REMAINDER || b != 0; }

// The result of a op b on two integers, before it is made a cell: an integer or a logic.
struct IntegerResult {
    TypeId type;
    uint64_t payload;
};

// a op b for an operation other than INTEGER_OP_NONE that applies to the operands.
[[gnu::always_inline]] inline IntegerResult arith_integer_result(uint8_t op, int64_t a, int64_t b) {
    switch (op) {
        case INTEGER_OP_ADD: return {TYPE_INTEGER, cell_word(arith_wrap_add(a, b))};
        case INTEGER_OP_SUBTRACT: return {TYPE_INTEGER, cell_word(arith_wrap_sub(a, b))};
        case INTEGER_OP_MULTIPLY: return {TYPE_INTEGER, cell_word(arith_wrap_mul(a, b))};
        case INTEGER_OP_REMAINDER: return {TYPE_INTEGER, cell_word(b == -1 ? 0 : a % b)};
        case INTEGER_OP_EQUAL: return {TYPE_LOGIC, a == b};
        case INTEGER_OP_NOT_EQUAL: return {TYPE_LOGIC, a != b};
        case INTEGER_OP_LESSER: return {TYPE_LOGIC, a < b};
        case INTEGER_OP_GREATER: return {TYPE_LOGIC, a > b};
        case INTEGER_OP_LESSER_OR_EQUAL: return {TYPE_LOGIC, a <= b};
        default: return {TYPE_LOGIC, a >= b};
    }
}

// a op b as a cell (see arith_integer_result).
[[gnu::always_inline]] inline Value arith_integer_apply(uint8_t op, int64_t a, int64_t b) {
    IntegerResult r = arith_integer_result(op, a, b);
    return make_cell(r.type, r.payload);
}

// natives
void n_add(Value* result, Value* args, int count);
void n_subtract(Value* result, Value* args, int count);
void n_multiply(Value* result, Value* args, int count);
void n_divide(Value* result, Value* args, int count);
void n_remainder(Value* result, Value* args, int count);
void n_power(Value* result, Value* args, int count);
