// Url decomposition: authority, credentials split at the last at sign, bracketed hosts, the
// port, and percent-decoding of what the protocols send.
#include "ports/url.h"

#include <cctype>

// Splits a url's text into scheme, credentials, host, port and path, working left to right on
// plain copies of the text. The authority is cut off at the first slash after the marker, then
// loses its credentials, then its host, and what remains may give a port. Only user, pass and path
// are percent-decoded, each after its delimiters were found, so an encoded delimiter cannot move a
// boundary.
static constexpr size_t MOST_SCHEME = 15, MOST_NAME = 255, MOST_PATH = 2047;

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" and two hexadecimal digits become that byte; any other "%" stays as it is.
static std::string percent_decoded(const std::string& text, size_t most) {
    std::string out;
    // The limit counts decoded bytes, and longer text is cut, not refused.
    for (size_t i = 0; i < text.size() && out.size() < most; i++) {
        int high = i + 2 < text.size() && text[i] == '%' ? hex_digit(text[i + 1]) : -1;
        int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Parts are reset first and filled as parsing goes, so a false result can leave some of them set.
bool url_decompose(const std::string& text, UrlParts* parts) {
    *parts = UrlParts{};
    size_t marker = text.find("://");
    if (marker == std::string::npos || marker == 0 || marker > MOST_SCHEME) return false;
    for (size_t i = 0; i < marker; i++) parts->scheme += static_cast<char>(tolower(static_cast<unsigned char>(text[i])));

    size_t start = marker + 3;
    size_t slash = text.find('/', start);
    size_t authority_end = slash == std::string::npos ? text.size() : slash;
    std::string authority = text.substr(start, authority_end - start);

    // With the last at sign, "ann:p@ss@host" gives user "ann", pass "p@ss" and host "host".
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        parts->has_credentials = true;
        std::string credentials = authority.substr(0, at);
        size_t colon = credentials.find(':');
        parts->user = percent_decoded(credentials.substr(0, colon), MOST_NAME);
        if (colon != std::string::npos) parts->pass = percent_decoded(credentials.substr(colon + 1), MOST_NAME);
        authority = authority.substr(at + 1);
    }

    size_t after_host;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        parts->host = authority.substr(1, close - 1);
        after_host = close + 1;
    } else {
        after_host = authority.find(':');
        if (after_host == std::string::npos) after_host = authority.size();
        parts->host = authority.substr(0, after_host);
    }
    if (parts->host.size() > MOST_NAME) parts->host.resize(MOST_NAME);
    if (after_host < authority.size() && authority[after_host] == ':') {
        // The decimal digits of the port; whatever follows them up to the path is skipped.
        for (size_t i = after_host + 1; i < authority.size() && isdigit(static_cast<unsigned char>(authority[i])); i++) {
            // Digits past the seventh significant one are dropped, which bounds the number:
            // "12345678" gives 1234567. Port range is not checked here.
            if (parts->port < 1000000) parts->port = parts->port * 10 + (authority[i] - '0');
        }
    }
    // The path keeps its leading slash and any query; without a slash it stays as reset.
    if (slash != std::string::npos) parts->path = percent_decoded(text.substr(slash), MOST_PATH);
    return !parts->host.empty();
}

// Decoding can turn "%0D%0A" into a real line break, which would end a line early in a line-based
// protocol.
bool url_line_safe(const std::string& text) {
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}
