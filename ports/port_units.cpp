// The list of the port units' init routines, and the stand-ins for kinds and schemes that other
// units build: until a unit registers its own record under the same name, its stand-in answers.
// A stand-in kind has no routines (its ports act as closed ones); a stand-in scheme raises
// native-not-implemented naming what is missing. Remove a stand-in when its unit is built.
#include "ports/port_units.h"

#include "core/error.h"
#include "ports/port.h"
#include "ports/scheme.h"

// ---- stand-ins --------------------------------------------------------------------------------

static void open_mail(Value*, const Value&, const PortSpec&, const OpenFlags&) {
    raise_error("native-not-implemented", "open", "smtp");
}

static const UrlScheme scheme_stand_ins[] = {
    {.name = "smtp", .open_forms = SPEC_BLOCK, .open = open_mail},
    {.name = "esmtp", .open_forms = SPEC_BLOCK, .open = open_mail},
};

// ---- start-up ---------------------------------------------------------------------------------

void port_units_init() {
    // Stand-ins first: a unit's registration below replaces them by name.
    for (const UrlScheme& s : scheme_stand_ins) url_register_scheme(&s);

    file_port_init();
    console_port_init();
    sound_port_init();
    net_port_init();
    dns_init();
    view_pump_init();
    http_init();
    ftp_init();
}
