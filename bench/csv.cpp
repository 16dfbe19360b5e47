/*
 * Counts lines and fields of csv-data.txt in 64 KiB reads; each comma or newline ends a field, so
 * "a,b\n" has two.
 */
#include <cstdio>

int main() {
    std::FILE* in = std::fopen("csv-data.txt", "rb");
    if (!in) return 1;
    long lines = 0, fields = 0;
    static char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
        for (size_t i = 0; i < n; i++) {
            if (buf[i] == ',') fields++;
            else if (buf[i] == '\n') fields++, lines++;
        }
    }
    std::fclose(in);
    std::printf("%ld %ld\n", lines, fields);
}
