#pragma once
// The exception for a referral that the layer did not follow, with the URLs
// it names. Kept apart from LDAPException.h: the URL parser throws from
// there, so that header takes nothing of the URLs.

#include "ldap/LDAPException.h"
#include "ldap/LDAPUrl.h"

namespace arbldap {

// A referral that was not followed: code 10, no message, the URLs it names.
class LDAPReferralException : public LDAPException {
public:
    explicit LDAPReferralException(const LDAPUrlList& referrals);
    LDAPReferralException(const LDAPReferralException&) = default;
    LDAPReferralException& operator=(const LDAPReferralException&) = default;

    const LDAPUrlList& GetReferrals() const { return m_referrals; }

private:
    LDAPUrlList m_referrals;
};

} // namespace arbldap
