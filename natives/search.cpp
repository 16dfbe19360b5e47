// find and select: searching blocks for values, runs of values and datatypes; strings for
// substrings, characters, bitsets and wildcard patterns; binaries for bitsets (forwards) and
// bytes (backwards). Positions are relative to the series value's own position.
#include "natives/search.h"

#include <algorithm>

#include "core/context.h"
#include "lang/native_specs.h"
#include "natives/element.h"
#include "natives/series.h"

// The searchable types: string, binary, block, paren and the text types.
static bool searchable(TypeId t) { return series_is_sequence(t); }

// The series at an offset from its position, moved past a match of n elements with /tail or
// /match.
static Value found_at(const FindRequest& req, int64_t offset, uint32_t n) {
    Value v = req.series;
    v.index = static_cast<uint32_t>(offset + ((req.tail || req.match) ? n : 0));
    return v;
}

// ---- blocks --------------------------------------------------------------------------------

// The run a block is searched for: a block value's elements from its position, otherwise the
// value alone. Returns the count; *run points at the first element.
static uint32_t block_pattern(const FindRequest& req, const Value** run) {
    const Value& v = req.value;
    if (v.type == TYPE_BLOCK) {
        *run = v.series->cells + std::min(v.index, v.series->length);
        return series_remaining(v);
    }
    *run = &req.value;
    return 1;
}

static bool run_matches_at(const Series* s, uint32_t at, const Value* run, uint32_t m, bool case_sensitive) {
    for (uint32_t j = 0; j < m; j++) {
        if (!element_match(s->cells[at + j], run[j], case_sensitive)) return false;
    }
    return true;
}

static Value find_in_block(const FindRequest& req, uint32_t limit) {
    const Value* run;
    uint32_t m = block_pattern(req, &run);
    const Series* s = req.series.series;
    uint32_t pos = std::min(req.series.index, s->length);
    if (req.reverse) {
        // Candidates from the position back to the head of the Series.
        int64_t found = -1;
        for (int64_t i = static_cast<int64_t>(pos) - m; i >= 0; i--) {
            if (!run_matches_at(s, static_cast<uint32_t>(i), run, m, req.case_sensitive)) continue;
            found = i;
            if (!req.last) break;
        }
        return found < 0 ? make_none() : found_at(req, found, m);
    }
    if (m == 0) return found_at(req, pos, 0);
    int64_t found = -1;
    for (uint32_t i = 0; i + m <= limit; i++) {
        if (run_matches_at(s, pos + i, run, m, req.case_sensitive)) {
            found = i;
            if (!req.last) break;
        }
        if (req.match) break;
    }
    return found < 0 ? make_none() : found_at(req, pos + found, m);
}

// ---- strings and binaries ------------------------------------------------------------------

static bool in_bitset(const Value& set, uint8_t c) {
    const Series* s = set.series;
    return (c >> 3) < s->length && (s->bytes[c >> 3] >> (c & 7)) & 1;
}

static Value find_bitset(const FindRequest& req, const uint8_t* text, uint32_t limit) {
    int64_t found = -1;
    for (uint32_t i = 0; i < limit; i++) {
        if (in_bitset(req.value, text[i])) {
            found = i;
            if (!req.last) break;
        }
        if (req.match) break;
    }
    return found < 0 ? make_none() : found_at(req, req.series.index + found, 1);
}

// /with wild: its first character is the run wildcard and its second the one-character
// wildcard; a single character gives only the run wildcard and counts only together with
// /any; anything else gives * and ?. Returns false when wildcards are off.
static bool wildcards_of(const FindRequest& req, Wildcards* w) {
    *w = Wildcards{'*', '?'};
    if (!req.with) return req.any;
    const Value& wild = req.wild;
    uint32_t n = wild.type == TYPE_STRING ? series_remaining(wild) : 0;
    if (n == 0) return true;
    const uint8_t* text = wild.series->bytes + wild.index;
    w->run = text[0];
    if (n == 1) {
        w->one = -1;
        return req.any;
    }
    w->one = text[1];
    return true;
}

static Value find_wildcards(const FindRequest& req, Wildcards w, const uint8_t* text, uint32_t limit) {
    const Value& v = req.value;
    uint32_t length = 0;
    int64_t found = search_wildcards(text, limit, v.series->bytes + v.index, series_remaining(v), w,
                                     !req.case_sensitive, req.match, req.last, &length);
    return found < 0 ? make_none() : found_at(req, req.series.index + found, length);
}

// A single value searched for in text: a char compares by the element test; a datatype
// matches any character when it is char!; nothing else ever equals a character.
static Value find_text(const FindRequest& req, const uint8_t* text, uint32_t limit) {
    const Value& v = req.value;
    const uint8_t* pattern;
    uint32_t m;
    if (v.type == TYPE_STRING) {
        pattern = v.series->bytes + std::min(v.index, v.series->length);
        m = series_remaining(v);
    } else if (v.type == TYPE_CHAR) {
        pattern = &v.ch;
        m = 1;
    } else if (v.type == TYPE_DATATYPE && v.datatype == TYPE_CHAR) {
        if (limit == 0) return make_none();
        return found_at(req, req.series.index + (req.last && !req.match ? limit - 1 : 0), 1);
    } else {
        return make_none();
    }
    if (m == 0) return found_at(req, req.series.index, 0);
    int64_t found;
    if (req.match) {
        found = m <= limit && search_bytes(text, m, pattern, m, !req.case_sensitive, false) == 0 ? 0 : -1;
    } else {
        found = search_bytes(text, limit, pattern, m, !req.case_sensitive, req.last);
    }
    return found < 0 ? make_none() : found_at(req, req.series.index + found, m);
}

