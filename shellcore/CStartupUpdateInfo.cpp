/*
 * At most one start-up check exists at a time. It is remembered in g_running from its creation
 * until its destructor clears it, and OnEnd deletes the object, so a finished or failed check
 * clears g_running itself.
 */
#include "shellcore/CStartupUpdateInfo.h"

#include <string>

#include "base/LogStream.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "model/profiles/CAppConfig.h"

namespace {

CStartupUpdateInfo* g_running = nullptr;

} // namespace

CStartupUpdateInfo::~CStartupUpdateInfo()
{
    if (g_running == this)
        g_running = nullptr;
}

void CStartupUpdateInfo::OnResult(bool newer)
{
    if (!newer)
        return;
    const UpdateReply& reply = GetReply();
    LogLine(FormatResourceText(ids::kStrNewerBuildLine, {std::to_wstring(reply.build), FormatReplyDate(reply)}));
    LogLine(FormatResourceText(ids::kStrNewerBuildTextLine, {reply.text}));
}

void CStartupUpdateInfo::OnEnd()
{
    delete this;
}

StartupCheck CheckForUpdatesAtStartup(std::time_t now)
{
    const CAppConfig& options = GetAppConfig();
    StartupCheck decision = DecideStartupCheck(options.m_bCheckForUpdates != 0, options.m_nUpdateIntervalDays, now);
    // While a check is already running, the decision is reported without starting another.
    if (decision != StartupCheck::Due || g_running)
        return decision;
    auto* check = new CStartupUpdateInfo;
    g_running = check;
    // On failure it has ended and deleted itself already.
    check->StartCheck();
    return decision;
}

bool IsStartupUpdateCheckRunning()
{
    return g_running != nullptr;
}

void CancelStartupUpdateCheck()
{
    // The derived destructor clears g_running first; the base destructor then cancels the transfer
    // and joins the worker.
    delete g_running;
}
