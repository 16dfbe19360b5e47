// Position natives: head, tail, next, back, skip, at, and the questions about a position
// (index?, head?, tail?, series?, length?, empty?). They never fail: a value that is not
// positioned comes back unchanged or gets the fixed answer.
#include "natives/series.h"

#include "core/context.h"
#include "ports/port_actions.h"

void n_head(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    *result = series_is_positioned(v.type) ? series_at(v, 0) : v;
}

void n_tail(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    *result = series_is_positioned(v.type) ? series_at(v, series_total(v)) : v;
}

void n_next(Value* result, Value* args, int count) {
    Value v = series_arg(args, count, 0);
    if (series_is_positioned(v.type) && v.index < series_total(v)) v.index++;
    *result = v;
}

void n_back(Value* result, Value* args, int count) {
    Value v = series_arg(args, count, 0);
    if (series_is_positioned(v.type) && v.index > 0) v.index--;
    *result = v;
}

// skip and at read the low 32 bits of their integer argument.
static bool low_32_bits(const Value& v, int64_t* out) {
    if (v.type != TYPE_INTEGER) return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(v.integer));
    return true;
}

void n_skip(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    int64_t offset;
    if (!series_is_positioned(v.type) || !low_32_bits(series_arg(args, count, 1), &offset)) {
        *result = v;
        return;
    }
    *result = series_at(v, static_cast<int64_t>(v.index) + offset);
}

// The index counts from the head, 1-based: 0 and 1 both give the head.
void n_at(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    int64_t index;
    if (!series_is_positioned(v.type) || !low_32_bits(series_arg(args, count, 1), &index)) {
        *result = v;
        return;
    }
    *result = series_at(v, index - 1);
}

void n_index_q(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    *result = make_integer(series_is_positioned(v.type) ? static_cast<int64_t>(v.index) + 1 : 1);
}

void n_head_q(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    *result = make_logic(series_is_positioned(v.type) && v.index == 0);
}

void n_tail_q(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    *result = make_logic(!series_is_positioned(v.type) || v.index >= series_total(v));
}

void n_series_q(Value* result, Value* args, int count) {
    *result = make_logic(series_is_positioned(series_arg(args, count, 0).type));
}

void n_length_q(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    if (v.type == TYPE_OBJECT && port_length(result, v)) return;
    int64_t n = 1;
    switch (v.type) {
    case TYPE_TUPLE: n = v.tuple_len; break;
    case TYPE_IMAGE: n = series_total(v); break;
    case TYPE_OBJECT: n = v.object->count; break;
    case TYPE_FUNCTION:
    case TYPE_NATIVE: n = 2; break;
    default:
        if (series_is_sequence(v.type)) n = series_remaining(v);
        break;
    }
    *result = make_integer(n);
}

// The table row: whether the Series holds no elements at all, whatever the position.
void n_empty_q(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    if (series_is_positioned(v.type)) {
        *result = make_logic(series_total(v) == 0);
    } else {
        *result = make_logic(v.type == TYPE_NONE);
    }
}