// Backwards from the position: the pattern is a string's or binary's bytes from its
// position, or the one byte a scalar holds; the candidate nearest the position wins, or with
// /last the one nearest the head.
static Value find_text_reverse(const FindRequest& req) {
    const Value& v = req.value;
    const Series* s = req.series.series;
    uint32_t pos = std::min(req.series.index, s->length);
    uint8_t byte;
    const uint8_t* pattern = &byte;
    uint32_t m = 1;
    if (v.type == TYPE_STRING || v.type == TYPE_BINARY) {
        pattern = v.series->bytes + std::min(v.index, v.series->length);
        m = series_remaining(v);
    } else if (!series_payload_byte(v, &byte)) {
        return make_none();
    }
    if (m > pos) return make_none();
    if (m == 0) return found_at(req, req.last ? 0 : pos, 0);
    // Every candidate lies inside the text before the position: the nearest is the last
    // match there, the one nearest the head the first.
    int64_t found = search_bytes(s->bytes, pos, pattern, m, !req.case_sensitive, !req.last);
    return found < 0 ? make_none() : found_at(req, found, m);
}

Value search_find(const FindRequest& req) {
    const Value& s = req.series;
    if (!searchable(s.type)) return make_none();
    uint32_t remaining = series_remaining(s);
    int64_t limit = remaining;
    int64_t part;
    if (req.part && series_part_length(s, req.range, &part)) limit = std::clamp<int64_t>(part, 0, remaining);
    uint32_t l = static_cast<uint32_t>(limit);
    if (s.type == TYPE_BLOCK || s.type == TYPE_PAREN) return find_in_block(req, l);
    if (req.reverse) return find_text_reverse(req);
    const uint8_t* text = s.series->bytes + std::min(s.index, s.series->length);
    if (req.value.type == TYPE_BITSET) return find_bitset(req, text, l);
    if (s.type == TYPE_BINARY) return make_none();
    Wildcards w;
    if (req.value.type == TYPE_STRING && wildcards_of(req, &w)) return find_wildcards(req, w, text, l);
    return find_text(req, text, l);
}

// ---- find and select -----------------------------------------------------------------------

// The cells both natives share: series, value, /part, range, /only, /case, /any, /with,
// wild (then /skip and size, accepted and not read). select's spec is find's up to /skip size.
static FindRequest request_of(const Value* args, int count) {
    static_assert(native_cell(SPEC_SELECT, "size") == native_cell(SPEC_FIND, "size"));
    FindRequest req{};
    req.series = series_arg(args, count, native_cell(SPEC_FIND, "series"));
    req.value = series_arg(args, count, native_cell(SPEC_FIND, "value"));
    req.part = series_flag(args, count, native_cell(SPEC_FIND, "/part"));
    req.range = series_arg(args, count, native_cell(SPEC_FIND, "range"));
    req.case_sensitive = series_flag(args, count, native_cell(SPEC_FIND, "/case"));
    req.any = series_flag(args, count, native_cell(SPEC_FIND, "/any"));
    req.with = series_flag(args, count, native_cell(SPEC_FIND, "/with"));
    req.wild = series_arg(args, count, native_cell(SPEC_FIND, "wild"));
    return req;
}

void n_find(Value* result, Value* args, int count) {
    FindRequest req = request_of(args, count);
    req.match = series_flag(args, count, native_cell(SPEC_FIND, "/match"));
    req.tail = series_flag(args, count, native_cell(SPEC_FIND, "/tail"));
    req.last = series_flag(args, count, native_cell(SPEC_FIND, "/last"));
    req.reverse = series_flag(args, count, native_cell(SPEC_FIND, "/reverse"));
    *result = search_find(req);
}

void n_select(Value* result, Value* args, int count) {
    const Value& s = series_arg(args, count, native_cell(SPEC_SELECT, "series"));
    const Value& v = series_arg(args, count, native_cell(SPEC_SELECT, "value"));
    *result = make_none();
    if (s.type == TYPE_OBJECT) {
        if (!is_any_word(v.type)) return;
        int32_t slot = ctx_find(s.object, v.word.sym);
        if (slot >= 0) *result = s.object->values[slot];
        return;
    }
    if (s.type != TYPE_STRING && s.type != TYPE_BLOCK && s.type != TYPE_PAREN) return;
    FindRequest req = request_of(args, count);
    req.tail = true;
    Value at = search_find(req);
    if (at.type == TYPE_NONE || at.index >= at.series->length) return;
    *result = s.type == TYPE_STRING ? make_char(at.series->bytes[at.index]) : at.series->cells[at.index];
}
