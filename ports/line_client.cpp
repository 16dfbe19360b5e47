// Line protocol connections on the socket interface.
#include "ports/line_client.h"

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
    return socket_send_all(c->socket, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

bool line_client_send(LineClient* c, const std::string& text) {
    if (text.size() + 2 > LINE_CLIENT_MOST_COMMAND) return false;
    return line_client_send_bytes(c, text + "\r\n");
}

bool line_client_read_line(LineClient* c, std::string* line) {
    if (c->socket == SOCKET_NONE) return false;
    SocketReadResult got = socket_read_line(&c->reader, line, LINE_CLIENT_MOST_LINE);
    return got == SOCKET_READ_OK || (got == SOCKET_READ_END && !line->empty());
}

void line_client_close(LineClient* c) {
    if (c->socket != SOCKET_NONE) socket_close(c->socket);
    c->socket = SOCKET_NONE;
}
