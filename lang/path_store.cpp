// The store rules of set-paths, by the type of the last container: object fields, block
// elements, string and binary bytes, image pixels, and the components of pairs, tuples and dates
// changed in the cell that holds them.
#include "lang/path.h"

#include <cmath>
#include <string>

#include "core/context.h"
#include "core/error.h"
#include "core/limits.h"
#include "ffi/struct.h"
#include "lang/mold.h"

// As in path_select.cpp, sel must already be known to be a word.
[[noreturn]] static void no_field(const Value& sel) { raise_error("no-field", sel.word.sym->text); }

static void store_block(const Value& block, const Value& sel, const Value& value) {
    Series* s = block.series;
    // A plan decoded from the old cells must not outlive them. Dropping it first covers both the
    // overwriting and the appending below.
    series_changed(s);
    if (sel.type == TYPE_INTEGER) {
        // An integer with raise_missing either gives a valid cell or raises, so the result needs
        // no test for -1.
        s->cells[path_block_cell(block, sel, true)] = value;
        return;
    }
    if (!is_any_word(sel.type)) path_invalid(sel);
    // Asked without raise_missing, because a word with no value to replace is no error here:
    // storing 2 at b in a block of a 1 appends both, giving a 1 b 2.
    int64_t cell = path_block_cell(block, sel, false);
    if (cell >= 0) {
        s->cells[cell] = value;
        return;
    }
    series_append_value(s, sel);
    series_append_value(s, value);
}

// One byte at the n-th position from the index: a char's code, an integer's low byte, else the
// first character of the value's formed text.
static void store_byte(const Value& series, const Value& sel, const Value& value) {
    if (sel.type != TYPE_INTEGER) path_invalid(sel);
    // A store replaces an existing byte and never lengthens the series, so the position just past
    // the end is out of range too.
    if (sel.integer < 1 || sel.integer > series_remaining(series)) raise_error("out-of-range");
    uint8_t byte;
    if (value.type == TYPE_CHAR) {
        byte = value.ch;
    } else if (value.type == TYPE_INTEGER) {
        // Only the low 8 bits are kept: 300 stores 44 and -1 stores 255.
        byte = static_cast<uint8_t>(value.integer);
    } else {
        std::string text = mold_text(value, false);
        // A value that forms to an empty text stores a zero byte.
        byte = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
    }
    series.series->bytes[series.index + sel.integer - 1] = byte;
}

// A pixel from a tuple: red, green and blue from its first three components, the transparency
// from its fourth or 0. Other values leave the pixel as it is.
static void store_pixel(const Value& image, const Value& sel, const Value& value) {
    Image* img = image.image;
    // Without an Image the count is 0, so each integer selector raises before img is used. The
    // width is widened first so that the product is computed in 64 bits.
    int64_t pixels = img ? static_cast<int64_t>(img->width) * img->height : 0;
    if (sel.type != TYPE_INTEGER) path_invalid(sel);
    if (sel.integer < 1 || sel.integer > pixels) raise_error("out-of-range");
    // This comes after the selector checks, so a bad position raises even when the value would be
    // ignored.
    if (value.type != TYPE_TUPLE) return;
    uint8_t* p = img->pixels + (sel.integer - 1) * 4;
    p[0] = value.tuple[0];
    p[1] = value.tuple[1];
    p[2] = value.tuple[2];
    p[3] = value.tuple_len >= 4 ? value.tuple[3] : 0;
}

// A value that is no number counts as 0 instead of raising, so storing a string in the x of a pair
// sets it to 0. Date components refuse such values before they call this.
static int64_t whole_or_zero(const Value& v) {
    if (v.type == TYPE_INTEGER) return v.integer;
    if (v.type == TYPE_DECIMAL) return round_half_away(v.decimal);
    return 0;
}

static void store_pair(Value* pair, const Value& sel, const Value& value) {
    // Only words are accepted here, although select_pair also reads by the integers 1 and 2.
    if (!is_any_word(sel.type)) path_invalid(sel);
    if (path_word_is(sel, "x")) {
        pair->pair.x = whole_or_zero(value);
    } else if (path_word_is(sel, "y")) {
        pair->pair.y = whole_or_zero(value);
    } else {
        no_field(sel);
    }
}

static void store_tuple(Value* tuple, const Value& sel, const Value& value) {
    if (sel.type != TYPE_INTEGER) path_invalid(sel);
    if (sel.integer < 1 || sel.integer > LIMIT_TUPLE) raise_error("out-of-range");
    // An integer keeps its low 8 bits, so 300 stores 44; a value of another type, a decimal
    // included, stores 0.
    tuple->tuple[sel.integer - 1] = value.type == TYPE_INTEGER ? static_cast<uint8_t>(value.integer) : 0;
}

// ---- dates --------------------------------------------------------------------------------

