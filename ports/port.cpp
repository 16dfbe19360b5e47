// The record table, the registered kinds and port objects, port objects and their state, kind
// recognition, and the byte conversions every kind shares.
#include "ports/port.h"

#include <cstdlib>
#include <cstring>

#include "core/limits.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/state.h"
#include "lang/mold.h"
#include "ports/port_actions.h"

// ---- the record table -------------------------------------------------------------------------
// Handles are indexes + 1 into one growing array of record pointers; static data, so the
// collector sees the array and through it every record.

static PortRecord** records;
// Doubles as the newest handle, since handles start at 1.
static int64_t record_count;
// Slots allocated in the array: 0 before the first port, then 16, 32, 64 and so on.
static int64_t record_capacity;
// Ports created so far: the first element of each state's misc block is derived from it.
static int64_t ports_created;

PortRecord* port_record_new(const PortKindType* type, int64_t* handle) {
    if (record_count == record_capacity) {
        int64_t capacity = record_capacity ? record_capacity * 2 : 16;
        records = static_cast<PortRecord**>(mem_realloc(records, sizeof(PortRecord*) * capacity));
        record_capacity = capacity;
    }
    auto* r = static_cast<PortRecord*>(mem_alloc(type->record_size));
    r->type = type;
    r->timeout = 3000;
    records[record_count++] = r;
    *handle = record_count;
    return r;
}

// ---- the registered kinds -----------------------------------------------------------------------
// A handful of each, registered at start-up: searched in order.

static const PortKindType* kinds[LIMIT_PORT_KINDS];
static int kind_count;
static const PortObjectType* object_types[LIMIT_PORT_KINDS];
static int object_type_count;

// Puts entry in table under its name: replaces an entry of the same name, else appends.
template <typename T>
static void register_named(const T** table, int* count, const T* entry) {
    for (int i = 0; i < *count; i++) {
        if (strcmp(table[i]->name, entry->name) == 0) {
            table[i] = entry;
            return;
        }
    }
    if (*count == LIMIT_PORT_KINDS) abort();  // only a unit's init routine registers
    table[(*count)++] = entry;
}

void port_register_kind(const PortKindType* type) { register_named(kinds, &kind_count, type); }

void port_register_object_type(const PortObjectType* type) {
    register_named(object_types, &object_type_count, type);
}

const PortKindType* port_find_kind(const char* name) {
    for (int i = 0; i < kind_count; i++) {
        if (strcmp(kinds[i]->name, name) == 0) return kinds[i];
    }
    return nullptr;
}

const PortObjectType* port_object_type_of(const Value& v) {
    for (int i = 0; i < object_type_count; i++) {
        if (object_types[i]->owns(v)) return object_types[i];
    }
    return nullptr;
}

const PortKindType* port_kind_of(const Value& v) {
    if (v.type != TYPE_OBJECT) return nullptr;
    static Symbol* const kind_name = intern("__kind");
    int32_t slot = ctx_find(v.object, kind_name);
    if (slot < 0) return nullptr;
    const Value& w = v.object->values[slot];
    return w.type == TYPE_WORD ? port_find_kind(w.word.sym->text) : nullptr;
}

PortRecord* port_record_of(const Value& v) {
    const PortKindType* type = port_kind_of(v);
    if (!type) return nullptr;
    static Symbol* const sys_name = intern("__sys");
    int32_t slot = ctx_find(v.object, sys_name);
    if (slot < 0) return nullptr;
    const Value& h = v.object->values[slot];
    if (h.type != TYPE_INTEGER || h.integer < 1 || h.integer > record_count) return nullptr;
    PortRecord* r = records[h.integer - 1];
    // A script may have changed __kind or __sys: never run one kind's routine on another's record.
    return r->type == type ? r : nullptr;
}

int port_socket(PortRecord* r) { return r->type->wait_handle ? r->type->wait_handle(r) : PORT_READY_NOW; }

// ---- port objects -----------------------------------------------------------------------------

