// The boot texts as raw text: every lang/boot/*.zv file, in name order, embedded at build time
// into the boot image maker and the unit tests (the interpreter starts from the boot image).
#pragma once

struct BootText {
    const char* name;  // file name, for example "10-base.zv"
    const char* text;  // the whole text, zero-terminated
};

// Ends with a row whose name is null.
extern const BootText boot_texts[];

// The text of a boot file by name, or null.
const char* boot_text(const char* name);
