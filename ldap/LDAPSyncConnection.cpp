/*
 * Turns LDAPConnection's response queues into blocking calls. Each operation sends through the
 * base class, reads responses until its final result, and hands every code it does not expect to
 * ThrowFor. A queue that ends before any final result counts as a lost server (81), and a final
 * message of another kind as a decoding error (84). Search gathers entries and references into an
 * LDAPSearchResults; GetNextEntry hands the entries back first, then each reference as a thrown
 * LDAPReferralException.
 */
#include <ldap.h>

#include "ldap/LDAPSyncConnection.h"

#include <iterator>

#include "ldap/LDAPException.h"
#include "ldap/LDAPResultQueue.h"

namespace arbldap {

namespace {

// The one result of an operation; null never reaches the caller.
std::unique_ptr<LDAPResultResponse> ReadResult(LDAPResultQueue& queue)
{
    std::unique_ptr<LDAPResponse> response = queue.GetNextResponse();
    if (!response)
        throw LDAPException(LDAP_SERVER_DOWN);
    // Any other response in this place, such as an entry, counts as undecodable; it is freed when
    // the exception leaves.
    auto* result = dynamic_cast<LDAPResultResponse*>(response.get());
    if (!result)
        throw LDAPException(LDAP_DECODING_ERROR);
    // Ownership moves to the returned pointer, which holds the same object as its result type. The
    // release comes first so the object is freed only once.
    response.release();
    return std::unique_ptr<LDAPResultResponse>(result);
}

// A referral result throws with its URLs so the caller can follow them itself. Every other code
// becomes a plain LDAPException, success too if it is ever passed in.
[[noreturn]] void ThrowFor(const LDAPResultResponse& result)
{
    if (result.GetResultCode() == kLDAPReferral)
        throw LDAPReferralException(result.GetReferrals());
    throw LDAPException(result.GetResultCode());
}

// The queue is taken by value, so it and the request it owns are destroyed once the result is read
// or an exception leaves.
void Check(std::unique_ptr<LDAPResultQueue> queue)
{
    std::unique_ptr<LDAPResultResponse> result = ReadResult(*queue);
    if (result->GetResultCode() != LDAP_SUCCESS)
        ThrowFor(*result);
}

} // namespace

// m_nextEntry counts the entries handed out. The iterator is set to begin on the first call and
// advanced once per later call, so each call takes constant time. Example: two entries and one
// reference give entry 0, then entry 1, then a throw for reference 0, then null.
std::unique_ptr<LDAPEntry> LDAPSearchResults::GetNextEntry()
{
    if (m_nextEntry < m_entries.GetCount()) {
        m_entryPosition = m_nextEntry == 0 ? m_entries.begin() : std::next(m_entryPosition);
        ++m_nextEntry;
        return std::make_unique<LDAPEntry>(*m_entryPosition);
    }
    if (m_nextReference < m_references.size()) {
        m_referencePosition = m_nextReference == 0 ? m_references.begin() : std::next(m_referencePosition);
        // The count moves on before the throw, so the next call reaches the next reference and
        // does not throw the same one again.
        ++m_nextReference;
        throw LDAPReferralException(*m_referencePosition);
    }
    return nullptr;
}

RefPtr<LDAPSyncConnection> LDAPSyncConnection::Create(const std::string& host, int port)
{
    return RefPtr<LDAPSyncConnection>(new LDAPSyncConnection(host, port));
}

void LDAPSyncConnection::Bind(const std::string& dn, const std::string& password, LDAPOperationOptions* options)
{
    Check(LDAPConnection::Bind(dn, password, options));
}

void LDAPSyncConnection::Delete(const std::string& dn, const LDAPOperationOptions* options)
{
    Check(LDAPConnection::Delete(dn, options));
}

void LDAPSyncConnection::Add(const LDAPEntry& entry, const LDAPOperationOptions* options)
{
    Check(LDAPConnection::Add(entry, options));
}

void LDAPSyncConnection::Modify(const std::string& dn, const LDAPModificationList& modifications,
                                const LDAPOperationOptions* options)
{
    Check(LDAPConnection::Modify(dn, modifications, options));
}

void LDAPSyncConnection::Rename(const std::string& dn, const std::string& newRDN, bool deleteOldRDN,
                                const std::string& newParent, const LDAPOperationOptions* options)
{
    Check(LDAPConnection::Rename(dn, newRDN, deleteOldRDN, newParent, options));
}

std::string LDAPSyncConnection::Extended(const std::string& oid, const std::string& value,
                                         const LDAPOperationOptions* options, std::string* responseOID)
{
    std::unique_ptr<LDAPResultQueue> queue = LDAPConnection::Extended(oid, value, options);
    std::unique_ptr<LDAPResultResponse> result = ReadResult(*queue);
    if (result->GetResultCode() != LDAP_SUCCESS)
        ThrowFor(*result);
    // A successful result of another type carries no name or value, so both come back empty and
    // nothing is thrown.
    auto* extended = dynamic_cast<LDAPExtendedResponse*>(result.get());
    if (responseOID)
        *responseOID = extended ? extended->GetOID() : std::string();
    return extended ? extended->GetValue() : std::string();
}

bool LDAPSyncConnection::Compare(const std::string& dn, const LDAPAttribute& attribute,
                                 const LDAPOperationOptions* options)
{
    std::unique_ptr<LDAPResultQueue> queue = LDAPConnection::Compare(dn, attribute, options);
    std::unique_ptr<LDAPResultResponse> result = ReadResult(*queue);
    switch (result->GetResultCode()) {
    case LDAP_COMPARE_FALSE: return false;
    case LDAP_COMPARE_TRUE: return true;
    // ThrowFor never returns, so no return is needed after the switch.
    default: ThrowFor(*result);
    }
}

std::unique_ptr<LDAPSearchResults> LDAPSyncConnection::Search(const std::string& base, int scope,
                                                              const std::string& filter, const StringList& attributes,
                                                              bool attributesOnly, const LDAPOperationOptions* options)
{
    std::unique_ptr<LDAPResultQueue> queue =
        LDAPConnection::Search(base, scope, filter, attributes, attributesOnly, options);
    auto results = std::make_unique<LDAPSearchResults>();
    for (;;) {
        std::unique_ptr<LDAPResponse> response = queue->GetNextResponse();
        // A queue that ends without a final result throws. Everything gathered so far is dropped
        // with results.
        if (!response)
            throw LDAPException(LDAP_SERVER_DOWN);
        if (auto* entry = dynamic_cast<LDAPEntryResponse*>(response.get())) {
            // The response is dropped next: its entry moves, not copies.
            results->AddEntry(std::move(entry->GetEntry()));
        } else if (auto* reference = dynamic_cast<LDAPReferenceResponse*>(response.get())) {
            // Only the URLs are kept. A reference the queue could not follow arrives as a
            // reference with a follow error and is stored like one the server sent.
            results->AddReference(reference->GetURLs());
        } else {
            // Any response that is neither an entry nor a reference is taken as the final result.
            // A failing code throws and drops what was gathered.
            auto& result = static_cast<LDAPResultResponse&>(*response);
            if (result.GetResultCode() != LDAP_SUCCESS)
                ThrowFor(result);
            return results;
        }
    }
}

} // namespace arbldap
