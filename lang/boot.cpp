// The start-up sequence: natives, operators, datatype words, constants, the initial system,
// then the embedded boot block and boot scripts with the natives put back after them.
#include "lang/boot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/context.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/boot_image.h"
#include "lang/call.h"
#include "lang/diagnostic.h"
#include "lang/eval.h"
#include "lang/load.h"
#include "lang/native_table.h"
#include "lang/scan.h"
#include "lang/shortcut.h"
#include "lang/trap.h"
#include "ports/port_units.h"
#include "view/window.h"

// The short spec of a row scanned into a block with room for exactly its values.
static Value scan_spec(const char* text) { return scan_all(text, 0); }

Value boot_native_value(int row) {
    const NativeEntry& e = native_table[row];
    Function* f = make_native_record(scan_spec(e.spec));
    f->name = intern(e.name);
    f->native_index = native_row_of(f->name);  // the first row with that name
    native_attach_row(f, row);
    return make_native_value(f);
}

static void put_global(const char* name, const Value& v) { ctx_put(g.global, intern(name), v); }

// Each native named here must already be in the global context when boot_environment reaches this
// table, because the looked-up slot is used without a null test.
static const struct {
    const char* text;
    const char* native;
} operators[] = {
    {"+", "add"},           {"-", "subtract"},   {"*", "multiply"},      {"/", "divide"},
    {"**", "power"},        {"//", "remainder"}, {"=", "equal?"},        {"<>", "not-equal?"},
    {"<", "lesser?"},       {">", "greater?"},   {"<=", "lesser-or-equal?"}, {">=", "greater-or-equal?"},
    {"and", "and~"},        {"or", "or~"},       {"xor", "xor~"},
};

// Several words share one id and so become equal datatype values: hash!, list!, map! and series!
// all stand for block!. Words such as event! and port! map to none!. The names type_name reports
// come from the separate table in value.cpp, so a new type needs an entry in both.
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

// The set is 32 bytes, one bit for each of the 256 characters: character c is bit c & 7 of byte c
// >> 3. The digit 0 is code 48, so it sets bit 0 of byte 6. The zero character ends the list and
// cannot be a member.
static Value charset_of(const char* chars) {
    Series* s = series_new(KIND_BYTES, 32);
    series_set_length(s, 32);
    for (const char* p = chars; *p; p++) {
        uint8_t c = static_cast<uint8_t>(*p);
        s->bytes[c >> 3] |= static_cast<uint8_t>(1 << (c & 7));
    }
    return make_series(TYPE_BITSET, s);
}

// Each charset_of call makes its own series, so alpha and letter start equal but changing one in
// place leaves the other alone.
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

// Support natives outside the table: script functions of the boot texts build on them.
static void define_support_natives() {
    Value spec = scan_spec(
        "\"Raises the error of a catalog category and id; an error! value is raised again.\" "
        "type [word! error!] \"Category of system/error, or an error to raise again\" "
        "id [word! none!] \"Error id within the category\" "
        "args \"A value or a block of up to three values\"");
    Function* f = make_native_record(spec);
    f->name = intern("raise-error");
    f->routine = n_raise_error;
    call_route_update(f);
    put_global("raise-error", make_native_value(f));
}

// A small placeholder that lets the boot block refer to system. The options and standard fields
// exist as none; complete_system_objects later fills options, and standard is looked up again
// after the boot block has run.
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
    g.trace_error = getenv("Z2_TRACE") ? diagnostic_trace_error : nullptr;
    g.reference_walk = getenv("Z2_REFERENCE_WALK") != nullptr;
    port_units_init();

    native_table_index_names();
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
    define_support_natives();
    define_initial_system();
}

// =====================================================================================
// The boot texts and what start-up does around them

static const char* const BOOT_BLOCK = "00-boot-block.zv";
// Run in array order by boot_run_texts, each in the global context, so a later script sees the
// definitions of the earlier ones.
static const char* const BOOT_SCRIPTS[] = {"10-mezzanine.zv", "20-protocols.zv", "30-graphics.zv",
                                           "40-draw.zv", "50-doru.zv"};
static const char* const DESKTOP_SCRIPT = "60-desktop.zv";

// Puts a fresh native from the table row of that exact name back into the global context.
static void put_back_native(const char* name) {
    // A name missing from the table gives a negative row and leaves the global word as it was,
    // with no error.
    int row = native_table_find(name);
    if (row >= 0) put_global(name, boot_native_value(row));
}

