/*
 * Answers --help and --version from the argument list alone and supplies the texts printed for
 * them.
 */
#include "shellcore/CommandLine.h"

CommandLineAnswer ReadCommandLine(const std::vector<std::string>& arguments)
{
    // Arguments are checked in order and the first match wins, so "--version --help" gives the
    // version; anything after "--" is never looked at.
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h")
            return CommandLineAnswer::Usage;
        if (argument == "--version")
            return CommandLineAnswer::Version;
    }
    // Any other argument falls through to here and is left to the toolkit.
    return CommandLineAnswer::StartProgram;
}

std::string UsageText()
{
    return "Usage: arbolite [OPTION]...\n"
           "A desktop client for LDAP directories.\n"
           "\n"
           "  -h, --help             show this help and exit\n"
           "      --version          show the version and exit\n"
           "      --verbose          show the toolkit's detailed messages too\n"
           "      --display=DISPLAY  open the window on this X display\n"
           "\n"
           "Settings live under ~/.config/Vellumar/Arbolite and data under\n"
           "~/.local/share/Vellumar/Arbolite, or below $ARBOLITE_HOME when it is set.\n"
           "See arbolite(1).\n";
}

std::string VersionText(const std::string& version)
{
    return "arbolite " + version + "\n";
}
