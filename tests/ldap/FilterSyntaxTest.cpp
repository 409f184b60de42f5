// Which filter texts the LDAP library can encode for a search.

#include <gtest/gtest.h>

#include <string>

#include "ldap/FilterSyntax.h"

namespace {

TEST(FilterSyntax, TheLibraryReadsWellFormedFiltersOnly)
{
    struct Case {
        const char* filter;
        bool readable;
    };
    const Case cases[] = {
        {"(objectClass=*)", true},     {"(&(objectClass=person)(mail=*))", true},
        {"(|(cn=a*)(!(sn=b)))", true}, {"(cn=Jos\xC3\xA9)", true},
        {"(cn=a\\2ab)", true},         {"", true}, // the default filter
        {"(cn=smith", false},          {"(&(cn=a)", false},
        {"((cn=a))", false},           {"(cn=a))", false},
        {"(cn=a\\zz)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arbldap::IsReadableFilter(c.filter), c.readable) << c.filter;
}

} // namespace
