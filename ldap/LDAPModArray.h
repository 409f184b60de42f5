#pragma once
// Builds the NULL-terminated LDAPMod array of a list of attributes or
// modifications; used by the two lists that hand such arrays to the library.

#include <memory>

#include "ldap/LDAPAttribute.h"

namespace arbldap {

// Frees each LDAPMod with LDAPAttribute::FreeLDAPMod, then the array.
inline void FreeLDAPModArray(LDAPMod** array)
{
    if (!array)
        return;
    for (LDAPMod** p = array; *p; ++p)
        LDAPAttribute::FreeLDAPMod(*p);
    delete[] array;
}

template <class List>
LDAPMod** BuildLDAPModArray(const List& items)
{
    // Zero-filled, so a failure part-way frees just what was built.
    std::unique_ptr<LDAPMod*[]> array(new LDAPMod*[items.GetCount() + 1]());
    try {
        size_t i = 0;
        for (const auto& item : items)
            array[i++] = item.ToLDAPMod();
    } catch (...) {
        FreeLDAPModArray(array.release());
        throw;
    }
    return array.release();
}

} // namespace arbldap
