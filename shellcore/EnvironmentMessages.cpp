/*
 * Turns the environment notices collected by the platform layer into message boxes, one per
 * notice. Each box uses a resource text chosen by what went wrong, with the notice's file name
 * filled in.
 */
#include "shellcore/EnvironmentMessages.h"

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/EnvironmentNotices.h"
#include "platform/ShellPorts.h"

namespace {

unsigned TextOf(platform::EnvironmentFault fault)
{
    switch (fault) {
    case platform::EnvironmentFault::LogFileUnwritable: return ids::kStrLogFileUnwritable;
    case platform::EnvironmentFault::LogFileWriteFailed: return ids::kStrLogFileWriteFailed;
    case platform::EnvironmentFault::SettingsReadOnly: return ids::kStrSettingsReadOnly;
    case platform::EnvironmentFault::SettingsWriteFailed: return ids::kStrSettingsWriteFailed;
    case platform::EnvironmentFault::SettingsMovedAside: return ids::kStrSettingsMovedAside;
    }
    // Reached only for a value outside the listed cases, which then gets the settings-write text.
    return ids::kStrSettingsWriteFailed;
}

uint32_t IconOf(platform::EnvironmentFault fault)
{
    // A read-only settings file is shown as information; every other case is shown as an error.
    return fault == platform::EnvironmentFault::SettingsReadOnly ? platform::kMbIconInformation
                                                                 : platform::kMbIconError;
}

} // namespace

void TellEnvironmentNotices()
{
    // A notice that comes while a box is open is the next call's.
    for (const platform::EnvironmentNotice& notice : platform::TakeEnvironmentNotices())
        platform::ShowMessageBox(FormatResourceText(TextOf(notice.fault), {Utf8ToWideString(notice.file)}),
                                 platform::kMbOk | IconOf(notice.fault));
}
