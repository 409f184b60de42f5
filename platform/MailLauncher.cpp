/*
 * Starts the desktop mail composer with one file attached, and tells whether a program can be
 * found on the search path. The attachment path is made absolute against the current folder before
 * it is passed to the started program.
 */
#include "platform/MailLauncher.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "platform/StartProgram.h"

namespace platform {

namespace {

const char* const kMailProgram = "xdg-email";

std::string Absolute(const std::string& path)
{
    // A relative path is joined to the working folder; if getcwd fails it is passed on as given.
    if (!path.empty() && path[0] == '/')
        return path;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return path;
    return std::string(folder) + "/" + path;
}

} // namespace

bool IsProgramInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path || name.empty())
        return false;
    std::string list(path);
    size_t start = 0;
    // Running while start <= size lets a trailing ':' give a last empty entry; an empty entry
    // means the current folder, so "/bin:" checks "/bin" and then ".".
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        if (folder.empty())
            folder = ".";
        if (::access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool SendMailWithAttachment(const std::string& subject, const std::string& path)
{
    return StartProgram({kMailProgram, "--subject", subject, "--attach", Absolute(path)});
}

} // namespace platform
