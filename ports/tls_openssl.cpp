// TLS sessions on OpenSSL's libssl. The library never touches the socket itself: a BIO of our
// own hands its bytes to ports/socket.h, so every receive has the caller's time limit and a
// peer that has gone away fails a send instead of raising a signal.
#include "ports/tls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdlib>

#include "ports/socket.h"

struct TlsSession {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    int socket = SOCKET_NONE;
    int64_t last_receive = 0;  // what the socket gave the last time the library read
};

const char* tls_trust_bundle() {
    const char* file = getenv("SSL_CERT_FILE");
    if (file && *file) return file;
    file = getenv("CURL_CA_BUNDLE");
    return file && *file ? file : nullptr;
}

// ---- the BIO on ports/socket.h ----------------------------------------------------------------

static TlsSession* session_of(BIO* b) { return static_cast<TlsSession*>(BIO_get_data(b)); }

static int bio_write(BIO* b, const char* bytes, int n) {
    BIO_clear_retry_flags(b);
    int64_t sent = socket_send_all(session_of(b)->socket, bytes, static_cast<size_t>(n));
    return sent == n ? n : -1;
}

static int bio_read(BIO* b, char* bytes, int n) {
    BIO_clear_retry_flags(b);
    TlsSession* t = session_of(b);
    t->last_receive = socket_receive(t->socket, bytes, static_cast<size_t>(n));
    if (t->last_receive > 0) return static_cast<int>(t->last_receive);
    return t->last_receive == SOCKET_END ? 0 : -1;
}

static long bio_ctrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

static int bio_create(BIO* b) {
    BIO_set_init(b, 1);
    return 1;
}

static BIO_METHOD* socket_bio_method() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zavik socket");
        BIO_meth_set_write(m, bio_write);
        BIO_meth_set_read(m, bio_read);
        BIO_meth_set_ctrl(m, bio_ctrl);
        BIO_meth_set_create(m, bio_create);
        return m;
    }();
    return method;
}

// ---- sessions ---------------------------------------------------------------------------------

// A client context that verifies peers against the trusted roots, TLS 1.2 at least.
static SSL_CTX* client_context() {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context) return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    const char* bundle = tls_trust_bundle();
    int loaded = bundle ? SSL_CTX_load_verify_locations(context, bundle, nullptr) : SSL_CTX_set_default_verify_paths(context);
    if (loaded != 1) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

// The name or address the server's certificate must carry; a name is also sent as SNI.
static bool expect_host(SSL* ssl, const std::string& host) {
    if (host.empty()) return false;
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (ASN1_OCTET_STRING* address = a2i_IPADDRESS(host.c_str())) {
        ASN1_OCTET_STRING_free(address);
        return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
    }
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0) == 1;
}

TlsSession* tls_start(int s, const std::string& host) {
    TlsSession* t = new TlsSession{.socket = s};
    t->context = client_context();
    t->ssl = t->context ? SSL_new(t->context) : nullptr;
    BIO* bio = t->ssl ? BIO_new(socket_bio_method()) : nullptr;
    if (bio) {
        BIO_set_data(bio, t);
        SSL_set_bio(t->ssl, bio, bio);  // the session owns it now
    }
    bool ready = bio && expect_host(t->ssl, host) && SSL_connect(t->ssl) == 1 &&
                 SSL_get_verify_result(t->ssl) == X509_V_OK && SSL_get0_peer_certificate(t->ssl);
    ERR_clear_error();
    if (ready) return t;
    SSL_free(t->ssl);
    SSL_CTX_free(t->context);
    delete t;
    return nullptr;
}

int64_t tls_receive(TlsSession* t, void* bytes, size_t n) {
    int got = SSL_read(t->ssl, bytes, n > INT32_MAX ? INT32_MAX : static_cast<int>(n));
    if (got > 0) return got;
    int reason = SSL_get_error(t->ssl, got);
    ERR_clear_error();
    if (reason == SSL_ERROR_ZERO_RETURN || (reason == SSL_ERROR_SYSCALL && t->last_receive == SOCKET_END)) return SOCKET_END;
    return t->last_receive == SOCKET_TIMEOUT ? SOCKET_TIMEOUT : SOCKET_FAILED;
}

int64_t tls_send_all(TlsSession* t, const void* bytes, size_t n) {
    size_t sent = 0;
    while (sent < n) {
        size_t piece = n - sent > INT32_MAX ? INT32_MAX : n - sent;
        int wrote = SSL_write(t->ssl, static_cast<const char*>(bytes) + sent, static_cast<int>(piece));
        if (wrote <= 0) break;
        sent += static_cast<size_t>(wrote);
    }
    ERR_clear_error();
    return static_cast<int64_t>(sent);
}

void tls_end(TlsSession* t) {
    if (!t) return;
    SSL_shutdown(t->ssl);  // sends the close alert; the peer's answer is not awaited
    ERR_clear_error();
    SSL_free(t->ssl);
    SSL_CTX_free(t->context);
    delete t;
}
