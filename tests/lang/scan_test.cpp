// Scanner facts that mold does not show: cell fields, path element kinds, constructed values,
// initial capacities, token bounds, nesting far deeper than the machine stack allows, and blocks
// gathered through the scanner's scratch area.
#include "lang/scan.h"

#include <gtest/gtest.h>

#include <string>

#include "core/intern.h"
#include "core/memory.h"
#include "core/series.h"
#include "lang/load.h"

static Value scan_text(const char* text) {
    memory_init();
    const char* cursor = text;
    return scan_value(&cursor);
}

static std::string text_of(const Value& v) { return std::string(series_text(v.series), v.series->length); }

TEST(Scan, TuplesFromTextKeepFullAlphaInTheFourthByte) {
    Value colour = scan_text("#FF8000");
    ASSERT_EQ(colour.type, TYPE_TUPLE);
    EXPECT_EQ(colour.tuple_len, 3);
    EXPECT_EQ(colour.tuple[3], 255);
    Value dotted = scan_text("1.2.3");
    EXPECT_EQ(dotted.tuple_len, 3);
    EXPECT_EQ(dotted.tuple[3], 255);
    Value four = scan_text("1.2.3.4");
    EXPECT_EQ(four.tuple_len, 4);
    EXPECT_EQ(four.tuple[3], 4);
}

TEST(Scan, TimeDateAndMoneyFields) {
    Value t = scan_text("1:02:03.5");
    EXPECT_EQ(t.time.secs, 3723);
    EXPECT_EQ(t.time.nanos, 500000000);
    Value d = scan_text("1-Jan-2011/16:39:07-8:00");
    ASSERT_EQ(d.type, TYPE_DATE);
    EXPECT_TRUE(d.date.has_time);
    EXPECT_EQ(d.date.secs, 16 * 3600 + 39 * 60 + 7);
    EXPECT_EQ(d.date.zone, -480);
    EXPECT_EQ(d.date.day, scan_text("2011-01-01").date.day);
    EXPECT_FALSE(scan_text("2011-01-01").date.has_time);
    EXPECT_EQ(scan_text("$1.23456").money, 12346);
    EXPECT_EQ(scan_text("$1.00005").money, 10001);  // half away from the written digits
    EXPECT_EQ(scan_text("-$0.00005").money, -1);
}

TEST(Scan, ConstructionsAreValuesNotWords) {
    EXPECT_EQ(scan_text("#[none]").type, TYPE_NONE);
    Value t = scan_text("#[true]");
    EXPECT_EQ(t.type, TYPE_LOGIC);
    EXPECT_TRUE(t.logic);
    Value f = scan_text("#[false]");
    EXPECT_EQ(f.type, TYPE_LOGIC);
    EXPECT_FALSE(f.logic);
    EXPECT_EQ(scan_text("#[unset]").type, TYPE_UNSET);
    // An unset value ends a block like a closer does, so loading stops there.
    Value block = load_text("1 #[unset] 2", nullptr);
    EXPECT_EQ(block.series->length, 1u);
}

TEST(Scan, PathElementKinds) {
    Value path = scan_text("a/b/:c/'d/-3");
    ASSERT_EQ(path.type, TYPE_PATH);
    ASSERT_EQ(path.series->length, 5u);
    const TypeId kinds[] = {TYPE_WORD, TYPE_WORD, TYPE_GET_WORD, TYPE_LIT_WORD, TYPE_INTEGER};
    for (int i = 0; i < 5; i++) EXPECT_EQ(path.series->cells[i].type, kinds[i]) << i;
    EXPECT_STREQ(path.series->cells[2].word.sym->text, "c");
    EXPECT_EQ(path.series->cells[4].integer, -3);
    EXPECT_EQ(scan_text("'a/b").type, TYPE_LIT_PATH);
    EXPECT_EQ(scan_text(":a/b").type, TYPE_GET_PATH);
    Value set = scan_text("a/b:");
    EXPECT_EQ(set.type, TYPE_SET_PATH);
    EXPECT_STREQ(set.series->cells[1].word.sym->text, "b");
}

TEST(Scan, WordShapes) {
    struct Case {
        const char* text;
        TypeId type;
        const char* name;
    } cases[] = {
        {"'a", TYPE_LIT_WORD, "a"},     {"'a:", TYPE_SET_WORD, "a"},    {":a", TYPE_GET_WORD, "a"},
        {":a:", TYPE_SET_WORD, "a"},    {"::a", TYPE_WORD, "::a"},      {"::a:", TYPE_SET_WORD, "::a"},
        {"/local", TYPE_REFINEMENT, "local"}, {"/_x", TYPE_REFINEMENT, "_x"}, {"//", TYPE_WORD, "//"},
        {"a:", TYPE_SET_WORD, "a"},     {"'", TYPE_WORD, "'"},          {":", TYPE_WORD, ":"},
        {"\xE9t\xE9", TYPE_WORD, "\xE9t\xE9"}, {"}", TYPE_WORD, "}"},
    };
    for (const Case& c : cases) {
        Value v = scan_text(c.text);
        EXPECT_EQ(v.type, c.type) << c.text;
        if (is_any_word(v.type)) {
            EXPECT_STREQ(v.word.sym->text, c.name) << c.text;
        }
    }
}

