// Natives that change a series in place: insert, append (the table row), change, remove,
// clear, reverse; and the join row. Each returns the series at the position its rule gives.
// Sources that live in the target's own Series are copied before the target moves, since
// growth reallocates the storage they point into.
#include "natives/series.h"

#include <algorithm>
#include <cstring>

#include "core/error.h"
#include "lang/mold.h"
#include "lang/native_specs.h"
#include "ports/port_actions.h"

// Argument cells shared by insert and change.
constexpr int CELL_SERIES = native_cell(SPEC_INSERT, "series");
constexpr int CELL_VALUE = native_cell(SPEC_INSERT, "value");
constexpr int CELL_PART = native_cell(SPEC_INSERT, "/part");
constexpr int CELL_RANGE = native_cell(SPEC_INSERT, "range");
constexpr int CELL_ONLY = native_cell(SPEC_INSERT, "/only");
constexpr int CELL_DUP = native_cell(SPEC_INSERT, "/dup");
constexpr int CELL_COUNT = native_cell(SPEC_INSERT, "count");
static_assert(std::string_view(SPEC_INSERT) == SPEC_CHANGE, "insert and change share their cells");

// The /dup repetition count: 1 without /dup (or with a count that is not an integer); a
// negative count counts as 0.
static int64_t dup_times(const Value* args, int count) {
    if (!series_flag(args, count, CELL_DUP)) return 1;
    const Value& n = series_arg(args, count, CELL_COUNT);
    if (n.type != TYPE_INTEGER) return 1;
    return n.integer < 0 ? 0 : n.integer;
}

// Replaces up to `removed` elements at `at` (at most s->length) with `times` copies of n
// elements: the tail moves once, and not at all when as many elements come in as go out, so
// replacing along a long series stays linear. from may point into s itself.
static void splice_repeated(Series* s, uint32_t at, int64_t removed, const void* from, uint32_t n, int64_t times,
                            const char* native) {
    if (times < 0) times = 0;
    if (static_cast<uint64_t>(times) > UINT32_MAX) raise_error("out-of-range", native);
    uint32_t old_length = s->length;
    uint32_t cut = static_cast<uint32_t>(std::clamp<int64_t>(removed, 0, old_length - at));
    uint64_t total = static_cast<uint64_t>(n) * static_cast<uint64_t>(times);
    if (total == 0 && cut == 0) return;
    uint64_t new_length = old_length - cut + total;
    series_check_growth(s, new_length, native);
    size_t element = s->kind == KIND_VALUES ? sizeof(Value) : 1;
    // Growth moves the storage, and the tail moves over a source inside it: copy it first.
    const uint8_t* bytes = static_cast<const uint8_t*>(from);
    if (total > 0 && bytes >= s->bytes && bytes < s->bytes + static_cast<size_t>(s->capacity) * element) {
        Series* copy = series_new(s->kind, n);
        memcpy(copy->bytes, from, n * element);
        bytes = copy->bytes;
    }
    series_ensure(s, static_cast<uint32_t>(new_length));
    uint8_t* gap = s->bytes + at * element;
    if (total != cut) memmove(gap + total * element, gap + cut * element, (old_length - at - cut) * element);
    for (uint64_t t = 0; t < static_cast<uint64_t>(times); t++) memcpy(gap + t * n * element, bytes, n * element);
    // Cells a shrinking block no longer uses are cleared, so the collector lets go of them.
    if (s->kind == KIND_VALUES && new_length < old_length) {
        memset(static_cast<void*>(&s->cells[new_length]), 0, (old_length - new_length) * element);
    }
    series_set_length(s, static_cast<uint32_t>(new_length));
}

// Inserts `times` copies of n elements at `at` (at most s->length).
static void insert_repeated(Series* s, uint32_t at, const void* from, uint32_t n, int64_t times,
                            const char* native) {
    splice_repeated(s, at, 0, from, n, times, native);
}

// The elements a block or paren target receives: a block value's elements from its position
// (unless /only), else the value itself as one element. Points into value's Series or at it.
static const Value* new_elements(const Value& value, bool only, uint32_t* n) {
    if (value.type == TYPE_BLOCK && !only) {
        *n = series_remaining(value);
        return value.series->cells + std::min(value.index, value.series->length);
    }
    *n = 1;
    return &value;
}

