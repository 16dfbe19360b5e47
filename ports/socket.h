// Sockets: the one interface through which the network ports, the name look-ups and the line
// protocols built on TCP (FTP, mail) reach the operating system. socket_posix.cpp implements it
// on BSD sockets; nothing else includes socket headers.
//
// Every routine is bounded in time: each wait takes a limit in milliseconds, a receive waits at
// most the socket's receive time limit, sends give up when the peer stops taking data, and no
// call blocks without a limit. Connected sockets stay in blocking mode. Writing to a peer that
// has gone away fails the call, it never raises a signal. Only IPv4 addresses are used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Handles are small non-negative integers; -1 is no socket.
constexpr int SOCKET_NONE = -1;

// One end of a connection or a bound socket: the address as dotted text ("0.0.0.0" when it is
// not IPv4 or cannot be read) and the port (0 then).
struct SocketEnd {
    char address[64];
    int port;
};

// A destination for datagrams (an opaque socket address).
struct SocketTarget {
    uint8_t address[128];
    uint32_t length;  // 0: no usable destination
};

// ---- streams ----------------------------------------------------------------------------------

// Connects a TCP stream to host (a name or dotted address) on port, trying each IPv4 address
// the name resolves to in order, each for at most timeout_ms. Returns the socket, or
// SOCKET_NONE when the name cannot be resolved or no address accepts. The ends are filled on
// success. This is the routine protocol clients open their control connections with.
int socket_connect(const char* host, int64_t port, int timeout_ms, SocketEnd* local, SocketEnd* remote);

// A TCP listener on every IPv4 interface on port (0: any free port), address reuse on, a
// backlog of 16. SOCKET_NONE when no address can be bound.
int socket_listen(int64_t port);

// Waits up to timeout_ms for a connection on a listener and accepts it: the new socket with
// its ends filled, or SOCKET_NONE on timeout or failure. (The listener itself does not block
// in accept: a connection that goes away between the wait and the accept is no hang.)
int socket_accept(int listener, int timeout_ms, SocketEnd* local, SocketEnd* remote);

// Sets the socket's receive time limit (at least 1 ms), which every socket_receive keeps to.
void socket_set_receive_timeout(int s, int timeout_ms);

// ---- datagrams --------------------------------------------------------------------------------

// A UDP socket bound on every IPv4 interface on port (0: any free port), address reuse on; its
// local end filled. SOCKET_NONE when it cannot be bound.
int socket_bind_datagram(int64_t port, SocketEnd* local);
// Resolves host and port as an IPv4 datagram destination; false (and a zero length) when the
// name does not resolve.
bool socket_resolve_target(const char* host, int64_t port, SocketTarget* target);

// ---- data -------------------------------------------------------------------------------------

// Results of a receive besides a positive byte count.
enum : int64_t {
    SOCKET_END = 0,       // the peer closed the stream (or sent an empty datagram)
    SOCKET_FAILED = -1,   // the receive failed
    SOCKET_TIMEOUT = -2,  // nothing arrived in time
};

// Receives at most n bytes (of a datagram socket: one datagram, cut at n, the sender dropped),
// waiting for the first to arrive no longer than the socket's receive time limit. One system
// call when data is there or arrives in time: setting the limit once and receiving costs less
// than a wait and a receive for every read of a conversation.
int64_t socket_receive(int s, void* bytes, size_t n);

// Sends all n bytes on a stream. When the peer's window is full it waits up to 5000 ms for room
// and tries again; it stops on any other failure or when that wait runs out. The count sent.
int64_t socket_send_all(int s, const void* bytes, size_t n);
// Sends one datagram to a destination; the count sent, 0 on failure.
int64_t socket_send_datagram(int s, const void* bytes, size_t n, const SocketTarget& target);

void socket_close(int s);

// ---- options ----------------------------------------------------------------------------------

enum SocketOption { SOCKET_BROADCAST, SOCKET_NO_DELAY, SOCKET_KEEP_ALIVE, SOCKET_REUSE_ADDR };

// True when the socket exists, the option can be read and it is on.
bool socket_option(int s, SocketOption option);
void socket_set_option(int s, SocketOption option, bool on);

// ---- names ------------------------------------------------------------------------------------

// The numeric address text of the first address a name resolves to (IPv4 first, then any
// family); false when it does not resolve. A dotted address resolves to itself.
bool socket_resolve_numeric(const char* name, std::string* address);
// The machine's host name; false when it cannot be read.
bool socket_host_name(std::string* name);

// ---- a bounded reader for line protocols ------------------------------------------------------
// Replies of line protocols (FTP, SMTP, POP3, IMAP) are read through a SocketReader: it buffers
// what arrives, hands out one line at a time with a cap on its length, and then exact byte counts
// (literal bodies, data transfers) from the same buffer, so nothing read ahead is lost between
// the two. Every call waits at most the reader's time limit for each piece of data, and its
// memory is bounded by the caller's cap or count. A client of a line protocol goes:
//
//     SocketEnd local, remote;
//     int s = socket_connect(host, port, timeout_ms, &local, &remote);   // SOCKET_NONE: failed
//     SocketReader reader;                    // about 8 KB: keep it in a record, not a hot frame
//     socket_reader_init(&reader, s, timeout_ms);
//     socket_send_all(s, command.data(), command.size());               // < size: peer gone
//     socket_read_line(&reader, &reply, 4096);                          // anything but OK: give up
//     ...
//     socket_close(s);                        // on every path out, the failing ones too
//
// `remote.address` is the peer's address, the one a second (data) connection should go to.

// Where a reader's bytes come from once they no longer come from the socket itself (a TLS
// session over it): fills at most n bytes and gives the count, or SOCKET_END, SOCKET_FAILED or
// SOCKET_TIMEOUT, as socket_receive does.
using SocketSource = int64_t (*)(void* source, void* bytes, size_t n);

struct SocketReader {
    int socket;
    SocketSource receive;            // null: socket_receive on the socket
    void* source;                    //   what receive reads from
    uint32_t start, end;             // unread bytes are buffer[start, end)
    uint8_t buffer[8192];
};

enum SocketReadResult {
    SOCKET_READ_OK,
    SOCKET_READ_TOO_LONG,  // no line feed within the cap: the line is refused
    SOCKET_READ_TIMEOUT,
    SOCKET_READ_END,       // the peer closed before the line (or count) was complete
    SOCKET_READ_FAILED,
};

// Starts reading a socket, setting its receive time limit (the longest wait for each receive).
void socket_reader_init(SocketReader* reader, int s, int timeout_ms);
// From now on the reader receives through source (what is buffered already stays first).
void socket_reader_receive_through(SocketReader* reader, SocketSource receive, void* source);
// The next line without its line feed (and without a CR before it). A line of more than `cap`
// bytes gives SOCKET_READ_TOO_LONG once more than cap bytes of it have arrived (at most one
// buffer more is read); the caller should then give up on the connection. On any result but OK the line holds what was read.
SocketReadResult socket_read_line(SocketReader* reader, std::string* line, size_t cap);
// Exactly n bytes appended to out (which the caller bounds by choosing n).
SocketReadResult socket_read_bytes(SocketReader* reader, std::string* out, size_t n);
