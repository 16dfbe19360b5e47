// Raising errors and the mapping from raised ids to error! values.
#include "core/error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/context.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/state.h"

// Both separators are written even when a part is absent: "past-end" raised without texts gives
// the id followed by two spaces.
std::string error_raised_text() {
    const RaisedError& e = g.error;
    return (e.has_id ? e.id : "") + " " + (e.has_text1 ? e.text1 : "") + " " + (e.has_text2 ? e.text2 : "");
}

// Standard output is flushed first, so what the script printed comes before the error line when
// both streams go to one place.
void error_report_script() {
    fflush(stdout);
    fprintf(stderr, "** Script error: %s\n", error_raised_text().c_str());
    fflush(stderr);
}

// The flag keeps a null text apart from an empty one, which the string alone could not do.
static void set_text(bool* has, std::string* out, const char* text) {
    *has = text != nullptr;
    out->assign(text ? text : "");
}

// Every raise: fills the raised state, writes the trace line, and unwinds to the innermost
// trap, or reports and ends the process when there is none.
[[noreturn]] static void raise(const char* id, const char* text1, const char* text2, ErrorRecord* prepared) {
    RaisedError& e = g.error;
    e.flag = true;
    // Set on every raise, to null for the ordinary ones, so a record left from an earlier raise is
    // not taken for this one.
    e.prepared = prepared;
    set_text(&e.has_id, &e.id, id);
    set_text(&e.has_text1, &e.text1, text1);
    set_text(&e.has_text2, &e.text2, text2);
    // The hook runs once the state is filled, so it can read the id and texts, and before anything
    // unwinds.
    if (g.trace_error) g.trace_error();
    // With no trap nothing is waiting to catch an Unwind, so the error is reported here instead of
    // thrown.
    if (g.trap_depth == 0) {
        error_report_script();
        fflush(stdout);
        exit(1);
    }
    throw Unwind{Unwind::ERROR};
}

void raise_error(const char* id, const char* text1, const char* text2) { raise(id, text1, text2, nullptr); }

// The expected text is set before the raise because raise does not touch it;
// error_value_from_raised uses it and clears it.
void raise_expect(const char* text1, const char* text2, const char* expected) {
    g.error.expected = expected ? expected : "";
    raise("expect-arg", text1, text2, nullptr);
}

void raise_prepared(ErrorRecord* record, const char* text1, const char* text2) {
    raise(record->id, text1, text2, record);
}

// Without a catch point this becomes a no-catch error and g.thrown keeps its old value. Otherwise
// the value must be stored before the throw, since Unwind carries only the kind.
void throw_value(const Value& v) {
    if (g.catch_depth == 0) raise_error("no-catch");
    g.thrown = v;
    throw Unwind{Unwind::THROW};
}

// ---- the mapping to error! values ------------------------------------------------------

enum { ARG_NONE = 0, ARG_LIT_WORD = 1, ARG_STRING = 2, ARG_TYPES = 3, ARG_WORD = 4 };

