// The console port: reads take one line from standard input, writes go to standard output.
#include <cstdio>
#include <string>

#include "core/limits.h"
#include "core/series.h"
#include "ports/port.h"
#include "ports/port_units.h"
#include "ports/scheme.h"

// Defines a port kind and a scheme, both named "console", over the process's own standard streams.
// Opening creates a record and a port object but opens no stream, so console ports share one input
// and one output. Both read callbacks take their text from read_line, and both write callbacks end
// in console_write_io.
extern const PortKindType console_port_type;

static void console_open(Value* result, const Value&, const PortSpec&, const OpenFlags&) {
    int64_t handle;
    port_record_new(&console_port_type, &handle);
    *result = make_object(port_object_new(&console_port_type, handle));
}

// One line of standard input with its line feed (at most LIMIT_LINE_READ characters); false at
// the end of input.
static bool read_line(std::string* line) {
    line->clear();
    int c;
    // The size is tested before getchar, so at the limit no character is taken and the rest of a
    // long line waits for the next call.
    while (line->size() < LIMIT_LINE_READ && (c = getchar()) != EOF) {
        line->push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    // A blank line still holds its line feed, so empty means end of input; a last line without one
    // is still returned.
    return !line->empty();
}

static Value console_read(PortRecord*, Context*, int64_t) {
    std::string line;
    if (!read_line(&line)) return make_none();
    return make_string_n(TYPE_STRING, line.data(), line.size());
}

static int64_t console_write_io(PortRecord*, Context*, const uint8_t* bytes, int64_t n) {
    size_t put = fwrite(bytes, 1, static_cast<size_t>(n), stdout);
    // Flushing makes text without a line feed, such as a prompt, appear at once.
    fflush(stdout);
    return static_cast<int64_t>(put);
}

static void console_write(PortRecord* r, Context* port, const uint8_t* bytes, size_t n) {
    console_write_io(r, port, bytes, static_cast<int64_t>(n));
}

static int64_t console_read_io(PortRecord*, Context*, Series* buffer, int64_t length) {
    std::string line;
    if (!read_line(&line)) return 0;
    // For "hello\n", length 4 gives n = 4 and length 10 gives 6; a negative length turns huge as
    // unsigned, so the whole line is taken.
    uint32_t n = line.size() < static_cast<uint64_t>(length) ? static_cast<uint32_t>(line.size()) : static_cast<uint32_t>(length);
    series_append_bytes(buffer, line.data(), n);
    return n;
}

// ---- the kind and its scheme ------------------------------------------------------------------

const PortKindType console_port_type = {
    .name = "console",
    .record_size = sizeof(PortRecord),
    .state_flags = 4719107,
    .state_func = 1,
    .line_end = "\r\n",
    .read = console_read,
    .write = console_write,
    .read_io = console_read_io,
    .write_io = console_write_io,
};

static const UrlScheme console_scheme = {.name = "console", .open_forms = SPEC_ANY, .open = console_open};

void console_port_init() {
    port_register_kind(&console_port_type);
    url_register_scheme(&console_scheme);
}
