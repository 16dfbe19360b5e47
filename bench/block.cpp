/*
 * Fills a vector with 1 to 2000000 and prints the sum, 2000001000000.
 */
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
    std::vector<int64_t> b;
    for (int64_t i = 1; i <= 2000000; i++) b.push_back(i);
    int64_t sum = 0;
    for (int64_t x : b) sum += x;
    std::printf("%lld\n", static_cast<long long>(sum));
}
