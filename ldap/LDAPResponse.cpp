/*
 * Turns one library LDAP message into a response object. Create picks the subclass from the
 * message type, and each constructor parses the message with the library and copies out what it
 * keeps. Every library allocation is put in a unique_ptr with its matching free function before
 * the parse code is checked, so a parse that throws still frees it. Controls go through
 * TakeControls, which copies them and frees the array. No constructor here frees the message
 * itself.
 */
#include <ldap.h>

#include "ldap/LDAPResponse.h"

#include <ostream>

#include "ldap/DecodingSession.h"
#include "ldap/LDAPException.h"
#include "base/Utf8.h"
#include "base/LogStream.h"

namespace arbldap {

// The deleter behind LDAPMessagePtr, which returns the message to the library.
void LDAPMessageFree::operator()(LDAPMessage* message) const
{
    ldap_msgfree(message);
}

namespace {

struct MemFree {
    void operator()(char* p) const { ldap_memfree(p); }
};
struct MemVFree {
    void operator()(char** p) const { ber_memvfree(reinterpret_cast<void**>(p)); }
};
struct ControlsFree {
    void operator()(::LDAPControl** p) const { ldap_controls_free(p); }
};
struct BerFree {
    void operator()(berval* p) const { ber_bvfree(p); }
};

typedef std::unique_ptr<char, MemFree> LibText;
typedef std::unique_ptr<char*, MemVFree> LibTexts;
typedef std::unique_ptr<::LDAPControl*, ControlsFree> LibControls;

// The referral texts as URLs. A text that is no LDAP URL is left out rather
// than costing the caller the whole result.
LDAPUrlList UrlsOf(char** texts)
{
    LDAPUrlList urls;
    // A null array gives an empty list; otherwise the loop stops at the null entry that ends the
    // library's array.
    for (char** p = texts; p && *p; ++p) {
        try {
            urls.Add(LDAPUrl(*p));
        } catch (const LDAPException&) {
        }
    }
    return urls;
}

} // namespace

void LDAPResponse::TakeControls(::ldapcontrol** controls)
{
    // The array is owned from the first line, so it is freed when this returns, whether the copy
    // below succeeds or throws.
    LibControls owned(controls);
    if (!controls)
        return;
    m_controls = LDAPControlList(controls);
    // Set only for a non-null array, so HasControls tells "none sent" apart from a list that was
    // copied.
    m_hasControls = true;
}

std::unique_ptr<LDAPResponse> LDAPResponse::Create(LDAP* session, LDAPMessage* message)
{
    // LDAP_PARAM_ERROR, raised before the message type is read.
    if (!session || !message)
        throw LDAPException(LDAP_PARAM_ERROR);
    switch (ldap_msgtype(message)) {
    case kLDAPSearchEntry: return std::make_unique<LDAPEntryResponse>(session, message);
    case kLDAPSearchReference: return std::make_unique<LDAPReferenceResponse>(session, message);
    case kLDAPExtendedResult: return std::make_unique<LDAPExtendedResponse>(session, message);
    // Every other type, such as a modify or bind result, is parsed as a plain result.
    default: return std::make_unique<LDAPResultResponse>(session, message);
    }
}

LDAPResultResponse::LDAPResultResponse(LDAP*, LDAPMessage* message) : LDAPResponse(ldap_msgtype(message))
{
    int code = LDAP_SUCCESS;
    char* matched = nullptr;
    char* error = nullptr;
    char** referrals = nullptr;
    ::LDAPControl** controls = nullptr;
    // Parsed through a DecodingSession rather than the request's session, so a parse error does
    // not touch error state other requests share. The final 0 leaves the message unfreed.
    int rc = ldap_parse_result(DecodingSession(), message, &code, &matched, &error, &referrals, &controls, 0);
    // These four owners are made before the rc check, so the throw below still frees the strings,
    // referrals and controls.
    LibText ownedMatched(matched);
    LibText ownedError(error);
    LibTexts ownedReferrals(referrals);
    LibControls ownedControls(controls);
    if (rc != LDAP_SUCCESS)
        throw LDAPException(rc);

    m_resultCode = code;
    if (matched)
        m_matchedDN = matched;
    if (error)
        m_errorMessage = error;
    m_referrals = UrlsOf(referrals);
    // release passes ownership to TakeControls, which frees the array; without it the array would
    // be freed twice.
    TakeControls(ownedControls.release());

    if (!m_errorMessage.empty()) {
        // The recursive log lock is held across the write and the flush, so this line is not
        // interleaved with other writers.
        std::lock_guard<std::recursive_mutex> lock(g_logLock);
        DumpAttribute(g_logStream, LDAPAttribute(std::string(), m_errorMessage));
        g_logStream.flush();
    }
}

LDAPResultResponse::LDAPResultResponse(int messageType, int resultCode, const std::string& matchedDN,
                                       const std::string& errorMessage, const LDAPUrlList& referrals)
    : LDAPResponse(messageType),
      m_resultCode(resultCode),
      m_matchedDN(matchedDN),
      m_errorMessage(errorMessage),
      m_referrals(referrals)
{
}

std::string LDAPResultResponse::GetResultText() const
{
    return GetLDAPErrorText(m_resultCode);
}

void LDAPResultResponse::Dump(std::wostream& os) const
{
    // Nothing separates a value from the next label, so each label follows the previous text
    // directly.
    os << L"Result: " << m_resultCode << L": " << Utf8ToWideString(GetResultText()) << L"Matched: "
       << Utf8ToWideString(m_matchedDN) << L"ErrMsg: " << Utf8ToWideString(m_errorMessage);
}

LDAPExtendedResponse::LDAPExtendedResponse(LDAP* session, LDAPMessage* message) : LDAPResultResponse(session, message)
{
    char* oid = nullptr;
    berval* value = nullptr;
    // The base constructor has already parsed code, DN, message, referrals and controls; this
    // second parse takes only the name and value.
    int rc = ldap_parse_extended_result(DecodingSession(), message, &oid, &value, 0);
    LibText ownedOid(oid);
    std::unique_ptr<berval, BerFree> ownedValue(value);
    if (rc != LDAP_SUCCESS)
        throw LDAPException(rc);
    if (oid)
        m_oid = oid;
    // Assigning with bv_len keeps embedded zero bytes; a null value or bv_val leaves m_value
    // empty.
    if (value && value->bv_val)
        m_value.assign(value->bv_val, value->bv_len);
}

LDAPReferenceResponse::LDAPReferenceResponse(LDAP*, LDAPMessage* message) : LDAPResponse(ldap_msgtype(message))
{
    char** referrals = nullptr;
    ::LDAPControl** controls = nullptr;
    int rc = ldap_parse_reference(DecodingSession(), message, &referrals, &controls, 0);
    LibTexts ownedReferrals(referrals);
    LibControls ownedControls(controls);
    if (rc != LDAP_SUCCESS)
        throw LDAPException(rc);
    m_urls = UrlsOf(referrals);
    TakeControls(ownedControls.release());
}

LDAPReferenceResponse::LDAPReferenceResponse(const LDAPUrlList& urls, int followError)
    : LDAPResponse(kLDAPSearchReference), m_urls(urls), m_followError(followError)
{
}

LDAPEntryResponse::LDAPEntryResponse(LDAP* session, LDAPMessage* message)
    : LDAPResponse(ldap_msgtype(message)), m_entry(message, session)
{
    ::LDAPControl** controls = nullptr;
    // This reads the controls on the session itself. On failure the array is freed here, since
    // TakeControls does not run.
    if (ldap_get_entry_controls(session, message, &controls) == LDAP_SUCCESS)
        TakeControls(controls);
    else
        ldap_controls_free(controls);
}

} // namespace arbldap
