// The generic port natives (read, write, close, read-io, write-io, query, input?, connected?)
// and the series actions that take ports (copy, first, insert, length?): each finds the port's
// record and hands the work to its kind. read and write also take files and urls.
#include <string>

#include "core/error.h"
#include "core/series.h"
#include "lang/native_specs.h"
#include "natives/series.h"
#include "ports/files.h"
#include "ports/port.h"
#include "ports/port_actions.h"
#include "ports/scheme.h"

// ---- read and write on native ports -----------------------------------------------------------

// The byte count of a /part size: integers as they are, decimals truncated; -1 for anything
// else (as if /part were not given).
static int64_t part_size(bool part, const Value& size) {
    if (!part) return -1;
    if (size.type == TYPE_INTEGER) return size.integer < 0 ? 0 : size.integer;
    if (size.type == TYPE_DECIMAL) {
        if (!(size.decimal > 0)) return 0;
        return size.decimal < 9.2e18 ? static_cast<int64_t>(size.decimal) : INT64_MAX;
    }
    return -1;
}

static Value port_read(const Value& port, int64_t part) {
    PortRecord* r = port_record_of(port);
    if (!r || r->closed) return make_none();
    if (!r->type->read) return make_none();
    port_refresh_timeout(r, port.object);
    return r->type->read(r, port.object, part);
}

static void port_write(const Value& port, const Value& value) {
    PortRecord* r = port_record_of(port);
    if (!r || r->closed) return;
    if (!r->type->write) return;
    std::string bytes = port_value_bytes(value, r->lines);
    r->type->write(r, port.object, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void n_read(Value* result, Value* args, int count) {
    const Value& source = series_arg(args, count, native_cell(SPEC_READ, "source"));
    bool part = series_flag(args, count, native_cell(SPEC_READ, "/part"));
    const Value& size = series_arg(args, count, native_cell(SPEC_READ, "size"));
    bool binary = series_flag(args, count, native_cell(SPEC_READ, "/binary"));
    bool lines = series_flag(args, count, native_cell(SPEC_READ, "/lines"));
    if (port_kind_of(source)) {
        *result = port_read(source, part_size(part, size));
    } else if (source.type == TYPE_URL) {
        url_read(result, source, binary, lines);
    } else if (source.type == TYPE_BLOCK || source.type == TYPE_OBJECT) {
        *result = make_none();  // a spec that is not an open port: open it first
    } else {
        int64_t limit = size.type == TYPE_INTEGER ? part_size(part, size) : -1;
        *result = files_read(source, limit, binary, lines);
    }
}

void n_write(Value* result, Value* args, int count) {
    const Value& destination = series_arg(args, count, native_cell(SPEC_WRITE, "destination"));
    const Value& value = series_arg(args, count, native_cell(SPEC_WRITE, "value"));
    bool part = series_flag(args, count, native_cell(SPEC_WRITE, "/part"));
    const Value& size = series_arg(args, count, native_cell(SPEC_WRITE, "size"));
    bool append = series_flag(args, count, native_cell(SPEC_WRITE, "/append"));
    bool lines = series_flag(args, count, native_cell(SPEC_WRITE, "/lines"));
    if (port_kind_of(destination)) {
        port_write(destination, value);
        *result = destination;
    } else if (destination.type == TYPE_URL) {
        url_write(result, destination, value, append);
    } else if (destination.type == TYPE_BLOCK || destination.type == TYPE_OBJECT) {
        *result = make_none();
    } else {
        int64_t limit = size.type == TYPE_INTEGER ? part_size(part, size) : -1;
        *result = files_write(destination, value, limit, append, lines) ? destination : make_none();
    }
}

// ---- series actions on ports ------------------------------------------------------------------

bool port_copy(Value* result, const Value& obj, const Value* part) {
    if (!port_kind_of(obj)) return false;
    *result = port_read(obj, part ? part_size(true, *part) : -1);
    return true;
}

bool port_insert(Value* result, const Value& obj, const Value& value) {
    if (port_kind_of(obj)) {
        port_write(obj, value);
        *result = obj;
        return true;
    }
    const PortObjectType* type = port_object_type_of(obj);
    if (!type) return false;
    *result = obj;
    if (type->insert) type->insert(result, obj, value);
    return true;
}

bool port_length(Value* result, const Value& obj) {
    if (!port_kind_of(obj)) return false;
    PortRecord* r = port_record_of(obj);
    *result = make_integer(r && r->type->length ? r->type->length(r) : 0);
    return true;
}

bool port_first(Value* result, const Value& obj) {
    if (!port_kind_of(obj)) return false;
    PortRecord* r = port_record_of(obj);
    if (!r || r->closed || !r->type->first) raise_error("invalid-action", "first");
    port_refresh_timeout(r, obj.object);
    r->type->first(result, obj, r);
    return true;
}

// ---- close, read-io, write-io, query ------------------------------------------------------------

void n_close(Value* result, Value* args, int count) {
    const Value& port = series_arg(args, count, 0);
    *result = make_none();
    if (PortRecord* r = port_record_of(port)) {
        if (r->type->close) r->type->close(r, port.object);
        r->closed = true;
        r->pending_length = 0;
        if (Context* state = port_state(port.object)) port_set_field(state, "flags", make_integer(1024));
        return;
    }
    const PortObjectType* type = port_object_type_of(port);
    if (type && type->close) type->close(port);
}

// The record and routines of a port that read-io and write-io may use (null for a closed port,
// a value that is no port, or a buffer that is no string or binary), and the length asked for
// (0 unless an integer).
static const PortKindType* io_type(const Value* args, int count, PortRecord** r, int64_t* n) {
    const Value& port = series_arg(args, count, 0);
    const Value& buffer = series_arg(args, count, 1);
    const Value& length = series_arg(args, count, 2);
    *n = length.type == TYPE_INTEGER ? length.integer : 0;
    *r = port_record_of(port);
    if (!*r || (*r)->closed) return nullptr;
    if (buffer.type != TYPE_STRING && buffer.type != TYPE_BINARY) return nullptr;
    return (*r)->type;
}

// read-io: port buffer length
void n_read_io(Value* result, Value* args, int count) {
    const Value& port = series_arg(args, count, 0);
    const Value& buffer = series_arg(args, count, 1);
    PortRecord* r;
    int64_t n;
    const PortKindType* type = io_type(args, count, &r, &n);
    *result = make_integer(type && type->read_io && n > 0 ? type->read_io(r, port.object, buffer.series, n) : 0);
}

// write-io: port buffer length
void n_write_io(Value* result, Value* args, int count) {
    const Value& port = series_arg(args, count, 0);
    const Value& buffer = series_arg(args, count, 1);
    PortRecord* r;
    int64_t n;
    const PortKindType* type = io_type(args, count, &r, &n);
    if (!type || !type->write_io || n <= 0) {
        *result = make_integer(0);
        return;
    }
    int64_t available = series_remaining(buffer);
    if (n > available) n = available;
    const uint8_t* bytes = buffer.series->bytes + buffer.index;
    *result = make_integer(type->write_io(r, port.object, bytes, n));
}

void n_query(Value* result, Value* args, int count) {
    const PortKindType* type = port_kind_of(series_arg(args, count, 0));
    *result = type && type->query_false ? make_logic(false) : make_none();
}

void n_input_q(Value* result, Value*, int) { *result = make_logic(false); }
void n_connected_q(Value* result, Value*, int) { *result = make_logic(false); }
