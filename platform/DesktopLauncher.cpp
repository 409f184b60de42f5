/*
 * Opens links and local files through xdg-open. The base DesktopLauncher answers the Then calls by
 * calling whenKnown at once with the result of the plain call. XdgDesktopLauncher starts xdg-open
 * through StartProgram, and for the Then calls it reports the exit status from StartProgram's
 * callback. Each URL must pass IsOpenableUrl before anything starts, and any argument beginning
 * with '-' is refused. One launcher is kept process-wide in g_launcher; SetDesktopLauncher swaps
 * it and GetDesktopLauncher reads it.
 */
#include "platform/DesktopLauncher.h"

#include "base/Installed.h"

#include <mutex>
#include <utility>

#include "platform/StartProgram.h"

namespace platform {

namespace {

// Holds the process-wide launcher behind Set and Get; Set hands back the launcher it replaces.
Installed<std::shared_ptr<DesktopLauncher>> g_launcher;

char Lower(char c)
{
    // ASCII only: any byte outside 'A'..'Z', including non-ASCII bytes, comes back unchanged, so
    // scheme matching ignores only ASCII case.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Starts "xdg-open argument".
bool RunXdgOpen(const std::string& argument)
{
    // "--" would be passed on as the target; a leading '-' is refused instead.
    if (argument.empty() || argument[0] == '-')
        return false;
    return StartProgram({"xdg-open", argument});
}

// The same, whenKnown told once xdg-open has ended: it ends with 0 once a
// handler took the target; 3 or 4 when none was found or the one found
// failed.
void RunXdgOpenThen(const std::string& argument, std::function<void(bool opened)> whenKnown)
{
    // The callback keeps its own copy of whenKnown, since it may run after this function has
    // returned; only exit status 0 counts as opened.
    auto ended = [whenKnown](int exitStatus) {
        if (whenKnown)
            whenKnown(exitStatus == 0);
    };
    // When the argument is refused or StartProgram cannot start xdg-open, ended is not involved,
    // so whenKnown is told false here directly.
    if (argument.empty() || argument[0] == '-' || !StartProgram({"xdg-open", argument}, ended)) {
        if (whenKnown)
            whenKnown(false);
    }
}

} // namespace

bool IsOpenableUrl(const std::string& url)
{
    static const char* const kSchemes[] = {"http", "https", "ldap", "ldaps", "mailto"};
    size_t colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    // Scans the whole string, not just the scheme, so a newline or tab anywhere in it rejects the
    // URL.
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    for (const char* scheme : kSchemes) {
        std::string s(scheme);
        // The length is checked first: with colon at 4, only "http" and "ldap" are compared
        // character by character.
        if (s.size() != colon)
            continue;
        bool same = true;
        for (size_t i = 0; i < colon && same; ++i)
            same = Lower(url[i]) == s[i];
        if (same)
            return true;
    }
    return false;
}

// Calls whenKnown synchronously on the caller's thread with OpenUrl's result; a null whenKnown is
// skipped.
void DesktopLauncher::OpenUrlThen(const std::string& url, std::function<void(bool opened)> whenKnown)
{
    const bool opened = OpenUrl(url);
    if (whenKnown)
        whenKnown(opened);
}

void DesktopLauncher::OpenFileThen(const std::string& path, std::function<void(bool opened)> whenKnown)
{
    const bool opened = OpenFile(path);
    if (whenKnown)
        whenKnown(opened);
}

// No scheme check: a path reaches xdg-open as given, with only the leading '-' refused.
bool XdgDesktopLauncher::OpenFile(const std::string& path)
{
    return RunXdgOpen(path);
}

bool XdgDesktopLauncher::OpenUrl(const std::string& url)
{
    if (!IsOpenableUrl(url))
        return false;
    return RunXdgOpen(url);
}

// Checks the scheme before RunXdgOpenThen, so a refused link reports false at once on the calling
// thread.
void XdgDesktopLauncher::OpenUrlThen(const std::string& url, std::function<void(bool opened)> whenKnown)
{
    if (!IsOpenableUrl(url)) {
        if (whenKnown)
            whenKnown(false);
        return;
    }
    RunXdgOpenThen(url, std::move(whenKnown));
}

void XdgDesktopLauncher::OpenFileThen(const std::string& path, std::function<void(bool opened)> whenKnown)
{
    RunXdgOpenThen(path, std::move(whenKnown));
}

std::shared_ptr<DesktopLauncher> SetDesktopLauncher(std::shared_ptr<DesktopLauncher> launcher)
{
    return g_launcher.Set(std::move(launcher));
}

std::shared_ptr<DesktopLauncher> GetDesktopLauncher()
{
    return g_launcher.Get();
}

} // namespace platform
