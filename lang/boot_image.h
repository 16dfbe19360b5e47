// The boot image: every boot text scanned once at build time (tools/make_boot_image.cpp) and
// stored as a compact description of the values the scanner made, from which start-up builds
// the same blocks without scanning.
//
// Layout (numbers are unsigned LEB128, at most 5 bytes; a "byte" is one byte):
//   magic "ZVBI", format byte
//   name count, name table length in bytes, then each name: length, bytes (the distinct
//   spellings, in the order scanning the texts in name order interns them first)
//   text count, then each text: file-name length, bytes; names end (the text's cells use names
//   below it, and loading it interns the names up to it); body length; body (one block cell)
//   cell: type byte, then by type:
//     a word of any kind: its name index (no binding)
//     a series type (is_series): index, line-end byte (0 or 1), length, capacity, then the length's cells
//       (blocks, parens, paths) or bytes (strings, binaries)
//     a plain value (boot_image_plain_type): byte count n below 32, then bytes 1 .. n of the
//       cell; the rest of the cell is zero
#pragma once

#include <cstdint>

#include "core/series.h"

struct Symbol;

// The image bytes made by the build (generated/boot_image.cpp).
struct BootImage {
    const uint8_t* bytes;
    uint32_t size;
};
// Linked into the executable and the unit tests; the image maker has none.
extern const BootImage boot_image;

constexpr char BOOT_IMAGE_MAGIC[4] = {'Z', 'V', 'B', 'I'};
constexpr uint8_t BOOT_IMAGE_FORMAT = 1;

// Types whose cells hold no pointer, stored as their bytes.
inline bool boot_image_plain_type(TypeId t) {
    switch (t) {
        case TYPE_NONE: case TYPE_UNSET: case TYPE_LOGIC: case TYPE_INTEGER: case TYPE_DECIMAL:
        case TYPE_CHAR: case TYPE_TUPLE: case TYPE_PAIR: case TYPE_DATATYPE: case TYPE_TIME:
        case TYPE_DATE: case TYPE_MONEY:
            return true;
        default:
            return false;
    }
}

// The element kind of a series type's series, as the scanner makes them.
inline SeriesKind boot_image_series_kind(TypeId t) {
    if (is_any_block(t)) return KIND_VALUES;
    return t == TYPE_BINARY ? KIND_BYTES : KIND_TEXT;
}

// Reads texts out of one image. Names are interned as the texts that bring them are loaded, so
// loading the texts in name order interns every name when scanning them would.
struct BootImageReader {
    BootImage image;
    uint32_t texts_at;   // offset of the text count, past the name table
    uint32_t name_count; // names in the table
    uint32_t next_name;  // offset of the first name not yet interned
    uint32_t interned;   // names interned so far (symbols[0 .. interned) are set)
    Symbol** symbols;    // the symbol of each name, plain memory: symbols are not collected
    const char* error;   // what was wrong when a call returned false
};

// Checks the image's head and name table bounds; false (with reader->error) if it is corrupt.
// A reader that opened is closed with boot_image_close.
bool boot_image_open(BootImageReader* reader, const BootImage& image);
void boot_image_close(BootImageReader* reader);
// The block of the named text, as load_text of that text gives it (header removed, line-end
// flag set); false (with reader->error) if the text is missing or the image is corrupt.
bool boot_image_load(BootImageReader* reader, const char* name, Value* block);
