// The embedded boot texts: every lang/boot/*.zv file, in name order, made into the executable
// at build time.
#pragma once

struct BootText {
    const char* name;  // file name, for example "10-base.zv"
    const char* text;  // the whole text, zero-terminated
};

// Ends with a row whose name is null.
extern const BootText boot_texts[];

// The text of a boot file by name, or null.
const char* boot_text(const char* name);
