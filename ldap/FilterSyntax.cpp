#include "ldap/FilterSyntax.h"

#include <lber.h>

// The library's own filter encoder, which its searches use; exported by
// the library without a public declaration.
extern "C" int ldap_pvt_put_filter(BerElement* ber, const char* filter);

namespace arbldap {

bool IsReadableFilter(const std::string& filter)
{
    if (filter.empty())
        return true;
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    if (!ber)
        return false;
    const bool readable = ldap_pvt_put_filter(ber, filter.c_str()) != -1;
    ber_free(ber, 1);
    return readable;
}

} // namespace arbldap
