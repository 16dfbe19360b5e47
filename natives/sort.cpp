// sort. The order is the one an exchange sort over the range gives whenever no two elements
// compare equal: for elements a before b the pair is out of order when the comparison of (a, b)
// is above zero (below zero with /reverse). Equal elements keep their order, and the work is a
// merge sort, so a large block sorts in O(n log n) comparisons.
//
// The range is copied into collected memory and sorted there by record numbers; the block is
// written only when the sort has finished. A comparator function that raises an error therefore
// leaves the block exactly as it was, and one that changes the block while the sort runs cannot
// make the sort read or write past its end.
#include "natives/sort.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ascii.h"
#include "core/memory.h"
#include "core/series.h"
#include "lang/call.h"
#include "lang/native_specs.h"
#include "natives/compare.h"

// Argument cells.
constexpr int ARG_SERIES = native_cell(SPEC_SORT, "series");
constexpr int ARG_CASE = native_cell(SPEC_SORT, "/case");
constexpr int ARG_SKIP = native_cell(SPEC_SORT, "/skip");
constexpr int ARG_SIZE = native_cell(SPEC_SORT, "size");
constexpr int ARG_COMPARE = native_cell(SPEC_SORT, "/compare");
constexpr int ARG_COMPARATOR = native_cell(SPEC_SORT, "comparator");
constexpr int ARG_PART = native_cell(SPEC_SORT, "/part");
constexpr int ARG_LENGTH = native_cell(SPEC_SORT, "length");
constexpr int ARG_ALL = native_cell(SPEC_SORT, "/all");
constexpr int ARG_REVERSE = native_cell(SPEC_SORT, "/reverse");

struct SortPlan {
    bool case_sensitive;  // /case: text compared without folding letter case
    bool all;             // /all: values of different types order by type id first
    bool reverse;         // /reverse: descending
    Function* comparator; // /compare with a function or native, else null
    uint32_t size;        // elements per record; 1 when sorting elements
    uint32_t key;         // offset within a record of the element compared
};

static bool is_string_like(TypeId t) { return is_any_string(t) || t == TYPE_BINARY; }

// A comparator's answer: a number gives its sign; true means a goes after b, false before.
static int comparator_sign(const Value& r) {
    switch (r.type) {
        case TYPE_INTEGER: return r.integer > 0 ? 1 : r.integer < 0 ? -1 : 0;
        case TYPE_DECIMAL: return r.decimal > 0 ? 1 : r.decimal < 0 ? -1 : 0;
        case TYPE_LOGIC: return r.logic ? 1 : -1;
        default: return 0;
    }
}

static int compare_elements(const SortPlan& plan, const Value& a, const Value& b) {
    if (plan.comparator) {
        Value pair[2] = {a, b};
        return comparator_sign(call_with_args(plan.comparator, pair, 2));
    }
    if (plan.all && a.type != b.type) return a.type < b.type ? -1 : 1;
    if (a.type == b.type && is_string_like(a.type)) return compare_text(a, b, plan.case_sensitive);
    return compare_order(a, b);
}

// Whether record a, which comes before record b, belongs after it.
static bool goes_after(const SortPlan& plan, const Value* cells, uint32_t a, uint32_t b) {
    int c = compare_elements(plan, cells[a * plan.size + plan.key], cells[b * plan.size + plan.key]);
    return plan.reverse ? c < 0 : c > 0;
}

// Bottom-up merge sort of record numbers. Each merge takes from the right run only when the
// left record goes after the right one, which keeps equal records in order. It reads nothing
// outside its runs whatever the comparator answers.
static void merge_sort(const SortPlan& plan, const Value* cells, std::vector<uint32_t>* order) {
    std::vector<uint32_t>& from = *order;
    size_t n = from.size();
    std::vector<uint32_t> into(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            if (mid < hi && !goes_after(plan, cells, from[mid - 1], from[mid])) {
                while (k < hi) into[k++] = from[i++];  // the runs are already in order
                continue;
            }
            while (i < mid && j < hi) into[k++] = goes_after(plan, cells, from[i], from[j]) ? from[j++] : from[i++];
            while (i < mid) into[k++] = from[i++];
            while (j < hi) into[k++] = from[j++];
        }
        from.swap(into);
    }
}

// The first eight bytes of a text from its index, folded unless case_sensitive, as one
// number that orders as the bytes do (a text shorter than eight bytes is padded with zeros).
static uint64_t text_prefix(const Value& v, bool case_sensitive) {
    const uint8_t* p = v.series->bytes + v.index;
    uint32_t n = std::min<uint32_t>(series_remaining(v), 8);
    uint64_t key = 0;
    for (uint32_t i = 0; i < 8; i++) {
        uint8_t c = i < n ? p[i] : 0;
        key = key << 8 | (case_sensitive ? c : ascii_lower(c));
    }
    return key;
}

