/*
 * Code 10 passes through MapLDAPResultCode unchanged; the URL list is copied.
 */
#include "ldap/LDAPReferralException.h"

namespace arbldap {

LDAPReferralException::LDAPReferralException(const LDAPUrlList& referrals)
    : LDAPException(kLDAPReferral), m_referrals(referrals)
{
}

} // namespace arbldap
