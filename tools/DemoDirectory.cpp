/*
 * Builds the demonstration directory and its anonymous profile. DemoLdif turns the fixed tables of
 * people and groups into LDIF below kDemoSuffix, and the DemoDirectory constructor writes a slapd
 * configuration holding that database plus a readable monitor database, then launches the server
 * on the first port that works. The destructor stops the server and deletes its temporary folder.
 * MakeOrMoveDemoProfile is shared with the administrator profile: it builds a profile only when
 * the fixed GUID has none saved, and otherwise moves only its port.
 */
#include "tools/DemoDirectory.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "model/profiles/CFavorite.h"
#include "model/profiles/CServerProfile.h"

const char* const kDemoSuffix = "dc=example,dc=org";
const wchar_t* const kDemoProfileName = L"Demo directory";
const wchar_t* const kDemoProfileGuid = L"{6A0B7E52-3C1D-4F8A-9E27-5D4C3B2A1908}";

namespace {

struct Person {
    const char* uid;
    const char* given;
    const char* surname;
    const char* title;
    const char* phone;
    // The stored userPassword, or none: a few people may bind, each with
    // their uid as password, hashed in a scheme of its own.
    const char* password;
};

// Four people carry a stored userPassword; the rest get no userPassword line at all.
const Person kPeople[] = {
    {"ada", "Ada", "Lovelace", "Analyst", "+44 20 7946 0101", "{SSHA}Ex7WzJkk0d0SdLM+vnR1eNz6jV9S2FzN"},
    {"alan", "Alan", "Turing", "Mathematician", "+44 20 7946 0102", "{SHA}keOOY7iQ+7IUyJFICf3gPHPn8k0="},
    {"grace", "Grace", "Hopper", "Rear Admiral", "+1 202 555 0103", "{SMD5}BC5pKFgaWmAu5m2DTfmf/Y/lXCw="},
    {"edsger", "Edsger", "Dijkstra", "Professor", "+31 20 555 0104", nullptr},
    {"barbara", "Barbara", "Liskov", "Professor", "+1 617 555 0105", nullptr},
    {"donald", "Donald", "Knuth", "Professor Emeritus", "+1 650 555 0106", nullptr},
    {"margaret", "Margaret", "Hamilton", "Director", "+1 617 555 0107", "{MD5}dksShKPgE+Ok0NXIqe6HGQ=="},
    {"ken", "Ken", "Thompson", "Engineer", "+1 908 555 0108", "{CRYPT}DyBbCY3Vt34lI"},
};

struct Group {
    const char* cn;
    const char* description;
    std::vector<const char*> members;
};

// Members are uids that DemoLdif turns into DNs under ou=people, so each must be a uid in kPeople
// for the group to point at an entry.
const Group kGroups[] = {
    {"engineers", "People who build things", {"ken", "margaret", "grace"}},
    {"scientists", "People who prove things", {"alan", "edsger", "donald", "barbara", "ada"}},
    {"admins", "People who may change the directory", {"grace"}},
};

} // namespace

std::string DemoLdif()
{
    std::string suffix = kDemoSuffix;
    std::string ldif = "dn: " + suffix +
                       "\nobjectClass: dcObject\nobjectClass: organization\ndc: example\n"
                       "o: Example Organisation\ndescription: A small directory to browse\n\n"
                       "dn: ou=people," +
                       suffix +
                       "\nobjectClass: organizationalUnit\nou: people\n\n"
                       "dn: ou=groups," +
                       suffix + "\nobjectClass: organizationalUnit\nou: groups\n\n";
    for (const Person& p : kPeople) {
        ldif += "dn: uid=" + std::string(p.uid) + ",ou=people," + suffix + "\nobjectClass: inetOrgPerson\n";
        ldif += "uid: " + std::string(p.uid) + "\ncn: " + p.given + " " + p.surname + "\ngivenName: " + p.given +
                "\nsn: " + p.surname + "\ntitle: " + p.title + "\ntelephoneNumber: " + p.phone + "\nmail: " + p.uid +
                "@example.org\n";
        if (p.password)
            ldif += "userPassword: " + std::string(p.password) + "\n";
        // One person has a photo: a binary value to save and load.
        if (std::string(p.uid) == "donald")
            ldif += "jpegPhoto:: /9j/4AAQSkZJRgABAQAAAQABAAD/2Q==\n";
        ldif += "\n";
    }
    for (const Group& g : kGroups) {
        ldif += "dn: cn=" + std::string(g.cn) + ",ou=groups," + suffix + "\nobjectClass: groupOfNames\ncn: " + g.cn +
                "\ndescription: " + g.description + "\n";
        for (const char* uid : g.members)
            ldif += "member: uid=" + std::string(uid) + ",ou=people," + suffix + "\n";
        ldif += "\n";
    }
    return ldif;
}

