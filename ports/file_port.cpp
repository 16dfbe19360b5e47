// File ports: opening a file as a port (mode, record flags, port fields, preloading) and the
// file kind's read, write, read-io, write-io and close.
#include <stdio_ext.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/error.h"
#include "core/series.h"
#include "ports/files.h"
#include "ports/port.h"
#include "ports/port_units.h"
#include "ports/scheme.h"

// A file port's record: the head and the open file.
struct FilePort : PortRecord {
    FILE* file;           // the open file, or null once closed
    int64_t position;     // read/write offset
    int64_t size;         // file size
    bool unbuffered;      // reads go to the file (/seek or /direct)
    bool seek;            // opened with /seek
    bool direct_only;     // opened with /direct without /seek: length? gives 0
};

extern const PortKindType file_port_type;

static FilePort* file_of(PortRecord* r) { return static_cast<FilePort*>(r); }

// ---- opening ----------------------------------------------------------------------------------

// The state's access flags: 1 readable, 2 writable (both when neither /read nor /write was
// given), 8 new, 524288 unbuffered; 512 always.
static int64_t access_flags(const OpenFlags& f) {
    // Each option adds its own bit: a plain open gives 512 + 1 + 2 = 515, and /new alone gives
    // 523.
    int64_t flags = 512;
    bool neither = !f.read && !f.write;
    if (f.read || neither) flags |= 1;
    if (f.write || neither) flags |= 2;
    if (f.new_file) flags |= 8;
    if (f.seek || f.direct) flags |= 524288;
    return flags;
}

// Reads the whole file into the record's pending data.
static void preload(FilePort* r) {
    if (r->size <= 0 || r->size > UINT32_MAX / 2) return;
    std::string bytes(static_cast<size_t>(r->size), '\0');
    fseek(r->file, 0, SEEK_SET);
    size_t got = fread(bytes.data(), 1, bytes.size(), r->file);
    port_pending_append(r, reinterpret_cast<const uint8_t*>(bytes.data()), got);
}

static void set_port_fields(Context* port, FilePort* r, const std::string& local, const std::string& full,
                            const OpenFlags& flags) {
    std::string target = files_zavik_form(local);
    std::string full_form = files_zavik_form(full);
    size_t slash = full_form.rfind('/');
    std::string dir = slash == std::string::npos ? "./" : full_form.substr(0, slash + 1);
    port_set_field(port, "target", make_string_n(TYPE_FILE, target.data(), target.size()));
    port_set_field(port, "path", make_string_n(TYPE_FILE, dir.data(), dir.size()));
    port_set_field(port, "status", make_word_text(TYPE_WORD, "file"));
    port_set_field(port, "size", make_integer(r->size));
    Context* state = port_state(port);
    int64_t access = access_flags(flags);
    port_set_field(state, "flags", make_integer(access));
    Value misc = *port_field(state, "misc");
    series_changed(misc.series);
    misc.series->cells[1] = make_integer(access % 16);
    misc.series->cells[2] = make_string_n(TYPE_STRING, full_form.data(), full_form.size());
    port_set_field(state, "inBuffer", make_string(""));
}

void file_port_open(Value* result, const std::string& path, const OpenFlags& flags) {
    std::string local = files_local_path(make_string_n(TYPE_FILE, path.data(), path.size()), true);
    std::string full = local;
    std::string cwd;
    if (local.empty() || local[0] != '/') full = files_working_dir(&cwd) ? cwd + "/" + local : local;
    struct stat st;
    bool exists = stat(local.c_str(), &st) == 0;
    // A directory is no file to read or write (fopen would accept one for reading).
    if (exists && S_ISDIR(st.st_mode)) raise_error("cannot-open", local.c_str());
    const char* mode = flags.new_file || !exists ? "w+b" : flags.read && !flags.write ? "rb" : "r+b";
    FILE* file = fopen(local.c_str(), mode);
    if (!file) raise_error("cannot-open", local.c_str());
    int64_t handle;
    FilePort* r = file_of(port_record_new(&file_port_type, &handle));
    r->file = file;
    r->binary = flags.seek || flags.binary;
    r->lines = flags.lines;
    r->unbuffered = flags.seek || flags.direct;
    r->seek = flags.seek;
    r->direct_only = flags.direct && !flags.seek;
    // The size after opening: /new has emptied an existing file.
    r->size = fstat(fileno(file), &st) == 0 ? st.st_size : 0;
    Context* port = port_object_new(&file_port_type, handle);
    set_port_fields(port, r, local, full, flags);
    if (flags.read ? flags.seek || !flags.new_file : flags.seek) {
        preload(r);
        r->position = flags.seek ? 0 : r->size;
        Context* state = port_state(port);
        port_set_field(state, "inBuffer",
                       make_string_n(TYPE_STRING, reinterpret_cast<const char*>(r->pending), r->pending_length));
        if (r->pending_length) {
            port_set_field(state, "num", make_integer(1));
            port_set_field(state, "tail", make_integer(1));
        }
    }
    *result = make_object(port);
}

// ---- reading and writing ----------------------------------------------------------------------

