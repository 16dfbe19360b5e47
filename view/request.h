// The requesters and the alert: local-request-file and request-file through the window
// system's file chooser, alert through its message box.
#pragma once

#include "core/value.h"

// Raised while an alert is open: window timers deliver no time events meanwhile.
extern int view_modal_depth;

void n_local_request_file(Value* result, Value* args, int count);
void n_request_file(Value* result, Value* args, int count);
void n_alert(Value* result, Value* args, int count);