// Copies the text with its terminating zero. An ErrorRecord holds bare pointers, while the strings
// in g.error are overwritten by the next raise.
static const char* keep(const std::string& s) {
    char* copy = static_cast<char*>(mem_alloc_bytes(s.size() + 1));
    memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

// The texts of a row are literals, so a record can point at them without keep.
struct Mapping {
    const char* raised;  // raised id
    int64_t code;
    const char* type;
    const char* id;
    // One more form is in use: 'd' sets arg1 to the word text1, or to the raised id when there is
    // no text.
    char form;           // how the args are filled, below
};

// form: 'n' no args; 'w' arg1 word text1; '2' arg1/arg2 words; 's' arg1 string id, arg2/3 texts;
// 'o' arg1 string text1; 'e' expect-arg
static const Mapping mappings[] = {
    {"divide-by-zero", 400, "math", "zero-divide", 'n'},
    {"not-defined", 300, "script", "no-value", 'd'},
    {"cannot-use", 312, "script", "cannot-use", '2'},
    {"past-end", 315, "script", "past-end", 'n'},
    {"invalid-arg", 305, "script", "invalid-arg", 'w'},
    {"expect-arg", 303, "script", "expect-arg", 'e'},
    {"no-arg", 302, "script", "no-arg", 's'},
    {"out-of-range", 300, "script", "out-of-range", 's'},
    {"no-field", 305, "script", "no-field", 's'},
    {"cannot-open", 500, "access", "cannot-open", 'o'},
    {"stack-overflow", 902, "internal", "stack-overflow", 'n'},
};

Value error_value_from_raised(Series* near) {
    RaisedError& e = g.error;
    ErrorRecord* r = mem_new<ErrorRecord>();
    // A prepared record skips the mapping. It is copied, so setting near leaves the script's own
    // record as it was.
    if (e.prepared) {
        *r = *e.prepared;
        r->near = near;
        e.prepared = nullptr;
        e.expected.clear();
        return make_error_value(r);
    }
    r->near = near;
    auto set = [r](int i, uint8_t kind, const std::string& text) {
        r->arg_kind[i] = kind;
        r->arg[i] = keep(text);
    };
    const Mapping* m = nullptr;
    for (const Mapping& candidate : mappings) {
        // The raised ids in the table are distinct, so at most one row matches. An error without
        // an id matches none and takes the user branch below.
        if (e.has_id && e.id == candidate.raised) m = &candidate;
    }
    if (m) {
        r->code = m->code;
        r->type = m->type;
        r->id = m->id;
        switch (m->form) {
            // For example, "not-defined" with text1 "foo" becomes code 300, type script, id
            // no-value and arg1 the word foo.
            case 'd': set(0, ARG_WORD, e.has_text1 ? e.text1 : e.id); break;
            case 'w': if (e.has_text1) set(0, ARG_WORD, e.text1); break;
            case '2':
                if (e.has_text1) set(0, ARG_WORD, e.text1);
                if (e.has_text2) set(1, ARG_WORD, e.text2);
                break;
            case 'e':
                if (e.has_text1) set(0, ARG_WORD, e.text1);
                if (e.has_text2) set(1, ARG_WORD, e.text2);
                // Kept as plain text here; error_disarm turns it into a block of datatypes.
                if (!e.expected.empty()) set(2, ARG_TYPES, e.expected);
                break;
            // The id takes arg1, so the texts move up one place: "no-arg" with text1 "x" gives
            // arg1 "no-arg" and arg2 "x".
            case 's':
                set(0, ARG_STRING, e.id);
                if (e.has_text1) set(1, ARG_STRING, e.text1);
                if (e.has_text2) set(2, ARG_STRING, e.text2);
                break;
            case 'o': if (e.has_text1) set(0, ARG_STRING, e.text1); break;
            default: break;
        }
    } else {
        r->code = 800;
        r->type = "user";
        // Unlike a table row's id, this one lives in g.error and has to be copied. The "no-catch"
        // of throw_value ends up here, with code 800 and type user.
        r->id = e.has_id ? keep(e.id) : "error";
        if (e.has_id) set(0, ARG_STRING, e.id);
        if (e.has_text1) set(1, ARG_STRING, e.text1);
        if (e.has_text2) set(2, ARG_STRING, e.text2);
    }
    // Otherwise a later expect-arg raised through raise_error would pick up these types.
    g.error.expected.clear();
    return make_error_value(r);
}

// The datatypes named in an expected-types text (ids 0 to 37, then any-string! and series!).
static Value datatype_block(const char* text) {
    Value block = make_block();
    const char* p = text;
    while (*p) {
        while (*p == ' ') p++;
        const char* start = p;
        while (*p && *p != ' ') p++;
        std::string name(start, p - start);
        // The name is empty when the text ends in spaces; p is then at the end and the loop stops.
        if (name.empty() || name.size() > 127) continue;
        int id = -1;
        for (int t = 0; t <= TYPE_LIT_PATH; t++) {
            if (name == type_name(static_cast<TypeId>(t))) id = t;
        }
        // These two names stand for groups of types, so one member represents each. Names still
        // unknown are dropped: "series! foo" gives a block holding just the datatype of
        // TYPE_BLOCK.
        if (id < 0 && name == "any-string!") id = TYPE_STRING;
        if (id < 0 && name == "series!") id = TYPE_BLOCK;
        if (id >= 0) series_append_value(block.series, make_datatype(static_cast<TypeId>(id)));
    }
    return block;
}

// Kinds without a case of their own become strings. The mapping above never sets ARG_LIT_WORD, but
// a prepared record can carry it.
static Value disarm_arg(const char* text, uint8_t kind) {
    if (!text || kind == ARG_NONE) return make_none();
    switch (kind) {
        case ARG_LIT_WORD: return make_word_text(TYPE_LIT_WORD, text);
        case ARG_WORD: return make_word_text(TYPE_WORD, text);
        case ARG_TYPES: return datatype_block(text);
        default: return make_string(text);
    }
}

Value error_disarm(const Value& err) {
    // Any other value comes back unchanged, so disarming an already disarmed object does nothing.
    if (err.type != TYPE_ERROR) return err;
    Context* c = ctx_new(g.global);
    const ErrorRecord* r = err.error.rec;
    ErrorRecord empty{};
    // An error without a record still gives a full object: code 0, type user, id error and none
    // for the arguments.
    if (!r) r = &empty;
    // The context is new and the eight names differ, so ctx_append needs no search, and the
    // default capacity of 16 holds them without growing.
    ctx_append(c, intern("code"), make_integer(r->code));
    ctx_append(c, intern("type"), make_word_text(TYPE_WORD, r->type ? r->type : "user"));
    ctx_append(c, intern("id"), make_word_text(TYPE_WORD, r->id ? r->id : "error"));
    ctx_append(c, intern("arg1"), disarm_arg(r->arg[0], r->arg_kind[0]));
    ctx_append(c, intern("arg2"), disarm_arg(r->arg[1], r->arg_kind[1]));
    ctx_append(c, intern("arg3"), disarm_arg(r->arg[2], r->arg_kind[2]));
    ctx_append(c, intern("near"), r->near ? make_series(TYPE_BLOCK, r->near) : make_none());
    ctx_append(c, intern("where"), make_none());
    return make_object(c);
}
