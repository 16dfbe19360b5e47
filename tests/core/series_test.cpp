// Series storage: growth by doubling and the text terminator, which scripts cannot observe.
#include "core/series.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"

TEST(Series, CapacityZeroBecomesOneAndDoubles) {
    memory_init();
    Series* s = series_new(KIND_VALUES, 0);
    EXPECT_EQ(s->capacity, 1u);
    uint32_t seen[6];
    for (int i = 0; i < 5; i++) {
        series_append_value(s, make_integer(i));
        seen[i] = s->capacity;
    }
    EXPECT_EQ(seen[1], 2u);  // 2nd element
    EXPECT_EQ(seen[2], 4u);  // 3rd element
    EXPECT_EQ(seen[4], 8u);  // 5th element
    EXPECT_EQ(s->cells[4].integer, 4);
}

// Large value storage moves to an uncleared block: the cells in use are copied, the rest must
// read as none, and a cell taken from the series itself is appended intact.
TEST(Series, LargeGrowthKeepsCellsAndClearsTheRest) {
    memory_init();
    Series* s = series_new(KIND_VALUES, 1);
    const uint32_t n = 100000;  // several moves past the large-storage size
    for (uint32_t i = 0; i < n; i++) series_append_value(s, make_integer(i));
    for (uint32_t i = 0; i < n; i += 997) ASSERT_EQ(s->cells[i].integer, i);
    for (uint32_t i = n; i < s->capacity; i++) ASSERT_EQ(s->cells[i].type, TYPE_NONE) << i;
    while (s->length < s->capacity) series_append_value(s, make_integer(0));
    series_append_value(s, s->cells[7]);  // grows while the source cell lives in the old block
    EXPECT_EQ(s->cells[s->length - 1].integer, 7);
    EXPECT_EQ(s->cells[s->length].type, TYPE_NONE);
}

TEST(Series, TextStaysTerminatedThroughInsertAndRemove) {
    memory_init();
    Series* s = series_new(KIND_TEXT, 2);
    series_append_text(s, "abcdef");
    series_insert_byte(s, 0, 'X');
    EXPECT_STREQ(series_text(s), "Xabcdef");
    series_remove(s, 2, 100);
    EXPECT_STREQ(series_text(s), "Xa");
    series_remove(s, 5, 1);  // past the end: nothing happens
    series_remove(s, 0, 0);
    EXPECT_EQ(s->length, 2u);
    series_insert_byte(s, 99, 'Z');  // clamped to the end
    EXPECT_STREQ(series_text(s), "XaZ");
}

// A short series grows inside the block the collector rounded it up to: what was in the rest of
// that block must not show through as room past the length.
TEST(Series, GrowthInsideItsBlockClearsTheNewRoom) {
    memory_init();
    // Bytes keep storage of their own (short text lives in its record's block, below).
    for (SeriesKind kind : {KIND_BYTES}) {
        Series* s = series_new(kind, 1);
        size_t block = mem_usable_bytes(s->bytes);
        size_t storage = 1;
        ASSERT_GE(block, 8u);
        memset(s->bytes + storage, 0xAB, block - storage);  // stale bytes, as a reused block may hold
        uint8_t* before = s->bytes;
        series_ensure(s, 4);
        EXPECT_EQ(s->bytes, before);
        EXPECT_EQ(s->capacity, 4u);
        for (uint32_t i = 1; i < s->capacity + (kind == KIND_TEXT); i++) EXPECT_EQ(s->bytes[i], 0) << i;
        series_append_bytes(s, "wxyz", 4);
        EXPECT_EQ(memcmp(s->bytes, "wxyz", 4), 0);
        series_append_bytes(s, "long enough to move", 19);
        EXPECT_EQ(memcmp(s->bytes, "wxyzlong enough to move", 23), 0);
    }
}

TEST(Series, ShortTextAndBlocksLiveInTheirRecordsBlockUntilTheyGrow) {
    memory_init();
    Series* text = series_new(KIND_TEXT, 5);
    EXPECT_EQ(text->bytes, reinterpret_cast<uint8_t*>(text + 1));
    series_append_bytes(text, "hello", 5);
    series_append_bytes(text, ", world", 7);
    EXPECT_NE(text->bytes, reinterpret_cast<uint8_t*>(text + 1));
    EXPECT_STREQ(reinterpret_cast<char*>(text->bytes), "hello, world");
    for (uint32_t i = text->length; i <= text->capacity; i++) EXPECT_EQ(text->bytes[i], 0) << i;

    Series* block = series_new(KIND_VALUES, 3);
    EXPECT_EQ(block->bytes, reinterpret_cast<uint8_t*>(block + 1));
    for (int i = 0; i < 40; i++) series_append_value(block, make_integer(i));
    for (int i = 0; i < 40; i++) EXPECT_EQ(block->cells[i].integer, i);
    for (uint32_t i = block->length; i < block->capacity; i++) EXPECT_EQ(block->cells[i].type, TYPE_NONE) << i;

    // Past the limit, and for bytes, storage is a block of its own.
    Series* long_text = series_new(KIND_TEXT, 1000);
    EXPECT_NE(long_text->bytes, reinterpret_cast<uint8_t*>(long_text + 1));
    Series* bytes = series_new(KIND_BYTES, 5);
    EXPECT_NE(bytes->bytes, reinterpret_cast<uint8_t*>(bytes + 1));
}

TEST(Series, InsertSpanMovesTail) {
    memory_init();
    Series* s = series_new(KIND_VALUES, 1);
    for (int i = 0; i < 3; i++) series_append_value(s, make_integer(i));
    Value two[2] = {make_integer(10), make_integer(11)};
    series_insert_span(s, 1, two, 2);
    ASSERT_EQ(s->length, 5u);
    int64_t want[] = {0, 10, 11, 1, 2};
    for (int i = 0; i < 5; i++) EXPECT_EQ(s->cells[i].integer, want[i]);
}

// Appends of up to 16 bytes copy two words of a width by length, overlapping in the middle:
// every length across the width boundaries must land exactly, after what was there, and keep
// text terminated.
TEST(Series, AppendBytesOfEveryShortLength) {
    memory_init();
    const char source[] = "0123456789abcdefghijklmnopqrstu";
    for (uint32_t n = 0; n <= 20; n++) {
        Series* s = series_new(KIND_TEXT, 4);
        series_append_text(s, "<");
        series_append_bytes(s, source, n);
        char want[32] = "<";
        memcpy(want + 1, source, n);
        ASSERT_EQ(s->length, n + 1) << n;
        EXPECT_STREQ(series_text(s), want) << n;
    }
}