static Value file_read(PortRecord* head, Context*, int64_t part) {
    FilePort* r = file_of(head);
    if (r->pending_length && r->seek) {
        // Random access over the preloaded bytes: /part reads on from the position.
        if (part < 0) return port_bytes_result(r->pending, r->pending_length, true, r->lines);
        int64_t from = std::clamp<int64_t>(r->position, 0, r->pending_length);
        int64_t n = std::min<int64_t>(part, r->pending_length - from);
        r->position = from + n;
        return port_bytes_result(r->pending + from, static_cast<size_t>(n), true, r->lines);
    }
    if (r->pending_length) {
        // Preloaded without /seek: the same bytes on every read.
        size_t n = part >= 0 ? std::min<size_t>(part, r->pending_length) : r->pending_length;
        return port_bytes_result(r->pending, n, r->binary, r->lines);
    }
    if (!r->unbuffered || !r->file || r->position >= r->size) return make_string("");
    int64_t n = r->size - r->position;
    if (part > 0 && part < n) n = part;
    std::string bytes(static_cast<size_t>(n), '\0');
    fseek(r->file, r->position, SEEK_SET);
    size_t got = fread(bytes.data(), 1, bytes.size(), r->file);
    r->position += static_cast<int64_t>(got);
    return port_bytes_result(reinterpret_cast<const uint8_t*>(bytes.data()), got, r->binary, r->lines);
}

// After a write the system refused (a full disk), how many of the put bytes reached the file:
// those now past the position in a regular file, none otherwise. Clears the error so that the
// port stays usable and drops what the buffer still holds, so a later write does not send it.
static size_t bytes_that_landed(FILE* file, int64_t position, size_t put) {
    __fpurge(file);
    clearerr(file);
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= position) return 0;
    return std::min<size_t>(put, static_cast<size_t>(st.st_size - position));
}

// Writes at the position and moves it on; the size grows to cover what was written.
static int64_t file_write_at(PortRecord* head, Context* port, const uint8_t* bytes, int64_t n) {
    FilePort* r = file_of(head);
    if (!r->file) return 0;
    fseek(r->file, r->position, SEEK_SET);
    size_t put = fwrite(bytes, 1, static_cast<size_t>(n), r->file);
    if (fflush(r->file) != 0) put = bytes_that_landed(r->file, r->position, put);
    r->position += static_cast<int64_t>(put);
    r->size = std::max(r->size, r->position);
    port_set_field(port, "size", make_integer(r->size));
    return static_cast<int64_t>(put);
}

// Adapts file_write_at to the write slot, which returns no count.
static void file_write(PortRecord* r, Context* port, const uint8_t* bytes, size_t n) {
    file_write_at(r, port, bytes, static_cast<int64_t>(n));
}

static int64_t file_read_io(PortRecord* head, Context*, Series* buffer, int64_t length) {
    FilePort* r = file_of(head);
    int64_t n = std::min(length, r->size - r->position);
    if (!r->file || n <= 0) return 0;
    if (n > UINT32_MAX / 2 - buffer->length) n = UINT32_MAX / 2 - buffer->length;
    uint32_t at = buffer->length;
    series_ensure(buffer, at + static_cast<uint32_t>(n));
    fseek(r->file, r->position, SEEK_SET);
    size_t got = fread(buffer->bytes + at, 1, static_cast<size_t>(n), r->file);
    series_set_length(buffer, at + static_cast<uint32_t>(got));
    r->position += static_cast<int64_t>(got);
    return static_cast<int64_t>(got);
}

// Closes the file; the size becomes that of the file named by the target field.
static void file_close(PortRecord* head, Context* port) {
    FilePort* r = file_of(head);
    if (r->file) {
        fclose(r->file);
        r->file = nullptr;
    }
    Value* target = port_field(port, "target");
    if (target && (target->type == TYPE_FILE || target->type == TYPE_STRING)) {
        struct stat st;
        r->size = stat(files_local_path(*target, true).c_str(), &st) == 0 ? st.st_size : 0;
    }
    port_set_field(port, "size", make_integer(r->size));
}

// length?: the size, except for a port opened with /direct without /seek.
static int64_t file_length(PortRecord* head) {
    FilePort* r = file_of(head);
    return r->direct_only ? 0 : r->size;
}

// ---- the kind and its scheme ------------------------------------------------------------------

const PortKindType file_port_type = {
    .name = "file",
    .record_size = sizeof(FilePort),
    .state_flags = 512,
    .state_func = 1,
    .state_num = 2048,
    .line_end = "\r\n",
    .read = file_read,
    .write = file_write,
    .read_io = file_read_io,
    .write_io = file_write_at,
    .close = file_close,
    .length = file_length,
};

// A spec with the file scheme: the file its target names, else its path.
static void open_file_scheme(Value* result, const Value&, const PortSpec& spec, const OpenFlags& flags) {
    file_port_open(result, spec.has_target ? spec.target : spec.path, flags);
}

static const UrlScheme file_scheme = {.name = "file", .open_forms = SPEC_ANY, .open = open_file_scheme};

void file_port_init() {
    port_register_kind(&file_port_type);
    url_register_scheme(&file_scheme);
}