TEST(Scan, InitialCapacities) {
    EXPECT_EQ(scan_text("\"ab\"").series->capacity, 32u);
    EXPECT_EQ(scan_text("{ab}").series->capacity, 32u);
    EXPECT_EQ(scan_text("#{0102}").series->capacity, 16u);
    EXPECT_EQ(scan_text("64#{QUJD}").series->capacity, 64u);
    EXPECT_EQ(scan_text("%abc").series->capacity, 3u);
}

TEST(Scan, TokenBounds) {
    std::string long_word(600, 'w');
    Value word = scan_text(long_word.c_str());
    EXPECT_EQ(word.word.sym->length, 510u);
    Value file = scan_text(("%" + long_word).c_str());
    EXPECT_EQ(file.series->length, 510u);
    Value issue = scan_text(("#" + long_word).c_str());
    EXPECT_EQ(issue.series->length, 60u);
    Value construct = scan_text(("#[" + long_word + "]").c_str());
    EXPECT_EQ(construct.series->length, 30u);
    // A url keeps its whole token; only the test for "://" is bounded.
    Value url = scan_text(("http://" + long_word).c_str());
    EXPECT_EQ(url.type, TYPE_URL);
    EXPECT_EQ(url.series->length, 607u);
    Value late = scan_text((long_word + "://x").c_str());
    EXPECT_EQ(late.type, TYPE_WORD);
    // The rest of a cut token is dropped, not read as the next value.
    Value block = load_text(("#" + std::string(70, 'w') + " 1").c_str(), nullptr);
    EXPECT_EQ(block.series->length, 2u);
}

TEST(Scan, CursorAtClosersAndTheEnd) {
    memory_init();
    const char* text = "  ) x";
    const char* cursor = text;
    EXPECT_EQ(scan_value(&cursor).type, TYPE_UNSET);
    EXPECT_EQ(cursor, text + 3);
    const char* end = "  ; only a comment";
    cursor = end;
    EXPECT_EQ(scan_value(&cursor).type, TYPE_UNSET);
    EXPECT_EQ(*cursor, 0);
}

TEST(Scan, NestingDeeperThanTheMachineStack) {
    const int depth = 200000;  // far past what a recursive reader survives on an 8 MB stack
    std::string text(depth, '[');
    Value v = scan_text(text.c_str());
    int levels = 1;
    while (v.series->length == 1 && v.series->cells[0].type == TYPE_BLOCK) {
        v = v.series->cells[0];
        levels++;
    }
    EXPECT_EQ(levels, depth);
}

TEST(Scan, EscapesInStrings) {
    EXPECT_EQ(text_of(scan_text("\"^(41)^(tab)^(TAB)^(7E)^(100)\"")), std::string("A\t\t~\0", 5));
    EXPECT_EQ(text_of(scan_text("\"^(nope)\"")), "(nope)");
    EXPECT_EQ(text_of(scan_text("\"^@^_^a^z^~\"")), std::string("\0\x1f\x01\x1a\x7f", 5));
    EXPECT_EQ(text_of(scan_text("{a{b}^}c}")), "a{b}}c");
}

// Blocks are gathered in a shared scratch area and copied out when they close: each one must
// end up with its own storage, in the place it was opened, also after a block big enough to
// make the scanner let its scratch go.
TEST(Scan, BlocksReadThroughTheScratchStayApart) {
    memory_init();
    Value v = load_text("[a [b c] (d) e] [f]", nullptr);
    ASSERT_EQ(v.series->length, 2u);
    Value first = v.series->cells[0], second = v.series->cells[1];
    ASSERT_EQ(first.series->length, 4u);
    EXPECT_EQ(first.series->cells[1].type, TYPE_BLOCK);
    EXPECT_EQ(first.series->cells[2].type, TYPE_PAREN);
    EXPECT_EQ(first.series->cells[1].series->length, 2u);
    series_append_value(first.series, make_integer(1));
    ASSERT_EQ(second.series->length, 1u);
    EXPECT_STREQ(second.series->cells[0].word.sym->text, "f");

    std::string big = "[";
    for (int i = 0; i < 20000; i++) big += "x ";
    Value huge = scan_text((big + "]").c_str());
    EXPECT_EQ(huge.series->length, 20000u);
    Value after = scan_text("[[1 2] 3]");
    ASSERT_EQ(after.series->length, 2u);
    EXPECT_EQ(after.series->cells[0].series->length, 2u);
    EXPECT_EQ(after.series->cells[1].integer, 3);
}
