// The list of the port units' init routines, and the stand-ins for kinds and schemes that other
// units build: until a unit registers its own record under the same name, its stand-in answers.
// A stand-in kind has no routines (its ports act as closed ones); a stand-in scheme raises
// native-not-implemented naming what is missing. Remove a stand-in when its unit is built.
#include "ports/port_units.h"

#include "core/error.h"
#include "ports/port.h"
#include "ports/scheme.h"

// ---- stand-ins --------------------------------------------------------------------------------

// The network kinds: script-made objects naming them are ports whose routines are missing.
static const PortKindType tcp_stand_in = {.name = "tcp", .record_size = sizeof(PortRecord), .query_false = true};
static const PortKindType udp_stand_in = {.name = "udp", .record_size = sizeof(PortRecord), .query_false = true};

static void open_network(Value*, const Value&, const PortSpec& spec, const OpenFlags&) {
    raise_error("native-not-implemented", "open", spec.scheme.c_str());
}
static void open_sound(Value*, const Value&, const PortSpec&, const OpenFlags&) {
    raise_error("native-not-implemented", "open", "sound");
}

static const UrlScheme scheme_stand_ins[] = {
    {.name = "tcp", .open_forms = SPEC_ANY, .open = open_network},
    {.name = "udp", .open_forms = SPEC_ANY, .open = open_network},
    {.name = "sound", .open_forms = SPEC_URL, .open = open_sound},
};

// ---- start-up ---------------------------------------------------------------------------------

void port_units_init() {
    // Stand-ins first: a unit's registration below replaces them by name.
    port_register_kind(&tcp_stand_in);
    port_register_kind(&udp_stand_in);
    for (const UrlScheme& s : scheme_stand_ins) url_register_scheme(&s);

    file_port_init();
    console_port_init();
    http_init();
    ftp_init();
    mail_smtp_init();
    mail_read_init();
}
