// Ports: objects whose hidden fields tie them to a native record of the port code. This header
// holds the record, the table of kinds (each kind supplies its read, write and close routines)
// and the helpers the kinds share: the port object, pending data, byte conversions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/context.h"
#include "core/value.h"

enum PortKind : int32_t { PORT_TCP = 1, PORT_UDP = 2, PORT_FILE = 3, PORT_CONSOLE = 4 };

// One per port, zeroed at creation, never released (the port object refers to it by handle).
// It lives in collected memory because `pending` points into collected memory.
struct PortRecord {
    int32_t kind;             // PortKind
    bool listening;           // TCP listener
    bool connected;           // TCP connection established
    bool closed;              // set by close (and by a network read that gets nothing): reads give
                              //   none, writes do nothing
    bool binary;              // reads give binaries, not strings
    bool lines;               // reads give blocks of lines; writes end data with CR LF
    bool unbuffered;          // file reads go to the file (/seek or /direct)
    bool seek;                // file opened with /seek
    bool direct_only;         // file opened with /direct without /seek: length? gives 0
    bool has_target;          // a UDP port has a destination address
    int socket;               // -1 when there is no socket
    FILE* file;               // open file of a file port, or null
    int64_t position;         // read/write offset of a file port
    int64_t size;             // file size of a file port
    int32_t timeout;          // milliseconds; 3000 at creation, refreshed from the timeout field
    uint8_t* pending;         // bytes received or preloaded and not yet handed out
    uint32_t pending_length;  //   bytes in use
    uint32_t pending_capacity;//   room; doubles from 4096
    char local_address[64];   // text form of the local address
    char remote_address[64];  // text form of the peer's address
    uint8_t target[128];      // UDP destination (a socket address)
    uint32_t target_length;   //   its length
};

// What each kind does for the generic natives. Routines may be null: the generic native then
// answers as for a closed port. `part` is negative when /part was not given.
struct PortKindOps {
    Value (*read)(PortRecord* r, Context* port, int64_t part);
    // Writes bytes already converted from the value (CR LF added for the lines flag).
    void (*write)(PortRecord* r, Context* port, const uint8_t* bytes, size_t n);
    // Appends at most length bytes to the buffer series; the count taken.
    int64_t (*read_io)(PortRecord* r, Context* port, Series* buffer, int64_t length);
    int64_t (*write_io)(PortRecord* r, Context* port, const uint8_t* bytes, int64_t n);
    // Releases the kind's resources; the generic close marks the record and the state.
    void (*close)(PortRecord* r, Context* port);
};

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

// A new zeroed record of a kind (socket -1, timeout 3000) and its handle for `__sys`.
PortRecord* port_record_new(int32_t kind, int64_t* handle);
// The kind word (`tcp`, `udp`, `file`, `console`) of a native port, else 0.
int32_t port_kind_of(const Value& v);
// The record of a native port whose __kind and record agree, else null.
PortRecord* port_record_of(const Value& v);
// The read/write routines of a kind, or null when its unit is not built.
const PortKindOps* port_kind_ops(int32_t kind);
// A new port object in the current chain: the standard fields (scheme set to the kind's word),
// the hidden fields, and a state sub-object for the kind.
Context* port_object_new(int32_t kind, int64_t handle);
// A field's cell in a port object or its state, or null. Valid until the context grows.
Value* port_field(Context* c, const char* name);
void port_set_field(Context* c, const char* name, const Value& v);
// The state sub-object of a port, or null.
Context* port_state(Context* port);
// Converts the port's timeout field into the record's timeout (numbers and times only).
void port_refresh_timeout(PortRecord* r, Context* port);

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

// ---- kinds -----------------------------------------------------------------------------------

extern const PortKindOps file_port_ops;
extern const PortKindOps console_port_ops;
// Opens a file port on a file or string value (the path) with the open refinements.
void file_port_open(Value* result, const Value& path, const OpenFlags& flags);
// Opens the console port.
void console_port_open(Value* result);
