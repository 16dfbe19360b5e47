// Start-up of the port units: each registers its port kinds, url schemes and port objects
// into the tables of ports/port.h and ports/scheme.h (and the window unit its pump, ports/
// poller.h). A new unit declares its init routine here and adds its call to port_units_init.
#pragma once

// Runs every unit's init routine below. Called once by start-up before any script runs.
void port_units_init();

void file_port_init();     // the file kind and the file scheme
void console_port_init();  // the console kind and scheme
void sound_port_init();    // the sound scheme and port object (ports/sound.cpp)
void net_port_init();      // the tcp and udp kinds and schemes
void dns_init();           // the dns scheme (name look-ups)
void view_pump_init();     // the window unit's pump (view/event.cpp)
void http_init();          // http and https, and read and write of urls no unit speaks
void ftp_init();           // ftp
void mail_smtp_init();     // the smtp and esmtp openers and the SMTP port object
void mail_read_init();     // pop and imap
