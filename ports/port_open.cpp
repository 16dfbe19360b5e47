// open: the port opener, which takes a file, string, url, block or object apart into a scheme
// and its parts and hands it to the scheme's record; the scheme table and the url natives'
// dispatch through it. A spec no scheme opens gives a plain object instead of a port.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/context.h"
#include "core/error.h"
#include "core/limits.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/native_specs.h"
#include "natives/series.h"
#include "ports/port.h"
#include "ports/scheme.h"

// ---- taking specs apart -----------------------------------------------------------------------

// Field lengths the split keeps; longer texts are cut.
static constexpr size_t SPLIT_PATH = 2047, SPLIT_CREDENTIAL = 120, SPLIT_HOST = 250;

PortSpec port_split_url(const std::string& url) {
    PortSpec spec{};
    std::string rest = url;
    size_t marker = url.find("://");
    if (marker != std::string::npos && marker < 16) {
        spec.scheme = url.substr(0, marker);
        rest = url.substr(marker + 3);
    }
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) spec.path = rest.substr(slash, SPLIT_PATH);
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string credentials = authority.substr(0, at);
        size_t colon = credentials.find(':');
        spec.user = credentials.substr(0, std::min(colon, SPLIT_CREDENTIAL));
        if (colon != std::string::npos) spec.pass = credentials.substr(colon + 1, SPLIT_CREDENTIAL);
        authority = authority.substr(at + 1);
    }
    size_t colon = authority.find(':');
    spec.host = authority.substr(0, std::min(colon, SPLIT_HOST));
    if (colon != std::string::npos) {
        int64_t port = strtoll(authority.c_str() + colon + 1, nullptr, 10);
        spec.port_id = port > 0 ? port : 0;
    }
    return spec;
}

// The text of a word or lit-word value, else empty.
static std::string word_text(const Value& v) {
    return v.type == TYPE_WORD || v.type == TYPE_LIT_WORD ? v.word.sym->text : "";
}

static bool is_file_text(const Value& v) { return v.type == TYPE_STRING || v.type == TYPE_FILE; }

// Stores one key of a block or object spec; keys and values of other kinds are ignored.
static void take_key(PortSpec* spec, const char* key, const Value& v) {
    if (strcasecmp(key, "scheme") == 0) {
        if (!word_text(v).empty()) spec->scheme = word_text(v);
    } else if (strcasecmp(key, "host") == 0) {
        if (is_file_text(v)) spec->host = port_text(v);
    } else if (strcasecmp(key, "port-id") == 0) {
        if (v.type == TYPE_INTEGER) spec->port_id = v.integer;
    } else if (strcasecmp(key, "user") == 0) {
        if (v.type == TYPE_STRING) spec->user = port_text(v);
    } else if (strcasecmp(key, "pass") == 0) {
        if (v.type == TYPE_STRING) spec->pass = port_text(v);
    } else if (strcasecmp(key, "path") == 0) {
        if (is_file_text(v)) spec->path = port_text(v);
    } else if (strcasecmp(key, "target") == 0) {
        if (is_file_text(v)) {
            spec->target = port_text(v);
            spec->has_target = true;
        }
    }
}

// A block read as pairs of a key (word or set-word) and its value.
static PortSpec split_block(const Value& block) {
    PortSpec spec{};
    Series* s = block.series;
    for (uint32_t i = block.index; i + 1 < s->length; i += 2) {
        const Value& key = s->cells[i];
        if (key.type == TYPE_WORD || key.type == TYPE_SET_WORD) take_key(&spec, key.word.sym->text, s->cells[i + 1]);
    }
    return spec;
}

static PortSpec split_object(Context* c) {
    PortSpec spec{};
    for (const char* key : {"scheme", "host", "port-id", "user", "pass", "target"}) {
        if (Value* v = port_field(c, key)) take_key(&spec, key, *v);
    }
    return spec;
}

// ---- the scheme table ---------------------------------------------------------------------------
// A few dozen at most, registered at start-up: searched in order.

static const UrlScheme* schemes[LIMIT_URL_SCHEMES];
static int scheme_count;

void url_register_scheme(const UrlScheme* scheme) {
    for (int i = 0; i < scheme_count; i++) {
        if (strcasecmp(schemes[i]->name, scheme->name) == 0) {
            schemes[i] = scheme;
            return;
        }
    }
    if (scheme_count == LIMIT_URL_SCHEMES) abort();  // only a unit's init routine registers
    schemes[scheme_count++] = scheme;
}

