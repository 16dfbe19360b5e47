// Every change of a block's cells, of its words' bindings or of its length drops the
// evaluator's decoded form of the block (Series::plan); reading the block, or changing another
// one, keeps it. Each case makes a block `b`, gives it a stand-in plan, runs one expression and
// looks at the plan. No expression walks `b`, so the stand-in is never walked.
#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/boot_image.h"
#include "lang/eval.h"
#include "lang/load.h"
#include "lang/plan.h"

namespace {

struct Case {
    const char* block;       // what b is set to
    const char* expression;  // run once b holds its stand-in plan
};

// c and o are another block and an object for the expressions to use.
const Case writers[] = {
    {"[1 2 3]", "poke b 2 5"},
    {"[1 2 3]", "change next b 5"},
    {"[1 2 3]", "change/part b [7] 2"},
    {"[1 2 3]", "insert b 0"},
    {"[1 2 3]", "insert/dup b 0 2"},
    {"make block! 4", "append b 4"},  // room for it: the append stores the cell in place
    {"[1 2 3]", "append b 4"},
    {"[1 2 3]", "append/only b [4]"},
    {"[1 2 3]", "append b [4 5]"},
    {"[1 2 3]", "remove b"},
    {"[1 2 3]", "clear next b"},
    {"[1 2 3]", "take/last b"},
    {"[1 2 3]", "remove-each v b [v = 2]"},
    {"[1 2 3]", "alter b 2"},
    {"[1 2 1]", "replace/all b 1 0"},
    {"[1 2 3]", "reverse b"},
    {"[3 1 2]", "sort b"},
    {"[\"b\" \"a\"]", "sort b"},
    {"[3 1 2]", "sort/compare b func [p q] [p < q]"},
    {"[1 2 3]", "swap b c"},
    {"[1 2 3]", "b/2: 5"},
    {"[a 1]", "b/a: 5"},
    {"[1 1x2]", "b/2/x: 5"},
    {"[x + 1]", "bind b o"},
    {"[[x + 1]]", "bind b o"},
    {"[x + 1]", "f: func [x] b"},
};

const Case readers[] = {
    {"[1 2 3]", "pick b 2"},
    {"[1 2 3]", "b/2"},
    {"[1 2 3]", "find b 2"},
    {"[1 2 3]", "mold b"},
    {"[1 2 3]", "append copy b 4"},
    {"[3 1 2]", "sort copy b"},
    {"[[1 1x2]]", "b/1/2/x: 5"},  // the inner block changes, not b
    {"[1 2 3]", "poke c 1 5"},
    {"[x + 1]", "bind c o"},
};

class SeriesChanged : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        memory_init();
        boot_environment();
        boot_run_texts(boot_image);
    }

    static void run(const std::string& text) { do_block(load_text(text.c_str(), nullptr), g.global); }

    // Whether b, made afresh from c.block, still holds its plan after c.expression.
    static bool plan_kept(const Case& c) {
        run(std::string("b: ") + c.block + " c: [9 8] o: make object! [x: 1]");
        Series* s = ctx_resolve(g.global, intern("b"))->series;
        // A plan record of no form: find reads what kind of record the slot holds.
        static Plan stand_in{};
        s->plan = &stand_in;
        run(c.expression);
        return s->plan != nullptr;
    }
};

TEST_F(SeriesChanged, WritersDropThePlan) {
    for (const Case& c : writers) EXPECT_FALSE(plan_kept(c)) << "b: " << c.block << " " << c.expression;
}

TEST_F(SeriesChanged, ReadersKeepThePlan) {
    for (const Case& c : readers) EXPECT_TRUE(plan_kept(c)) << "b: " << c.block << " " << c.expression;
}

}  // namespace
