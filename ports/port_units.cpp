// The list of the port units' init routines: each registers its port kinds, url schemes, port
// objects or window pump at start-up.
#include "ports/port_units.h"

void port_units_init() {
    file_port_init();
    console_port_init();
    sound_port_init();
    net_port_init();
    dns_init();
    view_pump_init();
    http_init();
    ftp_init();
    mail_smtp_init();
    mail_read_init();
}
