// Path selection and stores on images and structs, which no script can make yet: pixels as
// tuples, the size words, the bounds, and the struct dispatch before the external-library unit
// is linked in.
#include "lang/path.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "core/state.h"

namespace {

Value word(const char* name) { return make_word_text(TYPE_WORD, name); }

Value tuple3(uint8_t a, uint8_t b, uint8_t c) {
    Value t = make_tuple4(a, b, c, 0);
    t.tuple_len = 3;
    return t;
}

// Runs f with a trap active; the id it raised, or "" when it returned.
template <typename F>
std::string raised_by(F f) {
    int saved = g.trap_depth;
    g.trap_depth = 1;
    std::string id;
    try {
        f();
    } catch (const Unwind&) {
        id = g.error.id;
    }
    g.trap_depth = saved;
    return id;
}

}  // namespace

TEST(PathImage, SizeWordsAndPixels) {
    Value img = make_image(3, 2);
    Value size = path_select(img, word("size"));
    EXPECT_EQ(size.pair.x, 3);
    EXPECT_EQ(size.pair.y, 2);
    EXPECT_EQ(path_select(img, word("WIDTH")).integer, 3);
    EXPECT_EQ(path_select(img, word("height")).integer, 2);

    Value first = path_select(img, make_integer(1));
    EXPECT_EQ(first.type, TYPE_TUPLE);
    EXPECT_EQ(first.tuple_len, 4);  // a fresh image is black and opaque: 0.0.0.0
}

TEST(PathImage, StoresATupleIntoAPixel) {
    Value img = make_image(3, 2);
    path_store(img, nullptr, nullptr, make_integer(6), make_tuple4(1, 2, 3, 4));
    const uint8_t* last = img.image->pixels + 5 * 4;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last), 4), std::string("\1\2\3\4", 4));

    // A three-component tuple stores transparency 0; a pixel with transparency 255 reads as
    // a three-component tuple.
    img.image->pixels[3] = 255;
    path_store(img, nullptr, nullptr, make_integer(2), tuple3(9, 8, 7));
    Value second = path_select(img, make_integer(2));
    EXPECT_EQ(second.tuple_len, 4);
    EXPECT_EQ(second.tuple[0], 9);
    EXPECT_EQ(second.tuple[3], 0);
    Value first = path_select(img, make_integer(1));
    EXPECT_EQ(first.tuple_len, 3);
}

TEST(PathImage, OutsideThePixelsIsOutOfRange) {
    Value img = make_image(3, 2);
    EXPECT_EQ(raised_by([&] { path_select(img, make_integer(0)); }), "out-of-range");
    EXPECT_EQ(raised_by([&] { path_select(img, make_integer(7)); }), "out-of-range");
    EXPECT_EQ(raised_by([&] { path_select(img, word("depth")); }), "out-of-range");
    EXPECT_EQ(raised_by([&] { path_store(img, nullptr, nullptr, make_integer(7), tuple3(1, 1, 1)); }), "out-of-range");
}
