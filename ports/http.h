// The HTTP client the url schemes use: one GET of an http or https url. http_curl.cpp
// implements it on libcurl; nothing else includes curl's headers.
#pragma once

#include "core/series.h"

// What a GET sends and waits for.
inline constexpr const char HTTP_USER_AGENT[] = "ZAVIK2-clone/1.0";
enum {
    HTTP_CONNECT_TIMEOUT_MS = 15000,  // to reach the server
    HTTP_RECEIVE_TIMEOUT_MS = 15000,  // the longest time without a byte of the response
    HTTP_MOST_REDIRECTS = 10,         // redirects followed, each to http or https only
};

// GETs url (http or https only: a url or redirect naming any other protocol fetches nothing)
// and appends the body's bytes to body, whatever the response status. TLS peers are verified
// against the bundle named by SSL_CERT_FILE, else CURL_CA_BUNDLE, else the system's. False
// when the transfer failed (the bytes appended so far are then to be dropped).
bool http_fetch(const char* url, Series* body);
