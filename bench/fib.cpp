/*
 * Prints fib(27), which is 196418, by double recursion that stores no results.
 */
#include <cstdio>

static long fib(long n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

int main() { std::printf("%ld\n", fib(27)); }
