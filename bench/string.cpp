/*
 * Appends three bytes a million times and prints the length, 3000000.
 */
#include <cstdio>
#include <string>

int main() {
    std::string s;
    for (int i = 0; i < 1000000; i++) s += "abc";
    std::printf("%zu\n", s.size());
}
