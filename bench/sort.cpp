/*
 * Sorts 200000 generated integers and prints the lowest, the one at index 99999 and the highest.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
    std::vector<int64_t> b;
    int64_t x = 42;
    for (int i = 0; i < 200000; i++) {
        // x stays below 2^31, so the product fits in 64 bits.
        x = (x * 1103515245 + 12345) % 2147483648;
        b.push_back(x);
    }
    std::sort(b.begin(), b.end());
    std::printf("%lld %lld %lld\n", static_cast<long long>(b[0]), static_cast<long long>(b[99999]),
                static_cast<long long>(b.back()));
}
