/*
 * Builds a team-directory entry without a connection and gives it the built-in schema; refreshing
 * it only redraws its views.
 */
#include "model/entries/CTeamMemberObject.h"

#include "schema/SchemaCache.h"

CTeamMemberObject::CTeamMemberObject(const ServerLink& server, const arbldap::LDAPDN& dn)
    : CEntryObject(arbldap::LDAPConnectionPtr(), dn, server, false, false)
{
    SetSchema(GetBuiltInSchema());
}

void CTeamMemberObject::Refresh(RefreshArg)
{
    UpdateViews();
}
