// The start-up sequence: natives, operators, datatype words, constants, the initial system.
#include "lang/boot.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/context.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/call.h"
#include "lang/native_table.h"
#include "lang/scan.h"

// The short spec of a row scanned into a block.
static Value scan_spec(const char* text) {
    Value block = make_block();
    const char* cursor = text;
    for (;;) {
        Value v = scan_value(&cursor);
        if (v.type == TYPE_UNSET) break;
        series_append_value(block.series, v);
    }
    return block;
}

Value boot_native_value(int row) {
    const NativeEntry& e = native_table[row];
    Function* f = make_native_record(scan_spec(e.spec));
    f->name = intern(e.name);
    f->native_index = native_table_find(e.name);  // the first row with that name
    native_set_routine(f, e.routine);
    Value v{};
    v.type = TYPE_NATIVE;
    v.func = f;
    return v;
}

static void put_global(const char* name, const Value& v) { ctx_put(g.global, intern(name), v); }

static const struct {
    const char* text;
    const char* native;
} operators[] = {
    {"+", "add"},           {"-", "subtract"},   {"*", "multiply"},      {"/", "divide"},
    {"**", "power"},        {"//", "remainder"}, {"=", "equal?"},        {"<>", "not-equal?"},
    {"<", "lesser?"},       {">", "greater?"},   {"<=", "lesser-or-equal?"}, {">=", "greater-or-equal?"},
    {"and", "and~"},        {"or", "or~"},       {"xor", "xor~"},
};

static const struct {
    const char* name;
    TypeId id;
} datatype_words[] = {
    {"none!", TYPE_NONE},         {"logic!", TYPE_LOGIC},         {"integer!", TYPE_INTEGER},
    {"decimal!", TYPE_DECIMAL},   {"char!", TYPE_CHAR},           {"tuple!", TYPE_TUPLE},
    {"pair!", TYPE_PAIR},         {"string!", TYPE_STRING},       {"binary!", TYPE_BINARY},
    {"block!", TYPE_BLOCK},       {"paren!", TYPE_PAREN},         {"word!", TYPE_WORD},
    {"set-word!", TYPE_SET_WORD}, {"get-word!", TYPE_GET_WORD},   {"lit-word!", TYPE_LIT_WORD},
    {"refinement!", TYPE_REFINEMENT}, {"path!", TYPE_PATH},       {"file!", TYPE_FILE},
    {"url!", TYPE_URL},           {"email!", TYPE_EMAIL},         {"issue!", TYPE_ISSUE},
    {"tag!", TYPE_TAG},           {"object!", TYPE_OBJECT},       {"function!", TYPE_FUNCTION},
    {"native!", TYPE_NATIVE},     {"datatype!", TYPE_DATATYPE},   {"error!", TYPE_ERROR},
    {"time!", TYPE_TIME},         {"date!", TYPE_DATE},           {"money!", TYPE_MONEY},
    {"image!", TYPE_IMAGE},       {"series!", TYPE_BLOCK},        {"number!", TYPE_INTEGER},
    {"any-type!", TYPE_NONE},     {"bitset!", TYPE_BITSET},       {"event!", TYPE_NONE},
    {"port!", TYPE_NONE},         {"struct!", TYPE_STRUCT},       {"library!", TYPE_LIBRARY},
    {"any-string!", TYPE_STRING}, {"hash!", TYPE_BLOCK},          {"list!", TYPE_BLOCK},
    {"map!", TYPE_BLOCK},         {"symbol!", TYPE_WORD},         {"typeset!", TYPE_BLOCK},
    {"lit-path!", TYPE_LIT_PATH}, {"set-path!", TYPE_SET_PATH},   {"get-path!", TYPE_GET_PATH},
    {"action!", TYPE_NATIVE},     {"routine!", TYPE_ROUTINE},     {"vector!", TYPE_VECTOR},
    {"end!", TYPE_NONE},          {"unset!", TYPE_UNSET},         {"op!", TYPE_OP},
    {"date!", TYPE_DATE},         {"any-block!", TYPE_BLOCK},     {"any-function!", TYPE_FUNCTION},
};

static Value charset_of(const char* chars) {
    Series* s = series_new(KIND_BYTES, 32);
    series_set_length(s, 32);
    for (const char* p = chars; *p; p++) {
        uint8_t c = static_cast<uint8_t>(*p);
        s->bytes[c >> 3] |= static_cast<uint8_t>(1 << (c & 7));
    }
    return make_series(TYPE_BITSET, s);
}

static void define_constants() {
    put_global("true", make_logic(true));
    put_global("false", make_logic(false));
    put_global("none", make_none());
    put_global("newline", make_char('\n'));
    put_global("tab", make_char('\t'));
    put_global("crlf", make_string("\r\n"));
    put_global("space", make_char(' '));
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    put_global("digit", charset_of("0123456789"));
    put_global("alpha", charset_of(letters));
    put_global("letter", charset_of(letters));
    put_global("upper", charset_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    put_global("lower", charset_of("abcdefghijklmnopqrstuvwxyz"));
    put_global("hex", charset_of("0123456789ABCDEFabcdef"));
    put_global("whitespace", charset_of(" \t\r\n"));
    put_global("punct", charset_of("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"));
    put_global("crlf-chars", charset_of("\r\n"));
}

static void define_initial_system() {
    Context* system = ctx_new(nullptr);
    ctx_append(system, intern("version"), make_tuple4(2, 7, 8, 255));
    ctx_append(system, intern("product"), make_word_text(TYPE_WORD, "core"));
    ctx_append(system, intern("platform"), make_tuple4(0, 3, 1, 255));
    ctx_append(system, intern("options"), make_none());
    ctx_append(system, intern("standard"), make_none());
    put_global("system", make_object(system));
}

void boot_environment() {
    g.global = ctx_new(nullptr, 1024);
    ctx_make_indexed(g.global);
    g.chain = g.global;
    g.settrace = getenv("Z2_SETTRACE") != nullptr;
    g.trace_errors = getenv("Z2_TRACE") != nullptr;

    for (int row = 0; row < NATIVE_COUNT; row++) put_global(native_table[row].name, boot_native_value(row));

    for (const auto& op : operators) {
        Value* native = ctx_resolve(g.global, intern(op.native));
        Function* f = function_clone(native->func);
        f->infix = true;
        f->name = intern(op.text);
        Value v = *native;
        v.func = f;
        put_global(op.text, v);
    }

    for (const auto& d : datatype_words) put_global(d.name, make_datatype(d.id));
    Value all = make_block(TYPE_PORT);
    for (int id = 0; id < TYPE_PORT; id++) series_append_value(all.series, make_datatype(static_cast<TypeId>(id)));
    put_global("datatypes", all);

    define_constants();
    define_initial_system();
}