// Sorts records whose compared elements are all texts of one type, without a comparator: each
// record is sorted by its element's first eight bytes, held beside its number, and only records
// whose prefixes are equal compare their whole texts. Prefixes that differ order their texts as
// compare_text does (where the shorter text ends, its zeros stand below the longer one's bytes,
// or equal a zero byte there and leave the order to the bytes after), so with a stable sort the
// order is the merge sort's, in a fraction of its time: most comparisons read neither the cells
// nor the texts. False (nothing done) for any other range.
static bool sort_texts(const SortPlan& plan, const Value* cells, uint32_t records, std::vector<uint32_t>* order) {
    if (plan.comparator) return false;
    TypeId type = cells[plan.key].type;
    if (!is_string_like(type)) return false;
    struct Keyed {
        uint64_t prefix;
        uint32_t record;
    };
    std::vector<Keyed> keyed(records);
    for (uint32_t r = 0; r < records; r++) {
        const Value& v = cells[r * plan.size + plan.key];
        if (v.type != type) return false;
        keyed[r] = Keyed{text_prefix(v, plan.case_sensitive), r};
    }
    auto before = [&](const Keyed& a, const Keyed& b) {
        int c = a.prefix != b.prefix ? (a.prefix < b.prefix ? -1 : 1)
                                     : compare_text(cells[a.record * plan.size + plan.key],
                                                    cells[b.record * plan.size + plan.key], plan.case_sensitive);
        return plan.reverse ? c > 0 : c < 0;
    };
    std::stable_sort(keyed.begin(), keyed.end(), before);
    for (uint32_t r = 0; r < records; r++) (*order)[r] = keyed[r].record;
    return true;
}

// Sorts a range that holds integers only, without a comparator or records: the keys are
// sorted as machine integers. Equal integers are the same value, so the result is the one the
// merge sort gives. False (nothing changed) when some element is not an integer.
static bool sort_integers(Series* s, uint32_t start, uint32_t length, bool reverse) {
    std::vector<int64_t> keys;
    keys.reserve(length);
    mem_populate(keys.data(), sizeof(int64_t) * length);  // one call, not a fault per page
    for (uint32_t i = 0; i < length; i++) {
        const Value& v = s->cells[start + i];
        if (v.type != TYPE_INTEGER) return false;
        keys.push_back(v.integer);
    }
    if (reverse) {
        std::sort(keys.begin(), keys.end(), [](int64_t a, int64_t b) { return a > b; });
    } else {
        std::sort(keys.begin(), keys.end());
    }
    series_changed(s);
    for (uint32_t i = 0; i < length; i++) s->cells[start + i] = make_integer(keys[i]);
    return true;
}

static bool flag(const Value* args, int count, int cell) {
    return cell < count && args[cell].type == TYPE_LOGIC && args[cell].logic;
}

void n_sort(Value* result, Value* args, int count) {
    const Value series = args[ARG_SERIES];
    *result = series;
    if (series.type != TYPE_BLOCK && series.type != TYPE_PAREN) return;

    SortPlan plan{};
    plan.case_sensitive = flag(args, count, ARG_CASE);
    plan.all = flag(args, count, ARG_ALL);
    plan.reverse = flag(args, count, ARG_REVERSE);
    plan.size = 1;
    if (flag(args, count, ARG_SKIP) && args[ARG_SIZE].type == TYPE_INTEGER && args[ARG_SIZE].integer > 1) {
        int64_t size = args[ARG_SIZE].integer;
        plan.size = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    }
    if (flag(args, count, ARG_COMPARE)) {
        const Value& c = args[ARG_COMPARATOR];
        if (c.type == TYPE_FUNCTION || c.type == TYPE_NATIVE) plan.comparator = c.func;
        // A record offset beyond the record is held to its last element.
        if (c.type == TYPE_INTEGER && plan.size > 1 && c.integer > 1)
            plan.key = c.integer > plan.size ? plan.size - 1 : static_cast<uint32_t>(c.integer - 1);
    }

    Series* s = series.series;
    uint32_t start = series.index;
    if (start >= s->length) return;
    uint32_t length = s->length - start;
    if (flag(args, count, ARG_PART) && args[ARG_LENGTH].type == TYPE_INTEGER) {
        int64_t part = args[ARG_LENGTH].integer;
        if (part > 0 && part < length) length = static_cast<uint32_t>(part);
    }
    uint32_t records = length / plan.size;
    if (records < 2) return;
    if (plan.size == 1 && !plan.comparator && sort_integers(s, start, length, plan.reverse)) return;

    uint32_t cell_count = records * plan.size;
    Value* cells = mem_new<Value>(cell_count);
    memcpy(static_cast<void*>(cells), s->cells + start, sizeof(Value) * cell_count);
    std::vector<uint32_t> order(records);
    for (uint32_t r = 0; r < records; r++) order[r] = r;
    if (!sort_texts(plan, cells, records, &order)) merge_sort(plan, cells, &order);

    // The comparator may have shortened the block; write back only what still fits. The
    // decoded form is dropped here, after the comparator's last run: a comparator that walked
    // the block may have decoded it afresh.
    series_changed(s);
    for (uint32_t r = 0; r < records; r++) {
        for (uint32_t k = 0; k < plan.size; k++) {
            uint32_t at = start + r * plan.size + k;
            if (at < s->length) s->cells[at] = cells[order[r] * plan.size + k];
        }
    }
}
