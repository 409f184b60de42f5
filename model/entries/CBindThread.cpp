/*
 * Runs one bind on a worker thread. The constructor reads the user DN, host name and expand mode
 * from the server node. DoWork switches on TLS when the options ask for it, connects, binds with
 * the stored password and keeps the response. CheckResult or OnError then marks the node bound or
 * unbound. MakeBindJob builds the job and gives it the password before it runs.
 */
#include "model/entries/CBindThread.h"

#include "ids/StringIds.h"
#include "model/entries/EntryJobs.h"

#include "base/LogStream.h"
#include "base/Utf8.h"
#include "ldap/FormatLDAPError.h"
#include "ldap/LDAPResponse.h"
#include "ldap/LDAPResultQueue.h"
#include "model/entries/CServerObject.h"
#include "platform/ResourceText.h"
#include "schema/SchemaCache.h"

using namespace arbldap;

// With no server, or with an empty base DN, AttributesOnly becomes ChildrenAndAttributes; any
// other ExpandArg is kept. For example, AttributesOnly with an empty base DN expands children too.
CBindThread::CBindThread(CServerObject* server, std::unique_ptr<CProgressDlg> progress, ExpandArg how)
    : CLDAPOperationThread(server, std::move(progress)),
      m_userDN(server ? server->GetUserDN().GetText() : std::string()),
      m_hostName(server ? server->GetHostName() : std::wstring()),
      m_expand(how == ExpandArg::AttributesOnly && !(server && !server->GetBaseDN().GetText().empty())
                   ? ExpandArg::ChildrenAndAttributes
                   : how)
{
    SetNodeStatusText(LoadResourceText(ids::kStrBinding));
}

CBindThread::~CBindThread()
{
    // The writes go through a volatile pointer, so zeroing the bytes is not dropped as a dead
    // store before the string frees its buffer.
    volatile char* bytes = m_password.empty() ? nullptr : &m_password[0];
    for (size_t i = 0; bytes && i < m_password.size(); ++i)
        bytes[i] = 0;
}

void CBindThread::SetPassword(const std::string& password)
{
    m_password = password;
}

CServerObject* CBindThread::Server() const
{
    // Null when the job's node is not a server node, so each caller checks it.
    return dynamic_cast<CServerObject*>(GetNode());
}

void CBindThread::DoWork()
{
    SetStatusText(L"Binding...");
    const LDAPConnectionPtr& connection = GetConnection();
    if (!connection)
        throw LDAPException(kLDAPParamError);
    LDAPOperationOptions* options = connection->GetOptions();
    // TLS wraps the connection from its start: switched on before connecting.
    if (options && options->GetUseSSL() && !connection->IsSSL() && !connection->EnableSSL())
        throw LDAPException(kLDAPLocalError);
    ConnectAtSafePoint(*connection);
    SetCurrentQueue(connection->Bind(m_userDN, std::string(m_password), options));

    std::unique_ptr<LDAPResponse> response;
    SignalDone();
    // If the wait for the response throws, the cancel check and ResetDone still run before the
    // exception goes on, as they do on the normal path.
    try {
        response = GetCurrentQueue()->GetNextResponse();
    } catch (...) {
        CheckCancelled(nullptr, true);
        ResetDone();
        throw;
    }
    KeptResponse() = std::move(response);
    CheckCancelled(nullptr, true);
    ResetDone();
    DeleteCurrentQueue();
}

bool CBindThread::CheckResult(int resultCode)
{
    // A failed code goes through OnError, and true is returned on both paths.
    if (resultCode != kLDAPSuccess) {
        OnError(LDAPException(resultCode));
        return true;
    }
    std::wstring text = LoadResourceText(ids::kStrConnectedTo) + m_hostName;
    LogLine(text);
    SetStatusText(text);
    CServerObject* server = Server();
    if (!server)
        return true;
    // A schema the node already has is kept. Otherwise the cache's schema for this connection's
    // host is set before the node is marked bound and expanded.
    if (!server->GetSchema())
        server->SetSchema(GetSchemaCache()->GetSchemaForHost(GetConnection().get()));
    server->SetBound(true);
    FinishWithExpand(*this, m_expand);
    return true;
}

void CBindThread::OnError(LDAPException error)
{
    CServerObject* server = Server();
    if (server) {
        server->SetBound(false);
        server->ReportError(error);
    }
    // The status text shows the formatted error even when the node is not a server node.
    SetStatusText(FormatLDAPError(error));
}

std::shared_ptr<CLDAPThread> MakeBindJob(CServerObject* server, std::unique_ptr<CProgressDlg> progress, ExpandArg how,
                                         const std::string& password)
{
    auto job = std::make_shared<CBindThread>(server, std::move(progress), how);
    job->SetPassword(password);
    return job;
}
