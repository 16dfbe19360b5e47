// Ports: objects whose hidden fields tie them to a native record of the port code. This header
// holds the record head every kind shares, the record of operations each kind registers (as a
// channel type: the generic natives never ask which kind they hold), the port objects without
// a native record (the mail and sound ports), and the helpers the kinds share: the port
// object, pending data, byte conversions.
//
// A new kind: define `struct MyPort : PortRecord { ... }` with the kind's own state, fill one
// `PortKindType` (its name, `sizeof(MyPort)`, the state values and the routines it has; leave
// the others null) and call `port_register_kind` from the unit's init routine, which
// ports/port_units.cpp calls at start-up. The routines get the record and cast it down with
// `static_cast<MyPort*>(r)`. docs/ports-seams.md walks through it.
#pragma once

#include <cstdint>
#include <string>

#include "core/context.h"
#include "core/value.h"

struct PortKindType;

// The head of every native port record: what the generic natives read and set. A kind's own
// state follows it in a struct derived from this one. A record is zeroed at creation and never
// released (the port object refers to it by handle); it lives in collected memory, so pointers
// into collected memory (`pending`, a kind's own) keep what they point to alive.
struct PortRecord {
    const PortKindType* type;   // the kind; never changes
    bool closed;                // set by close (and by a network read that gets nothing): reads
                                //   give none, writes do nothing
    bool binary;                // reads give binaries, not strings
    bool lines;                 // reads give blocks of lines; writes end data with CR LF
    int32_t timeout;            // milliseconds; 3000 at creation, refreshed from the timeout field
                                //   before each read, accept and wait
    uint8_t* pending;           // bytes received or preloaded and not yet handed out
    uint32_t pending_length;    //   bytes in use
    uint32_t pending_capacity;  //   room; doubles from 4096
};

// The handle a kind's `wait_handle` gives when the port is ready at once (no handle to poll).
constexpr int PORT_READY_NOW = -1;

// One native port kind: its word, the values its state sub-object starts with, and its
// routines. Any routine may be null; the generic native then does what the comment says.
// `port` is the port object; `part` is negative when /part was not given.
struct PortKindType {
    const char* name = nullptr;      // the kind's word in `scheme` and `__kind` (`tcp`, `file` ...);
                                     //   compared exactly, so lower case
    size_t record_size = 0;          // sizeof the kind's record (PortRecord or a struct derived
                                     //   from it)
    int64_t state_flags = 0;         // the state's `flags` at creation
    int64_t state_func = 0;          //   `func`
    int64_t state_num = 0;           //   `num`
    const char* line_end = "\r\n";   //   `with`: the line terminator
    bool query_false = false;        // query answers false (the network kinds), else none

    // read and copy: the data read, converted with port_bytes_result. Null: none.
    Value (*read)(PortRecord* r, Context* port, int64_t part) = nullptr;
    // write and insert: bytes already converted from the value (CR LF added for the lines
    // flag). Null: nothing is written.
    void (*write)(PortRecord* r, Context* port, const uint8_t* bytes, size_t n) = nullptr;
    // read-io: appends at most length (> 0) bytes to the buffer series; the count taken. Null: 0.
    int64_t (*read_io)(PortRecord* r, Context* port, Series* buffer, int64_t length) = nullptr;
    // write-io: at most n (> 0) bytes; the count taken. Null: 0.
    int64_t (*write_io)(PortRecord* r, Context* port, const uint8_t* bytes, int64_t n) = nullptr;
    // close: releases the kind's resources (may run again on a closed port); the generic close
    // then marks the record closed, drops the pending data and sets the state's flags. Null:
    // nothing of the kind's own to release.
    void (*close)(PortRecord* r, Context* port) = nullptr;
    // The descriptor wait polls for readability, or PORT_READY_NOW (no socket: ready at once);
    // get-modes and set-modes use it as the socket. Null: ready at once, no socket. A port with
    // pending data is ready without asking.
    int (*wait_handle)(PortRecord* r) = nullptr;
    // first on an open port (not closed, its timeout refreshed): the accepted port or none;
    // raises invalid-action "first" when this port takes no first (a TCP port that is not
    // listening). Null: the generic native raises that.
    void (*first)(Value* result, const Value& port, PortRecord* r) = nullptr;
    // length?: the size the port reports. Null: 0.
    int64_t (*length)(PortRecord* r) = nullptr;
};

