// Writes the boot image (layout in lang/boot_image.h) as a C++ source: every embedded boot text
// scanned with the interpreter's own scanner, in name order, its values described cell by cell.
// Run by the build: make-boot-image OUTPUT.cpp. Any value the image cannot describe exactly
// stops the build.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/intern.h"
#include "core/memory.h"
#include "core/series.h"
#include "lang/boot_image.h"
#include "lang/load.h"
#include "tools/boot_texts.h"

[[noreturn]] static void fail(const char* text, const char* why) {
    fprintf(stderr, "make-boot-image: %s: %s\n", text, why);
    exit(1);
}

static void put_number(std::string* out, uint32_t n) {
    while (n >= 0x80) {
        out->push_back(static_cast<char>((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out->push_back(static_cast<char>(n));
}

static void put_text(std::string* out, const void* bytes, uint32_t n) {
    put_number(out, n);
    out->append(static_cast<const char*>(bytes), n);
}

// The distinct names of the texts written so far, in the order scanning them interned them
// first.
struct NameTable {
    std::unordered_map<const Symbol*, uint32_t> index;
    std::string bytes;  // each name: length, bytes
};

static uint32_t name_index(NameTable* names, const Symbol* sym) {
    auto [at, added] = names->index.emplace(sym, static_cast<uint32_t>(names->index.size()));
    if (added) put_text(&names->bytes, sym->text, sym->length);
    return at->second;
}

// Whether a cell is, byte for byte, the one the loader makes from what the image holds of it.
static bool same_cell(const Value& a, const Value& b) { return memcmp(&a, &b, sizeof(Value)) == 0; }

// The bytes of a cell after its type, as lang/boot_image.h lays them out. Cells are visited in
// the order of the text, so names are numbered in the order the scanner interned them.
static void put_cell(const char* text, NameTable* names, std::string* out, const Value& v) {
    uint8_t cell[sizeof(Value)];
    memcpy(cell, static_cast<const void*>(&v), sizeof cell);
    out->push_back(static_cast<char>(v.type));
    if (is_any_word(v.type)) {
        if (!same_cell(v, make_word(v.type, v.word.sym))) fail(text, "a word with more than its name");
        put_number(out, name_index(names, v.word.sym));
    } else if (is_series(v.type)) {
        const Series* s = v.series;
        bool values = s->kind == KIND_VALUES;
        if (s->kind != boot_image_series_kind(v.type) || !same_cell(v, make_series(v.type, v.series, v.index))) {
            fail(text, "a series cell the image cannot describe");
        }
        put_number(out, v.index);
        out->push_back(s->line_end ? 1 : 0);
        put_number(out, s->length);
        put_number(out, s->capacity);
        if (values) {
            for (uint32_t i = 0; i < s->length; i++) put_cell(text, names, out, s->cells[i]);
        } else {
            out->append(reinterpret_cast<const char*>(s->bytes), s->length);
        }
    } else if (boot_image_plain_type(v.type)) {
        uint8_t n = sizeof cell - 1;
        while (n > 0 && cell[n] == 0) n--;
        out->push_back(static_cast<char>(n));
        out->append(reinterpret_cast<const char*>(cell + 1), n);
    } else {
        fail(text, "a value of a type no text makes");
    }
}

static std::string image_bytes() {
    NameTable names;
    std::string texts;
    uint32_t count = 0;
    for (const BootText* t = boot_texts; t->name; t++, count++) {
        std::string body;
        put_cell(t->name, &names, &body, load_scan(t->text));
        put_text(&texts, t->name, static_cast<uint32_t>(strlen(t->name)));
        put_number(&texts, static_cast<uint32_t>(names.index.size()));
        put_text(&texts, body.data(), static_cast<uint32_t>(body.size()));
    }
    std::string image(BOOT_IMAGE_MAGIC, sizeof BOOT_IMAGE_MAGIC);
    image.push_back(static_cast<char>(BOOT_IMAGE_FORMAT));
    put_number(&image, static_cast<uint32_t>(names.index.size()));
    put_text(&image, names.bytes.data(), static_cast<uint32_t>(names.bytes.size()));
    put_number(&image, count);
    return image + texts;
}

static std::string image_source(const std::string& image) {
    std::string source = "// Generated from lang/boot/*.zv by tools/make_boot_image.cpp -- do not edit.\n";
    source += "#include \"lang/boot_image.h\"\n\nstatic const uint8_t bytes[] = {";
    char hex[8];
    for (size_t i = 0; i < image.size(); i++) {
        snprintf(hex, sizeof hex, "%s0x%02x,", i % 20 ? "" : "\n", static_cast<uint8_t>(image[i]));
        source += hex;
    }
    source += "\n};\n\nconst BootImage boot_image = {bytes, sizeof bytes};\n";
    return source;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make-boot-image OUTPUT.cpp\n");
        return 2;
    }
    memory_init();
    // Sanitizer builds run this too, where fake stacks hide the scanned blocks from the collector.
    memory_hold_collections(true);
    std::string source = image_source(image_bytes());
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(source.data(), 1, source.size(), f) != source.size() || fclose(f) != 0) {
        fprintf(stderr, "make-boot-image: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
