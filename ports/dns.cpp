// Name look-ups: read of a dns:// url. The text after "dns://" is resolved to the numeric text
// of its first address (a dotted address resolves to itself: no reverse look-up is made); the
// empty text gives the local host name. Any failure gives none.
#include <strings.h>

#include <string>

#include "core/error.h"
#include "core/series.h"
#include "ports/hooks.h"
#include "ports/port.h"
#include "ports/socket.h"

static Value dns_read(const std::string& name) {
    std::string text;
    bool found = name.empty() ? socket_host_name(&text) : socket_resolve_numeric(name.c_str(), &text);
    return found ? make_string_n(TYPE_STRING, text.data(), text.size()) : make_none();
}

void url_read(Value* result, const Value& url, bool, bool) {
    std::string text = port_text(url);
    if (strncasecmp(text.c_str(), "dns://", 6) != 0) raise_error("native-not-implemented", "read", "url");
    *result = dns_read(text.substr(6));
}
