// The row lookup by name, the routine of rows whose unit is not built, and cells read by name.
#include "lang/native_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/error.h"
#include "core/intern.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/native_specs.h"

// Cells by name, as the compiler finds them: plain arguments (literal and get ones by their bare
// names), refinement flags and their arguments; a name that only begins or ends like one is not it.
static_assert(native_cell("series 'word :get /part range /only", "series") == 0);
static_assert(native_cell("series 'word :get /part range /only", "word") == 1);
static_assert(native_cell("series 'word :get /part range /only", "get") == 2);
static_assert(native_cell("series 'word :get /part range /only", "/part") == 3);
static_assert(native_cell("series 'word :get /part range /only", "range") == 4);
static_assert(native_cell("series  /only", "/only") == 1);
static_assert(native_cell("value /parts /part", "/part") == 2);
static_assert(native_cell(SPEC_FIND, "/reverse") == 14);

TEST(NativeTableFind, EveryNameFindsItsFirstRow) {
    int repeated = 0;
    for (int row = 0; row < NATIVE_COUNT; row++) {
        int first = 0;
        while (strcmp(native_table[first].name, native_table[row].name) != 0) first++;
        if (first != row) repeated++;
        EXPECT_EQ(native_table_find(native_table[row].name), first) << native_table[row].name;
    }
    EXPECT_EQ(repeated, 1);  // bitset? has a second row; every other name is unique
}

TEST(NativeTableFind, MatchesExactly) {
    EXPECT_EQ(native_table_find("Print"), -1);
    EXPECT_EQ(native_table_find("prin "), -1);
    EXPECT_EQ(native_table_find("pri"), -1);
    EXPECT_EQ(native_table_find(""), -1);
    EXPECT_EQ(native_table_find(nullptr), -1);
}

// Raises with a trap active and reports what was raised.
static RaisedError raise_not_built(Function* current) {
    Function* saved = g.current_native;
    int saved_depth = g.trap_depth;
    g.current_native = current;
    g.trap_depth = 1;
    bool unwound = false;
    try {
        native_not_built(nullptr, nullptr, 0);
    } catch (const Unwind& u) {
        unwound = u.kind == Unwind::ERROR;
    }
    g.current_native = saved;
    g.trap_depth = saved_depth;
    EXPECT_TRUE(unwound);
    return g.error;
}

TEST(NativeNotBuilt, RaisesWithTheNativesName) {
    memory_init();
    Function named{};
    named.name = intern("no-such-native");
    RaisedError e = raise_not_built(&named);
    EXPECT_EQ(e.id, "native-not-implemented");
    EXPECT_TRUE(e.has_text1);
    EXPECT_EQ(e.text1, "no-such-native");

    Function unnamed{};
    EXPECT_EQ(raise_not_built(&unnamed).text1, "?");
}
