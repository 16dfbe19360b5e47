// The network port kinds: opening TCP clients, listeners and UDP endpoints with their fields,
// accepting connections, and the kinds' read, write, read-io, write-io and close.
#include "ports/net.h"

#include <strings.h>

#include <algorithm>

#include "core/error.h"
#include "core/limits.h"
#include "core/series.h"
#include "ports/port.h"
#include "ports/port_units.h"
#include "ports/scheme.h"
#include "ports/socket.h"

// The record of a network port: the head every kind shares, then the socket. (The addresses of
// both ends are in the port's fields; nothing reads them from the record.)
struct NetPort : PortRecord {
    int socket;                // SOCKET_NONE once closed
    bool listening;            // a TCP listener
    int32_t receive_limit_ms;  // the receive time limit last set on the socket (0: none yet)
    SocketTarget target;       // a UDP port's destination; length 0 when it has none
};

extern const PortKindType tcp_port_type, udp_port_type;

// Time limits of the network kinds, in milliseconds.
static constexpr int CONNECT_MS = 12000;          // one address's connect
static constexpr int READ_FALLBACK_MS = 5000;     // read and read-io when the timeout is not positive
static constexpr int ACCEPT_FALLBACK_MS = 10000;  // accept when the timeout is not positive
// The port a client or a UDP destination uses when none was given.
static constexpr int64_t DEFAULT_PORT = 80;

Value net_address_tuple(const char* text) {
    uint8_t part[4] = {0, 0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 4 && *p >= '0' && *p <= '9'; i++) {
        // Arithmetic modulo 256 keeps exactly the low byte of the whole number.
        while (*p >= '0' && *p <= '9') part[i] = static_cast<uint8_t>(part[i] * 10 + (*p++ - '0'));
        if (*p != '.') break;
        p++;
    }
    return make_tuple4(part[0], part[1], part[2], part[3]);
}

// ---- opening ----------------------------------------------------------------------------------

static void set_integer(Context* port, const char* name, int64_t n) { port_set_field(port, name, make_integer(n)); }
static void set_address(Context* port, const char* name, const char* text) {
    port_set_field(port, name, net_address_tuple(text));
}

// A new port of a kind on a socket, with the open refinements that network ports use.
static Context* new_port(const PortKindType* type, int s, bool binary, bool lines, NetPort** record = nullptr) {
    int64_t handle;
    NetPort* r = static_cast<NetPort*>(port_record_new(type, &handle));
    r->socket = s;
    r->binary = binary;
    r->lines = lines;
    if (record) *record = r;
    return port_object_new(type, handle);
}

static void set_credentials(Context* port, const PortSpec& spec) {
    if (!spec.user.empty()) port_set_field(port, "user", make_string_n(TYPE_STRING, spec.user.data(), spec.user.size()));
    if (!spec.pass.empty()) port_set_field(port, "pass", make_string_n(TYPE_STRING, spec.pass.data(), spec.pass.size()));
}

// The fields of a connected TCP port (opened or accepted) from its two ends.
static void set_connection(Context* port, const SocketEnd& local, const SocketEnd& remote) {
    set_address(port, "host", remote.address);
    set_integer(port, "port-id", remote.port);
    set_integer(port, "remote-port", remote.port);
    set_integer(port, "local-port", local.port);
    set_address(port, "local-ip", local.address);
    set_address(port, "remote-ip", remote.address);
}

static Context* open_tcp_client(const PortSpec& spec, const OpenFlags& flags) {
    SocketEnd local, remote;
    int64_t port_number = spec.port_id > 0 ? spec.port_id : DEFAULT_PORT;
    int s = socket_connect(spec.host.c_str(), port_number, CONNECT_MS, &local, &remote);
    if (s == SOCKET_NONE) raise_error("cannot-connect", spec.host.c_str());
    Context* port = new_port(&tcp_port_type, s, flags.binary, flags.lines);
    set_connection(port, local, remote);
    set_credentials(port, spec);
    return port;
}

