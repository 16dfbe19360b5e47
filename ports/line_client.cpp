// Line protocol connections on the socket interface, in the clear or through a TLS session.
#include "ports/line_client.h"

#include "ports/tls.h"

bool line_client_connect(LineClient* c, const std::string& host, int64_t port) {
    // Closing first lets one client be connected again, and leaves it closed when the port is
    // refused.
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
    // The 2 counts the CR LF added below, so the longest text that passes is 2298 bytes.
    if (text.size() + 2 > LINE_CLIENT_MOST_COMMAND) return false;
    return line_client_send_bytes(c, text + "\r\n");
}

bool line_client_read_line(LineClient* c, std::string* line) {
    line->clear();
    if (c->socket == SOCKET_NONE) return false;
    SocketReadResult got = socket_read_line(&c->reader, line, LINE_CLIENT_MOST_LINE);
    return got == SOCKET_READ_OK || (got == SOCKET_READ_END && !line->empty());
}

bool line_client_read_bytes(LineClient* c, std::string* out, size_t n) {
    return c->socket != SOCKET_NONE && socket_read_bytes(&c->reader, out, n) == SOCKET_READ_OK;
}

// The reader's source once the connection is upgraded.
static int64_t receive_through_tls(void* session, void* bytes, size_t n) {
    return tls_receive(static_cast<TlsSession*>(session), bytes, n);
}

bool line_client_start_tls(LineClient* c, const std::string& host) {
    // Unread bytes in the reader arrived in the clear and would otherwise be taken for replies
    // from the TLS session.
    if (c->socket == SOCKET_NONE || c->tls || c->reader.start != c->reader.end) return false;
    c->tls = tls_start(c->socket, host);
    // Sends choose their path by c->tls but reads go through the reader, so both must switch
    // together. After a failed handshake the socket stays open without a session, and a further
    // send would go out in the clear, so callers close instead.
    if (c->tls) socket_reader_receive_through(&c->reader, receive_through_tls, c->tls);
    return c->tls != nullptr;
}

void line_client_close(LineClient* c) {
    // The session ends before the socket beneath it closes. Resetting both fields makes a repeated
    // close harmless, as in ftp_write, which closes its data connection twice.
    tls_end(c->tls);
    c->tls = nullptr;
    if (c->socket != SOCKET_NONE) socket_close(c->socket);
    c->socket = SOCKET_NONE;
}

int line_reply_code(const std::string& line) {
    int code = 0;
    // "227 Entering" builds 2, 22, 227 and stops at the space. Nine digits give at most 999999999,
    // which fits an int.
    for (size_t i = 0; i < line.size() && i < 9 && line[i] >= '0' && line[i] <= '9'; i++) code = code * 10 + (line[i] - '0');
    return code;
}
