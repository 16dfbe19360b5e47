// The HTTP client on libcurl's easy interface.
#include "ports/http.h"

#include <curl/curl.h>


#include "ports/tls.h"

// Appends a piece of the body. No exception may cross into the library: a failure to grow
// the series (a body past the largest series) ends the transfer instead.
static size_t take_body(char* bytes, size_t size, size_t count, void* target) {
    Series* body = static_cast<Series*>(target);
    size_t n = size * count;
    if (n > UINT32_MAX / 2 - body->length) return 0;
    try {
        series_append_bytes(body, bytes, static_cast<uint32_t>(n));
    } catch (...) {
        return 0;
    }
    return n;
}

// One handle serves every GET: resetting it clears the options but keeps its open
// connections, so GETs from the same server reuse one (as the server's keep-alive allows)
// instead of connecting and, for https, shaking hands again each time.
static CURL* fetch_handle() {
    static CURL* handle = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return curl_easy_init();
    }();
    if (handle) curl_easy_reset(handle);
    return handle;
}

bool http_fetch(const char* url, Series* body) {
    CURL* curl = fetch_handle();
    if (!curl) return false;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(HTTP_MOST_REDIRECTS));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, HTTP_USER_AGENT);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(HTTP_CONNECT_TIMEOUT_MS));
    // The receive limit: fewer than one byte a second for that long ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(HTTP_RECEIVE_TIMEOUT_MS / 1000));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* bundle = tls_trust_bundle()) curl_easy_setopt(curl, CURLOPT_CAINFO, bundle);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
    return curl_easy_perform(curl) == CURLE_OK;
}