static uint32_t clamped_position(const Value& v) { return std::min(v.index, v.series->length); }

// Whether the values of a block from its position form without reading text series s:
// numbers, chars, words and other values held in the cell alone, and strings and binaries of
// other series (nothing that could look inside s while s grows).
static bool forms_apart_from(const Value& block, const Series* s) {
    const Series* b = block.series;
    for (uint32_t i = block.index; i < b->length; i++) {
        const Value& v = b->cells[i];
        if (is_any_string(v.type) || v.type == TYPE_BINARY) {
            if (v.series == s) return false;
            continue;
        }
        switch (v.type) {
            case TYPE_NONE: case TYPE_UNSET: case TYPE_LOGIC: case TYPE_INTEGER: case TYPE_DECIMAL: case TYPE_CHAR:
            case TYPE_TUPLE: case TYPE_PAIR: case TYPE_WORD: case TYPE_SET_WORD: case TYPE_GET_WORD:
            case TYPE_LIT_WORD: case TYPE_REFINEMENT: case TYPE_DATATYPE: case TYPE_TIME: case TYPE_DATE:
            case TYPE_MONEY:
                break;
            default: return false;
        }
    }
    return true;
}

// Inserts the formed text of value `times` over at `at` in a text series; returns its length.
// A string forms as its characters from its position, so no text needs making for one, and
// the values of a block appended once at the tail are formed straight onto it.
static uint32_t insert_formed(Series* s, uint32_t at, const Value& value, int64_t times, const char* native) {
    if (value.type == TYPE_STRING) {
        uint32_t n = series_remaining(value);
        insert_repeated(s, at, value.series->bytes + clamped_position(value), n, times, native);
        return n;
    }
    if (value.type == TYPE_BLOCK && times == 1 && at == s->length && forms_apart_from(value, s)) {
        uint32_t before = s->length;
        const Series* b = value.series;
        for (uint32_t i = value.index; i < b->length; i++) mold_into(s, b->cells[i], false);
        return s->length - before;
    }
    std::string text = series_text_of(value);
    insert_repeated(s, at, text.data(), static_cast<uint32_t>(text.size()), times, native);
    return static_cast<uint32_t>(text.size());
}

// ---- insert and the append row -----------------------------------------------------------

bool series_insert_at_tail_growing(Series* s, const Value& v, const char* native) {
    series_check_growth(s, uint64_t(s->length) + 1, native);
    series_append_value(s, v);
    return true;
}

void n_insert(Value* result, Value* args, int count) {
    Value target = series_arg(args, count, CELL_SERIES);
    Value value = series_arg(args, count, CELL_VALUE);
    int64_t times = dup_times(args, count);
    *result = target;
    if (target.type == TYPE_OBJECT) {
        port_insert(result, target, value);
        return;
    }
    if (!series_is_sequence(target.type)) return;
    Series* s = target.series;
    uint32_t at = clamped_position(target);
    if (target.type == TYPE_BLOCK || target.type == TYPE_PAREN) {
        uint32_t n;
        const Value* from = new_elements(value, series_flag(args, count, CELL_ONLY), &n);
        insert_repeated(s, at, from, n, times, "insert");
        result->index = static_cast<uint32_t>(at + n * times);
    } else if (target.type == TYPE_BINARY) {
        std::string bytes = series_bytes_of(value);
        insert_repeated(s, at, bytes.data(), static_cast<uint32_t>(bytes.size()), times, "insert");
        result->index = at;
    } else {
        result->index = static_cast<uint32_t>(at + insert_formed(s, at, value, times, "insert") * times);
    }
}

