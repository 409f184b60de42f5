/*
 * Tests the demonstration LDAP directory and its launcher. DemoDirectory runs a slapd child on a
 * preferred port, or on the next free one, holding people, groups, hashed passwords and a monitor
 * entry. The tests query it with the ldapsearch tool and through libldap, and they check that its
 * server process ends with the object. They also check that a port held by a silent listener moves
 * the directory and produces a note. Finally they check how the launcher writes, keeps and updates
 * the demonstration profile in the settings.
 */
#include <gtest/gtest.h>
#include <ldap.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "model/profiles/CFavoriteList.h"
#include "model/profiles/CServerProfile.h"
#include "model/profiles/ProfileKeys.h"
#include "platform/RegistryKey.h"
#include "tests/support/SilentServer.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tools/DemoDirectory.h"

namespace {

// The servers this process started that still run: its slapd children.
std::vector<pid_t> RunningSlapdChildren()
{
    std::vector<pid_t> found;
    // Each process shows up as a folder in /proc named by its pid, holding a one-line stat file.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Folders such as "self" or "sys" hold non-digit characters and are no process.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks.
        const size_t close = line.rfind(')');
        // The name runs from the first '(' to the last ')', so a ')' inside the name does not cut
        // it short: "12 (a) b) S 7" gives the name "a) b", state S and parent 7.
        const size_t open = line.find('(');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        // What follows the last ')' starts with the state letter and then the parent pid, read in
        // that order.
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        // Only slapd processes whose parent is this test process count, and zombies (state Z) are
        // left out: they have exited but have not been reaped.
        if (line.substr(open + 1, close - open - 1) == "slapd" && parent == getpid() && state != 'Z')
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// Counts the lines of text that begin with start. It counts each start that follows a newline, and
// adds one when the text itself begins with start; "dn: uid=a\ncn: x\ndn: uid=b" with "dn: uid="
// gives 1 + 1 = 2.
int CountLines(const std::string& text, const std::string& start)
{
    int n = 0;
    // ++pos steps past the newline just found, so the next search begins after it and each line is
    // counted once.
    for (size_t pos = 0; (pos = text.find("\n" + start, pos)) != std::string::npos; ++pos)
        ++n;
    return n + (text.rfind(start, 0) == 0 ? 1 : 0);
}

TEST(DemoDirectory, ServesPeopleAndGroupsToAnyone)
{
    std::string port;
    // slapd children that run before the directory is made are not counted as its own server.
    const std::vector<pid_t> others = RunningSlapdChildren();
    std::vector<pid_t> started;
    {
        // Made with no port, so it tries its preferred port first and moves only when that one is
        // held.
        DemoDirectory directory;
        // Its own port, unless another demonstration (or anybody) holds it.
        EXPECT_EQ(directory.PreferredPort(), 38900);
        // The port must lie in the half-open range from 38900 to 38900 + kDemoPortRange.
        EXPECT_GE(directory.Port(), 38900);
        EXPECT_LT(directory.Port(), 38900 + kDemoPortRange);
        port = std::to_string(directory.Port());
        std::string people = slapd::Run("ldapsearch -x -LLL -H ldap://127.0.0.1:" + port +
                                        " -b ou=people,dc=example,dc=org '(objectClass=inetOrgPerson)' cn");
        // Each person prints as an LDIF entry whose first line is "dn: uid=...", so eight such
        // lines mean eight people.
        EXPECT_EQ(CountLines(people, "dn: uid="), 8) << people;
        std::string groups = slapd::Run("ldapsearch -x -LLL -H ldap://127.0.0.1:" + port +
                                        " -b ou=groups,dc=example,dc=org '(cn=scientists)' member");
        // The scientists group must list five member values, one per line.
        EXPECT_EQ(CountLines(groups, "member: "), 5) << groups;
        // The server properties' monitor page reads these.
        std::string monitor = slapd::Run("ldapsearch -x -LLL -H ldap://127.0.0.1:" + port +
                                         " -b cn=monitor -s base '(objectClass=*)' cn monitoredInfo");
        // The monitor backend must answer a base search on cn=monitor with its own entry and the
        // server's identity.
        EXPECT_NE(monitor.find("dn: cn=Monitor"), std::string::npos) << monitor;
        EXPECT_NE(monitor.find("monitoredInfo: OpenLDAP"), std::string::npos) << monitor;
        EXPECT_TRUE(slapd::CanConnect(directory.Port()));
        // New slapd children are those missing from others, and there must be exactly one, the
        // directory's own server, before the object is destroyed at the end of the block.
        for (pid_t pid : RunningSlapdChildren())
            if (std::find(others.begin(), others.end(), pid) == others.end())
                started.push_back(pid);
        EXPECT_EQ(started.size(), 1u);
    }
    // Its server ended; the port itself may already serve another
    // demonstration started beside this test.
    for (pid_t pid : RunningSlapdChildren())
        EXPECT_EQ(std::find(started.begin(), started.end(), pid), started.end())
            << "the demonstration's server runs on";
}

// A simple bind through libldap on the demonstration's port; the library's
// result code, and on success the values of attribute in the entry at dn as
// the bound person reads them.
struct BindResult {
    // Stays -1 when ldap_initialize fails, before any bind result is known.
    int code = -1;
    std::vector<std::string> values;
};

// Opens a session, binds simply as who with password, then does a base-scope search of dn asking
// only for attribute and copies its values. A failed bind or search returns its code with no
// values.
BindResult BindAndRead(int port, const std::string& who, const std::string& password, const std::string& dn,
                       const char* attribute)
{
    BindResult result;
    LDAP* ld = nullptr;
    if (ldap_initialize(&ld, ("ldap://127.0.0.1:" + std::to_string(port)).c_str()) != LDAP_SUCCESS)
        return result;
    // The deleter unbinds on each return path below, and the unbind also releases the handle.
    std::unique_ptr<LDAP, void (*)(LDAP*)> session(ld, [](LDAP* l) { ldap_unbind_ext_s(l, nullptr, nullptr); });
    int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // The berval points into password without a copy, which holds because password outlives the
    // synchronous bind. An empty who and password make an anonymous simple bind.
    berval credentials{static_cast<ber_len_t>(password.size()), const_cast<char*>(password.data())};
    result.code = ldap_sasl_bind_s(ld, who.c_str(), LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr, nullptr);
    if (result.code != LDAP_SUCCESS)
        return result;
    // A null-ended list that asks for this one attribute; the const_cast is needed because the C
    // interface takes char*.
    char* attributes[] = {const_cast<char*>(attribute), nullptr};
    LDAPMessage* found = nullptr;
    int rc = ldap_search_ext_s(ld, dn.c_str(), LDAP_SCOPE_BASE, "(objectClass=*)", attributes, 0, nullptr, nullptr,
                               nullptr, 0, &found);
    // Owns the search result on every path after the search, the failing one included.
    std::unique_ptr<LDAPMessage, int (*)(LDAPMessage*)> message(found, ldap_msgfree);
    if (rc != LDAP_SUCCESS) {
        // A failed search replaces the bind's success code, so the caller sees why no values came
        // back.
        result.code = rc;
        return result;
    }
    LDAPMessage* entry = ldap_first_entry(ld, found);
    // A missing entry or a hidden attribute leaves values empty, while the code stays
    // LDAP_SUCCESS; the password tests rely on this to tell "bound but not allowed to read" from
    // "not bound".
    berval** values = entry ? ldap_get_values_len(ld, entry, attribute) : nullptr;
    for (int i = 0; values && values[i]; ++i)
        result.values.emplace_back(values[i]->bv_val, values[i]->bv_len);
    ldap_value_free_len(values);
    return result;
}

// Some people have a password, each hashed in another scheme, so that the
// password manager has values to show and a person can bind as one of them.
TEST(DemoDirectory, SomePeopleBindWithPasswordsInSeveralSchemes)
{
    struct PersonCase {
        const char* uid;
        const char* scheme;
    };
    // Each person's password is the uid itself, stored under the scheme tag listed beside it.
    const PersonCase cases[] = {
        {"ada", "{SSHA}"}, {"alan", "{SHA}"}, {"grace", "{SMD5}"}, {"margaret", "{MD5}"}, {"ken", "{CRYPT}"},
    };
    DemoDirectory directory;
    const std::string admin = "cn=admin,dc=example,dc=org";
    for (const PersonCase& c : cases) {
        const std::string dn = std::string("uid=") + c.uid + ",ou=people,dc=example,dc=org";
        // The administrator reads the stored value.
        BindResult stored = BindAndRead(directory.Port(), admin, "secret", dn, "userPassword");
        ASSERT_EQ(stored.code, LDAP_SUCCESS) << c.uid;
        ASSERT_EQ(stored.values.size(), 1u) << c.uid;
        // rfind with position 0 only matches at the start, so this checks that the stored value
        // begins with the scheme tag, for example "{SSHA}".
        EXPECT_EQ(stored.values[0].rfind(c.scheme, 0), 0u) << c.uid << ": " << stored.values[0];
        // The person binds with the uid as password and reads the own value.
        BindResult self = BindAndRead(directory.Port(), dn, c.uid, dn, "userPassword");
        EXPECT_EQ(self.code, LDAP_SUCCESS) << c.uid;
        EXPECT_EQ(self.values, stored.values) << c.uid;
        // A wrong password must be refused, which shows that the bind checks the hash rather than
        // accepting anything.
        EXPECT_EQ(BindAndRead(directory.Port(), dn, "wrong", dn, "userPassword").code, LDAP_INVALID_CREDENTIALS)
            << c.uid;
    }
    // Nobody else reads a person's password, nor does an anonymous reader.
    const std::string ada = "uid=ada,ou=people,dc=example,dc=org";
    // Alan binds with his own password and reads ada's entry: the bind succeeds, yet no
    // userPassword value comes back.
    BindResult other =
        BindAndRead(directory.Port(), "uid=alan,ou=people,dc=example,dc=org", "alan", ada, "userPassword");
    EXPECT_EQ(other.code, LDAP_SUCCESS);
    EXPECT_TRUE(other.values.empty());
    // An empty DN and password bind anonymously; that succeeds, and the password stays hidden as
    // well.
    BindResult anonymous = BindAndRead(directory.Port(), "", "", ada, "userPassword");
    EXPECT_EQ(anonymous.code, LDAP_SUCCESS);
    EXPECT_TRUE(anonymous.values.empty());
}

// A port held by somebody else moves the directory to the next free one, and
// the note says where; a free port gives no note.
// A server that cannot take its port does not count as started because
// another server listens there: the launcher waits for its own listener.
TEST(SlapdLauncher, AServerWhosePortAnotherHoldsFailsToStart)
{
    const int port = testsupport::FreePort();
    // holder occupies the port in Hang mode for the whole test, so slapd cannot bind it.
    testsupport::SilentServer holder(testsupport::SilentServer::Mode::Hang, port);
    const std::string folder = slapd::MakeTempFolder("arbolite-taken-");
    // A database with only its base entry, which is all the launch needs.
    const slapd::Database db{"dc=example,dc=org", "example",
                             "dn: dc=example,dc=org\nobjectClass: dcObject\nobjectClass: organization\no: x\n"
                             "dc: example\n"};
    slapd::Server server;
    std::string failure;
    try {
        // Launch must throw; a message of "slapd ended at start" shows that it did not take
        // holder's listener for its own server.
        server.Launch(folder, slapd::ConfigHead(folder) + slapd::DatabaseSection(folder, db), {db},
                      "ldap://127.0.0.1:" + std::to_string(port) + "/", {port}, true);
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    EXPECT_NE(failure.find("slapd ended at start"), std::string::npos) << failure;
    // The temporary folder is removed whether or not the launch threw.
    slapd::Run("rm -rf '" + folder + "'");
}

TEST(DemoDirectory, ATakenPortMovesItToTheNextFreeOne)
{
    struct Case {
        const char* what;
        std::vector<int> taken; // offsets from the preferred port
        int expected;           // offset of the port it listens on
    };
    // Offsets count from first. With {0, 1} taken the directory skips both and listens on first +
    // 2, while a taken neighbour alone leaves it on first.
    const Case cases[] = {
        {"free", {}, 0},
        {"taken", {0}, 1},
        {"taken with its neighbour", {0, 1}, 2},
        {"only the neighbour taken", {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A run of four ports: enough for two held ports and the one the directory moves to.
        const int first = testsupport::FreePortRun(4);
        // The holders are declared before the directory, so the directory is destroyed first and
        // the ports stay held for as long as it runs.
        std::vector<std::unique_ptr<testsupport::SilentServer>> holders;
        for (int offset : c.taken)
            holders.push_back(
                std::make_unique<testsupport::SilentServer>(testsupport::SilentServer::Mode::Hang, first + offset));
        DemoDirectory directory(first);
        EXPECT_EQ(directory.Port(), first + c.expected);
        EXPECT_TRUE(slapd::CanConnect(directory.Port()));
        std::string people = slapd::Run("ldapsearch -x -LLL -H ldap://127.0.0.1:" + std::to_string(directory.Port()) +
                                        " -b ou=people,dc=example,dc=org -s one '(uid=ada)' uid");
        EXPECT_NE(people.find("uid: ada"), std::string::npos) << people;
        const std::string note = directory.MovedPortNote();
        // An unmoved directory gives an empty note, and the continue skips the checks on the moved
        // address.
        if (c.expected == 0) {
            EXPECT_EQ(note, "");
            continue;
        }
        // The note must name the taken port and the URL of the port the directory moved to.
        EXPECT_NE(note.find("Port " + std::to_string(first) + " was taken"), std::string::npos) << note;
        EXPECT_NE(note.find("ldap://127.0.0.1:" + std::to_string(first + c.expected) + "/"), std::string::npos) << note;
    }
}

class DemoProfileTest : public testsupport::TempHomeTest {};

TEST_F(DemoProfileTest, OneProfileMadeOnceWhosePortFollowsTheServer)
{
    // Written twice with two ports: exactly one subkey must exist under the profiles key, and it
    // must hold the later port.
    ASSERT_TRUE(WriteDemoProfile(40001));
    ASSERT_TRUE(WriteDemoProfile(40002));

    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    ASSERT_TRUE(key.Open(kProfilesKey));
    std::vector<std::wstring> profiles;
    key.ReadSubKeys(profiles);
    ASSERT_EQ(profiles.size(), 1u);

    CServerProfile profile;
    ASSERT_TRUE(profile.SetIdFromString(profiles[0]));
    ASSERT_TRUE(profile.LoadProfile());
    EXPECT_EQ(profile.GetProfileName(), L"Demo directory");
    EXPECT_EQ(profile.GetHostName(), L"127.0.0.1");
    EXPECT_EQ(profile.GetPort(), 40002);
    EXPECT_EQ(profile.GetBaseDN().GetText(), "dc=example,dc=org");
    EXPECT_EQ(profile.GetAnonymousBind(), 1);
    // The written profile binds anonymously and comes with two favorites.
    EXPECT_EQ(profile.GetFavorites().GetCount(), 2u);
}

// The launcher runs the program with the directory up and stops it after.
TEST_F(DemoProfileTest, LauncherStopsTheDirectoryWhenTheProgramEnds)
{
    // A port of its own: the fixed one is the other demonstration test's.
    std::string command =
        "ARBOLITE_DEMO_PORT=" + std::to_string(testsupport::FreePort()) + " " + ARB_DEMO_PROGRAM + " sh -c 'exit 7'";
    // The launcher runs a program that exits with 7, and that status must come back as the
    // launcher's own.
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512] = {};
    // The first line printed holds the directory's URL, and sscanf takes the port from it.
    ASSERT_NE(fgets(line, sizeof line, p), nullptr);
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 7);

    int port = 0;
    ASSERT_EQ(std::sscanf(line, "Demonstration directory: ldap://127.0.0.1:%d/", &port), 1) << line;
    // Once the launcher has returned, nothing must accept connections on that port any more.
    EXPECT_FALSE(slapd::CanConnect(port));
    CServerProfile profile;
    ASSERT_TRUE(profile.SetIdFromString(kDemoProfileGuid));
    ASSERT_TRUE(profile.LoadProfile());
    EXPECT_EQ(profile.GetPort(), port);
}

// What the person stored in the demonstration profile between two runs
// stays: the next run changes only the port.
TEST_F(DemoProfileTest, TheNextRunKeepsWhatThePersonStoredInTheProfile)
{
    // Runs the launcher on a fresh port and returns the port read from its first line, or 0 when
    // none was read. It uses EXPECT rather than ASSERT because the lambda returns a value.
    auto runLauncher = [] {
        const std::string command =
            "ARBOLITE_DEMO_PORT=" + std::to_string(testsupport::FreePort()) + " " + ARB_DEMO_PROGRAM + " true";
        FILE* p = popen(command.c_str(), "r");
        EXPECT_NE(p, nullptr);
        char line[512] = {};
        int port = 0;
        if (p && fgets(line, sizeof line, p))
            std::sscanf(line, "Demonstration directory: ldap://127.0.0.1:%d/", &port);
        EXPECT_EQ(p ? WEXITSTATUS(pclose(p)) : -1, 0);
        return port;
    };
    ASSERT_NE(runLauncher(), 0);
    {
        CServerProfile mine;
        ASSERT_TRUE(mine.SetIdFromString(kDemoProfileGuid));
        ASSERT_TRUE(mine.LoadProfile());
        CFavoriteList favorites;
        favorites.Add(CFavorite("Ada", "uid=ada,ou=people,dc=example,dc=org"));
        favorites.Add(CFavorite("Root", ""));
        mine.SetFavorites(favorites);
        mine.SetProfileName(L"My demo");
        // The version, the name and the favorites are stored here and checked after the second
        // run.
        mine.SetVersion(2);
        ASSERT_TRUE(mine.SaveProfile());
    }
    // The second run may get another port, and only the port may change in the stored profile.
    const int port = runLauncher();
    ASSERT_NE(port, 0);

    CServerProfile profile;
    ASSERT_TRUE(profile.SetIdFromString(kDemoProfileGuid));
    ASSERT_TRUE(profile.LoadProfile());
    EXPECT_EQ(profile.GetPort(), port);
    EXPECT_EQ(profile.GetProfileName(), L"My demo");
    EXPECT_EQ(profile.GetVersion(), 2);
    std::vector<std::string> favorites;
    // Each favorite is joined as text=value, so the favorite with an empty value reads "Root=",
    // and the order of storing is kept.
    for (const CFavorite& f : profile.GetFavorites())
        favorites.push_back(f.GetText() + "=" + f.GetValue());
    EXPECT_EQ(favorites, (std::vector<std::string>{"Ada=uid=ada,ou=people,dc=example,dc=org", "Root="}));
}

// Its port taken, the launcher says so and hands the note to the program.
TEST_F(DemoProfileTest, TheLauncherTellsTheProgramThatItsPortWasTaken)
{
    // A run of two ports: holder takes the first, so the directory must move to first + 1.
    const int first = testsupport::FreePortRun(2);
    testsupport::SilentServer holder(testsupport::SilentServer::Mode::Hang, first);
    // The program prints the note it receives after "program: ", which tells its line apart from
    // the launcher's own copy of the note.
    std::string command = "ARBOLITE_DEMO_PORT=" + std::to_string(first) + " " + ARB_DEMO_PROGRAM +
                          " sh -c 'echo \"program: $ARBOLITE_START_NOTE\"'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char line[1024];
    while (fgets(line, sizeof line, p))
        output += line;
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 0);

    const std::string moved = "ldap://127.0.0.1:" + std::to_string(first + 1) + "/";
    // The output must begin with the moved URL.
    EXPECT_EQ(output.rfind("Demonstration directory: " + moved, 0), 0u) << output;
    // said finds the launcher's own line and told finds the program's; the moved URL must appear
    // after told, that is, inside the note the program received.
    size_t said = output.find("\nPort " + std::to_string(first) + " was taken");
    size_t told = output.find("\nprogram: Port " + std::to_string(first) + " was taken");
    EXPECT_NE(said, std::string::npos) << output;
    ASSERT_NE(told, std::string::npos) << output;
    EXPECT_NE(output.find(moved, told), std::string::npos) << output;
    CServerProfile profile;
    ASSERT_TRUE(profile.SetIdFromString(kDemoProfileGuid));
    ASSERT_TRUE(profile.LoadProfile());
    // The profile is written with the port the directory actually took.
    EXPECT_EQ(profile.GetPort(), first + 1);
}

} // namespace
