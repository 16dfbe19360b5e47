// unique and the replace row. unique drops duplicates through a hash set keyed by the element
// hash, which equal values always share, so a large block costs linear time.
#include "natives/search.h"

#include <cmath>
#include <vector>

#include "core/series.h"
#include "natives/compare.h"
#include "natives/element.h"
#include "natives/series.h"

// ---- unique --------------------------------------------------------------------------------

// Open addressing over the indexes of the kept elements; each slot also keeps the hash so
// most probes settle without comparing values.
struct KeptSet {
    std::vector<uint32_t> slot;  // kept index + 1, or 0 for an empty slot
    std::vector<uint64_t> hash;
    uint64_t mask;
};

static KeptSet kept_set_for(uint32_t n) {
    uint64_t size = 16;
    while (size < static_cast<uint64_t>(n) * 2) size *= 2;
    return KeptSet{std::vector<uint32_t>(size, 0), std::vector<uint64_t>(size, 0), size - 1};
}

void n_unique(Value* result, Value* args, int count) {
    const Value& v = series_arg(args, count, 0);
    if (v.type != TYPE_BLOCK) {
        *result = v;
        return;
    }
    uint32_t n = series_remaining(v);
    Value out = make_block(n + 1);
    KeptSet set = kept_set_for(n);
    for (uint32_t i = 0; i < n; i++) {
        Value e = v.series->cells[v.index + i];
        // NaN equals nothing, not even itself: it is always kept and never looked up.
        bool never_equal = e.type == TYPE_DECIMAL && std::isnan(e.decimal);
        uint64_t h = element_hash(e);
        uint64_t at = h & set.mask;
        bool duplicate = false;
        while (!never_equal && set.slot[at]) {
            if (set.hash[at] == h && compare_equal(out.series->cells[set.slot[at] - 1], e, false)) {
                duplicate = true;
                break;
            }
            at = (at + 1) & set.mask;
        }
        if (duplicate) continue;
        series_append_value(out.series, e);
        if (never_equal) continue;
        set.slot[at] = out.series->length;
        set.hash[at] = h;
    }
    *result = out;
}

// ---- the replace row -----------------------------------------------------------------------

// A new block from the head of the target: where the element equals search and at least
// three elements remain, the replacement goes in and the walk moves on by three.
void n_replace(Value* result, Value* args, int count) {
    const Value& target = series_arg(args, count, 0);
    const Value& search = series_arg(args, count, 1);
    const Value& replacement = series_arg(args, count, 2);
    if (target.type != TYPE_BLOCK) {
        *result = target;
        return;
    }
    Series* s = target.series;
    Value out = make_block(s->length + 1);
    for (uint32_t k = 0; k < s->length;) {
        if (s->length - k >= 3 && compare_equal(s->cells[k], search, false)) {
            series_append_value(out.series, replacement);
            k += 3;
        } else {
            series_append_value(out.series, s->cells[k]);
            k += 1;
        }
    }
    *result = out;
}
