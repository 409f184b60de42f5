/*
 * Tests the writer of the demonstration's administrator profile. WriteDemoAdminProfile stores the
 * profile in the settings, and each test reads it back through a fresh CServerProfile. The first
 * test checks that its stored DN and password can modify the demonstration directory. The second
 * checks that a later write keeps a person's edits and changes only the port. The third checks
 * that the launcher program writes both demonstration profiles at the port it is given.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "base/Utf8.h"
#include "model/profiles/CFavorite.h"
#include "model/profiles/CServerProfile.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tools/DemoAdminProfile.h"
#include "tools/DemoDirectory.h"

namespace {

class DemoAdminProfileTest : public testsupport::TempHomeTest {
protected:
    // The profile as a fresh reader of the settings finds it.
    CServerProfile Stored()
    {
        CServerProfile profile;
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot return from a function that
        // yields a value; a failed load still reports, and the caller's checks then fail on the
        // empty profile.
        EXPECT_TRUE(profile.SetIdFromString(kDemoAdminProfileGuid));
        EXPECT_TRUE(profile.LoadProfile());
        return profile;
    }
};

// What the profile holds binds to the directory and may change it.
TEST_F(DemoAdminProfileTest, ItsStoredCredentialsMayWriteToTheDirectory)
{
    // The directory may not listen on the port it was asked for, so every check below compares
    // against Port() rather than the number passed in.
    DemoDirectory directory(testsupport::FreePort());
    ASSERT_TRUE(WriteDemoAdminProfile(directory.Port()));
    CServerProfile profile = Stored();
    EXPECT_EQ(profile.GetProfileName(), L"Demo directory (administrator)");
    EXPECT_EQ(profile.GetHostName(), L"127.0.0.1");
    EXPECT_EQ(profile.GetPort(), directory.Port());
    EXPECT_EQ(profile.GetBaseDN().GetText(), "dc=example,dc=org");
    EXPECT_EQ(profile.GetAnonymousBind(), 0);
    EXPECT_EQ(profile.GetSavePassword(), 1);

    const std::string server = "-H ldap://127.0.0.1:" + std::to_string(directory.Port());
    const std::string dn = "uid=ada,ou=people,dc=example,dc=org";
    // ldapmodify binds with the DN and password read from the settings and replaces ada's
    // description; its output is not checked, so only the search below, finding the new value,
    // proves that the write went through.
    slapd::Run("printf 'dn: " + dn +
               "\\nchangetype: modify\\nreplace: description\\ndescription: written\\n' | "
               "ldapmodify -x " +
               server + " -D '" + profile.GetUserDN().GetText() + "' -w '" + profile.GetPassword() + "' 2>&1");
    EXPECT_NE(slapd::Run("ldapsearch -x -LLL " + server + " -b '" + dn + "' -s base description")
                  .find("description: written"),
              std::string::npos);
}

// Made when missing; afterwards only its port follows the directory.
TEST_F(DemoAdminProfileTest, APersonsChangesStayAndThePortFollows)
{
    // The first write creates the profile at port 40001; the block then edits the name and adds a
    // favorite, saves, and drops its object before the second write.
    ASSERT_TRUE(WriteDemoAdminProfile(40001));
    {
        CServerProfile profile = Stored();
        profile.SetProfileName(L"My writer");
        profile.AddFavorite(CFavorite("Ada", "uid=ada,ou=people,dc=example,dc=org"));
        ASSERT_TRUE(profile.SaveProfile());
    }
    // A write with another port must leave the saved name, the favorite, the user DN and the
    // stored password as they were, and change only the port to 40002.
    ASSERT_TRUE(WriteDemoAdminProfile(40002));
    CServerProfile profile = Stored();
    EXPECT_EQ(profile.GetPort(), 40002);
    EXPECT_EQ(profile.GetProfileName(), L"My writer");
    ASSERT_EQ(profile.GetFavorites().GetCount(), 1u);
    EXPECT_EQ(profile.GetUserDN().GetText(), kDemoAdminDN);
    EXPECT_EQ(profile.GetSavePassword(), 1);
    EXPECT_FALSE(profile.GetPassword().empty());
}

// The launcher writes it beside the anonymous profile, both at its port.
TEST_F(DemoAdminProfileTest, TheLauncherWritesBothProfiles)
{
    const int port = testsupport::FreePort();
    // ARBOLITE_DEMO_PORT chooses the port, and the command true ends at once, so the launcher
    // returns as soon as it has done its own setup.
    const std::string command = "ARBOLITE_DEMO_PORT=" + std::to_string(port) + " " + ARB_DEMO_PROGRAM + " true";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512];
    // The output is drained to its end so that pclose waits on a launcher that is never blocked
    // writing into a full pipe.
    while (fgets(line, sizeof line, p)) {
    }
    ASSERT_EQ(WEXITSTATUS(pclose(p)), 0);
    // Both profiles, the anonymous one and the administrator's, must carry the port given to the
    // launcher; SCOPED_TRACE names the one that fails.
    for (const wchar_t* guid : {kDemoProfileGuid, kDemoAdminProfileGuid}) {
        SCOPED_TRACE(WideToUtf8Text(guid));
        CServerProfile profile;
        ASSERT_TRUE(profile.SetIdFromString(guid));
        ASSERT_TRUE(profile.LoadProfile());
        EXPECT_EQ(profile.GetPort(), port);
    }
}

} // namespace
