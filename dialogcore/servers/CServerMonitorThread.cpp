/*
 * Reads one monitor entry as an anonymous user, over a connection that follows the profile's host,
 * port, protocol version and secure-connection choice. Each attribute/value pair goes to the page
 * as a WM_MONITOR_ROW. Failures appear in an error box shown on the UI thread, and m_outcome
 * records that a box was shown or the entry was read. OnFinish and the destructor both call
 * ReleaseConnection, which detaches the options before dropping the connection. OnFinish then
 * posts WM_WORKER_ENDED.
 */
#include "dialogcore/servers/CServerMonitorThread.h"

#include <map>

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "ldap/FormatLDAPError.h"
#include "ldap/LDAPException.h"
#include "ldap/LDAPResponse.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ResourceText.h"
#include "model/services/UiThread.h"
#include "platform/ShellPorts.h"

using namespace arbldap;

namespace {

constexpr int kMonitorTimeLimitSeconds = 10;
constexpr uint32_t kMbIconError = 0x10;
const char* const kMonitorFilter = "(objectclass=*)";

} // namespace

CServerMonitorThread::CServerMonitorThread(platform::ReceiverId page, const CServerProfile& profile,
                                           std::string monitorDN)
    : m_page(page), m_monitorDN(std::move(monitorDN)), m_options(std::make_unique<LDAPOperationOptions>())
{
    m_options->SetTimeLimit(kMonitorTimeLimitSeconds);
    // A server the profile reaches only over a secure connection must be
    // read the same way, or the monitor would talk in the clear to its
    // secure port (or be refused by a server that demands it).
    m_options->SetUseSSL(profile.GetOptions().GetUseSSL());
    LDAPConnectionPtr connection = LDAPConnection::Create(WideToUtf8Text(profile.GetHostName()), profile.GetPort());
    // The options go onto the connection before it is handed over; ReleaseConnection takes them
    // off again.
    connection->ApplyOptions(m_options.get());
    connection->SetProtocolVersion(profile.GetVersion());
    SetConnection(connection);
    SetOptions(m_options.get());
}

CServerMonitorThread::~CServerMonitorThread()
{
    ReleaseConnection();
}

void CServerMonitorThread::ShowErrorBox(const std::wstring& text)
{
    m_outcome = true;
    RunOnUiThread([&] { platform::ShowMessageBox(text, platform::kMbOk | kMbIconError); });
}

void CServerMonitorThread::ReleaseConnection()
{
    // The connection is shared through a counted pointer, so its options are detached first; a
    // connection still held elsewhere then no longer points at m_options.
    if (const LDAPConnectionPtr& connection = GetConnection())
        connection->ApplyOptions(nullptr);
    SetConnection(LDAPConnectionPtr());
}

void CServerMonitorThread::DoWork()
{
    const LDAPConnectionPtr& connection = GetConnection();
    if (!connection)
        throw LDAPException(kLDAPParamError);
    // The secure layer is set up before connecting; if that fails, the work ends as a local error.
    if (m_options->GetUseSSL() && !connection->EnableSSL())
        throw LDAPException(kLDAPLocalError);

    // Anonymous whatever the profile says: the monitor is read as anybody.
    ConnectAtSafePoint(*connection);
    SetCurrentQueue(connection->Bind(std::string(), std::string()));
    std::unique_ptr<LDAPResponse> response = WaitForNextResponse();
    DeleteCurrentQueue();
    auto* result = dynamic_cast<LDAPResultResponse*>(response.get());
    // A missing answer, or one that is not a result, counts as kLDAPOther.
    int code = result ? result->GetResultCode() : kLDAPOther;
    if (code != kLDAPSuccess)
        throw LDAPException(code);
    // The bind answer is freed before the read begins.
    response.reset();

    bool read = false;
    try {
        read = FetchAttributeValues(m_monitorDN, kMonitorFilter, StringList());
    } catch (const LDAPException& error) {
        // The server's answer tells a mistyped DN from a refused read.
        ShowErrorBox(FormatLDAPError(error));
        return;
    }
    // A read that fails without an exception gets the resource text instead of a server error.
    if (!read) {
        ShowErrorBox(LoadResourceText(ids::kStrMonitorEntryUnreadable));
        return;
    }
    m_outcome = true;
    std::multimap<std::string, std::string> pairs;
    // The multimap keeps each value of a multi-valued attribute as its own pair, ordered by
    // attribute name. Each pair becomes one row message.
    GetAttributeValuePairs(std::string(), pairs);
    for (const auto& pair : pairs)
        platform::Post(m_page, WM_MONITOR_ROW, 0, 0,
                       std::make_unique<MonitorRowPayload>(
                           std::make_pair(Utf8ToWideString(pair.first), Utf8ToWideString(pair.second))));
}

void CServerMonitorThread::OnError(LDAPException error)
{
    ShowErrorBox(FormatLDAPError(error));
}

void CServerMonitorThread::OnFinish()
{
    ReleaseConnection();
    // The page hears WM_WORKER_ENDED only after the connection has been released.
    platform::Post(m_page, platform::WM_WORKER_ENDED, 0, 0);
}
