// Looking up embedded boot texts by name.
#include "tools/boot_texts.h"

#include <cstring>

const char* boot_text(const char* name) {
    for (const BootText* t = boot_texts; t->name; t++) {
        if (strcmp(t->name, name) == 0) return t->text;
    }
    return nullptr;
}
