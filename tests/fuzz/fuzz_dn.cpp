// DN parsing: splitting a DN into RDNs, cutting the first RDN, the list form.
// Nothing may crash; an RDN split from a DN splits again into itself.
#include "base/StringList.h"
#include "ldap/DNSplit.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace arbldap;

int main(int argc, char** argv)
{
    const std::vector<std::string> seeds = {"cn=Jane Doe,ou=people,o=lab",
                                            "cn=a\\,b+sn=c,o=lab",
                                            "cn=\"quoted, \\\"inner\\\"\",o=lab",
                                            "cn=#04024869,dc=example,dc=com",
                                            "cn= padded ,o=lab ; ou=semicolon",
                                            "cn=\\E6\\9D\\B1,o=lab",
                                            "",
                                            ",,="};
    return fuzz::Run(argc, argv, "fuzz_dn", seeds, [](const std::string& dn, fuzz::Mutator&) -> std::string {
        std::vector<std::string> rdns;
        if (SplitDN(dn, rdns)) {
            for (const std::string& rdn : rdns) {
                std::string again;
                if (!SplitOneRDN(rdn, again))
                    return "an RDN from SplitDN does not split again: " + rdn;
                IsPlainRDN(rdn);
            }
        }
        std::string first;
        CutFirstRDN(dn, first);
        StringList list;
        SplitDNToList(dn, list);
        return std::string();
    });
}
