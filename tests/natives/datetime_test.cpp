// `now` at fixed instants in fixed zones: a script cannot choose the clock's reading, so the
// weekday, day-of-year and zone rules are checked here on known days.
#include "natives/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// Cells for the refinements of `now`: /year /month /day /time /zone /date /weekday /yearday
// /precise /utc.
enum { YEAR, MONTH, DAY, TIME, ZONE, DATE, WEEKDAY, YEARDAY, PRECISE, UTC, CELLS };

static Value now_with(int64_t instant, int refinement = -1) {
    Value cells[CELLS] = {};
    if (refinement >= 0) cells[refinement] = make_logic(true);
    return datetime_now_at(instant, cells, CELLS);
}

static int64_t instant_of(int64_t year, unsigned month, unsigned day, int64_t seconds) {
    return days_from_civil(year, month, day) * 86400 + seconds;
}

static void use_zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

TEST(Now, WeekdayRunsFromMondayToSunday) {
    use_zone("UTC0");
    EXPECT_EQ(now_with(instant_of(2024, 1, 7, 43200), WEEKDAY).integer, 7);  // a Sunday
    EXPECT_EQ(now_with(instant_of(2024, 1, 8, 43200), WEEKDAY).integer, 1);  // a Monday
    EXPECT_EQ(now_with(0, WEEKDAY).integer, 4);                               // 1-Jan-1970, a Thursday
}

TEST(Now, YeardayCountsFromOne) {
    use_zone("UTC0");
    EXPECT_EQ(now_with(instant_of(2024, 1, 1, 0), YEARDAY).integer, 1);
    EXPECT_EQ(now_with(instant_of(2024, 12, 31, 0), YEARDAY).integer, 366);
}

TEST(Now, ZoneEastOfUtcWithHalfHours) {
    use_zone("IST-5:30");
    int64_t t = instant_of(2024, 1, 1, 20 * 3600);  // 20:00 UTC is 1:30 the next day
    Value zone = now_with(t, ZONE);
    EXPECT_EQ(zone.type, TYPE_TIME);
    EXPECT_EQ(zone.time.secs, 5 * 3600 + 30 * 60);
    Value full = now_with(t);
    EXPECT_EQ(full.type, TYPE_DATE);
    EXPECT_EQ(full.date.day, days_from_civil(2024, 1, 2));
    EXPECT_EQ(full.date.secs, 5400);
    EXPECT_EQ(full.date.zone, 330);
    EXPECT_TRUE(full.date.has_time);
    EXPECT_EQ(full.date.nanos, 0);
    EXPECT_EQ(now_with(t, DAY).integer, 2);
    EXPECT_EQ(now_with(t, TIME).time.secs, 5400);
}

TEST(Now, ZoneWestOfUtcAcrossTheYear) {
    use_zone("EST5");
    int64_t t = instant_of(2024, 1, 1, 2 * 3600);  // 2:00 UTC is 21:00 on 31-Dec-2023
    EXPECT_EQ(now_with(t, ZONE).time.secs, -5 * 3600);
    EXPECT_EQ(now_with(t, YEAR).integer, 2023);
    EXPECT_EQ(now_with(t, MONTH).integer, 12);
    EXPECT_EQ(now_with(t, DAY).integer, 31);
    EXPECT_EQ(now_with(t, YEARDAY).integer, 365);
    EXPECT_EQ(now_with(t, WEEKDAY).integer, 7);
}

TEST(Now, DateHasNoTimeAndNoZone) {
    use_zone("IST-5:30");
    Value d = now_with(instant_of(2024, 3, 1, 23 * 3600), DATE);
    EXPECT_EQ(d.type, TYPE_DATE);
    EXPECT_EQ(d.date.day, days_from_civil(2024, 3, 2));
    EXPECT_EQ(d.date.secs, 0);
    EXPECT_EQ(d.date.zone, 0);
    EXPECT_FALSE(d.date.has_time);
}

TEST(Now, UtcIgnoresTheLocalZone) {
    use_zone("IST-5:30");
    int64_t t = instant_of(2024, 1, 1, 20 * 3600);
    Value cells[CELLS] = {};
    cells[UTC] = make_logic(true);
    Value d = datetime_now_at(t, cells, CELLS);
    EXPECT_EQ(d.date.day, days_from_civil(2024, 1, 1));
    EXPECT_EQ(d.date.secs, 20 * 3600);
    EXPECT_EQ(d.date.zone, 0);
    // Without the /utc cell (the shorter spec) the local reading is taken.
    EXPECT_EQ(datetime_now_at(t, cells, UTC).date.zone, 330);
}

TEST(Now, FirstRefinementInOrderDecides) {
    use_zone("UTC0");
    Value cells[CELLS] = {};
    cells[ZONE] = make_logic(true);
    cells[YEAR] = make_logic(true);
    cells[WEEKDAY] = make_logic(true);
    EXPECT_EQ(datetime_now_at(instant_of(2024, 1, 7, 0), cells, CELLS).integer, 2024);
    cells[YEAR] = make_none();
    EXPECT_EQ(datetime_now_at(instant_of(2024, 1, 7, 0), cells, CELLS).integer, 7);  // weekday before zone
}
