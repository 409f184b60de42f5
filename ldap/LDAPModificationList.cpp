/*
 * Turns a modification list into the library's LDAPMod array, and frees such an array.
 */
#include "ldap/LDAPModificationList.h"

#include "ldap/LDAPModArray.h"

namespace arbldap {

LDAPMod** LDAPModificationList::ToLDAPModArray() const
{
    return BuildLDAPModArray(*this);
}

void LDAPModificationList::FreeLDAPModArray(LDAPMod** array)
{
    // Qualified, because an unqualified name would find this member itself.
    arbldap::FreeLDAPModArray(array);
}

} // namespace arbldap
