// The socket interface on BSD sockets: getaddrinfo for names, poll for every wait, and
// MSG_NOSIGNAL on every send, so a peer that has gone away fails the call instead of raising
// SIGPIPE.
#include "ports/socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "ports/poller.h"

// How long a send waits for the peer to make room before it gives up.
static constexpr int SEND_WAIT_MS = 5000;
static constexpr int LISTEN_BACKLOG = 16;

// 1 when the socket has one of the events within timeout_ms, 0 on timeout, -1 on failure.
static int wait_for(int s, short events, int timeout_ms) {
    pollfd p{s, events, 0};
    int64_t end = poller_now_ms() + (timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
        int64_t left = end - poller_now_ms();
        int n = poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
        if (n > 0) return 1;
        if (n == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

// ---- addresses --------------------------------------------------------------------------------

static void end_of(const sockaddr_storage& a, socklen_t length, SocketEnd* end) {
    snprintf(end->address, sizeof end->address, "0.0.0.0");
    end->port = 0;
    if (a.ss_family != AF_INET || length < sizeof(sockaddr_in)) return;
    const sockaddr_in& in = reinterpret_cast<const sockaddr_in&>(a);
    uint32_t host = ntohl(in.sin_addr.s_addr);
    snprintf(end->address, sizeof end->address, "%u.%u.%u.%u", host >> 24, (host >> 16) & 255, (host >> 8) & 255,
             host & 255);
    end->port = ntohs(in.sin_port);
}

static void read_ends(int s, SocketEnd* local, SocketEnd* remote) {
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) length = 0;
    end_of(a, length, local);
    if (!remote) return;
    a = {};
    length = sizeof a;
    if (getpeername(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) length = 0;
    end_of(a, length, remote);
}

// The IPv4 addresses of host (every interface when host is null) for a socket type; null when
// it does not resolve or the port is out of range. Freed with freeaddrinfo.
static addrinfo* resolve(const char* host, int64_t port, int type, bool passive) {
    if (port < 0 || port > 65535) return nullptr;
    char service[8];
    snprintf(service, sizeof service, "%d", static_cast<int>(port));
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = type;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, service, &hints, &list) != 0) return nullptr;
    return list;
}

// ---- streams ----------------------------------------------------------------------------------

// Connects one socket within timeout_ms: the connect runs without blocking and the wait is a
// poll; the socket goes back to blocking mode afterwards.
static bool connect_within(int s, const addrinfo* a, int timeout_ms) {
    int mode = fcntl(s, F_GETFL);
    if (mode < 0 || fcntl(s, F_SETFL, mode | O_NONBLOCK) != 0) return false;
    bool connected = connect(s, a->ai_addr, a->ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS && wait_for(s, POLLOUT, timeout_ms) == 1) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    return fcntl(s, F_SETFL, mode) == 0 && connected;
}

int socket_connect(const char* host, int64_t port, int timeout_ms, SocketEnd* local, SocketEnd* remote) {
    addrinfo* list = resolve(host, port, SOCK_STREAM, false);
    int s = SOCKET_NONE;
    for (addrinfo* a = list; a && s == SOCKET_NONE; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s >= 0 && !connect_within(s, a, timeout_ms)) {
            close(s);
            s = SOCKET_NONE;
        }
    }
    if (list) freeaddrinfo(list);
    if (s != SOCKET_NONE) read_ends(s, local, remote);
    return s;
}

// A socket of the type bound to one of the addresses, with address reuse on (and listening for
// streams); SOCKET_NONE when none can be bound.
static int bind_first(addrinfo* list, bool listen_too) {
    int s = SOCKET_NONE;
    for (addrinfo* a = list; a && s == SOCKET_NONE; a = a->ai_next) {
        s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        int on = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(s, a->ai_addr, a->ai_addrlen) != 0 || (listen_too && listen(s, LISTEN_BACKLOG) != 0)) {
            close(s);
            s = SOCKET_NONE;
        }
    }
    if (list) freeaddrinfo(list);
    return s;
}

int socket_listen(int64_t port) {
    int s = bind_first(resolve(nullptr, port, SOCK_STREAM, true), true);
    // Accepts follow a poll; without blocking, a connection reset in between cannot hang one.
    if (s >= 0) fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
    return s;
}

int socket_accept(int listener, int timeout_ms, SocketEnd* local, SocketEnd* remote) {
    int64_t end = poller_now_ms() + timeout_ms;
    for (;;) {
        int64_t left = end - poller_now_ms();
        if (wait_for(listener, POLLIN, static_cast<int>(left > 0 ? left : 0)) != 1) return SOCKET_NONE;
        // The accepted socket blocks (accept4 without SOCK_NONBLOCK does not inherit the mode).
        int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (s >= 0) {
            read_ends(s, local, remote);
            return s;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) return SOCKET_NONE;
    }
}

