/*
 * Maps the library's negative client codes into the layer's 81 to 97 range and back again to look
 * up their text. It builds exceptions from a code or from a session's error state, and writes them
 * to a wide stream.
 */
#include <ldap.h>

#include "ldap/LDAPException.h"

#include <ostream>

#include "base/Utf8.h"

namespace arbldap {

namespace {

constexpr int kClientCodeBase = 80;
constexpr int kFirstClientCode = -17; // LDAP_REFERRAL_LIMIT_EXCEEDED
constexpr int kLastClientCode = -1;   // LDAP_SERVER_DOWN

} // namespace

int MapLDAPResultCode(int libraryCode)
{
    // Example: -1 gives 80 - (-1) = 81 and -17 gives 97. Positive codes such as 10 pass through
    // unchanged.
    if (libraryCode >= kFirstClientCode && libraryCode <= kLastClientCode)
        return kClientCodeBase - libraryCode;
    return libraryCode;
}

std::string GetLDAPErrorText(int resultCode)
{
    int libraryCode = resultCode;
    // Undoes the mapping before asking the library: 81 gives 80 - 81 = -1 and 97 gives -17.
    if (resultCode >= kClientCodeBase - kLastClientCode && resultCode <= kClientCodeBase - kFirstClientCode)
        libraryCode = kClientCodeBase - resultCode;
    const char* text = ldap_err2string(libraryCode);
    // A null text from the library becomes an empty string.
    return text ? text : std::string();
}

// The text is looked up from the code that was already mapped. This works because m_resultCode is
// declared before m_resultText, so it is set first.
LDAPException::LDAPException(int resultCode, const std::string& message)
    : m_resultCode(MapLDAPResultCode(resultCode)), m_resultText(GetLDAPErrorText(m_resultCode)), m_message(message)
{
}

LDAPException::LDAPException(int resultCode, const char* message)
    : LDAPException(resultCode, message ? std::string(message) : std::string())
{
}

// Starts from code 0 and its text. Each option that reads successfully overrides that value; a
// failed read leaves the earlier value in place.
LDAPException::LDAPException(LDAP* session) : LDAPException(LDAP_SUCCESS)
{
    if (!session)
        return;
    int code = LDAP_SUCCESS;
    if (ldap_get_option(session, LDAP_OPT_RESULT_CODE, &code) == LDAP_OPT_SUCCESS) {
        m_resultCode = MapLDAPResultCode(code);
        m_resultText = GetLDAPErrorText(m_resultCode);
    }
    char* message = nullptr;
    if (ldap_get_option(session, LDAP_OPT_DIAGNOSTIC_MESSAGE, &message) == LDAP_OPT_SUCCESS && message)
        m_message = message;
    ldap_memfree(message);
}

std::wostream& LDAPException::Dump(std::wostream& os, const LDAPException& e)
{
    os << L"Error " << e.m_resultCode << L" : " << Utf8ToWideString(e.m_resultText);
    if (!e.m_message.empty())
        os << L"additional info: " << Utf8ToWideString(e.m_message);
    return os;
}

} // namespace arbldap
