// The byte searches behind find: the linear substring search and the wildcard search, each
// checked against the plain candidate-by-candidate matching they stand in for, over every
// small text and pattern of a few letters. A script could only sample these.
#include "natives/search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Letters fold as the C library folds them in its default locale.
bool same_char(uint8_t a, uint8_t b, bool fold) { return fold ? std::tolower(a) == std::tolower(b) : a == b; }

// Tries each candidate offset in turn and compares fully.
int64_t plain_search(const std::string& text, const std::string& pattern, bool fold, bool last) {
    int64_t found = -1;
    for (size_t i = 0; i + pattern.size() <= text.size(); i++) {
        size_t j = 0;
        while (j < pattern.size() && same_char(text[i + j], pattern[j], fold)) j++;
        if (j == pattern.size()) {
            found = static_cast<int64_t>(i);
            if (!last) break;
        }
    }
    return found;
}

// The wildcard matcher at one offset: a run wildcard records a resume point; on a mismatch
// the run absorbs one more character; the pattern used up is a match; at the end of the text
// only run wildcards may remain.
int64_t plain_match_at(const std::string& text, size_t start, const std::string& pattern, Wildcards w, bool fold) {
    size_t t = start, p = 0, resume_t = 0;
    int64_t resume_p = -1;
    for (;;) {
        if (p == pattern.size()) return static_cast<int64_t>(t - start);
        if (t == text.size()) {
            while (p < pattern.size() && static_cast<uint8_t>(pattern[p]) == w.run) p++;
            return p == pattern.size() ? static_cast<int64_t>(t - start) : -1;
        }
        uint8_t c = pattern[p];
        if (c == w.run) {
            resume_p = static_cast<int64_t>(++p);
            resume_t = t;
        } else if (c == w.one || same_char(c, text[t], fold)) {
            p++;
            t++;
        } else if (resume_p >= 0) {
            t = ++resume_t;
            p = static_cast<size_t>(resume_p);
        } else {
            return -1;
        }
    }
}

int64_t plain_wildcards(const std::string& text, const std::string& pattern, Wildcards w, bool fold, bool match,
                        bool last, uint32_t* length) {
    int64_t found = -1;
    for (size_t i = 0; i <= (match ? 0 : text.size()); i++) {
        int64_t n = plain_match_at(text, i, pattern, w, fold);
        if (n < 0) continue;
        found = static_cast<int64_t>(i);
        *length = static_cast<uint32_t>(n);
        if (!last) break;
    }
    return found;
}

