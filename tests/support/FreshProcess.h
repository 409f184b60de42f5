#pragma once
// Runs one disabled test of this very test program in a fresh process, as a
// program started anew would read the settings, and hands back its output.

#include <string>
#include <vector>

namespace testsupport {

// The lines the test printed, without their line ends; the test fails when
// the process cannot start or ends with an error.
std::vector<std::string> LinesOfFreshProcess(const std::string& testName);

// A line "name<TAB>value" split at its first tab; false for a line without one.
bool SplitAtTab(const std::string& line, std::string& name, std::string& value);

} // namespace testsupport
