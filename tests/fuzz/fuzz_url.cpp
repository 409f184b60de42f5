// LDAP URLs as referrals and search references bring them: nothing may
// crash, a refused URL throws only LDAPException, a port is 1 to 65535.
#include "ldap/LDAPException.h"
#include "ldap/LDAPUrl.h"
#include "tests/fuzz/FuzzSupport.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> seeds = {
        "ldap://host:389/o=lab??sub?(cn=*)", "ldaps://[::1]:636/cn=x,o=lab?cn,sn?one?(objectClass=*)?!e-bindname=x",
        "ldap:///o=lab", "ldap://host/o=lab%2Cou=x?attr?base", "ldap://h:65535", "ldap://h:0/",
        // A '?' before the first '/' does not end the host and port.
        "ldap://host??:389655/old", "ldap://host?:389655"};
    return fuzz::Run(argc, argv, "fuzz_url", seeds, [](const std::string& text, fuzz::Mutator&) -> std::string {
        try {
            arbldap::LDAPUrl url(text);
            if (url.GetPort() < 1 || url.GetPort() > 65535)
                return "port " + std::to_string(url.GetPort());
            url.GetHost();
            url.GetDN();
            url.GetFilter();
            url.GetAttributes();
            url.GetScope();
            url.IsSecure();
        } catch (const arbldap::LDAPException&) {
        }
        return std::string();
    });
}
