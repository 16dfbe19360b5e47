// The help native of the console: what stands when the boot scripts do not replace `help`.
// Start-up runs the script help, so the native is called here directly, after registration.
#include "lang/console.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/eval.h"
#include "lang/load.h"

namespace {

// The suite shares one booted environment, and each test reads what the native writes to standard
// output through the two helpers.
class HelpNative : public ::testing::Test {
  protected:
    // Runs once, before the first test. Memory and the boot environment must exist before the
    // script is loaded and run; its f and x land in the global context, where OtherWordsAndValues
    // looks them up.
    static void SetUpTestSuite() {
        memory_init();
        boot_environment();
        do_block(load_text("f: func [a] [a] x: 5", nullptr), g.global);
    }

    static std::string help_of(const Value& arg) {
        // Starts as an integer so that the type check below passes only if the native itself
        // stored none in the result.
        Value result = make_integer(1);
        Value args[1] = {arg};
        testing::internal::CaptureStdout();
        n_help(&result, args, 1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result.type, TYPE_NONE);
        return out;
    }
    static std::string help_of_word(const char* name) { return help_of(make_word_text(TYPE_WORD, name)); }
};

TEST_F(HelpNative, WithoutAnArgumentPrintsTheFourLines) {
    const char* lines =
        "ZAVIK 2 clone -- help\n"
        "  help word        show information about a word\n"
        "  help             this message\n"
        "  Type  help print  to try it.\n";
    EXPECT_EQ(help_of(make_unset()), lines);
    EXPECT_EQ(help_of(make_none()), lines);
}

TEST_F(HelpNative, NativesShowTheirUsage) {
    EXPECT_EQ(help_of_word("print"), "USAGE:\n\tprint value\nDESCRIPTION:\n\tprint is a native value.\n");
    EXPECT_EQ(help_of_word("round"),
              "USAGE:\n\tround n /even /down /half-down /floor /ceiling /half-ceiling /to scale\n"
              "DESCRIPTION:\n\tround is a native value.\n");
    EXPECT_EQ(help_of_word("halt"), "USAGE:\n\thalt\nDESCRIPTION:\n\thalt is a native value.\n");
}

TEST_F(HelpNative, OtherWordsAndValues) {
    EXPECT_EQ(help_of_word("no-such-word"), "no-such-word: undefined\n");
    EXPECT_EQ(help_of_word("f"), "f is a function value.\n");
    // The value printed here is the 5 that the suite's set-up script assigned to x.
    EXPECT_EQ(help_of_word("x"), "x is a integer! value: 5\n");
    // Values that are not words are printed in source form, so a string keeps its quotes.
    EXPECT_EQ(help_of(make_string("text")), "\"text\"\n");
    EXPECT_EQ(help_of(make_integer(7)), "7\n");
}

}  // namespace
