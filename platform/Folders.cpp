/*
 * Finds and creates the folders the program uses on Linux. The user data and config folders come
 * from an override environment variable when it is set; otherwise they come from the XDG variable,
 * or its default under the home folder. These folders are created through MakeFolders and returned
 * with a trailing slash. The program folder comes from /proc/self/exe. The machine config folder
 * is fixed, and the temp folder comes from TMPDIR.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CSplitPath.h"

namespace platform {
namespace {

std::string WithSlash(std::string s)
{
    if (s.empty() || s.back() != '/')
        s.push_back('/');
    return s;
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeFolder()
{
    std::string home = Env("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()))
            home = pw->pw_dir ? pw->pw_dir : "";
    }
    // Falls back to /tmp when neither HOME nor the password entry gives a home folder.
    return home.empty() ? std::string("/tmp") : home;
}

std::string UserFolder(const char* homeSub, const char* xdgVar, const char* xdgDefault)
{
    std::string base = Env("ARBOLITE_HOME");
    std::string folder;
    if (!base.empty()) {
        // With the override set, each kind gets its own subfolder of it, for instance base/data/,
        // and the XDG layout is not used.
        folder = WithSlash(base) + homeSub;
    } else {
        std::string xdg = Env(xdgVar);
        if (xdg.empty())
            xdg = WithSlash(HomeFolder()) + xdgDefault;
        folder = WithSlash(xdg) + "Vellumar/Arbolite";
    }
    folder = WithSlash(folder);
    // The result of MakeFolders is not used: the path is returned even if it could not be created.
    MakeFolders(folder);
    return folder;
}

} // namespace

bool MakeFolders(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // Calls mkdir on the prefix so far at each '/' and at the end: for "/a/b" it makes
            // "/a" and then "/a/b", passing over any folder that already exists (EEXIST).
            if (!part.empty() && part != "/")
                if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
                    return false;
        }
        if (i < path.size())
            part.push_back(path[i]);
    }
    struct stat st;
    // Checks the final path, because EEXIST also comes back when a plain file holds the name.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetProgramFolder()
{
    char buf[PATH_MAX];
    // Leaves a byte spare in buf; readlink adds no terminator, so the string is built from the n
    // bytes read, and a failure gives "./".
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "./";
    const CSplitPath exe(std::string(buf, static_cast<size_t>(n)));
    // Drive plus directory of the executable's path, that is, the folder it lives in.
    return exe.GetDrive() + exe.GetDir();
}

std::string GetUserDataFolder()
{
    return UserFolder("data", "XDG_DATA_HOME", ".local/share");
}

std::string GetUserConfigFolder()
{
    return UserFolder("config", "XDG_CONFIG_HOME", ".config");
}

std::string GetMachineConfigFolder()
{
    return "/etc/xdg/Vellumar/Arbolite/";
}

std::string GetTempFolder()
{
    std::string t = Env("TMPDIR");
    return WithSlash(t.empty() ? std::string("/tmp") : t);
}

} // namespace platform
