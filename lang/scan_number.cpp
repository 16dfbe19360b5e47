// Number forms of the scanner: integers, decimals, tuples, pairs, times, dates and money. The
// character after a token's leading digits picks the form. Digit runs never overflow into
// undefined behaviour: integers wrap, and fields whose size is bounded (clock fields, date
// fields, tuple components) saturate at a cap far beyond any meaningful value.
#include "lang/scan_number.h"

#include <cstdlib>
#include <string>

#include "core/limits.h"

// Caps for saturating fields: large enough never to matter, small enough that the sums and
// products below stay inside their integer types.
constexpr uint64_t TIME_FIELD_CAP = 1000000000000000ULL;  // h*3600 + m*60 + s fits int64
constexpr uint64_t DAY_HOURS_CAP = 500000;                 // a date's seconds of day fit int32
constexpr uint64_t DAY_FIELD_CAP = 1000000;                // minutes, seconds, zone fields, month, day
constexpr uint64_t YEAR_CAP = 1000000000;                  // keeps day numbers far from overflow

static const char* skip_digits(const char* p) {
    while (scan_is_digit(*p)) p++;
    return p;
}

uint64_t scan_digit_run(const char* from, const char* to) {
    uint64_t n = 0;
    for (; from < to; from++) n = n * 10 + static_cast<uint64_t>(*from - '0');
    return n;
}

static uint64_t digits_capped(const char* from, const char* to, uint64_t cap) {
    uint64_t n = 0;
    for (; from < to; from++) {
        n = n * 10 + static_cast<uint64_t>(*from - '0');
        if (n >= cap) return cap;
    }
    return n;
}

