/*
 * Sorts an OID text into empty, holding a character other than a digit or a dot, having an empty
 * arc, or well formed, checked in that order.
 */
#include "dialogcore/servers/ControlOid.h"

#include "widgetcore/DataExchangeModel.h"

namespace dialogcore {

const char* const kOidCharacters = "1234567890.";

OidCheck CheckOid(const std::string& oid)
{
    if (oid.empty())
        return OidCheck::Empty;
    if (widgetcore::FindDisallowedChar(oid, kOidCharacters) != std::string::npos)
        return OidCheck::BadChar;
    // For example "1..2" and "1.2." end here as EmptyArc, while "1.a" has already stopped as
    // BadChar.
    if (oid.front() == '.' || oid.back() == '.' || oid.find("..") != std::string::npos)
        return OidCheck::EmptyArc;
    return OidCheck::Ok;
}

} // namespace dialogcore
