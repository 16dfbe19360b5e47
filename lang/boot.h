// Start-up: builds the language environment before the command line is examined.
#pragma once

struct BootImage;
struct Value;

// Creates the global context and registers the natives, operators, datatype words, constants
// and the initial system object.
void boot_environment();
// Runs the boot block and boot scripts of the boot image, completes `system` and puts natives
// back; an error outside a module trap, or a corrupt image, ends the process with code 1.
void boot_run_texts(const BootImage& image);
// Runs the script named by Z2_EXTRA_MODULE, if any, under a module trap.
void boot_run_extra_module();
// A native! value made afresh from a table row's short spec (unattached rows give none).
Value boot_native_value(int row);