// A corrupt boot image ends the process: nothing can run without the boot texts.
[[noreturn]] static void boot_image_corrupt(const BootImageReader& reader, const char* name) {
    fprintf(stderr, "zavik-view: the boot image is corrupt: it %s (%s)\n", reader.error, name);
    exit(1);
}

// A boot text's block, as loading its text would give it.
static Value load_boot_text(BootImageReader* reader, const char* name) {
    Value block;
    if (!boot_image_load(reader, name, &block)) boot_image_corrupt(*reader, name);
    return block;
}

// A value made by scanning a literal's text.
static Value scanned(const char* text) {
    // Only the first value of the text is read; the advanced cursor is dropped.
    const char* cursor = text;
    return scan_value(&cursor);
}

// May return null, which field_of accepts, so lookups can be chained without a test at each level.
static Value* global_slot(const char* name) { return ctx_resolve(g.global, intern(name)); }

// The field of an object value, or null.
static Value* field_of(Value* object, const char* name) {
    if (!object || object->type != TYPE_OBJECT) return nullptr;
    int32_t slot = ctx_find(object->object, intern(name));
    return slot >= 0 ? ctx_slot(object->object, slot) : nullptr;
}

// Unlike field_of, this does not test its argument: object must be non-null and hold an object
// value.
static void set_field(Value* object, const char* name, const Value& v) { ctx_put(object->object, intern(name), v); }

// Step 7: the outer block, then its first four sub-blocks: action and native specs, base
// definitions and the system object. The other four are kept as data only.
static void run_boot_block(BootImageReader* reader) {
    // The outer block is evaluated first, and its result, which must itself be a block, supplies
    // the sub-blocks. Any other result leaves the sub-blocks unrun.
    Value outer = do_block(load_boot_text(reader, BOOT_BLOCK), g.global);
    if (outer.type != TYPE_BLOCK) return;
    // Positions count from the result's own index, and the length test allows for fewer than four
    // entries. An entry that is not a block is skipped but still uses up one of the four places.
    for (uint32_t i = 0; i < 4 && outer.index + i < outer.series->length; i++) {
        // The cell is copied out, so running it does not depend on the outer series keeping its
        // storage in place.
        Value sub = outer.series->cells[outer.index + i];
        if (sub.type == TYPE_BLOCK) do_block(sub, g.global);
    }
}

// Step 9: words, script and options replaced with the start-up's own objects.
static void complete_system_objects(Value* system) {
    // The object wraps the global context itself, so a word defined later also shows up in
    // system/words.
    set_field(system, "words", make_object(g.global));

    Context* script = ctx_new(g.global);
    ctx_append(script, intern("path"), make_string_n(TYPE_FILE, "./", 2));
    ctx_append(script, intern("args"), make_none());
    ctx_append(script, intern("title"), make_string("Untitled"));
    // The header comes from system/standard/script when the boot block has defined it, otherwise
    // it is none. Copying the cell shares the object behind it with the standard prototype.
    Value* header = field_of(field_of(system, "standard"), "script");
    ctx_append(script, intern("header"), header ? *header : make_none());
    ctx_append(script, intern("parent"), make_none());
    set_field(system, "script", make_object(script));

    Context* options = ctx_new(g.global);
    ctx_append(options, intern("boot"), make_none());
    ctx_append(options, intern("home"), make_string("./"));
    ctx_append(options, intern("args"), make_none());
    ctx_append(options, intern("script"), make_none());
    ctx_append(options, intern("quiet"), make_logic(false));
    // Replaces whatever options value the boot block left, so fields that it put there are not
    // carried over.
    set_field(system, "options", make_object(options));
}

// Step 10: the version stamps.
static void stamp_system(Value* system) {
    // Five components are more than make_tuple4 can build, so the text goes through the scanner.
    set_field(system, "version", scanned("2.7.8.3.1"));
    set_field(system, "core", scanned("2.7.8"));
    set_field(system, "build", scanned("1-Jan-2011/16:39:07-8:00"));
    // Overrides the word core that define_initial_system stored.
    set_field(system, "product", make_word_text(TYPE_WORD, "Doru"));
}

