/*
 * Puts an xdg-open script in the folder and that folder first on PATH, then installs an
 * XdgDesktopLauncher, so launches reach the script. The script appends its first argument to the
 * file named by ARB_TEST_LINKS_ASKED. The destructor restores the previous launcher and PATH.
 */
#include "tests/support/StandInXdgOpen.h"

#include <cstdlib>
#include <fstream>

#include "platform/DesktopLauncher.h"

namespace testsupport {

StandInXdgOpen::StandInXdgOpen(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    m_asked = folder / "asked";
    const std::filesystem::path script = folder / "xdg-open";
    {
        std::ofstream out(script);
        // The script exits with ARB_TEST_XDG_EXIT when that is set, else 0, so a SetExitStatus
        // call after construction still takes effect.
        out << "#!/bin/sh\necho \"$1\" >> \"$ARB_TEST_LINKS_ASKED\"\nexit \"${ARB_TEST_XDG_EXIT:-0}\"\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // An unset PATH is kept as an empty text.
    m_path = path ? path : "";
    setenv("PATH", (folder.string() + ":" + m_path).c_str(), 1);
    setenv("ARB_TEST_LINKS_ASKED", m_asked.c_str(), 1);
    m_previousLauncher = platform::SetDesktopLauncher(std::make_shared<platform::XdgDesktopLauncher>());
}

StandInXdgOpen::~StandInXdgOpen()
{
    platform::SetDesktopLauncher(m_previousLauncher);
    setenv("PATH", m_path.c_str(), 1);
    unsetenv("ARB_TEST_LINKS_ASKED");
    unsetenv("ARB_TEST_XDG_EXIT");
}

void StandInXdgOpen::SetExitStatus(int status)
{
    setenv("ARB_TEST_XDG_EXIT", std::to_string(status).c_str(), 1);
}

std::string StandInXdgOpen::Asked() const
{
    std::ifstream in(m_asked);
    std::string all, line;
    while (std::getline(in, line))
        all += line + "\n";
    return all;
}

void StandInXdgOpen::Forget()
{
    // A missing notes file is not an error here; Asked then returns an empty text.
    std::error_code ignored;
    std::filesystem::remove(m_asked, ignored);
}

} // namespace testsupport
