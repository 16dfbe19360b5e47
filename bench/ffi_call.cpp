// The floor: the same million calls of abs through a pointer dlsym gave, which the compiler
// cannot inline or hoist.
#include <dlfcn.h>

#include <cstdio>

int main() {
    void* libc = dlopen("libc.so.6", RTLD_NOW);
    auto* volatile c_abs = reinterpret_cast<int (*)(int)>(dlsym(libc, "abs"));
    long sum = 0;
    for (int i = 1; i <= 1000000; i++) sum += c_abs(i);
    std::printf("%ld\n", sum);
}
