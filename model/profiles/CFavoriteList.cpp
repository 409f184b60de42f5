/*
 * Looks up favourites by name, ignoring case, or by DN value; both scan in list order and stop at
 * the first match.
 */
#include "model/profiles/CFavoriteList.h"

#include "base/NoCase.h"

using namespace arbldap;

bool CFavoriteList::Contains(const std::string& name) const
{
    for (const CFavorite& f : m_favorites)
        if (EqualNoCase(f.GetText(), name))
            return true;
    return false;
}

bool CFavoriteList::FindByValue(const LDAPDN& dn, std::string& name) const
{
    for (const CFavorite& f : m_favorites) {
        // Each stored value is parsed as a DN and compared with SameDNValue rather than as plain
        // text.
        if (SameDNValue(LDAPDN(f.GetValue()), dn)) {
            name = f.GetText();
            return true;
        }
    }
    return false;
}
