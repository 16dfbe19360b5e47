// One selection step of a path, by the type of the value selected from: object fields, block
// elements, string bytes, file and url extension, pair, tuple, time and date components,
// image pixels and struct fields.
#include "lang/path.h"

#include <strings.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/context.h"
#include "core/error.h"
#include "ffi/struct.h"
#include "natives/arith.h"
#include "natives/compare.h"

// The type is tested before the symbol is read, so a selector that is no word is simply false.
// Callers can therefore chain these tests before they have checked what sel is.
bool path_word_is(const Value& sel, const char* name) {
    return is_any_word(sel.type) && strcasecmp(sel.word.sym->text, name) == 0;
}

void path_invalid(const Value& sel) { raise_error("invalid-path", is_any_word(sel.type) ? sel.word.sym->text : "path"); }

// Reads the symbol without a test, so a caller must already know that sel is a word; selectors of
// other types go to path_invalid.
[[noreturn]] static void no_field(const Value& sel) { raise_error("no-field", sel.word.sym->text); }

// In a block of a 1 b 2 at index 0, the integer 2 gives cell 1 and the word b gives cell 3; at
// index 2, the integer 1 gives cell 2. The block's index is already in the result and must not be
// added again.
int64_t path_block_cell(const Value& block, const Value& sel, bool raise_missing) {
    Series* s = block.series;
    if (sel.type == TYPE_INTEGER) {
        int64_t n = sel.integer;
        // The test comes before the sum, so zero, negative and huge integers never take part in
        // the index arithmetic.
        if (n >= 1 && n <= series_remaining(block)) return block.index + n - 1;
        if (raise_missing) raise_error("out-of-range");
        return -1;
    }
    if (is_any_word(sel.type)) {
        // Each cell from the index on can match, not just every second one: in a b b 2 the word b
        // matches cell 1 and selects cell 2, which is the second b.
        for (uint32_t i = block.index; i < s->length; i++) {
            if (!compare_equal(s->cells[i], sel, false)) continue;
            if (i + 1 < s->length) return i + 1;
            break;  // only the first equal value counts, even with nothing after it
        }
        if (raise_missing) no_field(sel);
    }
    // A selector that is neither an integer nor a word ends here even with raise_missing, so
    // callers that ask for errors still have to test for -1.
    return -1;
}

// ---- one section per selected type --------------------------------------------------------

static Value select_object(const Value& obj, const Value& sel) {
    if (!is_any_word(sel.type)) path_invalid(sel);
    int32_t slot = ctx_find(obj.object, sel.word.sym);
    if (slot < 0) no_field(sel);
    return obj.object->values[slot];
}

// The n-th byte from the index of a string or binary, as a char.
static Value select_byte(const Value& series, const Value& sel) {
    if (sel.type != TYPE_INTEGER) path_invalid(sel);
    // The range is what is left from the index, not the whole series: with five bytes and the
    // index at 2, the integers 1 to 3 are valid and 1 reads byte 2.
    if (sel.integer < 1 || sel.integer > series_remaining(series)) raise_error("out-of-range");
    return make_char(series.series->bytes[series.index + sel.integer - 1]);
}

// A file, url or email extended by one element: a slash unless the text is empty or already
// ends with one, then the element's text.
static Value select_extend(const Value& base, const Value& sel) {
    std::string part;
    switch (sel.type) {
        case TYPE_INTEGER: {
            // The longest 64-bit integer takes 20 characters with its sign, and the terminator
            // makes 21.
            char digits[24];
            snprintf(digits, sizeof digits, "%" PRId64, sel.integer);
            part = digits;
            break;
        }
        case TYPE_WORD:
        case TYPE_LIT_WORD: part = sel.word.sym->text; break;
        case TYPE_STRING:
        case TYPE_FILE: part.assign(series_text(sel.series, sel.index), series_remaining(sel)); break;
        default: raise_error("invalid-path", "path");
    }
    uint32_t n = series_remaining(base);
    const char* text = series_text(base.series, base.index);
    // Only the text from the base's index on goes into the result, and the appends below go to the
    // result's series.
    Value out = make_string_n(base.type, text, n);
    // The test of n comes first because n - 1 would wrap for an empty text. Extending dir or dir/
    // by sub gives dir/sub both times, and an empty base gives just sub.
    if (n > 0 && text[n - 1] != '/') series_append_byte(out.series, '/');
    series_append_bytes(out.series, part.data(), static_cast<uint32_t>(part.size()));
    return out;
}

static Value select_pair(const Value& pair, const Value& sel) {
    if (sel.type == TYPE_INTEGER) {
        // An integer other than 1 or 2 gives 0 and raises nothing, while an unknown word below
        // raises no-field.
        return make_integer(sel.integer == 1 ? pair.pair.x : sel.integer == 2 ? pair.pair.y : 0);
    }
    if (path_word_is(sel, "x")) return make_integer(pair.pair.x);
    if (path_word_is(sel, "y")) return make_integer(pair.pair.y);
    if (is_any_word(sel.type)) no_field(sel);
    path_invalid(sel);
}

static Value select_tuple(const Value& tuple, const Value& sel) {
    if (sel.type != TYPE_INTEGER || sel.integer < 1 || sel.integer > tuple.tuple_len) raise_error("out-of-range");
    return make_integer(tuple.tuple[sel.integer - 1]);
}

