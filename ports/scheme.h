// The scheme table: what open, read, write and dir? do with a url (or a block or object spec)
// of each scheme. Units register a record per scheme at start-up; the natives look the scheme
// up (ignoring case) instead of comparing scheme texts.
//
// A new scheme: fill one `UrlScheme` (a static constant) and call `url_register_scheme` from
// the unit's init routine, which ports/port_units.cpp calls at start-up; a record registered
// later under the same name replaces it. docs/ports-seams.md walks through it.
#pragma once

#include <cstdint>

#include "core/value.h"

struct OpenFlags;
struct PortSpec;

// The spec forms whose scheme open gives to a record's opener (a mask); the other forms with
// that scheme give open's plain object.
enum : uint32_t { SPEC_URL = 1, SPEC_BLOCK = 2, SPEC_OBJECT = 4, SPEC_ANY = 7 };

// The name of the record that takes read and write of urls whose scheme has no reader or
// writer of its own ("any other url").
inline constexpr const char URL_ANY_SCHEME[] = "*";

struct UrlScheme {
    const char* name = nullptr;  // the scheme before "://" or in a spec's scheme key, compared
                                 //   ignoring case (URL_ANY_SCHEME: any other url)
    uint32_t open_forms = 0;     // SPEC_* mask of the spec forms the opener takes

    // open: spec_value is the url, block or object given, spec it taken apart (its scheme set,
    // "tcp" or "file" when it named none); writes the new port or raises the scheme's errors.
    // Null: the spec is rejected (open's plain object).
    void (*open)(Value* result, const Value& spec_value, const PortSpec& spec, const OpenFlags& flags) = nullptr;
    // read of a url with /binary and /lines. Null: the URL_ANY_SCHEME record reads it.
    void (*read)(Value* result, const Value& url, bool binary, bool lines) = nullptr;
    // write of a value to a url (append: write/append): the url on success, none otherwise.
    // Null: URL_ANY_SCHEME writes.
    void (*write)(Value* result, const Value& url, const Value& value, bool append) = nullptr;
    // dir? of a url. Null: dir? answers as for any other url (false).
    bool (*dir_q)(const Value& url) = nullptr;
};

// Adds a scheme, or replaces the record registered under the same name (a stand-in made at
// start-up gives way to the unit that builds the scheme). `scheme` must outlive the process.
void url_register_scheme(const UrlScheme* scheme);
// The record of a scheme name (ignoring case), or null.
const UrlScheme* url_find_scheme(const char* name);
// The record of a url value's scheme (the text before "://"), or null.
const UrlScheme* url_scheme_of(const Value& url);

// read and write of a url value through its scheme's record (or URL_ANY_SCHEME's); without
// either, native-not-implemented naming "url".
void url_read(Value* result, const Value& url, bool binary, bool lines);
void url_write(Value* result, const Value& url, const Value& value, bool append);
// The dir? routine of a url value's scheme, or null.
using UrlDirQ = bool (*)(const Value& url);
UrlDirQ url_dir_q_of(const Value& url);