// Adds a kind, or replaces the kind registered under the same name (so a stand-in made at
// start-up gives way to the unit that builds the kind). `type` must outlive the process
// (a static constant); ports made before a replacement keep their old record.
void port_register_kind(const PortKindType* type);
// The kind registered under a name, or null.
const PortKindType* port_find_kind(const char* name);

// A port object without a native record (the SMTP and sound ports): an object its unit made
// with `__port` true. Its unit says whether a value is one of its objects and what insert and
// close do with it; read, write and the other natives treat it as a plain object, and wait
// sleeps for the milliseconds its `state` field holds.
struct PortObjectType {
    const char* name;                                                  // for messages: `smtp`, `sound`
    bool (*owns)(const Value& v);                                      // v is one of this unit's objects
    void (*insert)(Value* result, const Value& port, const Value& v);  // insert: the result (null: the port)
    void (*close)(const Value& port);                                  // close (null: nothing); result none
};

// Adds (or replaces by name) a kind of port object without a native record.
void port_register_object_type(const PortObjectType* type);
// The registered type of a port object without a native record that v is, or null.
const PortObjectType* port_object_type_of(const Value& v);

// The refinements of open that have an effect.
struct OpenFlags {
    bool binary, direct, seek, new_file, read, write, lines;
};

// A port spec taken apart (from a url, a block or an object). Texts are empty when not given.
struct PortSpec {
    std::string scheme;
    std::string host;
    std::string user, pass;
    std::string path;    // path of a url or a block's path key
    std::string target;  // a block's or object's target
    bool has_target;
    int64_t port_id;     // 0 when not given
};

// Splits a url's text into scheme (when fewer than 16 characters precede "://"), credentials,
// host, port number and path (from the first slash after the authority), cutting each to the
// length the port opener keeps; no percent-decoding.
PortSpec port_split_url(const std::string& url);

// ---- records and port objects ----------------------------------------------------------------

// A new zeroed record of a kind (timeout 3000) and its handle for `__sys`.
PortRecord* port_record_new(const PortKindType* type, int64_t* handle);
// The kind of a native port (an object whose `__kind` word names a registered kind), else null.
const PortKindType* port_kind_of(const Value& v);
// The record of a native port whose __kind and record agree, else null.
PortRecord* port_record_of(const Value& v);
// A new port object in the current chain: the standard fields (scheme set to the kind's word),
// the hidden fields, and a state sub-object with the kind's values.
Context* port_object_new(const PortKindType* type, int64_t handle);
// A field's cell in a port object or its state, or null. Valid until the context grows.
Value* port_field(Context* c, const char* name);
void port_set_field(Context* c, const char* name, const Value& v);
// The state sub-object of a port, or null.
Context* port_state(Context* port);
// Converts the port's timeout field into the record's timeout (numbers and times only).
void port_refresh_timeout(PortRecord* r, Context* port);
// The socket of a native port's record (its kind's wait handle), or -1.
int port_socket(PortRecord* r);

// ---- data ------------------------------------------------------------------------------------

// The characters of a series value from its index to its tail.
std::string port_text(const Value& v);
// The bytes write sends for a value: a char's byte, a text type's characters or a binary's bytes
// from the index, any other value molded; with lines, CR LF is added unless it ends in LF.
std::string port_value_bytes(const Value& v, bool lines);
// Received or read bytes as a result: with lines a block of strings split at LF (a CR before the
// LF removed, a last unterminated line kept), else a binary or a string.
Value port_bytes_result(const uint8_t* bytes, size_t n, bool binary, bool lines);
// Pending data of a record.
void port_pending_append(PortRecord* r, const uint8_t* bytes, size_t n);
void port_pending_drop(PortRecord* r, uint32_t n);

// ---- the kinds built here ------------------------------------------------------------------

// Opens a file port on a path (the language form, as a file value holds it) with the open
// refinements.
void file_port_open(Value* result, const std::string& path, const OpenFlags& flags);
