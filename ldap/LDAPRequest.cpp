/*
 * Sends each kind of LDAP operation through the library's asynchronous calls and builds the
 * follow-up request for a referral. Every Send follows one path. SessionForSend checks that there
 * is a session and readies the connection. The control arrays and any mod or attribute array go
 * into owners that free them on every path. The library call then yields a code and a message id,
 * and Sent either throws or records the id, the connection number and the waiting state.
 * FollowReferral has the connection reach one of the referral's URLs and lets the subclass's
 * MakeReferred build an unsent child whose parent is this request; IsInLoop walks that chain.
 */
#include <ldap.h>

#include "ldap/LDAPRequest.h"

#include <iterator>

#include "ldap/DecodingSession.h"
#include "ldap/LDAPException.h"
#include "ldap/LDAPResponse.h"
#include "ldap/LDAPResultQueue.h"

namespace arbldap {

namespace {

// Deleter that frees a search's attribute array with StringList's own routine when its owner
// leaves scope, even if Sent throws.
struct CharArrayFree {
    void operator()(char** array) const { StringList::FreeCharArray(array); }
};

// Deleter for LDAPMod arrays. An add's attribute-list array is freed through it too, which works
// because both lists build their arrays with BuildLDAPModArray.
struct ModArrayFree {
    void operator()(LDAPMod** array) const { LDAPModificationList::FreeLDAPModArray(array); }
};

// The server and client control arrays of the options, freed on every path.
struct Controls {
    // Both arrays are built before the library call and live until the Send returns or throws.
    // Either may be null when the options hold no list, and the library then gets no controls.
    explicit Controls(const LDAPOperationOptions& options)
        : server(options.GetServerControlArray()), client(options.GetClientControlArray())
    {
    }
    SDKControlArrayPtr server;
    SDKControlArrayPtr client;
};

// Empty strings reach the library as null: a rename with no new parent, or a bind with no DN or
// mechanism.
const char* OrNull(const std::string& s)
{
    return s.empty() ? nullptr : s.c_str();
}

berval BerOf(const std::string& bytes)
{
    // Points into the string without copying. The berval is valid only while that string lives
    // unchanged, so each Send keeps its source in a member or a local across the call.
    return berval{static_cast<ber_len_t>(bytes.size()), const_cast<char*>(bytes.data())};
}

// The DN an operation goes to on the referred server: the URL's when it names
// one (a referral below a referral object rewrites the target), else the same.
std::string ReferredDN(const LDAPUrl& url, const std::string& dn)
{
    // Example: a delete of cn=a,dc=x referred by a URL that names ou=b,dc=x goes to ou=b,dc=x. A
    // URL with no DN keeps cn=a,dc=x.
    return url.GetDN().empty() ? dn : url.GetDN();
}

} // namespace

// m_options is declared before m_waitLeft, so the wait limit is read from the copy just taken. A
// parent is kept only for a referred request; a referred child of a hop-2 request gets hop 3. Host
// and port are captured here so they outlast ReleaseConnection.
LDAPRequest::LDAPRequest(int operation, LDAPConnection* connection, const LDAPOperationOptions* options, bool referred,
                         LDAPRequest* parent)
    : m_referred(referred),
      m_operation(operation),
      m_options(options                                  ? *options
                : connection && connection->GetOptions() ? *connection->GetOptions()
                                                         : LDAPOperationOptions()),
      m_connection(connection),
      m_parent(referred ? parent : nullptr),
      m_hopCount(referred && parent ? parent->m_hopCount + 1 : 0),
      m_host(connection ? connection->GetHost() : std::string()),
      m_port(connection ? connection->GetPort() : 0),
      m_waitLeft(operation == kBind ? BindWaitLimit(m_options) : WaitLimit(m_options))
{
}

LDAP* LDAPRequest::SessionForSend() const
{
    // A missing connection and a connection without a session both throw server down, which the
    // exception maps to 81.
    LDAP* session = m_connection ? m_connection->GetSession() : nullptr;
    if (!session)
        throw LDAPException(LDAP_SERVER_DOWN);
    // A bind sets the session's identity: it only needs a live connection.
    if (m_operation == kBind)
        m_connection->OnBindSent();
    // Every operation, a bind included, lets the connection prepare right before the library call.
    m_connection->PrepareSend();
    return session;
}

void LDAPRequest::Sent(int rc, int messageID)
{
    // A negative id counts as a failure even with a success code. The thrown code comes from
    // SendFailureCode(rc) and is then mapped by the exception.
    if (rc != LDAP_SUCCESS || messageID < 0)
        throw LDAPException(SendFailureCode(rc));
    // Must run before m_messageID is overwritten, because Settle reports the old id to the
    // connection.
    Settle(); // sent again: counted once
    m_messageID = messageID;
    // Ties the id to this network connection. IsConnectionOpen and Abandon compare this number
    // later, since an id means nothing on another connection.
    m_connectionNumber = m_connection->GetConnectionNumber();
    m_waiting = true;
    // Only searches and compares, which change no entries, may be resent by the connection. Every
    // other operation is marked Never, so that a retry cannot apply it twice.
    m_connection->OnRequestSent(messageID, m_operation == kSearch || m_operation == kCompare
                                               ? LDAPConnection::Resend::Allowed
                                               : LDAPConnection::Resend::Never);
}

bool LDAPRequest::IsConnectionOpen() const
{
    // False before the first send (id -1), and once the connection number has changed since Sent.
    return m_connection && m_connection->GetSession() && m_messageID >= 0 &&
           m_connection->GetConnectionNumber() == m_connectionNumber;
}

int LDAPRequest::Abandon() const
{
    // Without a connection there is nothing to abandon, and success is reported.
    return m_connection ? m_connection->AbandonOn(m_messageID, m_connectionNumber) : LDAP_SUCCESS;
}

std::unique_ptr<LDAPRequest> LDAPRequest::FollowReferral(const LDAPResponse& response,
                                                         const std::atomic<bool>* cancelled)
{
    // A search reference carries its URLs itself, while a result carries them as its referrals.
    // Any other response leaves the list empty.
    LDAPUrlList urls;
    if (auto reference = dynamic_cast<const LDAPReferenceResponse*>(&response))
        urls = reference->GetURLs();
    else if (auto result = dynamic_cast<const LDAPResultResponse*>(&response))
        urls = result->GetReferrals();
    if (!m_connection) {
        // Without a connection the follow fails with 81 (server down) and no request is built.
        m_followError = MapLDAPResultCode(LDAP_SERVER_DOWN);
        return nullptr;
    }
    // used receives the index, in urls, of the URL that was reached. error starts as server down
    // in case the attempt sets no code.
    int used = -1;
    int error = MapLDAPResultCode(LDAP_SERVER_DOWN);
    LDAPConnectionPtr connection;
    try {
        connection = m_connection->ConnectToReferral(urls, used, &m_options, &error, cancelled);
    } catch (const LDAPException& e) {
        // An LDAPException from the attempt, a referral exception included, becomes the follow
        // error. CBreakException is not an LDAPException, so a cancellation still propagates.
        error = e.GetResultCode();
    }
    if (!connection) {
        m_followError = error;
        return nullptr;
    }
    // Cleared on success, so GetFollowError tells only of the latest attempt.
    m_followError = 0;
    // The URL at index used is the one whose server answered. MakeReferred takes its DN from that
    // URL, and a search also takes its filter.
    std::unique_ptr<LDAPRequest> next = MakeReferred(connection.get(), *std::next(urls.begin(), used), response);
    // The child remembers every URL of the referral, not just the one that was used.
    next->m_origin = urls;
    return next;
}

bool LDAPRequest::IsSame(const LDAPRequest& other) const
{
    // A chain may come back to a server for another DN: that is no loop.
    return m_operation == other.m_operation && m_host == other.m_host && m_port == other.m_port &&
           GetTargetDN() == other.GetTargetDN();
}

bool LDAPRequest::IsInLoop() const
{
    // m_parent is a raw pointer, so every ancestor must outlive its referred children while this
    // walk can run.
    for (const LDAPRequest* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
        if (IsSame(*ancestor))
            return true;
    return false;
}

// Add

LDAPAddRequest::LDAPAddRequest(const LDAPEntry& entry, LDAPConnection* connection, const LDAPOperationOptions* options,
                               bool referred, LDAPRequest* parent)
    : LDAPRequest(kAdd, connection, options, referred, parent), m_entry(entry)
{
}

void LDAPAddRequest::Send()
{
    LDAP* session = SessionForSend();
    Controls controls(GetOptions());
    std::unique_ptr<LDAPMod*[], ModArrayFree> mods(m_entry.GetAttributes().ToLDAPModArray());
    // GetDN returns by value. The local keeps the string alive so that c_str stays valid through
    // the library call.
    std::string dn = m_entry.GetDN();
    int msgid = -1;
    int rc = ldap_add_ext(session, dn.c_str(), mods.get(), controls.server.get(), controls.client.get(), &msgid);
    Sent(rc, msgid);
}

std::unique_ptr<LDAPRequest> LDAPAddRequest::MakeReferred(LDAPConnection* connection, const LDAPUrl& url,
                                                          const LDAPResponse&)
{
    // Only the DN is rewritten; the attributes go over unchanged.
    LDAPEntry entry(m_entry);
    entry.SetDN(ReferredDN(url, m_entry.GetDN()));
    // Passes this request's own options copy, so the child keeps them rather than taking the new
    // connection's.
    return std::make_unique<LDAPAddRequest>(entry, connection, &GetOptions(), true, this);
}

// Bind

LDAPBindRequest::LDAPBindRequest(const std::string& dn, const std::string& password, LDAPConnection* connection,
                                 const LDAPOperationOptions* options, bool referred, LDAPRequest* parent)
    : LDAPRequest(kBind, connection, options, referred, parent), m_dn(dn), m_password(password)
{
}

void LDAPBindRequest::Send()
{
    LDAP* session = SessionForSend();
    Controls controls(GetOptions());
    berval credentials = BerOf(m_password);
    int msgid = -1;
    // m_mechanism is always empty, so the mechanism always reaches the library as null.
    int rc = ldap_sasl_bind(session, OrNull(m_dn), OrNull(m_mechanism), &credentials, controls.server.get(),
                            controls.client.get(), &msgid);
    Sent(rc, msgid);
}

std::unique_ptr<LDAPRequest> LDAPBindRequest::FollowReferral(const LDAPResponse&, const std::atomic<bool>*)
{
    // Returns null without touching m_followError, so GetFollowError stays 0 after a bind's
    // referral.
    return nullptr;
}

std::unique_ptr<LDAPRequest> LDAPBindRequest::MakeReferred(LDAPConnection*, const LDAPUrl&, const LDAPResponse&)
{
    // Never reached through FollowReferral, which is overridden above.
    return nullptr;
}

// Compare

LDAPCompareRequest::LDAPCompareRequest(const std::string& dn, const LDAPAttribute& attribute,
                                       LDAPConnection* connection, const LDAPOperationOptions* options, bool referred,
                                       LDAPRequest* parent)
    : LDAPRequest(kCompare, connection, options, referred, parent), m_dn(dn), m_attribute(attribute)
{
}

void LDAPCompareRequest::Send()
{
    LDAP* session = SessionForSend();
    Controls controls(GetOptions());
    const StringList& values = m_attribute.GetValues();
    // Only the first value is compared, and an attribute with no values sends an empty one. The
    // local outlives the call, so the berval stays valid.
    std::string first = values.IsEmpty() ? std::string() : *values.begin();
    berval value = BerOf(first);
    int msgid = -1;
    int rc = ldap_compare_ext(session, m_dn.c_str(), m_attribute.GetName().c_str(), &value, controls.server.get(),
                              controls.client.get(), &msgid);
    Sent(rc, msgid);
}

std::unique_ptr<LDAPRequest> LDAPCompareRequest::MakeReferred(LDAPConnection* connection, const LDAPUrl& url,
                                                              const LDAPResponse&)
{
    // The attribute and its values carry over; only the DN may change.
    return std::make_unique<LDAPCompareRequest>(ReferredDN(url, m_dn), m_attribute, connection, &GetOptions(), true,
                                                this);
}

// Delete

LDAPDeleteRequest::LDAPDeleteRequest(const std::string& dn, LDAPConnection* connection,
                                     const LDAPOperationOptions* options, bool referred, LDAPRequest* parent)
    : LDAPRequest(kDelete, connection, options, referred, parent), m_dn(dn)
{
}

void LDAPDeleteRequest::Send()
{
    LDAP* session = SessionForSend();
    Controls controls(GetOptions());
    int msgid = -1;
    int rc = ldap_delete_ext(session, m_dn.c_str(), controls.server.get(), controls.client.get(), &msgid);
    Sent(rc, msgid);
}

std::unique_ptr<LDAPRequest> LDAPDeleteRequest::MakeReferred(LDAPConnection* connection, const LDAPUrl& url,
                                                             const LDAPResponse&)
{
    return std::make_unique<LDAPDeleteRequest>(ReferredDN(url, m_dn), connection, &GetOptions(), true, this);
}

// Extended

LDAPExtendedRequest::LDAPExtendedRequest(const std::string& oid, const std::string& value, LDAPConnection* connection,
                                         const LDAPOperationOptions* options, bool referred, LDAPRequest* parent)
    : LDAPRequest(kExtended, connection, options, referred, parent), m_oid(oid), m_value(value)
{
}

void LDAPExtendedRequest::Send()
{
    LDAP* session = SessionForSend();
    Controls controls(GetOptions());
    berval value = BerOf(m_value);
    int msgid = -1;
    // An empty value is sent as no value at all (a null berval), not as a zero-length one.
    int rc = ldap_extended_operation(session, m_oid.c_str(), m_value.empty() ? nullptr : &value, controls.server.get(),
                                     controls.client.get(), &msgid);
    Sent(rc, msgid);
}

std::unique_ptr<LDAPRequest> LDAPExtendedRequest::MakeReferred(LDAPConnection* connection, const LDAPUrl&,
                                                               const LDAPResponse&)
{
    // The URL is not used: the same OID and value go to the new server, since there is no DN to
    // rewrite.
    return std::make_unique<LDAPExtendedRequest>(m_oid, m_value, connection, &GetOptions(), true, this);
}

// Rename

LDAPRenameRequest::LDAPRenameRequest(const std::string& dn, const std::string& newRDN, const std::string& newParent,
                                     bool deleteOldRDN, LDAPConnection* connection, const LDAPOperationOptions* options,
                                     bool referred, LDAPRequest* parent)
    : LDAPRequest(kRename, connection, options, referred, parent),
      m_dn(dn),
      m_newRDN(newRDN),
      m_newParent(newParent),
      m_deleteOldRDN(deleteOldRDN)
{
}

void LDAPRenameRequest::Send()
{
    LDAP* session = SessionForSend();
    Controls controls(GetOptions());
    int msgid = -1;
    // The library asserts on a missing new RDN: refuse it as a bad parameter.
    if (m_newRDN.empty())
        throw LDAPException(LDAP_PARAM_ERROR);
    // An empty new parent reaches the library as null, so the entry stays under its old parent.
    // The flag is passed as 1 or 0.
    int rc = ldap_rename(session, m_dn.c_str(), m_newRDN.c_str(), OrNull(m_newParent), m_deleteOldRDN ? 1 : 0,
                         controls.server.get(), controls.client.get(), &msgid);
    Sent(rc, msgid);
}

std::unique_ptr<LDAPRequest> LDAPRenameRequest::MakeReferred(LDAPConnection* connection, const LDAPUrl& url,
                                                             const LDAPResponse&)
{
    // Everything except the DN carries over, the new RDN and new parent included.
    return std::make_unique<LDAPRenameRequest>(ReferredDN(url, m_dn), m_newRDN, m_newParent, m_deleteOldRDN, connection,
                                               &GetOptions(), true, this);
}

// Modify

LDAPModifyRequest::LDAPModifyRequest(const std::string& dn, const LDAPModificationList& modifications,
                                     LDAPConnection* connection, const LDAPOperationOptions* options, bool referred,
                                     LDAPRequest* parent)
    : LDAPRequest(kModify, connection, options, referred, parent), m_dn(dn), m_modifications(modifications)
{
}

void LDAPModifyRequest::Send()
{
    LDAP* session = SessionForSend();
    Controls controls(GetOptions());
    // Built after the controls. It is freed when Send returns, or when Sent throws.
    std::unique_ptr<LDAPMod*[], ModArrayFree> mods(m_modifications.ToLDAPModArray());
    int msgid = -1;
    int rc = ldap_modify_ext(session, m_dn.c_str(), mods.get(), controls.server.get(), controls.client.get(), &msgid);
    Sent(rc, msgid);
}

std::unique_ptr<LDAPRequest> LDAPModifyRequest::MakeReferred(LDAPConnection* connection, const LDAPUrl& url,
                                                             const LDAPResponse&)
{
    // The modifications carry over unchanged; only the DN may change.
    return std::make_unique<LDAPModifyRequest>(ReferredDN(url, m_dn), m_modifications, connection, &GetOptions(), true,
                                               this);
}

// Search

LDAPSearchRequest::LDAPSearchRequest(const std::string& base, int scope, const std::string& filter,
                                     const StringList& attributes, bool attributesOnly, LDAPConnection* connection,
                                     const LDAPOperationOptions* options, bool referred, LDAPRequest* parent)
    : LDAPRequest(kSearch, connection, options, referred, parent),
      m_base(base),
      m_scope(scope),
      m_filter(filter.empty() ? "(objectClass=*)" : filter),
      m_attributes(attributes),
      m_attributesOnly(attributesOnly)
{
}

void LDAPSearchRequest::Send()
{
    LDAP* session = SessionForSend();
    const LDAPOperationOptions& options = GetOptions();
    Controls controls(options);
    std::unique_ptr<char*[], CharArrayFree> attributes(m_attributes.ToCharArray());
    // Null when the options set no time limit; see MakeTimeout.
    std::unique_ptr<timeval> timeout = options.MakeTimeout();
    int msgid = -1;
    int deref = options.GetDeref();
    // Dereferencing is a setting of the session, not of the request. The lock therefore covers
    // both setting it and issuing the search, so senders taking the same lock cannot change it in
    // between.
    std::lock_guard<std::mutex> lock(GetConnection()->GetSendLock());
    ldap_set_option(session, LDAP_OPT_DEREF, &deref);
    int rc =
        ldap_search_ext(session, m_base.c_str(), m_scope, m_filter.c_str(), attributes.get(), m_attributesOnly ? 1 : 0,
                        controls.server.get(), controls.client.get(), timeout.get(), options.GetSizeLimit(), &msgid);
    Sent(rc, msgid);
}

bool LDAPSearchRequest::IsSame(const LDAPRequest& other) const
{
    auto search = dynamic_cast<const LDAPSearchRequest*>(&other);
    // A search is only ever the same as another search: equal host, port, base and scope. Filters
    // are not compared, so a chain that returns to the same base with another filter still counts
    // as a loop.
    return search && LDAPRequest::IsSame(other) && m_scope == search->m_scope;
}

std::unique_ptr<LDAPRequest> LDAPSearchRequest::MakeReferred(LDAPConnection* connection, const LDAPUrl& url,
                                                             const LDAPResponse& response)
{
    // Example: a one-level search under dc=x that meets a reference continues as a base search of
    // the entry the reference names. A referral result keeps the search's own scope.
    int scope =
        response.GetMessageType() == kLDAPSearchReference && m_scope == LDAP_SCOPE_ONELEVEL ? LDAP_SCOPE_BASE : m_scope;
    // The URL parser fills in a default filter; only one the URL names counts.
    const std::string& filter = url.HasFilter() ? url.GetFilter() : m_filter;
    // The attribute list and the attributes-only flag carry over unchanged.
    return std::make_unique<LDAPSearchRequest>(ReferredDN(url, m_base), scope, filter, m_attributes, m_attributesOnly,
                                               connection, &GetOptions(), true, this);
}

} // namespace arbldap
