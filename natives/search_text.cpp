// Searching bytes: substring search (linear, with optional letter folding) and wildcard
// matching for find over strings and binaries.
#include "natives/search.h"

#include <string>
#include <vector>


uint8_t search_fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

// Knuth-Morris-Pratt over folded (or exact) bytes: each text byte is looked at a bounded
// number of times, so a search costs O(limit + n) even on adversarial input.
int64_t search_bytes(const uint8_t* text, uint32_t limit, const uint8_t* pattern, uint32_t n, bool fold,
                     bool last) {
    if (n == 0) return 0;
    if (n > limit) return -1;
    std::string p(n, '\0');
    for (uint32_t i = 0; i < n; i++) p[i] = static_cast<char>(fold ? search_fold(pattern[i]) : pattern[i]);
    std::vector<uint32_t> border(n + 1, 0);
    for (uint32_t i = 1, k = 0; i < n; i++) {
        while (k > 0 && p[i] != p[k]) k = border[k];
        if (p[i] == p[k]) k++;
        border[i + 1] = k;
    }
    int64_t found = -1;
    for (uint32_t i = 0, k = 0; i < limit; i++) {
        char c = static_cast<char>(fold ? search_fold(text[i]) : text[i]);
        while (k > 0 && c != p[k]) k = border[k];
        if (c == p[k]) k++;
        if (k == n) {
            found = static_cast<int64_t>(i) + 1 - n;
            if (!last) return found;
            k = border[k];
        }
    }
    return found;
}

// Matches the pattern at one text offset: a run wildcard records where to resume, and a
// mismatch after one lets the run absorb one more character. Returns the characters consumed,
// or -1.
static int64_t match_at(const uint8_t* text, uint32_t limit, uint32_t start, const uint8_t* pattern, uint32_t n,
                        Wildcards w, bool fold) {
    uint32_t t = start, p = 0;
    int64_t resume_p = -1;
    uint32_t resume_t = 0;
    for (;;) {
        if (p == n) return t - start;
        if (t == limit) {
            while (p < n && pattern[p] == w.run) p++;
            return p == n ? static_cast<int64_t>(t - start) : -1;
        }
        uint8_t c = pattern[p];
        if (c == w.run) {
            resume_p = ++p;
            resume_t = t;
            continue;
        }
        bool same = fold ? search_fold(c) == search_fold(text[t]) : c == text[t];
        if (c == w.one || same) {
            p++;
            t++;
            continue;
        }
        if (resume_p < 0) return -1;
        t = ++resume_t;
        p = static_cast<uint32_t>(resume_p);
    }
}

int64_t search_wildcards(const uint8_t* text, uint32_t limit, const uint8_t* pattern, uint32_t n, Wildcards w,
                         bool fold, bool only_first_offset, bool last, uint32_t* length) {
    // A pattern that starts with a plain character can only match where that character is.
    bool plain_start = n > 0 && pattern[0] != w.run && pattern[0] != w.one;
    uint8_t first = plain_start && fold ? search_fold(pattern[0]) : n > 0 ? pattern[0] : 0;
    int64_t found = -1;
    uint32_t end = only_first_offset ? 0 : limit;
    for (uint32_t i = 0; i <= end; i++) {
        if (plain_start && (i == limit || (fold ? search_fold(text[i]) : text[i]) != first)) continue;
        int64_t matched = match_at(text, limit, i, pattern, n, w, fold);
        if (matched < 0) continue;
        found = i;
        *length = static_cast<uint32_t>(matched);
        if (!last) break;
    }
    return found;
}
