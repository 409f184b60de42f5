/*
 * Builds LDIF text for a test directory: an "o=bench" organization with an "ou=children" unit and
 * a given count of numbered entries under it. ChildName gives each entry its name, and
 * ChildrenLdif and PeopleLdif differ only in the object class and attributes of those entries.
 */
#include "tests/support/ChildrenDirectory.h"

#include <cstdio>

namespace testsupport {

const char* const kChildrenBase = "ou=children,o=bench";

std::string ChildName(size_t i)
{
    char name[32];
    // Six zero-padded digits, so i = 42 gives "child000042" and names sort in numeric order up to
    // 999999.
    std::snprintf(name, sizeof name, "child%06zu", i);
    return name;
}

std::string ChildrenLdif(size_t count)
{
    std::string ldif = "dn: o=bench\nobjectClass: organization\no: bench\n\n"
                       "dn: ou=children,o=bench\nobjectClass: organizationalUnit\nou: children\n\n";
    // About 90 bytes per entry is only a reserve hint; a longer entry just grows the string.
    ldif.reserve(ldif.size() + count * 90);
    for (size_t i = 0; i < count; ++i) {
        const std::string name = ChildName(i);
        ldif += "dn: cn=" + name + "," + kChildrenBase + "\nobjectClass: device\ncn: " + name + "\n\n";
    }
    return ldif;
}

std::string PeopleLdif(size_t count)
{
    std::string ldif = "dn: o=bench\nobjectClass: organization\no: bench\n\n"
                       "dn: ou=children,o=bench\nobjectClass: organizationalUnit\nou: children\n\n";
    // People entries carry sn and mail as well, hence the larger per-entry estimate.
    ldif.reserve(ldif.size() + count * 150);
    for (size_t i = 0; i < count; ++i) {
        const std::string name = ChildName(i);
        ldif += "dn: cn=" + name + "," + kChildrenBase + "\nobjectClass: inetOrgPerson\ncn: " + name + "\nsn: " + name +
                "\nmail: " + name + "@example.org\n\n";
    }
    return ldif;
}

} // namespace testsupport