void socket_set_receive_timeout(int s, int timeout_ms) {
    if (timeout_ms < 1) timeout_ms = 1;  // 0 would mean no limit at all
    timeval t{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
}

// ---- datagrams --------------------------------------------------------------------------------

int socket_bind_datagram(int64_t port, SocketEnd* local) {
    int s = bind_first(resolve(nullptr, port, SOCK_DGRAM, true), false);
    if (s >= 0) read_ends(s, local, nullptr);
    return s;
}

bool socket_resolve_target(const char* host, int64_t port, SocketTarget* target) {
    target->length = 0;
    addrinfo* list = resolve(host, port, SOCK_DGRAM, false);
    if (!list) return false;
    if (list->ai_addrlen <= sizeof target->address) {
        memcpy(target->address, list->ai_addr, list->ai_addrlen);
        target->length = list->ai_addrlen;
    }
    freeaddrinfo(list);
    return target->length > 0;
}

// ---- data -------------------------------------------------------------------------------------

int64_t socket_receive(int s, void* bytes, size_t n) {
    for (;;) {
        ssize_t got = recv(s, bytes, n, 0);
        if (got >= 0) return got;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return SOCKET_TIMEOUT;
        if (errno != EINTR) return SOCKET_FAILED;
    }
}

int64_t socket_send_all(int s, const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    size_t sent = 0;
    while (sent < n) {
        ssize_t put = send(s, p + sent, n - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            sent += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        bool full = put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS || errno == ETIMEDOUT);
        if (!full || wait_for(s, POLLOUT, SEND_WAIT_MS) != 1) break;
    }
    return static_cast<int64_t>(sent);
}

int64_t socket_send_datagram(int s, const void* bytes, size_t n, const SocketTarget& target) {
    if (target.length == 0) return 0;
    ssize_t put = sendto(s, bytes, n, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(target.address), target.length);
    return put > 0 ? put : 0;
}

void socket_close(int s) {
    if (s >= 0) close(s);
}

// ---- options ----------------------------------------------------------------------------------

struct OptionName {
    int level, name;
};

static OptionName option_name(SocketOption option) {
    switch (option) {
        case SOCKET_BROADCAST: return {SOL_SOCKET, SO_BROADCAST};
        case SOCKET_NO_DELAY: return {IPPROTO_TCP, TCP_NODELAY};
        case SOCKET_KEEP_ALIVE: return {SOL_SOCKET, SO_KEEPALIVE};
        case SOCKET_REUSE_ADDR: break;
    }
    return {SOL_SOCKET, SO_REUSEADDR};
}

bool socket_option(int s, SocketOption option) {
    OptionName o = option_name(option);
    int value = 0;
    socklen_t size = sizeof value;
    return s >= 0 && getsockopt(s, o.level, o.name, &value, &size) == 0 && value != 0;
}

void socket_set_option(int s, SocketOption option, bool on) {
    OptionName o = option_name(option);
    int value = on ? 1 : 0;
    setsockopt(s, o.level, o.name, &value, sizeof value);
}

// ---- names ------------------------------------------------------------------------------------

static bool first_numeric(const char* name, int family, std::string* address) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return false;
    char text[128];
    bool ok = getnameinfo(list->ai_addr, list->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0;
    freeaddrinfo(list);
    if (ok) *address = text;
    return ok;
}

bool socket_resolve_numeric(const char* name, std::string* address) {
    return first_numeric(name, AF_INET, address) || first_numeric(name, AF_UNSPEC, address);
}

bool socket_host_name(std::string* name) {
    char text[512];
    if (gethostname(text, sizeof text) != 0) return false;
    text[sizeof text - 1] = 0;
    *name = text;
    return true;
}

// ---- the bounded reader -----------------------------------------------------------------------

void socket_reader_init(SocketReader* reader, int s, int timeout_ms) {
    reader->socket = s;
    reader->receive = nullptr;
    reader->source = nullptr;
    reader->start = reader->end = 0;
    socket_set_receive_timeout(s, timeout_ms);
}

void socket_reader_receive_through(SocketReader* reader, SocketSource receive, void* source) {
    reader->receive = receive;
    reader->source = source;
}

// Receives more into the emptied buffer.
static SocketReadResult refill(SocketReader* r) {
    r->start = r->end = 0;
    int64_t got = r->receive ? r->receive(r->source, r->buffer, sizeof r->buffer)
                             : socket_receive(r->socket, r->buffer, sizeof r->buffer);
    if (got > 0) {
        r->end = static_cast<uint32_t>(got);
        return SOCKET_READ_OK;
    }
    return got == SOCKET_END ? SOCKET_READ_END : got == SOCKET_TIMEOUT ? SOCKET_READ_TIMEOUT : SOCKET_READ_FAILED;
}

SocketReadResult socket_read_line(SocketReader* r, std::string* line, size_t cap) {
    line->clear();
    for (;;) {
        const uint8_t* from = r->buffer + r->start;
        const void* feed = memchr(from, '\n', r->end - r->start);
        size_t take = feed ? static_cast<size_t>(static_cast<const uint8_t*>(feed) - from) : r->end - r->start;
        line->append(reinterpret_cast<const char*>(from), take);
        if (feed) {
            r->start += static_cast<uint32_t>(take) + 1;
            if (!line->empty() && line->back() == '\r') line->pop_back();
            return line->size() > cap ? SOCKET_READ_TOO_LONG : SOCKET_READ_OK;
        }
        if (line->size() > cap) return SOCKET_READ_TOO_LONG;
        SocketReadResult got = refill(r);
        if (got != SOCKET_READ_OK) return got;
    }
}

SocketReadResult socket_read_bytes(SocketReader* r, std::string* out, size_t n) {
    while (n > 0) {
        if (r->start == r->end) {
            SocketReadResult got = refill(r);
            if (got != SOCKET_READ_OK) return got;
        }
        size_t take = r->end - r->start < n ? r->end - r->start : n;
        out->append(reinterpret_cast<const char*>(r->buffer + r->start), take);
        r->start += static_cast<uint32_t>(take);
        n -= take;
    }
    return SOCKET_READ_OK;
}
