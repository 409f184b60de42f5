
/*
 * Runs directory searches on a worker thread and keeps their answers for later reading.
 * FetchAttributeValues and SearchOneLevel both go through RunSearch, which opens a result queue,
 * pulls each response through NextResponse and hands entries to a callback that stores them in
 * m_keptEntry or m_entries. NextResponse brackets each blocking wait with SignalDone and ResetDone
 * and abandons the request when cancelled. The getters only read what the last search stored.
 */
#include "base/NoCase.h"
#include "jobs/CLDAPFetchThread.h"

#include "ldap/LDAPAttribute.h"
#include "ldap/LDAPEntry.h"
#include "ldap/LDAPException.h"
#include "ldap/LDAPResponse.h"
#include "ldap/LDAPResultQueue.h"

using namespace arbldap;

namespace {

int ResultCodeOf(const LDAPResponse& response)
{
    auto* result = dynamic_cast<const LDAPResultResponse*>(&response);
    // Anything that is not a result response counts as kLDAPOther, which RunSearch then throws.
    return result ? result->GetResultCode() : kLDAPOther;
}

std::unique_ptr<LDAPEntryResponse> AsEntry(std::unique_ptr<LDAPResponse>& response)
{
    // Ownership moves only when the type matches; otherwise the caller keeps the response and the
    // callback gets null.
    if (!dynamic_cast<LDAPEntryResponse*>(response.get()))
        return nullptr;
    return std::unique_ptr<LDAPEntryResponse>(static_cast<LDAPEntryResponse*>(response.release()));
}

} // namespace

CLDAPFetchThread::CLDAPFetchThread() = default;

CLDAPFetchThread::CLDAPFetchThread(LDAPConnectionPtr connection, const LDAPOperationOptions* options)
    : m_connection(std::move(connection)), m_options(options)
{
}

CLDAPFetchThread::~CLDAPFetchThread() = default;

void CLDAPFetchThread::AbandonCurrent()
{
    LDAPResultQueue* queue = GetCurrentQueue();
    if (!queue || !m_connection)
        return;
    try {
        m_connection->Abandon(queue);
    } catch (const LDAPException&) {
        // The server forgets it with the session at the latest.
    }
}

std::unique_ptr<LDAPResponse> CLDAPFetchThread::NextResponse()
{
    LDAPResultQueue* queue = GetCurrentQueue();
    std::unique_ptr<LDAPResponse> response;
    // The blocking wait sits between SignalDone and ResetDone on both the normal and the exception
    // path.
    SignalDone();
    try {
        response = queue->GetNextResponse();
    } catch (...) {
        // A cancel seen when the wait failed is handled as after a normal wait, then the failure
        // is rethrown.
        if (IsCancelled())
            AbandonCurrent();
        CheckCancelled(&response, true);
        ResetDone();
        throw;
    }
    if (IsCancelled())
        AbandonCurrent();
    CheckCancelled(&response, true);
    ResetDone();
    return response;
}

bool CLDAPFetchThread::RunSearch(const std::string& baseDN, int scope, const std::string& filter,
                                 const StringList& attributes, bool stopAtReference,
                                 const std::function<void(std::unique_ptr<LDAPEntryResponse>)>& onEntry)
{
    // A queue left from an earlier search is dropped before a new one is opened.
    DeleteCurrentQueue();
    if (!m_connection)
        throw LDAPException(kLDAPParamError);
    ConnectAtSafePoint(*m_connection);
    SetCurrentQueue(m_connection->Search(baseDN, scope, filter, attributes, false, m_options));
    for (;;) {
        std::unique_ptr<LDAPResponse> response = NextResponse();
        if (!response) {
            DeleteCurrentQueue();
            return false;
        }
        switch (response->GetMessageType()) {
        case kLDAPSearchEntry: onEntry(AsEntry(response)); break;
        case kLDAPSearchResult: {
            int code = ResultCodeOf(*response);
            // The queue is deleted before any throw, so a failed search leaves none behind.
            DeleteCurrentQueue();
            if (code != kLDAPSuccess)
                throw LDAPException(code);
            return true;
        }
        // Every other message type, not only references, lands here.
        default:
            if (stopAtReference) {
                DeleteCurrentQueue();
                return false;
            }
            break;
        }
    }
}

bool CLDAPFetchThread::FetchAttributeValues(const std::string& baseDN, const std::string& filter,
                                            const StringList& attributes)
{
    // Cleared first so a failed or reference-ended search never leaves an earlier entry behind;
    // with several entries the last one is kept.
    m_keptEntry.reset();
    // A reference where the entry should be counts as no entry.
    bool done = RunSearch(baseDN, 0, filter, attributes, true,
                          [this](std::unique_ptr<LDAPEntryResponse> entry) { m_keptEntry = std::move(entry); });
    return done && m_keptEntry != nullptr;
}

bool CLDAPFetchThread::GetFetchedValues(const std::string& name, StringList& values) const
{
    values.Clear();
    if (!m_keptEntry)
        return false;
    // Only the first matching attribute is used; values stays empty when none matches.
    for (const LDAPAttribute& attribute : m_keptEntry->GetEntry().GetAttributes()) {
        if (EqualNoCase(attribute.GetName(), name)) {
            values = attribute.GetValues();
            break;
        }
    }
    return !values.IsEmpty();
}

bool CLDAPFetchThread::GetAttributeValuePairs(const std::string& name,
                                              std::multimap<std::string, std::string>& pairs) const
{
    pairs.clear();
    if (!m_keptEntry)
        return false;
    for (const LDAPAttribute& attribute : m_keptEntry->GetEntry().GetAttributes()) {
        if (!name.empty() && !EqualNoCase(attribute.GetName(), name))
            continue;
        // Pairs are keyed by the attribute name as stored, so the multimap holds one pair per
        // value.
        for (std::string_view value : attribute.GetValues())
            pairs.emplace(attribute.GetName(), value);
    }
    return !pairs.empty();
}

bool CLDAPFetchThread::SearchOneLevel(const std::string& baseDN, const std::string& filter,
                                      const StringList& attributes)
{
    // Both stores are cleared, so GetFetchedValues finds nothing after a one-level search.
    m_entries.clear();
    m_keptEntry.reset();
    return RunSearch(baseDN, 1, filter, attributes, false, [this](std::unique_ptr<LDAPEntryResponse> entry) {
        if (entry)
            m_entries.push_back(std::move(entry));
    });
}

bool CLDAPFetchThread::GetFoundDNs(StringList& dns) const
{
    dns.Clear();
    for (const std::unique_ptr<LDAPEntryResponse>& entry : m_entries)
        dns.Add(entry->GetEntry().GetDN());
    // Always true, even with no entries.
    return true;
}