static Context* open_tcp_listener(const PortSpec& spec, const OpenFlags& flags) {
    int s = socket_listen(spec.port_id);
    if (s == SOCKET_NONE) raise_error("cannot-open", spec.host.c_str());
    NetPort* r;
    Context* port = new_port(&tcp_port_type, s, flags.binary, flags.lines, &r);
    r->listening = true;
    set_integer(port, "port-id", spec.port_id);
    set_integer(port, "local-port", spec.port_id);
    set_address(port, "local-ip", "0.0.0.0");
    set_credentials(port, spec);
    // A listener's state is that of an unconnected port, with a kind code of its own.
    Context* state = port_state(port);
    port_set_field(state, "flags", make_integer(4719107));
    port_set_field(state, "func", make_integer(6));
    port_set_field(state, "with", make_string("\n"));
    return port;
}

static Context* open_udp(const PortSpec& spec, const OpenFlags& flags) {
    bool has_host = !spec.host.empty();
    SocketEnd local;
    int s = socket_bind_datagram(has_host ? 0 : spec.port_id, &local);
    if (s == SOCKET_NONE) raise_error("cannot-open");
    NetPort* r;
    Context* port = new_port(&udp_port_type, s, flags.binary, flags.lines, &r);
    if (has_host) {
        int64_t port_number = spec.port_id > 0 ? spec.port_id : DEFAULT_PORT;
        socket_resolve_target(spec.host.c_str(), port_number, &r->target);  // none: writes are dropped
        set_address(port, "host", spec.host.c_str());
        set_address(port, "remote-ip", spec.host.c_str());
        set_integer(port, "port-id", port_number);
        set_integer(port, "remote-port", port_number);
        set_integer(port, "local-port", 0);
        set_address(port, "local-ip", "0.0.0.0");
    } else {
        set_integer(port, "port-id", local.port);
        set_integer(port, "local-port", local.port);
        set_address(port, "local-ip", local.address);
    }
    set_credentials(port, spec);
    return port;
}

static void net_open(Value* result, const Value&, const PortSpec& spec, const OpenFlags& flags) {
    bool udp = strcasecmp(spec.scheme.c_str(), "udp") == 0;
    Context* port = udp ? open_udp(spec, flags) : spec.host.empty() ? open_tcp_listener(spec, flags) : open_tcp_client(spec, flags);
    *result = make_object(port);
}

// first on a TCP port: accepts a connection on a listener (its timeout already refreshed).
static void net_accept(Value* result, const Value&, PortRecord* head) {
    NetPort* r = static_cast<NetPort*>(head);
    if (!r->listening || r->socket < 0) raise_error("invalid-action", "first");
    SocketEnd local, remote;
    int s = socket_accept(r->socket, r->timeout > 0 ? r->timeout : ACCEPT_FALLBACK_MS, &local, &remote);
    if (s == SOCKET_NONE) {
        *result = make_none();
        return;
    }
    Context* port = new_port(&tcp_port_type, s, r->binary, r->lines);
    set_connection(port, local, remote);
    *result = make_object(port);
}

// ---- the kinds' routines ----------------------------------------------------------------------

// One receive that waits at most the port's read limit (its timeout, or the fallback when that
// is not positive); the socket's receive time limit is set again only when the limit changed.
static int64_t receive(NetPort* r, void* bytes, size_t n) {
    int32_t limit = r->timeout > 0 ? r->timeout : READ_FALLBACK_MS;
    if (limit != r->receive_limit_ms) {
        socket_set_receive_timeout(r->socket, limit);
        r->receive_limit_ms = limit;
    }
    return socket_receive(r->socket, bytes, n);
}

static Value net_read(PortRecord* head, Context*, int64_t part) {
    NetPort* r = static_cast<NetPort*>(head);
    if (r->socket < 0) return make_none();
    if (r->pending_length) {
        uint32_t n = part >= 0 && part < r->pending_length ? static_cast<uint32_t>(part) : r->pending_length;
        Value v = port_bytes_result(r->pending, n, r->binary, r->lines);
        port_pending_drop(r, n);
        return v;
    }
    uint8_t bytes[LIMIT_NET_RECEIVE];
    int64_t got = receive(r, bytes, sizeof bytes);
    if (got == SOCKET_TIMEOUT) {
        if (part < 0) raise_error("no-data");
        return make_none();
    }
    if (got <= 0) {
        r->closed = true;
        return make_none();
    }
    size_t n = static_cast<size_t>(got);
    if (part >= 0 && got > part) {
        port_pending_append(r, bytes + part, n - static_cast<size_t>(part));
        n = static_cast<size_t>(part);
    }
    return port_bytes_result(bytes, n, r->binary, r->lines);
}

