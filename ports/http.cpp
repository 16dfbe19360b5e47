// read of http and https urls, and what read and write do with urls of schemes no unit
// speaks: a GET through the HTTP client, its body as a string, a binary or lines.
#include "ports/http.h"

#include "ports/port.h"
#include "ports/port_units.h"
#include "ports/scheme.h"

// The body goes straight into the series of the result: one copy of the bytes, as they
// arrive. Any failure, and an empty body, give none; the status is not looked at, so an error
// page is content like any other.
static void http_read(Value* result, const Value& url, bool binary, bool lines) {
    *result = make_none();
    Series* body = series_new(binary || lines ? KIND_BYTES : KIND_TEXT, 16384);
    if (!http_fetch(port_text(url).c_str(), body) || body->length == 0) return;
    if (lines) {
        *result = port_bytes_result(body->bytes, body->length, false, true);
        return;
    }
    *result = make_series(binary ? TYPE_BINARY : TYPE_STRING, body);
}

static void nothing_read(Value* result, const Value&, bool, bool) { *result = make_none(); }
static void nothing_written(Value* result, const Value&, const Value&, bool) { *result = make_none(); }

static const UrlScheme http_scheme = {.name = "http", .read = http_read};
static const UrlScheme https_scheme = {.name = "https", .read = http_read};
// Urls of other schemes read as none, and writing to a url nobody stores sends nothing.
static const UrlScheme other_urls = {.name = URL_ANY_SCHEME, .read = nothing_read, .write = nothing_written};

void http_init() {
    url_register_scheme(&http_scheme);
    url_register_scheme(&https_scheme);
    url_register_scheme(&other_urls);
}
