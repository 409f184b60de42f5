/*
 * An empty DN stores no auth, so GetAuth returns null and referred servers are bound anonymously,
 * whatever password was given.
 */
#include "ldap/LDAPCredentials.h"

namespace arbldap {

LDAPBindCredentials::LDAPBindCredentials(const std::string& dn, const std::string& password,
                                         PasswordTransport transport)
    : LDAPCredentials(transport)
{
    if (!dn.empty())
        m_auth = std::make_unique<LDAPSimpleAuth>(dn, password);
}

} // namespace arbldap
