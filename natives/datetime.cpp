// Dates and times: the clock, dates from blocks, times from numbers and blocks. Day numbers
// count from 1-Jan-1970 in the proleptic Gregorian calendar, negative before it.
#include "natives/datetime.h"

#include <cmath>
#include <ctime>

#include "core/series.h"
#include "natives/arith.h"

// Builds date and time values from the clock, from blocks and from numbers. For the clock, an
// instant is broken down into calendar fields, in local time and again in UTC to derive the zone,
// and the refinements then choose which part to return. Blocks are read cell by cell as numbers.
// An unusable block makes date_from_block return false, while datetime_time_from_block answers
// with a zero time.
static constexpr int64_t SECONDS_PER_DAY = 86400;

// The value starts zeroed, so the date has no time and no zone until a caller fills them in. Day 0
// is 1-Jan-1970.
Value datetime_date_from_days(int64_t n) {
    Value v{};
    v.type = TYPE_DATE;
    v.date.day = n;
    return v;
}

// ---- now ---------------------------------------------------------------------------------

enum { NOW_YEAR, NOW_MONTH, NOW_DAY, NOW_TIME, NOW_ZONE, NOW_DATE, NOW_WEEKDAY, NOW_YEARDAY, NOW_PRECISE, NOW_UTC };

// One breakdown of the clock into calendar fields.
struct ClockFields {
    int64_t year;
    unsigned month;    // 1 .. 12
    int64_t mday;      // 1 .. 31 (0 when the breakdown failed)
    int64_t secs;      // seconds since midnight
    int weekday;       // 0 = Sunday
    int yearday;       // 0-based
    int64_t day;       // day number
};

static ClockFields break_down(time_t t, bool utc) {
    struct tm tm {};
    // These values stand when the breakdown fails; the month is still within 1 .. 12, so the day
    // number below can be computed either way.
    ClockFields f{1900, 1, 0, 0, 0, 0, 0};
    if ((utc ? gmtime_r(&t, &tm) : localtime_r(&t, &tm)) != nullptr) {
        f.year = static_cast<int64_t>(tm.tm_year) + 1900;
        f.month = static_cast<unsigned>(tm.tm_mon + 1);
        f.mday = tm.tm_mday;
        f.secs = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
        f.weekday = tm.tm_wday;
        f.yearday = tm.tm_yday;
    }
    f.day = days_from_civil(f.year, f.month, f.mday);
    return f;
}

Value datetime_now_at(int64_t epoch_seconds, const Value* refinements, int count) {
    // A refinement beyond count reads as not set, so a short argument array is fine. The position
    // in the NOW_ enum is the argument index, so the two orders must stay in step.
    auto set = [refinements, count](int k) { return k < count && is_true(refinements[k]); };
    time_t t = static_cast<time_t>(epoch_seconds);
    bool utc = set(NOW_UTC);
    ClockFields local = break_down(t, utc);
    int64_t zone_minutes = 0;
    if (!utc) {
        ClockFields universal = break_down(t, true);
        // Day numbers are included so that a zone crossing midnight comes out right: local 1:00 on
        // day 100 against 23:00 on day 99 gives 8643600 - 8636400 = 7200 seconds, or 120 minutes.
        int64_t difference = (local.day * SECONDS_PER_DAY + local.secs) - (universal.day * SECONDS_PER_DAY + universal.secs);
        zone_minutes = difference / 60;
    }
    // The tests run in a fixed order and the first refinement set wins, so year beats month when
    // both are given.
    if (set(NOW_YEAR)) return make_integer(local.year);
    if (set(NOW_MONTH)) return make_integer(local.month);
    if (set(NOW_DAY)) return make_integer(local.mday);
    // The C library counts Sunday as 0; the result runs from Monday 1 to Sunday 7.
    if (set(NOW_WEEKDAY)) return make_integer(local.weekday == 0 ? 7 : local.weekday);
    if (set(NOW_YEARDAY)) return make_integer(local.yearday + 1);
    if (set(NOW_ZONE)) return make_time(zone_minutes * 60, 0);
    if (set(NOW_TIME)) return make_time(local.secs, 0);
    Value d = datetime_date_from_days(local.day);
    if (set(NOW_DATE)) return d;
    d.date.secs = static_cast<int32_t>(local.secs);
    d.date.zone = static_cast<decltype(d.date.zone)>(zone_minutes);
    d.date.has_time = true;
    return d;
}

void n_now(Value* result, Value* args, int count) {
    *result = datetime_now_at(static_cast<int64_t>(time(nullptr)), args, count);
}

// ---- dates and times from other values ---------------------------------------------------

bool date_from_block(const Value& block, Value* out) {
    // The result is built in a local value and stored only on success, so a false return leaves
    // *out untouched.
    if (block.type != TYPE_BLOCK && block.type != TYPE_PAREN) return false;
    uint32_t n = series_remaining(block);
    if (n < 3 || n > 5) return false;
    const Value* cells = block.series->cells + block.index;
    int64_t first = arith_element_number(cells[0]);
    int64_t month = arith_element_number(cells[1]);
    int64_t third = arith_element_number(cells[2]);
    if (month < 1 || month > 12) return false;
    // A first number above 99 can't be a day, so it is taken as the year: [2024 5 17] and [17 5
    // 2024] give the same date. A year up to 99 must therefore come third.
    bool year_first = first > 99;
    int64_t year = year_first ? first : third;
    int64_t day = year_first ? third : first;
    if (year < 0 || year > 9999) return false;
    Value d = datetime_date_from_days(days_from_civil(year, month, day));
    if (n >= 4) {
        if (cells[3].type != TYPE_TIME) return false;
        d.date.secs = static_cast<int32_t>(cells[3].time.secs);
        d.date.has_time = true;
    }
    if (n == 5) {
        if (cells[4].type != TYPE_TIME) return false;
        // The zone is written as a time but stored in minutes: 2:00 is 7200 seconds, kept as 120.
        d.date.zone = static_cast<decltype(d.date.zone)>(cells[4].time.secs / 60);
    }
    *out = d;
    return true;
}

Value datetime_time_from_decimal(double d) {
    // Rounding down rather than toward zero keeps the fraction non-negative: -1.25 becomes -2
    // seconds plus 750000000 nanoseconds.
    double whole = std::floor(d);
    int64_t nanos = round_half_away((d - whole) * 1e9);
    int64_t secs = arith_trunc(whole);
    if (nanos >= 1000000000) {  // a fraction that rounds up to a whole second carries
        nanos -= 1000000000;
        secs = arith_wrap_add(secs, 1);
    }
    return make_time(secs, static_cast<int32_t>(nanos));
}

// Hours, minutes and seconds are summed with wrapping arithmetic, so huge numbers wrap instead of
// overflowing: [1 30 15] gives 3600 + 1800 + 15 = 5415 seconds. Elements after the third are
// ignored.
Value datetime_time_from_block(const Value& block) {
    if ((block.type != TYPE_BLOCK && block.type != TYPE_PAREN) || series_remaining(block) < 3) return make_time(0, 0);
    const Value* cells = block.series->cells + block.index;
    int64_t secs = arith_wrap_add(arith_wrap_add(arith_wrap_mul(arith_element_number(cells[0]), 3600),
                                                 arith_wrap_mul(arith_element_number(cells[1]), 60)),
                                  arith_element_number(cells[2]));
    return make_time(secs, 0);
}