DemoDirectory::DemoDirectory(int preferredPort) : m_preferredPort(preferredPort)
{
    m_folder = slapd::MakeTempFolder("arbolite-demo-");
    // The database is named "example", which DatabaseSection and Launch use for its folder and
    // LDIF file under m_folder.
    slapd::Database db{kDemoSuffix, "example", DemoLdif()};
    // Anybody reads the monitor entries (the server properties show them).
    std::string conf = slapd::ConfigHead(m_folder) + slapd::DatabaseSection(m_folder, db) +
                       "access to attrs=userPassword by self write by anonymous auth by * none\n"
                       "access to * by * read\n"
                       "database monitor\n"
                       "access to * by * read\n";
    // This is the message thrown if no launch is tried; each failed launch replaces it with that
    // launch's error, so the last error is the one reported.
    std::string failure = "no free port from " + std::to_string(preferredPort);
    int launches = 0;
    // Tries at most kDemoPortRange ports from the preferred one, never past 65535, and stops after
    // three real launches; with 38900 it scans 38900 to 38999 but gives up after three failed
    // starts.
    for (int port = preferredPort; port < preferredPort + kDemoPortRange && port <= 65535 && launches < 3; ++port) {
        if (!slapd::IsPortFree(port))
            continue;
        // Another server may take the port between the look and the start.
        ++launches;
        try {
            // The final true ties the server's life to this process; passing the port makes Launch
            // wait until this very server listens there.
            m_server.Launch(m_folder, conf, {db}, "ldap://127.0.0.1:" + std::to_string(port) + "/", {port}, true);
            m_port = port;
            return;
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    // No server runs, so the folder made above is removed here; a constructor that throws never
    // reaches the destructor that would otherwise remove it.
    std::system(("rm -rf '" + m_folder + "'").c_str());
    throw std::runtime_error(failure);
}

// Empty when the server got its preferred port; with a preferred 38900 and an actual 38901 the
// note names both ports.
std::string DemoDirectory::MovedPortNote() const
{
    if (m_port == m_preferredPort)
        return std::string();
    return "Port " + std::to_string(m_preferredPort) +
           " was taken, so the demonstration directory listens on "
           "ldap://127.0.0.1:" +
           std::to_string(m_port) +
           "/ this time (the demonstration's profiles point "
           "there; a profile made for port " +
           std::to_string(m_preferredPort) + " does not reach it).";
}

DemoDirectory::~DemoDirectory()
{
    m_server.Stop();
    std::system(("rm -rf '" + m_folder + "'").c_str());
}

// The GUID is set first so that LoadProfile looks for that one profile; fillRest runs only for a
// new profile, after the shared fields, so it can add to them or override them.
bool MakeOrMoveDemoProfile(const wchar_t* guid, const wchar_t* name, int port,
                           const std::function<void(CServerProfile&)>& fillRest)
{
    CServerProfile profile;
    profile.SetIdFromString(guid);
    // What the person stored in it since (favourites, options) stays.
    if (profile.LoadProfile()) {
        profile.SetPort(port);
        return profile.SaveProfile();
    }
    profile.SetProfileName(name);
    profile.SetHostName(L"127.0.0.1");
    profile.SetPort(port);
    profile.SetVersion(3);
    profile.SetBaseDN(arbldap::LDAPDN(kDemoSuffix));
    fillRest(profile);
    return profile.SaveProfile();
}

// The anonymous profile, with favourites pointing at the two units that DemoLdif creates.
bool WriteDemoProfile(int port)
{
    return MakeOrMoveDemoProfile(kDemoProfileGuid, kDemoProfileName, port, [](CServerProfile& profile) {
        profile.SetAnonymousBind(1);
        profile.AddFavorite(CFavorite("People", std::string("ou=people,") + kDemoSuffix));
        profile.AddFavorite(CFavorite("Groups", std::string("ou=groups,") + kDemoSuffix));
    });
}