const UrlScheme* url_find_scheme(const char* name) {
    for (int i = 0; i < scheme_count; i++) {
        if (strcasecmp(schemes[i]->name, name) == 0) return schemes[i];
    }
    return nullptr;
}

// The scheme of a url's text: the 1 to 15 characters before "://", else empty.
static std::string url_scheme_text(const Value& url) {
    std::string text = port_text(url);
    size_t marker = text.find("://");
    return marker != std::string::npos && marker > 0 && marker < 16 ? text.substr(0, marker) : "";
}

const UrlScheme* url_scheme_of(const Value& url) {
    std::string name = url_scheme_text(url);
    return name.empty() ? nullptr : url_find_scheme(name.c_str());
}

// The record that does a url operation: the scheme's own when it has the routine, else the
// record of any other url when that has it, else null.
template <typename Routine>
static const UrlScheme* url_handler(const Value& url, Routine UrlScheme::*routine) {
    const UrlScheme* own = url_scheme_of(url);
    if (own && own->*routine) return own;
    const UrlScheme* any = url_find_scheme(URL_ANY_SCHEME);
    return any && any->*routine ? any : nullptr;
}

void url_read(Value* result, const Value& url, bool binary, bool lines) {
    const UrlScheme* s = url_handler(url, &UrlScheme::read);
    if (!s) raise_error("native-not-implemented", "read", "url");
    s->read(result, url, binary, lines);
}

void url_write(Value* result, const Value& url, const Value& value, bool append) {
    const UrlScheme* s = url_handler(url, &UrlScheme::write);
    if (!s) raise_error("native-not-implemented", "write", "url");
    s->write(result, url, value, append);
}

UrlDirQ url_dir_q_of(const Value& url) {
    const UrlScheme* s = url_scheme_of(url);
    return s ? s->dir_q : nullptr;
}

// ---- the opener -------------------------------------------------------------------------------

// Opens the port a spec names; false when the spec names no scheme that opens this form.
static bool open_port(Value* result, const Value& spec_value, const OpenFlags& flags) {
    if (port_kind_of(spec_value)) {
        *result = spec_value;  // an open (or closed) port is not opened again
        return true;
    }
    if (spec_value.type == TYPE_FILE || spec_value.type == TYPE_STRING) {
        file_port_open(result, port_text(spec_value), flags);
        return true;
    }
    PortSpec spec;
    uint32_t form;
    if (spec_value.type == TYPE_URL) {
        spec = port_split_url(port_text(spec_value));
        if (spec.path.empty()) spec.path = port_text(spec_value);
        form = SPEC_URL;
    } else if (spec_value.type == TYPE_BLOCK) {
        spec = split_block(spec_value);
        form = SPEC_BLOCK;
    } else if (spec_value.type == TYPE_OBJECT) {
        spec = split_object(spec_value.object);
        form = SPEC_OBJECT;
    } else {
        return false;
    }
    if (spec.scheme.empty()) spec.scheme = spec.has_target ? "file" : !spec.host.empty() || spec.port_id > 0 ? "tcp" : "file";
    const UrlScheme* scheme = url_find_scheme(spec.scheme.c_str());
    if (!scheme || !scheme->open || !(scheme->open_forms & form)) return false;
    scheme->open(result, spec_value, spec, flags);
    return true;
}

// open: the refinements after /lines are accepted and have no effect.
void n_open(Value* result, Value* args, int count) {
    const Value& spec = series_arg(args, count, native_cell(SPEC_OPEN, "spec"));
    OpenFlags flags{};
    flags.binary = series_flag(args, count, native_cell(SPEC_OPEN, "/binary"));
    flags.direct = series_flag(args, count, native_cell(SPEC_OPEN, "/direct"));
    flags.seek = series_flag(args, count, native_cell(SPEC_OPEN, "/seek"));
    flags.new_file = series_flag(args, count, native_cell(SPEC_OPEN, "/new"));
    flags.read = series_flag(args, count, native_cell(SPEC_OPEN, "/read"));
    flags.write = series_flag(args, count, native_cell(SPEC_OPEN, "/write"));
    flags.lines = series_flag(args, count, native_cell(SPEC_OPEN, "/lines"));
    if (open_port(result, spec, flags)) return;
    Context* plain = ctx_new(g.chain, 4);
    for (const char* name : {"feel", "spec", "state", "data"}) ctx_append(plain, intern(name), make_none());
    *result = make_object(plain);
}
