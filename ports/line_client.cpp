// Line protocol connections on the socket interface, in the clear or through a TLS session.
#include "ports/line_client.h"

#include <cstring>

#include "ports/tls.h"

bool line_client_connect(LineClient* c, const std::string& host, int64_t port) {
    line_client_close(c);
    if (port < 1 || port > 65535) return false;
    SocketEnd local;
    c->socket = socket_connect(host.c_str(), port, LINE_CLIENT_TIMEOUT_MS, &local, &c->peer);
    if (c->socket == SOCKET_NONE) return false;
    socket_set_receive_timeout(c->socket, LINE_CLIENT_TIMEOUT_MS);
    socket_reader_init(&c->reader, c->socket, LINE_CLIENT_TIMEOUT_MS);
    return true;
}

bool line_client_send_bytes(LineClient* c, const std::string& bytes) {
    if (c->socket == SOCKET_NONE) return false;
    int64_t sent = c->tls ? tls_send_all(c->tls, bytes.data(), bytes.size())
                          : socket_send_all(c->socket, bytes.data(), bytes.size());
    return sent == static_cast<int64_t>(bytes.size());
}

bool line_client_send(LineClient* c, const std::string& text) {
    if (text.size() + 2 > LINE_CLIENT_MOST_COMMAND) return false;
    return line_client_send_bytes(c, text + "\r\n");
}

// Receives more into the emptied buffer through the TLS session. (The socket reader's own
// routines receive from the socket, so they serve only connections in the clear; the two
// readers below follow theirs.)
// Gives the count received, or SOCKET_END, SOCKET_FAILED or SOCKET_TIMEOUT.
static int64_t refill(LineClient* c) {
    SocketReader* r = &c->reader;
    r->start = r->end = 0;
    int64_t got = tls_receive(c->tls, r->buffer, sizeof r->buffer);
    if (got > 0) r->end = static_cast<uint32_t>(got);
    return got;
}

bool line_client_read_line(LineClient* c, std::string* line) {
    line->clear();
    if (c->socket == SOCKET_NONE) return false;
    if (!c->tls) {
        SocketReadResult got = socket_read_line(&c->reader, line, LINE_CLIENT_MOST_LINE);
        return got == SOCKET_READ_OK || (got == SOCKET_READ_END && !line->empty());
    }
    SocketReader* r = &c->reader;
    for (;;) {
        const uint8_t* from = r->buffer + r->start;
        const void* feed = memchr(from, '\n', r->end - r->start);
        size_t take = feed ? static_cast<size_t>(static_cast<const uint8_t*>(feed) - from) : r->end - r->start;
        line->append(reinterpret_cast<const char*>(from), take);
        r->start += static_cast<uint32_t>(take) + (feed ? 1 : 0);
        if (line->size() > LINE_CLIENT_MOST_LINE) return false;
        if (feed) {
            if (!line->empty() && line->back() == '\r') line->pop_back();
            return true;
        }
        int64_t got = refill(c);
        if (got <= 0) return got == SOCKET_END && !line->empty();
    }
}

bool line_client_read_bytes(LineClient* c, std::string* out, size_t n) {
    if (c->socket == SOCKET_NONE) return false;
    if (!c->tls) return socket_read_bytes(&c->reader, out, n) == SOCKET_READ_OK;
    SocketReader* r = &c->reader;
    while (n > 0) {
        if (r->start == r->end && refill(c) <= 0) return false;
        size_t take = r->end - r->start < n ? r->end - r->start : n;
        out->append(reinterpret_cast<const char*>(r->buffer + r->start), take);
        r->start += static_cast<uint32_t>(take);
        n -= take;
    }
    return true;
}

bool line_client_start_tls(LineClient* c, const std::string& host) {
    if (c->socket == SOCKET_NONE || c->tls || c->reader.start != c->reader.end) return false;
    c->tls = tls_start(c->socket, host, LINE_CLIENT_TIMEOUT_MS);
    return c->tls != nullptr;
}

void line_client_close(LineClient* c) {
    tls_end(c->tls);
    c->tls = nullptr;
    if (c->socket != SOCKET_NONE) socket_close(c->socket);
    c->socket = SOCKET_NONE;
}

int line_reply_code(const std::string& line) {
    int code = 0;
    for (size_t i = 0; i < line.size() && i < 9 && line[i] >= '0' && line[i] <= '9'; i++) code = code * 10 + (line[i] - '0');
    return code;
}
