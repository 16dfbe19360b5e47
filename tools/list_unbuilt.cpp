// Prints the name of every native table row whose routine no unit defines yet, one per line in
// row order (a name that occurs on two rows is printed once). The README's list of natives not
// built yet is made from this output.
#include <cstdio>

#include "lang/native_table.h"

int main() {
    for (int row = 0; row < NATIVE_COUNT; row++) {
        const NativeEntry& entry = native_table[row];
        if (!entry.routine && native_table_find(entry.name) == row) printf("%s\n", entry.name);
    }
    return 0;
}
