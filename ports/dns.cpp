// Name look-ups: read of a dns:// url. The text after "dns://" is resolved to the numeric text
// of its first address (a dotted address resolves to itself: no reverse look-up is made); the
// empty text gives the local host name. Any failure gives none.
#include <string>

#include "core/series.h"
#include "ports/port.h"
#include "ports/port_units.h"
#include "ports/scheme.h"
#include "ports/socket.h"

// read of a dns:// url (its scheme found it, so the text has those six characters first).
static void dns_read(Value* result, const Value& url, bool, bool) {
    std::string name = port_text(url).substr(6);
    std::string text;
    bool found = name.empty() ? socket_host_name(&text) : socket_resolve_numeric(name.c_str(), &text);
    *result = found ? make_string_n(TYPE_STRING, text.data(), text.size()) : make_none();
}

static const UrlScheme dns_scheme = {.name = "dns", .read = dns_read};

void dns_init() { url_register_scheme(&dns_scheme); }
