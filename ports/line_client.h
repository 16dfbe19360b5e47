// The client end of a line protocol (FTP, SMTP, POP3, IMAP): a connection made by the connect
// routine, commands sent as lines, and replies read a line at a time with a cap.
#pragma once

#include <cstdint>
#include <string>

#include "ports/socket.h"

struct TlsSession;

enum {
    LINE_CLIENT_TIMEOUT_MS = 12000,  // connect, and each send and receive
    LINE_CLIENT_MOST_COMMAND = 2300, // bytes of one command with its CR LF
    LINE_CLIENT_MOST_LINE = 8192,    // bytes of one reply line; a longer line fails the reply
};

struct LineClient {
    int socket = SOCKET_NONE;
    SocketEnd peer{};      // the server's address and port
    SocketReader reader{};  // its buffer holds what arrived and is not read yet
    TlsSession* tls = nullptr;  // once the connection is upgraded, every byte goes through it
};

// Connects to host on port (1 to 65535; anything else fails); false when no address accepts.
bool line_client_connect(LineClient* c, const std::string& host, int64_t port);
// Sends text and CR LF, all of it; false when that is longer than LINE_CLIENT_MOST_COMMAND or
// the send fails.
bool line_client_send(LineClient* c, const std::string& text);
// Sends bytes as they are (message bodies, data to store); false when not all were sent.
bool line_client_send_bytes(LineClient* c, const std::string& bytes);
// The next line without its terminator. A connection that ends within a line gives what was
// read; one that ends before it, a timeout, a failure or a line past the cap give false.
bool line_client_read_line(LineClient* c, std::string* line);
// Exactly n bytes appended to out (literal bodies); false when the connection ends or fails
// first (what arrived is appended all the same).
bool line_client_read_bytes(LineClient* c, std::string* out, size_t n);
// Upgrades the connection to TLS (after the server agreed to STARTTLS or STLS), verifying the
// server against host. False when the handshake or a check fails, or when the server sent
// more before the handshake (bytes a third party could have put into the stream).
bool line_client_start_tls(LineClient* c, const std::string& host);
// Closes the connection (again is harmless).
void line_client_close(LineClient* c);

// The leading decimal number of a reply line (FTP, SMTP): its first up to nine digits, 0 when
// it starts with none.
int line_reply_code(const std::string& line);