// All start none but scheme and rts-cts.
const char* const port_standard_fields[PORT_STANDARD_FIELD_COUNT] = {
    "scheme", "host", "port-id", "user", "pass", "target", "path", "proxy", "access", "allow",
    "buffer-size", "limit", "handler", "status", "size", "date", "url", "sub-port", "locals",
    "state", "timeout", "local-ip", "local-service", "remote-service", "last-remote-service",
    "direction", "key", "strength", "algorithm", "block-chaining", "init-vector", "padding",
    "async-modes", "remote-ip", "local-port", "remote-port", "backlog", "device", "speed",
    "data-bits", "parity", "stop-bits", "rts-cts", "user-data", "awake"};

bool port_is_port(const Value& v) {
    if (v.type != TYPE_OBJECT) return false;
    static Symbol* const marker = intern("__port");
    int32_t slot = ctx_find(v.object, marker);
    return slot >= 0 && v.object->values[slot].type == TYPE_LOGIC && v.object->values[slot].logic;
}

// Returns a pointer to the stored value itself, or null when the context has no such field.
Value* port_field(Context* c, const char* name) {
    int32_t slot = ctx_find(c, intern(name));
    return slot < 0 ? nullptr : ctx_slot(c, static_cast<uint32_t>(slot));
}

void port_set_field(Context* c, const char* name, const Value& v) { ctx_put(c, intern(name), v); }

// Null when the state field no longer holds an object, so callers working on a port that scripts
// have touched must check.
Context* port_state(Context* port) {
    Value* state = port_field(port, "state");
    return state && state->type == TYPE_OBJECT ? state->object : nullptr;
}

static Context* state_new(const PortKindType* type) {
    Context* s = ctx_new(g.chain, 16);
    ctx_append(s, intern("flags"), make_integer(type->state_flags));
    Value misc = make_block(3);
    series_append_value(misc.series, make_integer(172 + 4 * ports_created));
    series_append_value(misc.series, make_block(1));
    series_append_value(misc.series, make_integer(0));
    ctx_append(s, intern("misc"), misc);
    ctx_append(s, intern("tail"), make_integer(0));
    ctx_append(s, intern("num"), make_integer(type->state_num));
    ctx_append(s, intern("with"), make_string(type->line_end));
    ctx_append(s, intern("custom"), make_none());
    ctx_append(s, intern("index"), make_integer(0));
    ctx_append(s, intern("func"), make_integer(type->state_func));
    ctx_append(s, intern("fpos"), make_integer(0));
    ctx_append(s, intern("inBuffer"), make_none());
    ctx_append(s, intern("outBuffer"), make_none());
    return s;
}

Context* port_object_new(const PortKindType* type, int64_t handle) {
    Context* port = ctx_new(g.chain, 64);
    Value kind_word = make_word_text(TYPE_WORD, type->name);
    for (const char* name : port_standard_fields) ctx_append(port, intern(name), make_none());
    port_set_field(port, "scheme", kind_word);
    port_set_field(port, "rts-cts", make_logic(true));
    ctx_append(port, intern("__port"), make_logic(true));
    ctx_append(port, intern("__kind"), kind_word);
    ctx_append(port, intern("__sys"), make_integer(handle));
    port_set_field(port, "state", make_object(state_new(type)));
    ports_created++;
    return port;
}

// Copies the port's timeout field, in seconds or as a time, into the record as milliseconds.
// Another type, such as the initial none, leaves the record's value alone, so the default of 3000
// stays.
void port_refresh_timeout(PortRecord* r, Context* port) {
    Value* t = port_field(port, "timeout");
    if (!t) return;
    double ms;
    switch (t->type) {
        case TYPE_DECIMAL: ms = t->decimal * 1000; break;
        case TYPE_INTEGER: ms = static_cast<double>(t->integer) * 1000; break;
        // 2 seconds and 500000000 nanoseconds give 2500.
        case TYPE_TIME: ms = static_cast<double>(t->time.secs) * 1000 + t->time.nanos / 1000000; break;
        default: return;
    }
    // Truncated toward zero, and held inside the record's 32 bits (NaN counts as 0).
    if (!(ms == ms)) ms = 0;
    // The clamp must precede the cast, because converting an out-of-range double to an integer is
    // undefined in C++. 3000000 seconds would be 3000000000 ms and becomes 2147483647.
    ms = ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : ms;
    r->timeout = static_cast<int32_t>(ms);
}

