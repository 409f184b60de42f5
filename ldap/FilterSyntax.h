#pragma once
// Whether the LDAP library can encode a search filter text. A filter it
// cannot read fails every search made with it ("Bad search filter") before
// anything reaches the server.

#include <string>

namespace arbldap {

// The UTF-8 filter text as the library reads it; an empty text stands for
// the default filter and is readable.
bool IsReadableFilter(const std::string& filter);

} // namespace arbldap