static int64_t signed_value(uint64_t magnitude, bool negative) {
    return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

// The text [from, to) read as a double; the caller has checked it holds only a sign, digits,
// a dot and an exponent.
static double text_to_double(const char* from, const char* to) {
    std::string text(from, to);
    return strtod(text.c_str(), nullptr);
}

// The first nine digits of a fraction as nanoseconds; further digits are dropped.
static int32_t fraction_nanos(const char* from, const char* to) {
    int32_t ns = 0;
    for (int i = 0; i < 9; i++) ns = ns * 10 + (from + i < to ? from[i] - '0' : 0);
    return ns;
}

// A `:` or `.` that introduces a further field only counts when a digit follows it.
static bool field_follows(const char* p, char mark) { return p[0] == mark && scan_is_digit(p[1]); }

// ---- decimals ---------------------------------------------------------------------------

// Reads a decimal from `from` (a sign, digits, an optional fraction, an optional exponent);
// the caller has checked that a digit, or a dot and a digit, follows the sign.
static Value read_decimal(const char* from, const char** end) {
    const char* p = from;
    if (*p == '+' || *p == '-') p++;
    p = skip_digits(p);
    if (*p == '.') p = skip_digits(p + 1);
    if ((*p == 'e' || *p == 'E') &&
        (scan_is_digit(p[1]) || ((p[1] == '+' || p[1] == '-') && scan_is_digit(p[2])))) {
        p = skip_digits(p + 2);
    }
    *end = p;
    return make_decimal(text_to_double(from, p));
}

// ---- money ------------------------------------------------------------------------------

// Money after a `$`: an optional sign, digits and an optional fraction. The amount is scaled by
// 10000 in the text itself (the decimal point moves four places) so the rounding half away
// from zero sees the exact written digits, not a binary approximation of them.
static bool read_money(const char* p, bool negate, const char** end, Value* out) {
    if (*p == '+' || *p == '-') negate = negate != (*p++ == '-');
    if (!scan_is_digit(*p) && !(*p == '.' && scan_is_digit(p[1]))) return false;
    const char* whole = p;
    p = skip_digits(p);
    std::string scaled(whole, p);
    if (*p == '.') {
        const char* frac = ++p;
        p = skip_digits(p);
        for (int i = 0; i < 4; i++) scaled += frac + i < p ? frac[i] : '0';
        if (frac + 4 < p) {
            scaled += '.';
            scaled.append(frac + 4, p);
        }
    } else {
        scaled += "0000";
    }
    int64_t units = round_half_away(strtod(scaled.c_str(), nullptr));
    *out = make_money(negate ? static_cast<int64_t>(0 - static_cast<uint64_t>(units)) : units);
    *end = p;
    return true;
}

bool scan_money(const char** cursor, Value* out) { return read_money(*cursor + 1, false, cursor, out); }

// ---- times ------------------------------------------------------------------------------

struct Clock {
    uint64_t hours, minutes, seconds;
    int32_t nanos;
};

// After the minutes: an optional `:seconds`, then an optional `.fraction`.
static const char* read_seconds(const char* p, Clock* c, uint64_t cap) {
    if (field_follows(p, ':')) {
        const char* s = p + 1;
        p = skip_digits(s);
        c->seconds = digits_capped(s, p, cap);
    }
    if (field_follows(p, '.')) {
        const char* f = p + 1;
        p = skip_digits(f);
        c->nanos = fraction_nanos(f, p);
    }
    return p;
}

// A time literal: hours were read; p is at the `:` after them. Minutes, optional seconds and
// fraction, then an optional AM or PM in any letter case.
static Value read_time(const char* hours_from, const char* p, bool negative, const char** end) {
    Clock c{};
    c.hours = digits_capped(hours_from, p, TIME_FIELD_CAP);
    const char* m = p + 1;
    p = skip_digits(m);
    c.minutes = digits_capped(m, p, TIME_FIELD_CAP);
    p = read_seconds(p, &c, TIME_FIELD_CAP);
    char half = static_cast<char>(*p | 0x20);
    if ((half == 'a' || half == 'p') && (p[1] | 0x20) == 'm') {
        if (half == 'a' && c.hours == 12) c.hours = 0;
        if (half == 'p' && c.hours <= 11) c.hours += 12;
        p += 2;
    }
    *end = p;
    uint64_t secs = c.hours * 3600 + c.minutes * 60 + c.seconds;
    // A time is seconds plus a non-negative fraction: -1.5 seconds is -2 seconds and 0.5.
    if (negative && c.nanos > 0) return make_time(signed_value(secs + 1, true), 1000000000 - c.nanos);
    return make_time(signed_value(secs, negative), c.nanos);
}

// ---- dates ------------------------------------------------------------------------------

static const char* const month_names[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};

// The month (1 to 12) named by the first three letters at p, any letter case; 0 when none.
static unsigned month_of(const char* p) {
    for (unsigned m = 0; m < 12; m++) {
        const char* name = month_names[m];
        if ((p[0] | 0x20) == name[0] && (p[1] | 0x20) == name[1] && (p[2] | 0x20) == name[2]) return m + 1;
    }
    return 0;
}

// The optional part after a date's year: `/` or `T`, a time of day hours[:minutes[:seconds]]
// [.fraction], then an optional zone sign hours[:minutes], then an optional Z.
static const char* read_time_of_day(const char* p, Value* date) {
    if (!((*p == '/' || *p == 'T') && scan_is_digit(p[1]))) return p;
    Clock c{};
    const char* h = p + 1;
    p = skip_digits(h);
    c.hours = digits_capped(h, p, DAY_HOURS_CAP);
    if (field_follows(p, ':')) {
        const char* m = p + 1;
        p = skip_digits(m);
        c.minutes = digits_capped(m, p, DAY_FIELD_CAP);
    }
    p = read_seconds(p, &c, DAY_FIELD_CAP);  // seconds only after minutes: no `:` is left otherwise
    date->date.has_time = true;
    date->date.secs = static_cast<int32_t>(c.hours * 3600 + c.minutes * 60 + c.seconds);
    date->date.nanos = c.nanos;
    if ((*p == '+' || *p == '-') && scan_is_digit(p[1])) {
        bool negative = *p == '-';
        const char* zh = p + 1;
        p = skip_digits(zh);
        int64_t minutes = static_cast<int64_t>(digits_capped(zh, p, DAY_FIELD_CAP)) * 60;
        if (field_follows(p, ':')) {
            const char* zm = p + 1;
            p = skip_digits(zm);
            minutes += static_cast<int64_t>(digits_capped(zm, p, DAY_FIELD_CAP));
        }
        date->date.zone = static_cast<int32_t>(negative ? -minutes : minutes);
    }
    if ((*p | 0x20) == 'z') p++;
    return p;
}

static Value make_date(int64_t year, int64_t month, int64_t day) {
    Value v{};
    v.type = TYPE_DATE;
    v.date.day = days_from_civil(year, month, day);
    return v;
}

// Day first with a month name: p is at the separator after the day, a letter follows. The
// year is read only when the month word has exactly three letters. False when the letters
// name no month.
static bool read_named_date(const char* day_from, const char* p, const char** end, Value* out) {
    const char* word = p + 1;
    const char* q = word;
    while (scan_is_letter(*q)) q++;
    if (q - word < 3) return false;
    unsigned month = month_of(word);
    if (!month) return false;
    uint64_t year = 0;
    if (q - word == 3 && (*q == '-' || *q == '/') && scan_is_digit(q[1])) {
        const char* y = q + 1;
        q = skip_digits(y);
        year = digits_capped(y, q, YEAR_CAP);
    }
    uint64_t day = digits_capped(day_from, p, DAY_FIELD_CAP);
    *out = make_date(static_cast<int64_t>(year), month, static_cast<int64_t>(day));
    *end = read_time_of_day(q, out);
    return true;
}

// Year first: year, separator, month, `-`, day. False when the second separator is not a `-`
// followed by a digit.
static bool read_numeric_date(const char* year_from, const char* p, bool negative, const char** end,
                              Value* out) {
    const char* m = p + 1;
    const char* m_end = skip_digits(m);
    if (!(*m_end == '-' && scan_is_digit(m_end[1]))) return false;
    const char* d = m_end + 1;
    const char* q = skip_digits(d);
    int64_t year = static_cast<int64_t>(digits_capped(year_from, p, YEAR_CAP));
    *out = make_date(negative ? -year : year, static_cast<int64_t>(digits_capped(m, m_end, DAY_FIELD_CAP)),
                     static_cast<int64_t>(digits_capped(d, q, DAY_FIELD_CAP)));
    *end = read_time_of_day(q, out);
    return true;
}

// ---- tuples and pairs -------------------------------------------------------------------

// Dot-separated components from `from`: each clamped to 0..255, an empty one read as 0, those
// past the tenth skipped; three or fewer get 255 in the fourth byte.
static Value read_tuple(const char* from, bool negative, const char** end) {
    Value v{};
    v.type = TYPE_TUPLE;
    int count = 0;
    const char* p = skip_digits(from);
    v.tuple[count++] = negative ? 0 : static_cast<uint8_t>(digits_capped(from, p, 255));
    while (*p == '.') {
        const char* c = p + 1;
        p = skip_digits(c);
        if (count < LIMIT_TUPLE) v.tuple[count++] = static_cast<uint8_t>(digits_capped(c, p, 255));
    }
    if (count <= 3) v.tuple[3] = 255;
    v.tuple_len = static_cast<uint8_t>(count);
    *end = p;
    return v;
}

// p is at the `x`: y is an optional sign, digits and an optional fraction, rounded half away
// from zero.
static Value read_pair(int64_t x, const char* p, const char** end) {
    const char* from = p + 1;
    const char* q = from;
    if (*q == '+' || *q == '-') q++;
    q = skip_digits(q);
    if (*q == '.') q = skip_digits(q + 1);
    *end = q;
    return make_pair(x, round_half_away(text_to_double(from, q)));
}

// ---- dispatch ---------------------------------------------------------------------------

bool scan_number(const char** cursor, Value* out) {
    const char* start = *cursor;
    const char* p = start;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!scan_is_digit(*p)) {
        if (*p == '.' && scan_is_digit(p[1])) {
            *out = read_decimal(start, cursor);
            return true;
        }
        // A sign before money, as mold writes negative amounts.
        if (*p == '$' && p != start) return read_money(p + 1, negative, cursor, out);
        return false;
    }
    const char* digits = p;
    p = skip_digits(p);
    const char* after = p;
    switch (*p) {
        case ':':
            *out = read_time(digits, p, negative, cursor);
            return true;
        case '-':
        case '/':
            if (scan_is_letter(p[1]) && read_named_date(digits, p, cursor, out)) return true;
            if (scan_is_digit(p[1]) && read_numeric_date(digits, p, negative, cursor, out)) return true;
            break;
        case '.':
            if (*skip_digits(p + 1) == '.') {
                *out = read_tuple(digits, negative, cursor);
            } else {
                *out = read_decimal(start, cursor);
            }
            return true;
        case 'e':
        case 'E':
            if (scan_is_digit(p[1]) || ((p[1] == '+' || p[1] == '-') && scan_is_digit(p[2]))) {
                *out = read_decimal(start, cursor);
                return true;
            }
            break;
        case 'x':
        case 'X':
            if (scan_is_digit(p[1]) || p[1] == '.' || p[1] == '+' || p[1] == '-') {
                *out = read_pair(signed_value(scan_digit_run(digits, after), negative), p, cursor);
                return true;
            }
            break;
        default:
            break;
    }
    *out = make_integer(signed_value(scan_digit_run(digits, after), negative));
    *cursor = after;
    return true;
}