// ---- data -------------------------------------------------------------------------------------

std::string port_text(const Value& v) { return std::string(series_text(v.series, v.index), series_remaining(v)); }

// Strings and binaries give their bytes from the index on, a char gives one byte, and other values
// are molded to text.
std::string port_value_bytes(const Value& v, bool lines) {
    std::string bytes;
    if (v.type == TYPE_CHAR) {
        bytes.push_back(static_cast<char>(v.ch));
    } else if (is_any_string(v.type) || v.type == TYPE_BINARY) {
        bytes = port_text(v);
    } else {
        bytes = mold_data_text(v, true);
    }
    // Adds one line end after the whole value, not after each line in it. Empty text becomes just
    // "\r\n", while "abc\n" stays as it is.
    if (lines && (bytes.empty() || bytes.back() != '\n')) bytes += "\r\n";
    return bytes;
}

// Turns raw bytes into the value a read returns. lines takes precedence over binary and gives a
// block of strings.
Value port_bytes_result(const uint8_t* bytes, size_t n, bool binary, bool lines) {
    if (lines) {
        Value block = make_block(8);
        size_t start = 0;
        // Runs one step past the last byte so that a final line without a line feed is taken too.
        // "a\r\nb" gives "a" and "b", "a\n" gives only "a", and no bytes give an empty block.
        for (size_t i = 0; i <= n; i++) {
            if (i < n && bytes[i] != '\n') continue;
            if (i == n && start == n) break;  // nothing after the last line feed
            size_t end = i;
            // A carriage return is cut only when a line feed follows it; one ending the last,
            // unfinished line is kept.
            if (i < n && end > start && bytes[end - 1] == '\r') end--;
            Value line = make_string_n(TYPE_STRING, reinterpret_cast<const char*>(bytes + start), end - start);
            series_append_value(block.series, line);
            start = i + 1;
        }
        return block;
    }
    if (binary) return make_binary(bytes, n);
    return make_string_n(TYPE_STRING, reinterpret_cast<const char*>(bytes), n);
}

// Copies the bytes in behind what is already pending. The total is computed in 64 bits but stored
// in 32, so callers must keep it in range, as preload does.
void port_pending_append(PortRecord* r, const uint8_t* bytes, size_t n) {
    uint64_t need = uint64_t{r->pending_length} + n;
    if (need > r->pending_capacity) {
        uint64_t capacity = r->pending_capacity ? r->pending_capacity : 4096;
        while (capacity < need) capacity *= 2;
        // Capacity starts at 4096 and doubles until it fits: 5000 bytes need 8192. The block may
        // move, so a pointer into pending must not be kept across an append.
        r->pending = static_cast<uint8_t*>(r->pending ? mem_realloc(r->pending, capacity) : mem_alloc_bytes(capacity));
        r->pending_capacity = static_cast<uint32_t>(capacity);
    }
    // With nothing to add, pending may still be null, and memcpy does not allow a null pointer
    // even for zero bytes.
    if (n) memcpy(r->pending + r->pending_length, bytes, n);
    r->pending_length = static_cast<uint32_t>(need);
}

// Removes bytes from the front. Dropping everything or more just resets the length and keeps the
// storage for the next append.
void port_pending_drop(PortRecord* r, uint32_t n) {
    if (n >= r->pending_length) {
        r->pending_length = 0;
        return;
    }
    // Source and target overlap, so this must be memmove: dropping 3 of 10 bytes shifts the other
    // 7 to the start.
    memmove(r->pending, r->pending + n, r->pending_length - n);
    r->pending_length -= n;
}
