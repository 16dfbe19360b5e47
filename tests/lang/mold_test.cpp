// Mold of cells that no script can build but a corrupt boot image could: every field at the
// end of its range still molds to text, without undefined arithmetic.
#include "lang/mold.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/memory.h"

TEST(Mold, DateWithTheMostNegativeZone) {
    memory_init();
    Value d{};
    d.type = TYPE_DATE;
    d.date.day = 0;
    d.date.secs = 3600;
    d.date.has_time = true;
    d.date.zone = INT32_MIN;
    EXPECT_EQ(mold_text(d, true), "1-Jan-1970/1:00-35791394:08");
}
