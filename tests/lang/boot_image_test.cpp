// The boot image against the scanner: every boot text built from the image must be, cell by
// cell and field by field, the block loading its text gives; and a corrupt image is reported,
// never read past its end or its name table.
#include "lang/boot_image.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/intern.h"
#include "core/memory.h"
#include "core/series.h"
#include "lang/load.h"
#include "lang/mold.h"
#include "tools/boot_texts.h"

namespace {

// A cell with its series pointer cleared, so that two cells over different series compare.
Value without_series(const Value& v) {
    Value copy = v;
    copy.series = nullptr;
    return copy;
}

// Compares a cell built from the image with the scanned one, recursively: every byte of each
// cell (words name the same symbol), and of each series its kind, line-end flag, length,
// capacity, where its storage lies and all of it. Each series built is recorded in seen: none
// may be shared.
void expect_same(const Value& built, const Value& scanned, std::set<const Series*>* seen, const std::string& where) {
    if (!is_series(built.type) || built.type != scanned.type) {
        EXPECT_EQ(memcmp(&built, &scanned, sizeof(Value)), 0)
            << where << ": " << mold_text(built, true) << " against " << mold_text(scanned, true);
        return;
    }
    Value a_cell = without_series(built), b_cell = without_series(scanned);
    EXPECT_EQ(memcmp(&a_cell, &b_cell, sizeof(Value)), 0) << where << ": the series cells differ";
    const Series* a = built.series;
    const Series* b = scanned.series;
    EXPECT_TRUE(seen->insert(a).second) << where << ": a series is shared";
    EXPECT_EQ(a->line_end, b->line_end) << where;
    ASSERT_EQ(a->kind, b->kind) << where;
    ASSERT_EQ(a->length, b->length) << where;
    ASSERT_EQ(a->capacity, b->capacity) << where;
    auto inline_storage = [](const Series* x) { return x->bytes == reinterpret_cast<const uint8_t*>(x + 1); };
    EXPECT_EQ(inline_storage(a), inline_storage(b)) << where << ": the storage is made another way";
    if (a->kind != KIND_VALUES) {
        size_t bytes = a->capacity + (a->kind == KIND_TEXT ? 1 : 0);
        EXPECT_EQ(memcmp(a->bytes, b->bytes, bytes), 0) << where << ": " << mold_text(built, true);
        return;
    }
    for (uint32_t i = 0; i < a->length; i++) {
        expect_same(a->cells[i], b->cells[i], seen, where + "/" + std::to_string(i + 1));
    }
    EXPECT_EQ(memcmp(a->cells + a->length, b->cells + b->length, sizeof(Value) * (a->capacity - a->length)), 0)
        << where << ": the room past the length differs";
}

// Appends the symbols of the words in a block not in seen, in the order of the text: the order
// scanning it interns them.
void add_new_names(const Value& block, std::set<const Symbol*>* seen, std::vector<const Symbol*>* names) {
    const Series* s = block.series;
    for (uint32_t i = 0; i < s->length; i++) {
        const Value& v = s->cells[i];
        if (is_any_word(v.type) && seen->insert(v.word.sym).second) names->push_back(v.word.sym);
        if (is_any_block(v.type)) add_new_names(v, seen, names);
    }
}

TEST(BootImage, EveryTextBuildsTheBlockItsTextLoadsTo) {
    memory_init();
    BootImageReader reader;
    ASSERT_TRUE(boot_image_open(&reader, boot_image)) << reader.error;
    int texts = 0;
    std::set<const Symbol*> named;
    std::vector<const Symbol*> names;
    for (const BootText* t = boot_texts; t->name; t++, texts++) {
        Value built;
        ASSERT_TRUE(boot_image_load(&reader, t->name, &built)) << t->name << ": " << reader.error;
        Value scanned_whole = load_scan(t->text);
        add_new_names(scanned_whole, &named, &names);
        Value scanned = load_text(t->text, nullptr);
        std::set<const Series*> seen;
        expect_same(built, scanned, &seen, t->name);
        EXPECT_EQ(mold_text(built, true), mold_text(scanned, true)) << t->name;
        // Loading the texts in name order interns each name when scanning them would.
        ASSERT_EQ(reader.interned, names.size()) << t->name;
        for (size_t i = 0; i < names.size(); i++) ASSERT_EQ(reader.symbols[i], names[i]) << t->name << ", name " << i;
    }
    EXPECT_GE(texts, 7);
    EXPECT_EQ(reader.interned, reader.name_count);
    Value none;
    EXPECT_FALSE(boot_image_load(&reader, "99-missing.zv", &none));
    EXPECT_STREQ(reader.error, "holds no text of that name");
    boot_image_close(&reader);
}

// Loads every text of an image; false when the image does not open or a text fails to load.
// Each text that loads must be the block its text loads to.
bool load_every_text(const std::vector<uint8_t>& bytes) {
    BootImageReader reader;
    if (!boot_image_open(&reader, {bytes.data(), static_cast<uint32_t>(bytes.size())})) {
        EXPECT_NE(reader.error, nullptr);
        return false;
    }
    bool all = true;
    for (const BootText* t = boot_texts; t->name; t++) {
        Value built;
        if (boot_image_load(&reader, t->name, &built)) {
            EXPECT_EQ(mold_text(built, true), mold_text(load_text(t->text, nullptr), true)) << t->name;
        } else {
            EXPECT_NE(reader.error, nullptr);
            all = false;
        }
    }
    boot_image_close(&reader);
    return all;
}

// Each cut copy is allocated at its own size, so a read past its end is caught by the
// sanitizers rather than landing in the rest of the image.
TEST(BootImage, TruncatedImageFailsAtEveryCut) {
    memory_init();
    const uint8_t* whole = boot_image.bytes;
    ASSERT_TRUE(load_every_text(std::vector<uint8_t>(whole, whole + boot_image.size)));
    std::vector<uint32_t> cuts = {0, 3, 4, 5, 6, 7, boot_image.size - 2, boot_image.size - 1};
    for (uint32_t step = 1; step < 32; step++) cuts.push_back(boot_image.size / 32 * step);
    for (uint32_t cut : cuts) {
        EXPECT_FALSE(load_every_text(std::vector<uint8_t>(whole, whole + cut))) << "cut at " << cut;
    }
}

// A small image of one name, "a", and one text, "t.zv", whose names end and body are given.
std::vector<uint8_t> small_image(uint8_t names_end, std::vector<uint8_t> body) {
    std::vector<uint8_t> image(BOOT_IMAGE_MAGIC, BOOT_IMAGE_MAGIC + sizeof BOOT_IMAGE_MAGIC);
    image.push_back(BOOT_IMAGE_FORMAT);
    const uint8_t tables[] = {1, 2, 1, 'a', 1, 4, 't', '.', 'z', 'v'};  // the name table, the text count, its name
    image.insert(image.end(), tables, tables + sizeof tables);
    image.push_back(names_end);
    image.push_back(static_cast<uint8_t>(body.size()));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

// The error of loading "t.zv" out of an image (null when it loads), and the block it gives.
const char* small_image_error(const std::vector<uint8_t>& bytes, Value* block) {
    BootImageReader reader;
    if (!boot_image_open(&reader, {bytes.data(), static_cast<uint32_t>(bytes.size())})) return reader.error;
    bool loaded = boot_image_load(&reader, "t.zv", block);
    boot_image_close(&reader);
    return loaded ? nullptr : reader.error;
}

TEST(BootImage, SmallImageLoadsAsItsTextWould) {
    memory_init();
    // [a "bc" 5]: a block (index 0, no line end, 3 cells, room for 8), a word naming "a", a
    // string ("bc", room for 32) and the integer 5 (its payload's first byte is cell byte 8).
    Value block;
    ASSERT_EQ(small_image_error(small_image(1, {TYPE_BLOCK, 0, 0, 3, 8, TYPE_WORD, 0, TYPE_STRING, 0, 0, 2, 32, 'b',
                                                'c', TYPE_INTEGER, 8, 0, 0, 0, 0, 0, 0, 0, 5}),
                                &block),
              nullptr);
    std::set<const Series*> seen;
    expect_same(block, load_text("a \"bc\" 5", nullptr), &seen, "small");
}

// The body of a block holding one plain cell of the given type whose byte `at` is `byte`.
std::vector<uint8_t> one_plain_cell(TypeId type, size_t at, uint8_t byte) {
    std::vector<uint8_t> body = {TYPE_BLOCK, 0, 0, 1, 1, type, static_cast<uint8_t>(at)};
    body.resize(body.size() + at);
    body.back() = byte;
    return body;
}

TEST(BootImage, CorruptSmallImageIsReported) {
    memory_init();
    struct Case {
        const char* what;
        uint8_t names_end;
        std::vector<uint8_t> body;
        const char* error;
    };
    const Case cases[] = {
        {"a word past the name table", 1, {TYPE_BLOCK, 0, 0, 1, 1, TYPE_WORD, 1}, "names a word past its name table"},
        {"names end past the table", 2, {TYPE_BLOCK, 0, 0, 0, 1}, "holds a text past its name table"},
        {"a type beyond the list", 1, {TYPE_BLOCK, 0, 0, 1, 1, TYPE_COUNT}, "holds an unknown type"},
        {"a type that holds a pointer", 1, {TYPE_BLOCK, 0, 0, 1, 1, TYPE_OBJECT, 0}, "holds a type no text makes"},
        {"capacity below the length", 1, {TYPE_BLOCK, 0, 0, 1, 0, TYPE_WORD, 0}, "holds a bad series"},
        {"a huge capacity", 1, {TYPE_BLOCK, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "holds a bad series"},
        {"a line-end flag of 2", 1, {TYPE_BLOCK, 0, 2, 0, 1}, "holds a bad series"},
        {"more cells than bytes", 1, {TYPE_BLOCK, 0, 0, 100, 100, TYPE_WORD, 0}, "ends inside a series"},
        {"a block cut short", 1, {TYPE_BLOCK, 0, 0, 2, 2, TYPE_WORD, 0}, "ends inside a value"},
        {"a number of six bytes", 1, {TYPE_BLOCK, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, "holds a number too large"},
        {"a logic of 2", 1, one_plain_cell(TYPE_LOGIC, offsetof(Value, logic), 2), "holds a bad plain value"},
        {"a date whose time flag is 2", 1, one_plain_cell(TYPE_DATE, offsetof(Value, date.has_time), 2),
         "holds a bad plain value"},
        {"a tuple of 11", 1, one_plain_cell(TYPE_TUPLE, offsetof(Value, tuple_len), 11), "holds a bad plain value"},
        {"a datatype beyond the list", 1, one_plain_cell(TYPE_DATATYPE, offsetof(Value, datatype), TYPE_COUNT),
         "holds a bad plain value"},
        {"a plain value of 32 bytes", 1, {TYPE_BLOCK, 0, 0, 1, 1, TYPE_INTEGER, 32}, "holds a bad plain value"},
        {"a text that is a word", 1, {TYPE_WORD, 0}, "holds a text that is not a block"},
        {"bytes after the block", 1, {TYPE_BLOCK, 0, 0, 0, 1, TYPE_NONE}, "holds bytes after a text's block"},
    };
    for (const Case& c : cases) {
        Value block;
        const char* error = small_image_error(small_image(c.names_end, c.body), &block);
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_STREQ(error, c.error) << c.what;
    }
    std::vector<uint8_t> wrong_format = small_image(1, {TYPE_BLOCK, 0, 0, 0, 1});
    wrong_format[sizeof BOOT_IMAGE_MAGIC] = BOOT_IMAGE_FORMAT + 1;
    Value block;
    EXPECT_STREQ(small_image_error(wrong_format, &block), "is not a boot image of this format");
}

}  // namespace
