// Ctrl-C: an interrupt while the top-level trap evaluates stops the evaluation at the next
// expression boundary, as a pending exit that no loop, call or trap inside takes; the
// top-level trap then reports it as an error. At the prompt an interrupt does nothing.
#pragma once

// Installs the interrupt handler; called once, before the first top-level evaluation.
void interrupt_install();
// Whether an interrupt stops the evaluation now; the top-level trap arms it while it runs and
// returns it to the state it found (a trap inside a callback leaves an outer arming alone).
bool interrupt_arm(bool armed);
