// Fuzz target for struct! values: the bytes choose a declaration block (names, type blocks of
// every kind and odd ones, nested declarations, a block that holds itself), an initial value
// (a block of values, a binary of the struct's size or another length, anything else), then
// field writes, reads, ordinals and mold, and a second struct made from raw bytes, whose
// string fields then point anywhere. Each step runs under attempt and must raise or answer,
// never crash.
//
// Nested declarations are laid out recursively: run it with the interpreter thread's stack
// size, as the README shows (ulimit -s 1048576).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/context.h"
#include "core/intern.h"
#include "core/memory.h"
#include "core/state.h"
#include "lang/boot.h"
#include "lang/eval.h"
#include "lang/load.h"
#include "tests/fuzz/fuzz_reader.h"

namespace {

const char* const field_names[] = {"a", "b", "c", "'a", "B", "return"};

// The first value of a type block: names of the table in their spellings, datatypes, a
// string, unknown names and values that name nothing.
const char* const type_names[] = {
    "int", "integer!", "long", "char", "byte", "logic", "bool", "string", "c-string", "file!",
    "decimal", "double", "pair", "struct!", "struct", "\"int\"", "\"string!\"", "unknown", "1",
    "\"\"", "#\"a\"", "[]", "'char", "CHAR!",
};

// Field values, reduced before use: `prev` is a struct of the case, or one made before.
const char* const values[] = {
    "1", "-1", "2147483648", "-2147483649", "1.5", "-1e300", "1e300", "#\"a\"", "true", "false",
    "none", "\"text\"", "\"\"", "%file", "http://x", "<t>", "1x2", "-5x2147483648", "[1 2]",
    "prev", "self-spec", "#{0102}", "'w", "0:01",
};

constexpr int MAX_NESTING = 4;
constexpr int MAX_FIELDS = 6;

void gen_spec(Reader* in, std::string* out, int nesting);

void gen_type_block(Reader* in, std::string* out, int nesting) {
    *out += '[';
    uint8_t pick = in->take();
    if (pick % 8 == 0) {
        *out += ']';
        return;
    }
    *out += type_names[pick % std::size(type_names)];
    *out += ' ';
    switch (in->take() % 4) {
        case 0:
            if (nesting < MAX_NESTING) {
                *out += '[';
                gen_spec(in, out, nesting + 1);
                *out += ']';
            }
            break;
        case 1: *out += "extra"; break;
        default: break;
    }
    *out += ']';
}

void gen_spec(Reader* in, std::string* out, int nesting) {
    int fields = in->take() % MAX_FIELDS;
    for (int i = 0; i < fields && !in->empty(); i++) {
        uint8_t pick = in->take();
        *out += field_names[pick % std::size(field_names)];
        *out += ' ';
        if (pick & 0x80) *out += "\"doc\" ";  // a name without a type block
        else gen_type_block(in, out, nesting);
        *out += ' ';
    }
}

// Up to limit - 1 bytes from the input in hexadecimal.
std::string gen_hex(Reader* in, int limit) {
    std::string hex;
    int n = in->take() % limit;
    char digits[3];
    for (int i = 0; i < n; i++) {
        snprintf(digits, sizeof digits, "%02X", in->take());
        hex += digits;
    }
    return hex;
}

const char* pick_value(Reader* in) { return values[in->take() % std::size(values)]; }

void setup() {
    memory_init();
    boot_environment();
    do_block(load_text("self-spec: [x [struct!]] append/only self-spec/2 self-spec", nullptr), g.global);
}

void run_one(Reader in) {
    std::string spec;
    gen_spec(&in, &spec, 0);
    // Each case starts from a new `prev`: one kept from case to case could hold the formed text
    // of the struct before it, doubling with every case.
    std::string code = "prev: make struct! [a [int] s [string]] [7 \"p\"]\nspec: [" + spec + "]\n";
    switch (in.take() % 4) {
        case 0: code += "init: none\n"; break;
        case 1: code += "init: \"text\"\n"; break;
        case 2: code += "init: #{" + gen_hex(&in, 40) + "}\n"; break;
        default: {
            code += "init: reduce [";
            int n = in.take() % 8;
            for (int i = 0; i < n; i++) {
                code += pick_value(&in);
                code += ' ';
            }
            code += "]\n";
            break;
        }
    }
    code += "s: attempt [make struct! spec init]\n";
    code += "if struct! = type? s [\n";
    while (!in.empty()) {
        switch (in.take() % 6) {
            case 0:
                code += "attempt [s/";
                code += field_names[in.take() % 3];
                code += ": ";
                code += pick_value(&in);
                code += "]\n";
                break;
            case 1:
                code += "attempt [s/";
                code += field_names[in.take() % 3];
                code += "]\n";
                break;
            case 2: code += "mold s first s second s\n"; break;
            case 3: {
                // The same layout over raw bytes: pointers of string fields from the input.
                code += "raw: third s change raw #{" + gen_hex(&in, 24) + "} mold make struct! spec copy/part raw length? third s\n";
                break;
            }
            case 4: code += "prev: s\n"; break;
            default: code += "attempt [make struct! reduce ['a reduce ['struct! self-spec]] none]\n"; break;
        }
    }
    code += "]\n";
    // STRUCT_FUZZ_SHOW=1 prints each case, to turn a reported input back into a script.
    if (getenv("STRUCT_FUZZ_SHOW")) fprintf(stderr, "%s\n", code.c_str());
    do_block(load_text(("attempt [" + code + "]").c_str(), nullptr), g.global);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setup(), true);
    (void)ready;
    char base;
    set_stack_base(reinterpret_cast<uintptr_t>(&base));  // as on the interpreter's own thread, so its stack check works
    run_one(Reader{data, size});
    return 0;
}
