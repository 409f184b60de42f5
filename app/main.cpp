#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Composition.h"
#include "jobs/CLDAPThread.h"
#include "platform/BrokenPipe.h"
#include "shellcore/AppVersion.h"
#include "shellcore/CommandLine.h"
#include "ui/ArbApp.h"
#include "ui/MainWindowParts.h"

int main(int argc, char** argv)
{
    platform::IgnoreBrokenPipe();

    AppVersion version;
    version.major = ARBOLITE_VERSION_MAJOR;
    version.minor = ARBOLITE_VERSION_MINOR;
    version.patch = ARBOLITE_VERSION_PATCH;
    version.build = ARBOLITE_BUILD_NUMBER;

    // Answered before the toolkit starts, so that they need no display.
    const CommandLineAnswer answer = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (answer != CommandLineAnswer::StartProgram) {
        SetAppVersion(version);
        const std::string text = answer == CommandLineAnswer::Usage ? UsageText() : VersionText(GetVersionText());
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // The end has stopped and waited for the workers; one that outlived that
    // wait must not meet the static objects' destruction.
    auto installServices = [version]() -> std::unique_ptr<RunningServices> { return app::InstallServices(version); };
    return EndWorkersBeforeExit(RunArbolite(argc, argv, installServices, ui::MakeMainWindowParts()),
                                std::chrono::seconds(2));
}
