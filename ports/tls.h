// TLS on a connected stream socket, as the client: the upgrade of STARTTLS (SMTP, IMAP) and
// STLS (POP3). tls_openssl.cpp implements it on OpenSSL's libssl; nothing else includes its
// headers. All the bytes of a session go through ports/socket.h, with its time limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TlsSession;

// Runs the handshake on socket s (each receive waiting at most the socket's receive time
// limit) and verifies the
// server: its certificate chain against the trusted roots (tls_trust_bundle, else the system's
// default paths) and its certificate against host, a name or a numeric address. Null when the
// handshake or a check fails; the socket stays open either way and is the caller's to close.
TlsSession* tls_start(int s, const std::string& host);
// Receives at most n decrypted bytes: a count, or SOCKET_END, SOCKET_FAILED or SOCKET_TIMEOUT
// as socket_receive gives them.
int64_t tls_receive(TlsSession* t, void* bytes, size_t n);
// Sends all n bytes; the count sent (less on failure).
int64_t tls_send_all(TlsSession* t, const void* bytes, size_t n);
// Tells the peer the session ends and frees it (null is harmless); the socket stays open.
void tls_end(TlsSession* t);

// The file of trusted roots the environment names: SSL_CERT_FILE, else CURL_CA_BUNDLE; null
// when neither is set, for the system's own store. HTTPS uses the same rule.
const char* tls_trust_bundle();
