// Start-up: builds the language environment before the command line is examined.
#pragma once

// Creates the global context and registers the natives, operators, datatype words, constants
// and the initial system object.
void boot_environment();
// A native! value made afresh from a table row's short spec (unattached rows give none).
struct Value;
Value boot_native_value(int row);
