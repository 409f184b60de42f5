#pragma once
// The exceptions of the LDAP access layer (a referral's, which carries URLs,
// is in LDAPReferralException.h). All are thrown and caught by value.

#include "ldap/SdkTypes.h"

#include <iosfwd>
#include <string>

namespace arbldap {

// Result codes that callers outside the layer test for, and those the layer
// throws on its own.
constexpr int kLDAPSuccess = 0;
constexpr int kLDAPSizeLimitExceeded = 4;
constexpr int kLDAPCompareFalse = 5;
constexpr int kLDAPCompareTrue = 6;
constexpr int kLDAPReferral = 10;
constexpr int kLDAPOther = 80;
constexpr int kLDAPServerDown = 81;
constexpr int kLDAPLocalError = 82;
constexpr int kLDAPDecodingError = 84;
constexpr int kLDAPTimeout = 85;
constexpr int kLDAPParamError = 89;
constexpr int kLDAPClientLoop = 96;
constexpr int kLDAPReferralLimitExceeded = 97;

// The library reports client-side failures as -1 to -17; the layer keeps them
// as 81 to 97 (80 - code) so that 82, 96 and 97 mean what callers expect.
// Every other code passes unchanged.
int MapLDAPResultCode(int libraryCode);

// The library's text for a result code; 81 to 97 get the text of the
// library's own negative code.
std::string GetLDAPErrorText(int resultCode);

class LDAPException {
public:
    // The code goes through MapLDAPResultCode, so a raw library code may be
    // passed as it came back.
    explicit LDAPException(int resultCode, const std::string& message = std::string());
    LDAPException(int resultCode, const char* message);
    // The error state of a session: its result code and diagnostic message
    // (code 0 without a session). That state is shared by every request on
    // the session, so this is only for failures that leave no code of their own.
    explicit LDAPException(LDAP* session);
    LDAPException(const LDAPException&) = default;
    LDAPException& operator=(const LDAPException&) = default;
    virtual ~LDAPException() = default;

    int GetResultCode() const { return m_resultCode; }
    const std::string& GetResultText() const { return m_resultText; }
    const std::string& GetMessage() const { return m_message; }

    // "Error <code> : <result text>", then "additional info: <message>" when
    // there is a message. No line end, no flush.
    static std::wostream& Dump(std::wostream& os, const LDAPException& e);

private:
    int m_resultCode;
    std::string m_resultText;
    std::string m_message;
};

// The user cancelled the operation; only the type carries meaning.
class CBreakException {};

} // namespace arbldap
