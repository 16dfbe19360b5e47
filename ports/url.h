// Urls taken apart for the protocol clients (FTP, POP, IMAP): scheme, credentials, host, port
// and path, with the credentials and the path percent-decoded.
#pragma once

#include <cstdint>
#include <string>

struct UrlParts {
    std::string scheme;     // the 1 to 15 characters before "://", lower-cased
    std::string user;       // at most 255 characters, percent-decoded
    std::string pass;       // at most 255 characters, percent-decoded
    std::string host;       // at most 255 characters, as written (an IPv6 literal's brackets removed)
    std::string path;       // from the first "/" after the authority, at most 2047 characters, decoded
    int64_t port = 0;       // 0 when none was given
    bool has_credentials = false;  // the authority held an at sign
};

// Takes a url text apart; false when it is rejected (no scheme of 1 to 15 characters before
// "://", an unclosed "[", or an empty host).
bool url_decompose(const std::string& text, UrlParts* parts);

// Whether a text may go into a protocol line: no CR, LF or NUL, which would end the line early
// and let the rest of the text be read as a command of its own.
bool url_line_safe(const std::string& text);
