#pragma once
// What the program's command line asks before any window: --help and
// --version are answered on the standard output without a display; every
// other argument is left to the toolkit (--verbose, the X display's options).

#include <string>
#include <vector>

enum class CommandLineAnswer {
    StartProgram, // nothing to answer: the program starts
    Usage,        // --help or -h
    Version,      // --version
};

// The first of --help, -h and --version decides; "--" ends the options.
CommandLineAnswer ReadCommandLine(const std::vector<std::string>& arguments);

// The text printed for the answer, ending with a line end.
std::string UsageText();
std::string VersionText(const std::string& version);
