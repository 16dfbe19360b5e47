// Searching bytes: substring search (linear, with optional letter folding) and wildcard
// matching for find over strings and binaries.
#include "natives/search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ascii.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The first offset from `from` below `limit` whose byte is a or b (the two cases of a pattern's
// first letter, or one byte twice), else limit. A search spends most of its time looking for
// where a match could start, so this looks at sixteen bytes at a time where it can.
static uint32_t next_start(const uint8_t* text, uint32_t from, uint32_t limit, uint8_t a, uint8_t b) {
    if (a == b) {
        const void* at = memchr(text + from, a, limit - from);
        return at ? static_cast<uint32_t>(static_cast<const uint8_t*>(at) - text) : limit;
    }
#ifdef __SSE2__
    const __m128i wide_a = _mm_set1_epi8(static_cast<char>(a));
    const __m128i wide_b = _mm_set1_epi8(static_cast<char>(b));
    for (; limit - from >= 16; from += 16) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, wide_a), _mm_cmpeq_epi8(chunk, wide_b)));
        if (hits) return from + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; from < limit; from++) {
        if (text[from] == a || text[from] == b) return from;
    }
    return limit;
}

// Whether the text at `at` holds the (folded) pattern p of n bytes.
static bool matches_at(const uint8_t* text, uint32_t at, const char* p, uint32_t n, bool fold) {
    if (!fold) return memcmp(text + at, p, n) == 0;
    for (uint32_t m = 0; m < n; m++) {
        if (ascii_lower(text[at + m]) != static_cast<uint8_t>(p[m])) return false;
    }
    return true;
}

// The first match of a pattern of two or more bytes, found by looking sixteen offsets at a
// time for a first and a last byte that fit and comparing the rest only there: a frequent
// first byte alone sends a search through the pattern at most offsets. Returns the offset, -1
// when there is none, or sets *resume to the offset a search that looks at each byte a bounded
// number of times should go on from when comparing starts to cost more than the text it
// skips (an adversarial text), all starts before it having failed.
static int64_t search_first_last(const uint8_t* text, uint32_t limit, const char* p, uint32_t n, bool fold,
                                 uint32_t* resume) {
    const uint8_t f0 = static_cast<uint8_t>(p[0]), l0 = static_cast<uint8_t>(p[n - 1]);
    const uint8_t f1 = fold ? ascii_upper(f0) : f0, l1 = fold ? ascii_upper(l0) : l0;
    const uint32_t last_start = limit - n;
    uint64_t compared = 0;
    uint32_t at = 0;
#ifdef __SSE2__
    const __m128i wide_f0 = _mm_set1_epi8(static_cast<char>(f0)), wide_f1 = _mm_set1_epi8(static_cast<char>(f1));
    const __m128i wide_l0 = _mm_set1_epi8(static_cast<char>(l0)), wide_l1 = _mm_set1_epi8(static_cast<char>(l1));
    for (; at <= last_start && last_start - at >= 15; at += 16) {
        __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + n - 1));
        __m128i first_fits = _mm_or_si128(_mm_cmpeq_epi8(firsts, wide_f0), _mm_cmpeq_epi8(firsts, wide_f1));
        __m128i last_fits = _mm_or_si128(_mm_cmpeq_epi8(lasts, wide_l0), _mm_cmpeq_epi8(lasts, wide_l1));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first_fits, last_fits)));
        while (hits) {
            uint32_t start = at + static_cast<uint32_t>(__builtin_ctz(hits));
            if (matches_at(text, start, p, n, fold)) return start;
            compared += n;
            if (compared > 4 * static_cast<uint64_t>(start) + 4096) {
                *resume = start + 1;
                return -1;
            }
            hits &= hits - 1;
        }
    }
#endif
    for (; at <= last_start; at++) {
        if ((text[at] == f0 || text[at] == f1) && matches_at(text, at, p, n, fold)) return at;
    }
    return -1;
}

