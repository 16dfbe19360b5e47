// Fuzz target for the text that network ports take apart: the split of a tcp or udp url into
// scheme, credentials, host, port number and path, and the reading of dotted address text into
// an address tuple. The bytes are the url's text. Beyond not crashing, each part must keep to
// its length and hold none of the separators that end it, and an address tuple written back in
// dotted form must read as the same tuple.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/memory.h"
#include "ports/net.h"
#include "ports/port.h"

namespace {

void check(bool ok) {
    if (!ok) abort();
}

void check_tuple(const Value& t) {
    check(t.type == TYPE_TUPLE && (t.tuple_len == 3 || t.tuple_len == 4));
    char text[32];
    snprintf(text, sizeof text, "%u.%u.%u.%u", t.tuple[0], t.tuple[1], t.tuple[2], t.tuple[3]);
    Value again = net_address_tuple(text);
    for (int i = 0; i < 4; i++) check(again.tuple[i] == t.tuple[i]);
    check(again.tuple_len == t.tuple_len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (memory_init(), true);
    (void)ready;
    std::string url(reinterpret_cast<const char*>(data), size);
    PortSpec spec = port_split_url(url);
    check(spec.scheme.size() < 16 && spec.scheme.find("://") == std::string::npos);
    check(spec.host.size() <= 250 && spec.host.find_first_of("/:@") == std::string::npos);
    check(spec.user.size() <= 120 && spec.user.find_first_of("/:") == std::string::npos);
    check(spec.pass.size() <= 120 && spec.pass.find('/') == std::string::npos);
    check(spec.path.size() <= 2047 && (spec.path.empty() || spec.path[0] == '/'));
    check(spec.port_id >= 0);
    check_tuple(net_address_tuple(spec.host.c_str()));
    check_tuple(net_address_tuple(url.c_str()));
    return 0;
}