// Step 11: the standard prototypes the natives and scripts use by their short names.
static void copy_standard_prototypes(Value* standard) {
    static const char* const names[] = {"face", "feel", "error", "port", "para", "font", "sound"};
    // A prototype absent from standard is skipped and its global word stays as it was. The face
    // and feel copied here are replaced soon after by define_bare_face.
    for (const char* name : names) {
        if (Value* v = field_of(standard, name)) put_global(name, *v);
    }
}

// Step 12: the bare feel and face that stand until the graphics script makes the real face.
static void define_bare_face(Value* standard) {
    Context* feel = ctx_new(g.global);
    for (const char* name : {"detect", "over", "engage", "redo"}) ctx_append(feel, intern(name), make_none());

    Context* face = ctx_new(g.global);
    // Each make_block call gives the slot its own series, so appending to pane does not alter
    // options, flags or state.
    ctx_append(face, intern("pane"), make_block());
    ctx_append(face, intern("feel"), make_object(feel));
    ctx_append(face, intern("offset"), make_pair(0, 0));
    ctx_append(face, intern("size"), make_pair(100, 100));
    ctx_append(face, intern("text"), make_string(""));
    ctx_append(face, intern("color"), scanned("0.0.0"));
    for (const char* name : {"image", "draw", "effect", "font", "para", "edge", "data", "rate", "actors"}) {
        ctx_append(face, intern(name), make_none());
    }
    for (const char* name : {"options", "flags", "state"}) ctx_append(face, intern(name), make_block());
    ctx_append(face, intern("edge"), make_none());  // a second slot of the same name, never found first
    for (const char* name : {"parent", "action", "alt-action"}) ctx_append(face, intern(name), make_none());

    // The global words and the fields in standard refer to the same two contexts, so a change made
    // through one is visible through the other. The globals are set even when standard is missing.
    put_global("feel", make_object(feel));
    put_global("face", make_object(face));
    if (standard && standard->type == TYPE_OBJECT) {
        set_field(standard, "face", make_object(face));
        set_field(standard, "feel", make_object(feel));
    }
}

// Step 15: the screen face takes the screen's size (1024x768 when it is unknown or tiny).
static void size_screen_face() {
    Value* screen = field_of(field_of(global_slot("system"), "view"), "screen-face");
    if (!screen || screen->type != TYPE_OBJECT) return;
    int width = 0, height = 0;
    if (!view_screen_size(&width, &height) || width < 320 || height < 240) {
        width = 1024;
        height = 768;
    }
    set_field(screen, "size", make_pair(width, height));
}

void boot_run_texts(const BootImage& image) {
    // The texts are loaded in name order, so each load interns the names its text brings new.
    BootImageReader reader;
    if (!boot_image_open(&reader, image)) boot_image_corrupt(reader, "its head");
    run_boot_block(&reader);
    for (const char* name : {"forall", "forskip", "round"}) put_back_native(name);

    // Each step looks system up again: the scripts may replace it.
    Value* system = global_slot("system");
    if (system && system->type == TYPE_OBJECT) {
        complete_system_objects(system);
        stamp_system(global_slot("system"));
        Value* standard = field_of(global_slot("system"), "standard");
        if (standard && standard->type == TYPE_OBJECT) copy_standard_prototypes(standard);
    }
    define_bare_face(field_of(global_slot("system"), "standard"));

    for (const char* name : BOOT_SCRIPTS) do_block(load_boot_text(&reader, name), g.global);

    if (!getenv("Z2_SKIP_VIEW")) {
        Value desktop = load_boot_text(&reader, DESKTOP_SCRIPT);
        if (desktop.type == TYPE_BLOCK) trap_module("Doru Desktop", desktop);
        for (const char* name : {"alert", "unview", "request-file"}) put_back_native(name);
    }
    size_screen_face();
    for (const char* name : {"round", "forall", "forskip", "exists?", "rename", "delete", "with", "size?", "dir?",
                             "make-dir", "clean-path", "split-path", "dirize", "suffix?", "apply"}) {
        put_back_native(name);
    }
    boot_image_close(&reader);
    if (!g.reference_walk) shortcut_attach_all();
}

void boot_run_extra_module() {
    const char* extra = getenv("Z2_EXTRA_MODULE");
    // An unset and an empty variable both mean that there is no extra module.
    if (extra && *extra) {
        Value module = load_script_file(extra, nullptr);
        // The path doubles as the module name given to trap_module. A load result that is not a
        // block is ignored.
        if (module.type == TYPE_BLOCK) trap_module(extra, module);
    }
}