// Every string of up to max_length characters over the alphabet.
std::vector<std::string> all_strings(const std::string& alphabet, size_t max_length) {
    std::vector<std::string> out{""};
    for (size_t begin = 0, end = 1, len = 1; len <= max_length; len++) {
        for (size_t i = begin; i < end; i++) {
            for (char c : alphabet) out.push_back(out[i] + c);
        }
        begin = end;
        end = out.size();
    }
    return out;
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

TEST(SearchBytes, AgreesWithPlainSearch) {
    std::vector<std::string> texts = all_strings("abA", 7);
    std::vector<std::string> patterns = all_strings("aAb", 3);
    for (const std::string& text : texts) {
        for (const std::string& pattern : patterns) {
            for (int flags = 0; flags < 4; flags++) {
                bool fold = flags & 1, last = flags & 2;
                int64_t want = pattern.empty() ? 0 : plain_search(text, pattern, fold, last);
                int64_t got = search_bytes(bytes(text), static_cast<uint32_t>(text.size()), bytes(pattern),
                                           static_cast<uint32_t>(pattern.size()), fold, last);
                ASSERT_EQ(got, want) << "text " << text << " pattern " << pattern << " flags " << flags;
            }
        }
    }
}

// Texts longer than the sixteen bytes the search skips over at a time, with the pattern's
// first byte in either case at every distance from a block edge, and '@' and '`' (32 apart like
// a letter's cases, but not letters, so never the same when folded).
TEST(SearchBytes, LongTextsAgreeWithPlainSearch) {
    std::vector<std::string> patterns = all_strings("aB@`", 2);
    uint32_t seed = 12345;
    for (int round = 0; round < 400; round++) {
        std::string text;
        size_t length = round % 70;
        for (size_t i = 0; i < length; i++) {
            seed = seed * 1103515245u + 12345u;
            text += "xyAab@`B"[(seed >> 16) % 8];
        }
        for (const std::string& pattern : patterns) {
            if (pattern.empty()) continue;
            for (int flags = 0; flags < 4; flags++) {
                bool fold = flags & 1, last = flags & 2;
                int64_t want = plain_search(text, pattern, fold, last);
                int64_t got = search_bytes(bytes(text), static_cast<uint32_t>(text.size()), bytes(pattern),
                                           static_cast<uint32_t>(pattern.size()), fold, last);
                ASSERT_EQ(got, want) << "text " << text << " pattern " << pattern << " flags " << flags;
            }
        }
    }
}

// Patterns around the length where the search's tables move from the stack to the heap.
TEST(SearchBytes, LongPatternsAgreeWithPlainSearch) {
    for (size_t n : {63, 64, 65, 66, 130}) {
        std::string pattern(n, 'a');
        pattern[n / 2] = 'B';
        std::string near_miss = pattern;
        near_miss[n - 1] = 'b';
        std::string text = near_miss + "aa" + pattern + "Ab" + pattern;
        for (int flags = 0; flags < 4; flags++) {
            bool fold = flags & 1, last = flags & 2;
            int64_t want = plain_search(text, pattern, fold, last);
            int64_t got = search_bytes(bytes(text), static_cast<uint32_t>(text.size()), bytes(pattern),
                                       static_cast<uint32_t>(pattern.size()), fold, last);
            ASSERT_EQ(got, want) << "length " << n << " flags " << flags;
        }
    }
}

// A text where every offset has the pattern's first and last byte and nearly all of it: the
// search stops comparing at each offset and goes on one byte at a time, from wherever that
// happens relative to the match (before, at, after it) and with either case.
TEST(SearchBytes, AdversarialTextsAgreeWithPlainSearch) {
    std::string pattern = std::string(20, 'a') + "b" + std::string(20, 'a');
    for (size_t before : {0, 5, 150, 3000, 20000}) {
        for (const char* filler : {"a", "A"}) {
            std::string text;
            for (size_t i = 0; i < before; i++) text += filler;
            text += "aaaaAAAAaaaaAAAAaaaaBaaaaAAAAaaaaAAAAaaaa" + std::string(30, 'a');
            for (int flags = 0; flags < 4; flags++) {
                bool fold = flags & 1, last = flags & 2;
                int64_t want = plain_search(text, pattern, fold, last);
                int64_t got = search_bytes(bytes(text), static_cast<uint32_t>(text.size()), bytes(pattern),
                                           static_cast<uint32_t>(pattern.size()), fold, last);
                ASSERT_EQ(got, want) << "before " << before << " filler " << filler << " flags " << flags;
            }
        }
    }
}

TEST(SearchWildcards, AgreesWithTryingEveryOffset) {
    std::vector<std::string> texts = all_strings("aAb", 5);
    std::vector<std::string> patterns = all_strings("ab*?", 4);
    const Wildcards kinds[] = {{'*', '?'}, {'*', -1}};
    for (const std::string& text : texts) {
        for (const std::string& pattern : patterns) {
            for (Wildcards w : kinds) {
                for (int flags = 0; flags < 8; flags++) {
                    bool fold = flags & 1, match = flags & 2, last = flags & 4;
                    uint32_t want_length = 0, got_length = 0;
                    int64_t want = plain_wildcards(text, pattern, w, fold, match, last, &want_length);
                    int64_t got = search_wildcards(bytes(text), static_cast<uint32_t>(text.size()), bytes(pattern),
                                                   static_cast<uint32_t>(pattern.size()), w, fold, match, last,
                                                   &got_length);
                    ASSERT_EQ(got, want) << "text " << text << " pattern " << pattern << " flags " << flags;
                    if (want >= 0) {
                        ASSERT_EQ(got_length, want_length) << "text " << text << " pattern " << pattern;
                    }
                }
            }
        }
    }
}

TEST(SearchWildcards, NoMatchInALongTextStaysLinear) {
    std::string text(200000, 'a');
    std::string pattern = "a*b";
    uint32_t length = 0;
    EXPECT_EQ(search_wildcards(bytes(text), static_cast<uint32_t>(text.size()), bytes(pattern), 3, {'*', '?'}, true,
                               false, true, &length),
              -1);
}