static void store_date_component(Value* date, const Value& sel, const Value& value) {
    // Raised here because whole_or_zero would quietly turn other types into 0.
    if (value.type != TYPE_INTEGER && value.type != TYPE_DECIMAL) raise_error("invalid-arg", "date");
    int64_t n = whole_or_zero(value);
    int64_t year;
    unsigned month, day;
    // The day number is split, one part is replaced and the three are joined again; the time and
    // the zone are not touched.
    civil_from_days(date->date.day, &year, &month, &day);
    if (path_word_is(sel, "year")) {
        date->date.day = days_from_civil(n, month, day);
    } else if (path_word_is(sel, "month")) {
        date->date.day = days_from_civil(year, n, day);
    } else {
        // The caller lets only year, month and day through, so this is day.
        date->date.day = days_from_civil(year, month, n);
    }
}

static void store_date_time(Value* date, const Value& value) {
    switch (value.type) {
        case TYPE_TIME:
            date->date.secs = static_cast<int32_t>(value.time.secs);
            date->date.nanos = value.time.nanos;
            break;
        case TYPE_DATE:
            date->date.secs = value.date.secs;
            date->date.nanos = value.date.nanos;
            break;
        case TYPE_INTEGER:
            date->date.secs = static_cast<int32_t>(value.integer);
            date->date.nanos = 0;
            break;
        case TYPE_DECIMAL: {
            // Rounding down keeps the fraction from 0 up to 1 for negative values too: -0.25
            // becomes -1 second and 750000000 nanoseconds.
            double whole = std::floor(value.decimal);
            int64_t nanos = round_half_away((value.decimal - whole) * 1e9);
            int64_t secs = round_half_away(whole);
            // A fraction just under 1 can round up to a full second: 0.9999999999 gives 1000000000
            // nanoseconds, which become one more second and 0.
            if (nanos >= 1000000000) {
                secs++;
                nanos -= 1000000000;
            }
            date->date.secs = static_cast<int32_t>(secs);
            date->date.nanos = static_cast<int32_t>(nanos);
            break;
        }
        default: raise_error("invalid-arg", "time");
    }
    // Reached by each accepted type, so a date that had no time has one from now on and selecting
    // time no longer gives none.
    date->date.has_time = true;
}

static void store_date(Value* date, const Value& sel, const Value& value) {
    if (!is_any_word(sel.type)) path_invalid(sel);
    if (path_word_is(sel, "year") || path_word_is(sel, "month") || path_word_is(sel, "day")) {
        store_date_component(date, sel, value);
    } else if (path_word_is(sel, "date")) {
        if (value.type != TYPE_DATE) raise_error("invalid-arg", "date");
        // Only the day is taken from the other date; this one keeps its own time and zone.
        date->date.day = value.date.day;
    } else if (path_word_is(sel, "zone")) {
        // The zone is kept in minutes: a time gives its whole minutes, an integer counts minutes.
        if (value.type == TYPE_TIME) {
            // Seconds that do not fill a minute are dropped: 2:30:45 is 9045 seconds and gives
            // 150.
            date->date.zone = static_cast<int16_t>(value.time.secs / 60);
        } else if (value.type == TYPE_DATE) {
            date->date.zone = value.date.zone;
        } else if (value.type == TYPE_INTEGER) {
            date->date.zone = static_cast<int16_t>(value.integer);
        } else {
            raise_error("invalid-arg", "zone");
        }
    } else if (path_word_is(sel, "time")) {
        store_date_time(date, value);
    } else {
        no_field(sel);
    }
}

// ---- dispatch -----------------------------------------------------------------------------

void path_store(const Value& container, Value* slot, Series* slot_block, const Value& sel, const Value& value) {
    // Working on a copy also means that a rule which raises halfway leaves the variable, field or
    // element as it was.
    Value changed = container;  // pairs, tuples and dates change here, then in their cell
    switch (container.type) {
        case TYPE_OBJECT:
            if (!is_any_word(sel.type)) path_invalid(sel);
            // Objects, blocks, strings, binaries, images and structs are changed through what
            // their value points to, so these cases return without needing slot.
            ctx_put(container.object, sel.word.sym, value);
            return;
        case TYPE_BLOCK: store_block(container, sel, value); return;
        case TYPE_STRING:
        case TYPE_BINARY: store_byte(container, sel, value); return;
        case TYPE_IMAGE: store_pixel(container, sel, value); return;
        case TYPE_STRUCT:
            if (!is_any_word(sel.type)) path_invalid(sel);
            if (!struct_field_write(container, sel.word.sym, value)) no_field(sel);
            return;
        case TYPE_PAIR: store_pair(&changed, sel, value); break;
        case TYPE_TUPLE: store_tuple(&changed, sel, value); break;
        case TYPE_DATE: store_date(&changed, sel, value); break;
        default: path_invalid(sel);
    }
    // There is no cell when the container was computed on the way, as when path_set got it from
    // path_select. The selector and value have still been checked by then, but the change is
    // dropped.
    if (!slot) return;
    // The pair, tuple or date is itself a cell of this block, so overwriting it makes the block's
    // plan stale; checked builds assert that cells do not change without this call.
    if (slot_block) series_changed(slot_block);
    *slot = changed;
}
