#pragma once
// Checks of the texts the control editor takes: the characters a field may
// hold, and the shape of a control's OID.

#include <cstddef>
#include <string>

namespace dialogcore {

// The characters an OID may hold.
extern const char* const kOidCharacters;

enum class OidCheck {
    Ok,
    Empty,    // nothing at all
    BadChar,  // a character other than a digit or a dot
    EmptyArc, // a leading or trailing dot, or two dots together
};

// An OID is numbers separated by single dots: "1.2.840.113556.1.4.319".
OidCheck CheckOid(const std::string& oid);

} // namespace dialogcore
