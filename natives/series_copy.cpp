// copy: a new series of the elements from the position (all of them, or a /part), a new
// object with the same words and values, or the value itself for everything else.
// /deep copies each element of a block once more, without going further down.
#include "natives/series.h"

#include <algorithm>

#include "core/context.h"
#include "lang/native_specs.h"
#include "natives/convert.h"
#include "ports/port_actions.h"

// A new object whose context holds the same words and values (they are not copied further).
static Value copy_object(const Value& obj) {
    Context* from = obj.object;
    Context* c = ctx_new(from->parent, std::max<uint32_t>(from->count, 16));
    for (uint32_t i = 0; i < from->count; i++) ctx_append(c, from->names[i], from->values[i]);
    return make_object(c);
}

static Value copy_elements(const Value& v, uint32_t n) {
    return make_series(v.type, series_copy_part(v.series, std::min(v.index, v.series->length), n));
}

// copy without refinements. A port object inside a block is kept as it is: copying a port
// would read from it.
static Value plain_copy(const Value& v) {
    if (series_is_sequence(v.type)) return copy_elements(v, series_remaining(v));
    if (v.type == TYPE_OBJECT && !port_is_port(v)) return copy_object(v);
    return v;
}

void n_copy(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, native_cell(SPEC_COPY, "value"));
    bool part = series_flag(args, count, native_cell(SPEC_COPY, "/part"));
    const Value& range = series_arg(args, count, native_cell(SPEC_COPY, "range"));
    bool deep = series_flag(args, count, native_cell(SPEC_COPY, "/deep"));
    if (v.type == TYPE_OBJECT) {
        if (port_copy(result, v, part ? &range : nullptr)) return;
        *result = copy_object(v);
        return;
    }
    if (!series_is_sequence(v.type)) {
        *result = v;
        return;
    }
    int64_t n = series_remaining(v);
    int64_t limit;
    if (part && series_part_length(v, range, &limit)) n = std::clamp<int64_t>(limit, 0, n);
    Value copy = copy_elements(v, static_cast<uint32_t>(n));
    if (deep && copy.series->kind == KIND_VALUES) {
        Series* s = copy.series;
        for (uint32_t i = 0; i < s->length; i++) s->cells[i] = plain_copy(s->cells[i]);
    }
    *result = copy;
}
