#pragma once
// A bound on how long the program takes to end once asked by a signal. The
// orderly end runs where the toolkit's handler puts it; if it has not ended
// the process when the time is up (a clean-up that waits for something that
// never comes), or a second such signal comes, the process ends at once.
// Nothing half-written is left by that: the settings are written in
// transactions and files are replaced whole.

#include <initializer_list>

namespace platform {

// Wraps the handlers now set for the signals (call it after they are set):
// the first of them starts the deadline and goes on to its handler.
void ArmTerminationDeadline(std::initializer_list<int> signals, unsigned seconds);

} // namespace platform
