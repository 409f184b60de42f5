/*
 * Keeps the running version in one file-local value: SetAppVersion swaps it and returns the old
 * one; the getters and the dotted text read it.
 */
#include "shellcore/AppVersion.h"

#include "base/StringFormat.h"

namespace {
AppVersion g_version;
}

AppVersion SetAppVersion(const AppVersion& version)
{
    AppVersion previous = g_version;
    g_version = version;
    return previous;
}

const AppVersion& GetAppVersion()
{
    return g_version;
}

uint32_t GetBuildNumber()
{
    return g_version.build;
}

std::string GetVersionText()
{
    std::string text;
    FormatString(text, "%d.%d.%d.%d", g_version.major, g_version.minor, g_version.patch, g_version.build);
    return text;
}
