// The network port kinds: TCP clients, TCP listeners and the connections they accept, and UDP
// endpoints, on the socket interface of socket.h.
#pragma once

#include "core/value.h"

// The address tuple of dotted text: up to four decimal numbers separated by dots, missing parts
// 0, each part cut to its low byte; text that does not start with a digit gives 0.0.0.0.
Value net_address_tuple(const char* text);
