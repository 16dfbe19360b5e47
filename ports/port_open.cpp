// open: the sound and mail ports of other units, then the port opener, which takes a file,
// string, url, block or object apart into a scheme and its parts and opens the kind the scheme
// names. A spec it cannot open gives a plain object instead of a port.
#include <strings.h>

#include <algorithm>
#include <string>

#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "core/state.h"
#include "natives/series.h"
#include "ports/hooks.h"
#include "ports/port.h"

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

// ---- the opener -------------------------------------------------------------------------------

static Value file_value(const std::string& text) { return make_string_n(TYPE_FILE, text.data(), text.size()); }

// Opens the port a spec names; false when the spec names no kind this system opens.
static bool open_port(Value* result, const Value& spec_value, const OpenFlags& flags) {
    if (port_kind_of(spec_value)) {
        *result = spec_value;  // an open (or closed) port is not opened again
        return true;
    }
    if (spec_value.type == TYPE_FILE || spec_value.type == TYPE_STRING) {
        file_port_open(result, file_value(port_text(spec_value)), flags);
        return true;
    }
    PortSpec spec;
    if (spec_value.type == TYPE_URL) {
        spec = port_split_url(port_text(spec_value));
        if (spec.path.empty()) spec.path = port_text(spec_value);
    } else if (spec_value.type == TYPE_BLOCK) {
        spec = split_block(spec_value);
    } else if (spec_value.type == TYPE_OBJECT) {
        spec = split_object(spec_value.object);
    } else {
        return false;
    }
    if (spec.scheme.empty()) spec.scheme = spec.has_target ? "file" : !spec.host.empty() || spec.port_id > 0 ? "tcp" : "file";
    const char* scheme = spec.scheme.c_str();
    if (strcasecmp(scheme, "file") == 0) {
        file_port_open(result, file_value(spec.has_target ? spec.target : spec.path), flags);
    } else if (strcasecmp(scheme, "console") == 0) {
        console_port_open(result);
    } else if (strcasecmp(scheme, "tcp") == 0 || strcasecmp(scheme, "udp") == 0) {
        if (!net_open_port) raise_error("native-not-implemented", "open", scheme);
        net_open_port(result, spec, flags);
    } else {
        return false;
    }
    return true;
}

// True when a block's scheme key holds the word or lit-word smtp or esmtp.
static bool is_mail_spec(const Value& v) {
    if (v.type != TYPE_BLOCK) return false;
    std::string scheme = split_block(v).scheme;
    return strcasecmp(scheme.c_str(), "smtp") == 0 || strcasecmp(scheme.c_str(), "esmtp") == 0;
}

static bool is_sound_url(const Value& v) {
    return v.type == TYPE_URL && series_remaining(v) >= 8 && strncasecmp(series_text(v.series, v.index), "sound://", 8) == 0;
}

// open: spec /binary /string /direct /seek /new /read /write /no-wait /lines /with ... (the
// refinements after /lines are accepted and have no effect)
void n_open(Value* result, Value* args, int count) {
    const Value& spec = series_arg(args, count, 0);
    OpenFlags flags{};
    flags.binary = series_flag(args, count, 1);
    flags.direct = series_flag(args, count, 3);
    flags.seek = series_flag(args, count, 4);
    flags.new_file = series_flag(args, count, 5);
    flags.read = series_flag(args, count, 6);
    flags.write = series_flag(args, count, 7);
    flags.lines = series_flag(args, count, 9);
    if (is_sound_url(spec)) {
        if (!os_open_sound) raise_error("native-not-implemented", "open", "sound");
        os_open_sound(result, spec);
        return;
    }
    if (is_mail_spec(spec)) {
        if (!mail_open_smtp) raise_error("native-not-implemented", "open", "smtp");
        mail_open_smtp(result, spec);
        return;
    }
    if (open_port(result, spec, flags)) return;
    Context* plain = ctx_new(g.chain, 4);
    for (const char* name : {"feel", "spec", "state", "data"}) ctx_append(plain, intern(name), make_none());
    *result = make_object(plain);
}