static int64_t net_write_io(PortRecord* head, Context*, const uint8_t* bytes, int64_t n) {
    NetPort* r = static_cast<NetPort*>(head);
    if (r->socket < 0) return 0;
    if (r->type == &tcp_port_type) return socket_send_all(r->socket, bytes, static_cast<size_t>(n));
    return socket_send_datagram(r->socket, bytes, static_cast<size_t>(n), r->target);
}

// Sends, then keeps a copy of what was written in the state's outBuffer.
static void net_write(PortRecord* r, Context* port, const uint8_t* bytes, size_t n) {
    net_write_io(r, port, bytes, static_cast<int64_t>(n));
    if (Context* state = port_state(port)) port_set_field(state, "outBuffer", make_binary(bytes, n));
}

// At most length bytes (never more than one receive) from the pending data or one receive,
// straight into the buffer; 0 on timeout or end, which leave the port open.
static int64_t net_read_io(PortRecord* head, Context*, Series* buffer, int64_t length) {
    NetPort* r = static_cast<NetPort*>(head);
    if (r->socket < 0) return 0;
    uint32_t room = UINT32_MAX / 2 - std::min<uint32_t>(buffer->length, UINT32_MAX / 2);
    uint32_t want = static_cast<uint32_t>(std::min<int64_t>({length, LIMIT_NET_RECEIVE, room}));
    if (r->pending_length) {
        uint32_t n = std::min(want, r->pending_length);
        series_append_bytes(buffer, r->pending, n);
        port_pending_drop(r, n);
        return n;
    }
    uint32_t at = buffer->length;
    series_ensure(buffer, at + want);
    int64_t got = receive(r, buffer->bytes + at, want);
    if (got <= 0) return 0;
    series_set_length(buffer, at + static_cast<uint32_t>(got));
    return got;
}

static void net_close(PortRecord* head, Context*) {
    NetPort* r = static_cast<NetPort*>(head);
    socket_close(r->socket);
    r->socket = SOCKET_NONE;
}

// wait polls the socket; a port without one is ready at once.
static int net_wait_handle(PortRecord* head) {
    NetPort* r = static_cast<NetPort*>(head);
    return r->socket >= 0 ? r->socket : PORT_READY_NOW;
}

// ---- the kinds and their schemes --------------------------------------------------------------

const PortKindType tcp_port_type = {
    .name = "tcp",
    .record_size = sizeof(NetPort),
    .state_flags = 524803,
    .state_func = 3,
    .line_end = "\r\n",
    .query_false = true,
    .read = net_read,
    .write = net_write,
    .read_io = net_read_io,
    .write_io = net_write_io,
    .close = net_close,
    .wait_handle = net_wait_handle,
    .first = net_accept,
};

const PortKindType udp_port_type = {
    .name = "udp",
    .record_size = sizeof(NetPort),
    .state_flags = 4719107,
    .state_func = 4,
    .line_end = "\n",
    .query_false = true,
    .read = net_read,
    .write = net_write,
    .read_io = net_read_io,
    .write_io = net_write_io,
    .close = net_close,
    .wait_handle = net_wait_handle,
};

static const UrlScheme tcp_scheme = {.name = "tcp", .open_forms = SPEC_ANY, .open = net_open};
static const UrlScheme udp_scheme = {.name = "udp", .open_forms = SPEC_ANY, .open = net_open};

void net_port_init() {
    port_register_kind(&tcp_port_type);
    port_register_kind(&udp_port_type);
    url_register_scheme(&tcp_scheme);
    url_register_scheme(&udp_scheme);
}