// Knuth-Morris-Pratt over folded (or exact) bytes: each text byte is looked at a bounded
// number of times, so a search costs O(limit + n) even on adversarial input. A search for the
// first match looks for a fitting first and last byte first (search_first_last) and turns to
// it only when that stops paying.
int64_t search_bytes(const uint8_t* text, uint32_t limit, const uint8_t* pattern, uint32_t n, bool fold,
                     bool last) {
    if (n == 0) return 0;
    if (n > limit) return -1;
    // The folded pattern and its border table live on the stack for the usual short patterns.
    enum { SMALL_PATTERN = 64 };
    char small_pattern[SMALL_PATTERN];
    uint32_t small_border[SMALL_PATTERN + 1];
    std::string large_pattern;
    std::vector<uint32_t> large_border;
    char* p = small_pattern;
    uint32_t* border = small_border;
    if (n > SMALL_PATTERN) {
        large_pattern.resize(n);
        large_border.resize(n + 1);
        p = large_pattern.data();
        border = large_border.data();
    }
    for (uint32_t i = 0; i < n; i++) p[i] = static_cast<char>(fold ? ascii_lower(pattern[i]) : pattern[i]);
    border[0] = border[1] = 0;
    for (uint32_t i = 1, k = 0; i < n; i++) {
        while (k > 0 && p[i] != p[k]) k = border[k];
        if (p[i] == p[k]) k++;
        border[i + 1] = k;
    }
    uint32_t from = 0;
    if (!last && n >= 2) {
        from = limit;
        int64_t at = search_first_last(text, limit, p, n, fold, &from);
        if (from == limit) return at;
    }
    // With nothing matched so far, the search moves straight to the next byte that can begin
    // a match, as the loop would reach it one byte at a time.
    const uint8_t first = static_cast<uint8_t>(p[0]);
    const uint8_t first_other = fold ? ascii_upper(first) : first;
    int64_t found = -1;
    for (uint32_t i = from, k = 0; i < limit; i++) {
        if (k == 0) {
            i = next_start(text, i, limit, first, first_other);
            if (i == limit) break;
        }
        char c = static_cast<char>(fold ? ascii_lower(text[i]) : text[i]);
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
        bool same = fold ? ascii_lower(c) == ascii_lower(text[t]) : c == text[t];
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

// Whether a piece of pattern without run wildcards matches the text at q (it must fit).
static bool piece_at(const uint8_t* text, uint32_t limit, int64_t q, const uint8_t* piece, uint32_t n, Wildcards w,
                     bool fold) {
    if (q < 0 || q + n > limit) return false;
    for (uint32_t j = 0; j < n; j++) {
        uint8_t c = piece[j];
        if (c == w.one) continue;
        if (fold ? ascii_lower(c) != ascii_lower(text[q + j]) : c != text[q + j]) return false;
    }
    return true;
}

// Trying every offset with the matcher above costs O(limit^2 * n) on a text without a match.
// The same answer comes cheaper from where the pieces between run wildcards can lie: the tail
// "*piece1*piece2..." matches from an offset exactly when it does from its latest possible
// start K or before (a run wildcard absorbs whatever comes first), and K is found piece by
// piece from the last one backwards. An offset then matches exactly when the first piece
// matches there and ends by K. The matcher runs once more, at the offset found, for the
// length it consumes. All of it costs O(limit * n).
int64_t search_wildcards(const uint8_t* text, uint32_t limit, const uint8_t* pattern, uint32_t n, Wildcards w,
                         bool fold, bool only_first_offset, bool last, uint32_t* length) {
    std::vector<uint32_t> piece_start{0}, piece_length;
    for (uint32_t i = 0; i < n; i++) {
        if (pattern[i] != w.run) continue;
        piece_length.push_back(i - piece_start.back());
        piece_start.push_back(i + 1);
    }
    piece_length.push_back(n - piece_start.back());
    int64_t latest = limit;
    for (size_t k = piece_start.size(); k-- > 1;) {
        int64_t q = latest - piece_length[k];
        while (q >= 0 && !piece_at(text, limit, q, pattern + piece_start[k], piece_length[k], w, fold)) q--;
        if (q < 0) return -1;
        latest = q;
    }
    int64_t highest = latest - piece_length[0];
    if (only_first_offset) highest = std::min<int64_t>(highest, 0);
    int64_t found = -1;
    for (int64_t i = last ? highest : 0; last ? i >= 0 : i <= highest; i += last ? -1 : 1) {
        if (piece_at(text, limit, i, pattern, piece_length[0], w, fold)) {
            found = i;
            break;
        }
    }
    if (found < 0) return -1;
    int64_t matched = match_at(text, limit, static_cast<uint32_t>(found), pattern, n, w, fold);
    if (matched < 0) return -1;
    *length = static_cast<uint32_t>(matched);
    return found;
}
