// Routines of later units that the port code hands work to: network ports, the url schemes, the
// mail and sound ports, and the window-message pump. They are declared weak: until the owning
// unit is linked in they are null, and the port code says so (network and url operations raise
// native-not-implemented naming what is missing; the window pump and its tests do nothing).
#pragma once

#include "core/value.h"

struct PortRecord;
struct PortKindOps;
struct PortSpec;
struct OpenFlags;

// ---- network ports --------------------------------------------------------------------------

// Opens a tcp or udp port (spec->scheme says which) and writes the new port object to result;
// raises its own errors (cannot-open, cannot-connect).
[[gnu::weak]] void net_open_port(Value* result, const PortSpec& spec, const OpenFlags& flags);
// The read, write, read-io, write-io and close routines of a network kind (PORT_TCP or PORT_UDP).
[[gnu::weak]] const PortKindOps* net_port_ops(int kind);
// first on an open TCP listener: the accepted port, or none.
[[gnu::weak]] void net_accept(Value* result, const Value& listener, PortRecord* record);

// ---- urls -----------------------------------------------------------------------------------

// read of a url (every scheme), with the /binary and /lines refinements.
[[gnu::weak]] void url_read(Value* result, const Value& url, bool binary, bool lines);
// write of a value to a url: the url on success, none otherwise.
[[gnu::weak]] void url_write(Value* result, const Value& url, const Value& value);
// dir? of an ftp url.
[[gnu::weak]] bool url_ftp_dir_q(const Value& url);

// ---- ports without a native record ----------------------------------------------------------
// Each returns false, leaving result alone, when the value is not its kind of port.

// open of a block whose scheme is smtp or esmtp: the mail port.
[[gnu::weak]] void mail_open_smtp(Value* result, const Value& spec);
[[gnu::weak]] bool mail_port_insert(Value* result, const Value& port, const Value& value);
[[gnu::weak]] bool mail_port_close(const Value& port);
// open of a sound:// url: the sound port.
[[gnu::weak]] void os_open_sound(Value* result, const Value& url);
[[gnu::weak]] bool os_sound_insert(Value* result, const Value& port, const Value& value);
[[gnu::weak]] bool os_sound_close(const Value& port);

// ---- windows --------------------------------------------------------------------------------

// True while at least one window is open.
[[gnu::weak]] bool view_window_open();
// Processes the pending window messages once, without waiting.
[[gnu::weak]] void view_pump_messages();
// The modal wait of an empty wait block: true when it handled the wait.
[[gnu::weak]] bool view_modal_wait();
// The event loop without a time limit (returns at once when no window is open).
[[gnu::weak]] void view_event_loop();
