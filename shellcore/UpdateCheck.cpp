/*
 * Builds the update request URL, parses the server's reply line, keeps the installation's
 * identifier and the last check time under the settings key in the current user's registry, and
 * decides at start-up whether a check is due. The time stamp that RecordUpdateCheckTime and
 * DecideStartupCheck write is the one DecideStartupCheck reads back, both through
 * platform::FormatTimeStamp and ParseTimeStamp.
 */
#include "shellcore/UpdateCheck.h"

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "base/Guid.h"
#include "base/PercentEncoding.h"
#include "base/StringFormat.h"
#include "base/StringList.h"
#include "base/TextFunctions.h"
#include "base/Utf8.h"
#include "platform/GuidGen.h"
#include "platform/RegistryKey.h"
#include "platform/TimeStamps.h"
#include "shellcore/RegistryPaths.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

const wchar_t kLastUpdateCheckValue[] = L"LastUpdateCheck";
const wchar_t kInstallationIdValue[] = L"InstallationID";
const char kDefaultUpdateServer[] = "https://www.vellumar.example";

int LeadingNumber(const std::string& text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // The bound (0x7FFFFFFF - 9) / 10 = 214748363 keeps value * 10 + 9 within int; "123abc"
        // gives 123 and "abc" gives 0.
        if (value > (0x7FFFFFFF - 9) / 10)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool ParseUpdateReply(const std::string& bytes, UpdateReply& reply)
{
    size_t start = bytes.find_first_not_of("\r\n");
    if (start == std::string::npos)
        return false;
    // Empty text or text made only of line breaks fails here.
    StringList fields;
    SplitString(bytes.c_str() + start, fields, '-');
    std::vector<std::string> parts(fields.Begin(), fields.End());
    if (parts.size() < 6)
        return false;
    // The reply is reset only after the field count passed, so a failed parse leaves it unchanged,
    // and a successful one keeps nothing from an earlier reply.
    reply = UpdateReply();
    reply.build = LeadingNumber(parts[0]);
    reply.dateText = parts[1];
    reply.hasDate = platform::ParseTimeStamp(Utf8ToWideString(parts[1]), reply.date);
    std::string text = parts[2];
    // Example: "812-d-new-style-a-b-c" splits into seven parts; the loop runs only for i = 3,
    // since 3 + 3 < 7, giving "new-style", and the last three parts are dropped.
    for (size_t i = 3; i + 3 < parts.size(); ++i)
        text += "-" + parts[i];
    reply.text = Utf8ToWideString(text);
    return true;
}

std::string GetUpdateServer()
{
    const char* value = std::getenv("ARBOLITE_UPDATE_URL");
    if (!value || !*value)
        return kDefaultUpdateServer;
    std::string server = value;
    size_t scheme = server.find("://");
    size_t rest = server.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
    if (rest != std::string::npos)
        server.erase(rest);
    return server;
}

std::string BuildUpdateUrl(uint32_t build, const std::string& id)
{
    std::string query;
    FormatString(query, "/support/update/info.php?build=%d&id=%s&b=1", static_cast<int>(build),
                 PercentEncode(id).c_str());
    return GetUpdateServer() + query;
}

std::string GetInstallationId()
{
    RegistryKey key(RegRoot::CurrentUser, false);
    std::wstring text;
    GUID guid;
    // When the key can neither be opened nor created, a new GUID is still returned but not stored,
    // so each such call gives another one.
    bool open = key.Open(g_strSettingsKey) || key.CreateKey(g_strSettingsKey);
    // A stored value that does not parse as a GUID is replaced by a new one.
    if (open && key.Read(kInstallationIdValue, text) && GuidFromString(text, guid))
        return WideToUtf8Text(text);
    text = GuidToString(platform::CreateGuid());
    if (open)
        key.Write(kInstallationIdValue, text);
    return WideToUtf8Text(text);
}

void RecordUpdateCheckTime(std::time_t now)
{
    RegistryKey key(RegRoot::CurrentUser, false);
    if (key.Open(g_strSettingsKey) || key.CreateKey(g_strSettingsKey))
        key.Write(kLastUpdateCheckValue, platform::FormatTimeStamp(now));
}

StartupCheck DecideStartupCheck(bool enabled, int intervalDays, std::time_t now)
{
    if (!enabled)
        return StartupCheck::Off;
    RegistryKey key(RegRoot::CurrentUser, false);
    // Without the settings key the check is due and nothing is written.
    if (!key.Open(g_strSettingsKey))
        return StartupCheck::Due;
    std::wstring stored;
    if (!key.Read(kLastUpdateCheckValue, stored)) {
        // The first run stores now, so the interval counts from the first start.
        key.Write(kLastUpdateCheckValue, platform::FormatTimeStamp(now));
        return StartupCheck::FirstRun;
    }
    std::time_t last = 0;
    // A negative interval counts as 0. Example: 7 days give 604800 seconds, so a stamp from three
    // days ago is NotDue; an unreadable stamp makes the check Due.
    const std::time_t interval = static_cast<std::time_t>(intervalDays > 0 ? intervalDays : 0) * 24 * 60 * 60;
    // A stamp after now (a clock once set ahead) would hold the check back for ever.
    if (platform::ParseTimeStamp(stored, last) && last <= now && last + interval > now)
        return StartupCheck::NotDue;
    return StartupCheck::Due;
}

std::wstring FormatReplyDate(const UpdateReply& reply)
{
    if (!reply.hasDate)
        return Utf8ToWideString(reply.dateText);
    std::tm local{};
    localtime_r(&reply.date, &local);
    wchar_t buffer[96];
    // wcsftime returns 0 when the text does not fit the buffer, and the date is then empty; month
    // names follow the C library's LC_TIME locale.
    if (std::wcsftime(buffer, sizeof buffer / sizeof buffer[0], L"%B %d, %Y", &local) == 0)
        return std::wstring();
    return buffer;
}
