// Foreign reads at the edge of readable memory: text that runs into an unreadable page fails
// instead of faulting, text that crosses into a readable page is read whole.
#include "ffi/foreign_read.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// Two pages, the second one unreadable until made readable.
struct TwoPages {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char* base = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    TwoPages() { mprotect(base + page, page, PROT_NONE); }
    ~TwoPages() { munmap(base, 2 * page); }
    char* end_of_first(size_t n) { return base + page - n; }
};

TEST(ForeignRead, TextEndingBeforeAnUnreadablePage) {
    TwoPages m;
    memcpy(m.end_of_first(4), "abc", 4);
    std::string text;
    EXPECT_TRUE(foreign_text(m.end_of_first(4), &text));
    EXPECT_EQ(text, "abc");
}

TEST(ForeignRead, TextRunningIntoAnUnreadablePageFails) {
    TwoPages m;
    memcpy(m.end_of_first(3), "abc", 3);
    std::string text;
    EXPECT_FALSE(foreign_text(m.end_of_first(3), &text));
    char out[8];
    EXPECT_FALSE(foreign_copy(out, m.end_of_first(3), 8));
    EXPECT_TRUE(foreign_copy(out, m.end_of_first(3), 3));
    EXPECT_EQ(memcmp(out, "abc", 3), 0);
}

TEST(ForeignRead, TextAcrossAPageBoundaryIsReadWhole) {
    TwoPages m;
    mprotect(m.base + m.page, m.page, PROT_READ | PROT_WRITE);
    memcpy(m.end_of_first(3), "abcdef", 7);
    std::string text;
    EXPECT_TRUE(foreign_text(m.end_of_first(3), &text));
    EXPECT_EQ(text, "abcdef");
}

TEST(ForeignRead, NothingMappedFails) {
    std::string text;
    EXPECT_FALSE(foreign_text(reinterpret_cast<const void*>(uintptr_t{8}), &text));
}

}  // namespace