static Value select_time(const Value& time, const Value& sel) {
    int64_t secs = time.time.secs;
    // Hours are not reduced by days: 90000 seconds give hour 25. For 3725 seconds the parts are
    // hour 1, minute 2 and second 5.
    if (path_word_is(sel, "hour")) return make_integer(secs / 3600);
    if (path_word_is(sel, "minute")) return make_integer(secs / 60 % 60);
    // The seconds are the one part returned as a decimal, since they carry the nanoseconds: 5
    // seconds and 500000000 nanoseconds give 5.5.
    if (path_word_is(sel, "second")) return make_decimal(static_cast<double>(secs % 60) + time.time.nanos / 1e9);
    if (is_any_word(sel.type)) no_field(sel);
    path_invalid(sel);
}

static Value select_date(const Value& date, const Value& sel) {
    // Testing for a word up front is what allows the no_field at the end to read the symbol.
    if (!is_any_word(sel.type)) path_invalid(sel);
    int64_t year;
    unsigned month, day;
    civil_from_days(date.date.day, &year, &month, &day);
    if (path_word_is(sel, "year")) return make_integer(year);
    if (path_word_is(sel, "month")) return make_integer(month);
    if (path_word_is(sel, "day")) return make_integer(day);
    if (path_word_is(sel, "date")) {
        // Works on a copy of the cell, so the date selected from keeps its time and zone.
        Value d = date;
        d.date.secs = 0;
        d.date.nanos = 0;
        d.date.zone = 0;
        d.date.has_time = false;
        return d;
    }
    if (path_word_is(sel, "time")) {
        return date.date.has_time ? make_time(date.date.secs, date.date.nanos) : make_none();
    }
    if (path_word_is(sel, "weekday")) {
        // Day 0 (1-Jan-1970) was a Thursday: Monday is 1, Sunday 7. The day is reduced before
        // the shift, which would overflow near the largest day number.
        int64_t from_monday = (date.date.day % 7 + 3 + 7) % 7;
        // Day 0 gives 10 % 7 = 3 and so 4, a Thursday; day -1 gives 9 % 7 = 2 and so 3. The added
        // 7 keeps the sum positive for days before 1970, whose remainder is negative or zero.
        return make_integer(from_monday + 1);
    }
    // The difference from 1 January is 0 on that day itself, hence the 1 added: 1 February gives
    // 31 + 1 = 32.
    if (path_word_is(sel, "yearday")) {
        // 1 January of the earliest years lies below the smallest day number and wraps.
        return make_integer(arith_wrap_sub(date.date.day, days_from_civil(year, 1, 1)) + 1);
    }
    // The zone is held in minutes and widened before it is turned into seconds: 150 becomes 9000,
    // a time of 2:30.
    if (path_word_is(sel, "zone")) return make_time(static_cast<int64_t>(date.date.zone) * 60, 0);
    no_field(sel);
}

static Value select_image(const Value& image, const Value& sel) {
    const Image* img = image.image;
    // An image value may have no Image behind it; it then counts as 0 by 0, so each integer
    // selector raises below before img is dereferenced.
    int64_t width = img ? img->width : 0, height = img ? img->height : 0;
    if (path_word_is(sel, "size")) return make_pair(width, height);
    if (path_word_is(sel, "width")) return make_integer(width);
    if (path_word_is(sel, "height")) return make_integer(height);
    if (sel.type != TYPE_INTEGER || sel.integer < 1 || sel.integer > width * height) raise_error("out-of-range");
    // Pixels are numbered from 1 and take four bytes each: pixel 5 starts at byte 16.
    const uint8_t* p = img->pixels + (sel.integer - 1) * 4;
    return make_tuple4(p[0], p[1], p[2], p[3]);
}

static Value select_struct(const Value& st, const Value& sel) {
    if (!is_any_word(sel.type)) path_invalid(sel);
    Value out;
    if (!struct_field_read(st, sel.word.sym, &out)) no_field(sel);
    return out;
}

Value path_select(const Value& current, const Value& sel) {
    switch (current.type) {
        // path_evaluate takes a field found by a plain word, and a block element at a valid
        // integer, without coming here. What arrives from it for these two types is a selector
        // written as a get-word or lit-word, or one that fails.
        case TYPE_OBJECT: return select_object(current, sel);
        case TYPE_BLOCK: {
            int64_t cell = path_block_cell(current, sel, true);
            // With raise_missing set, a missing element has already raised, so -1 can only mean a
            // selector of an unusable type.
            if (cell < 0) path_invalid(sel);
            return current.series->cells[cell];
        }
        case TYPE_STRING:
        case TYPE_BINARY: return select_byte(current, sel);
        case TYPE_FILE:
        case TYPE_URL:
        case TYPE_EMAIL: return select_extend(current, sel);
        case TYPE_PAIR: return select_pair(current, sel);
        case TYPE_TUPLE: return select_tuple(current, sel);
        case TYPE_TIME: return select_time(current, sel);
        case TYPE_DATE: return select_date(current, sel);
        case TYPE_IMAGE: return select_image(current, sel);
        case TYPE_STRUCT: return select_struct(current, sel);
        default: path_invalid(sel);
    }
}