// The table row: value added at the tail; the result keeps the series' position.
void n_append(Value* result, Value* args, int count) {
    Value target = series_arg(args, count, 0);
    Value value = series_arg(args, count, 1);
    *result = target;
    if (target.type == TYPE_BLOCK && value.type != TYPE_BLOCK) {
        // One element at the tail: nothing moves.
        series_insert_at_tail(target.series, value, "append");
    } else if (target.type == TYPE_BLOCK) {
        uint32_t n;
        const Value* from = new_elements(value, false, &n);
        insert_repeated(target.series, target.series->length, from, n, 1, "append");
    } else if (target.type == TYPE_BINARY) {
        std::string bytes = series_bytes_of(value);
        insert_repeated(target.series, target.series->length, bytes.data(), static_cast<uint32_t>(bytes.size()),
                        1, "append");
    } else if (is_any_string(target.type) && value.type == TYPE_STRING) {
        insert_formed(target.series, target.series->length, value, 1, "append");
    } else if (is_any_string(target.type)) {
        std::string text = mold_data_text(value, false);
        insert_repeated(target.series, target.series->length, text.data(), static_cast<uint32_t>(text.size()), 1,
                        "append");
    }
}

// ---- change ------------------------------------------------------------------------------

void n_change(Value* result, Value* args, int count) {
    Value target = series_arg(args, count, CELL_SERIES);
    Value value = series_arg(args, count, CELL_VALUE);
    *result = target;
    bool block = target.type == TYPE_BLOCK || target.type == TYPE_PAREN;
    if (!block && !is_any_string(target.type)) return;
    Series* s = target.series;
    uint32_t p = clamped_position(target);
    int64_t k = 1;
    if (series_flag(args, count, CELL_PART) &&
        series_part_length(target, series_arg(args, count, CELL_RANGE), &k) && k < 0) {
        k = 0;
    }
    if (block) {
        // Each /dup run replaces the next k original elements, so all runs together remove
        // up to k * times elements at p and put times copies of the new elements there.
        int64_t times = dup_times(args, count);
        if (times <= 0) return;
        uint32_t n;
        const Value* from = new_elements(value, series_flag(args, count, CELL_ONLY), &n);
        int64_t removed = k > 0 && times > INT64_MAX / k ? INT64_MAX : k * times;
        splice_repeated(s, p, removed, from, n, times, "change");
        result->index = static_cast<uint32_t>(p + n * times);
    } else {
        std::string text = series_text_of(value);
        splice_repeated(s, p, k, text.data(), static_cast<uint32_t>(text.size()), 1, "change");
        result->index = static_cast<uint32_t>(p + text.size());
    }
}

// ---- remove, clear, reverse --------------------------------------------------------------

// The types remove, clear and reverse change: string, binary, block and the text types.
static bool changeable(TypeId t) { return series_is_sequence(t) && t != TYPE_PAREN; }

void n_remove(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, 0);
    *result = target;
    if (!changeable(target.type)) return;
    int64_t n = 1;
    if (series_flag(args, count, native_cell(SPEC_REMOVE, "/part"))) {
        series_part_length(target, series_arg(args, count, native_cell(SPEC_REMOVE, "range")), &n);
    }
    series_remove(target.series, target.index, n);
}

void n_clear(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, 0);
    *result = target;
    if (!changeable(target.type) || target.index >= target.series->length) return;
    series_remove(target.series, target.index, target.series->length - target.index);
}

void n_reverse(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    *result = v;
    if (v.type == TYPE_PAIR) {
        result->pair.x = v.pair.y;
        result->pair.y = v.pair.x;
        return;
    }
    if (!changeable(v.type)) return;
    Series* s = v.series;
    int64_t end = s->length;
    if (series_flag(args, count, native_cell(SPEC_REVERSE, "/part"))) {
        const Value& range = series_arg(args, count, native_cell(SPEC_REVERSE, "range"));
        if (range.type == TYPE_INTEGER) {
            end = static_cast<int64_t>(v.index) + range.integer;
        } else if (is_series(range.type)) {
            end = range.index;
        }
        end = std::min<int64_t>(end, s->length);
    }
    if (end <= v.index) return;
    if (s->kind == KIND_VALUES) {
        series_changed(s);
        std::reverse(s->cells + v.index, s->cells + end);
    } else {
        std::reverse(s->bytes + v.index, s->bytes + end);
    }
}

// ---- the join row ------------------------------------------------------------------------

// A new string of the formed elements of a block, from the head of its Series, unseparated.
void n_join(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    Value text = make_string("");
    if (v.type == TYPE_BLOCK) {
        for (uint32_t i = 0; i < v.series->length; i++) mold_into(text.series, v.series->cells[i], false);
    }
    *result = text;
}
