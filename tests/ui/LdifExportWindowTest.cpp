// The LDIF export from the main window against the demonstration
// directory: the command enabled on an entry, its dialog answered, and the
// file loaded into a fresh server, where it reads as the source does.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include "dialogs/export/CLdifExportDlg.h"
#include "ids/CommandIds.h"
#include "jobs/CLDAPThread.h"
#include "model/entries/CServerObject.h"
#include "shellcore/FrameCommands.h"
#include "tests/support/ExportFiles.h"
#include "tests/support/DemoServer.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ProgramSession.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "tests/ui/WindowTreeDriver.h"
#include "widgets/WxCommandIds.h"

namespace {

// Hands the command to the test support's runner and gives back its text; both ldapsearch calls
// below rely on that text being the LDIF the search printed.
std::string Shell(const std::string& command)
{
    return testsupport::Run(command);
}
const wchar_t* const kProfile = L"Demo as admin";

// The export dialog, answered with a path and Export.
class ExportAnswer : public wxModalDialogHook {
public:
    // The hook is registered for the fixture's whole life, because m_answer is a fixture member,
    // and the destructor takes it out again, so only dialogs shown during one test are answered.
    ExportAnswer() { Register(); }
    ~ExportAnswer() override { Unregister(); }
    void SetPath(const std::string& path) { m_path = path; }
    int Shown() const { return m_shown; }
    std::string Proposed() const { return m_proposed; }

    // Called for every modal dialog the window shows: any dialog that is not the export dialog is
    // left alone, and returning wxID_NONE lets each dialog go on to run its own modal loop.
    int Enter(wxDialog* dialog) override
    {
        auto* exportDialog = dynamic_cast<CLdifExportDlg*>(dialog);
        if (!exportDialog)
            return wxID_NONE;
        ++m_shown;
        // The path is copied into the posted lambda so it carries the value set for this export
        // and not whatever m_path holds when the lambda runs.
        const std::string path = m_path;
        // CallAfter defers the answer until the dialog's modal loop is running; Enter itself must
        // return before the dialog appears, so typing here directly would find nothing shown.
        exportDialog->CallAfter([this, exportDialog, path] {
            // Read before the typing replaces it, so the test can check the file name the dialog
            // offered on its own.
            m_proposed = exportDialog->GetPathControl()->GetValue().utf8_string();
            // Waits up to 3000 ms for the dialog to reach the screen, then 150 ms more, so the
            // capture and the typed input land on a drawn dialog.
            uitest::RunUntil([&] { return exportDialog->IsShownOnScreen(); }, 3000);
            uitest::RunFor(150);
            frametest::ScreenCapture(exportDialog, "ldif-export-from-window");
            // The path typed over the proposed one, then Export clicked.
            EXPECT_TRUE(frametest::TypeInto(*exportDialog->GetPathControl(), wxString::FromUTF8(path.c_str())))
                << exportDialog->GetPathControl()->GetValue();
            frametest::ClickOn(*exportDialog->FindWindow(1169));
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::string m_path;
    std::string m_proposed;
    int m_shown = 0;
};

// Each test gets a demonstration server of its own and a window opened on a bound profile for it.
class LdifExportWindowTest : public frametest::MainWindowTest {
protected:
    // The order matters: the demo server must run before the profile can be saved with its port,
    // and the window opens last so it finds the stored profile.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        m_demo = std::make_unique<testsupport::DemoServer>();
        SaveBoundProfile(kProfile, m_demo->Port(), testsupport::DemoServer::Suffix(),
                         testsupport::DemoServer::AdminDN(), testsupport::DemoServer::AdminPassword().c_str());
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
    }
    // The window closes before the demo server stops, so nothing in the window is still talking to
    // a server that has gone.
    void TearDown() override
    {
        CloseWindow();
        m_demo.reset();
        TempHomeTest::TearDown();
    }

    std::unique_ptr<testsupport::DemoServer> m_demo;
    ExportAnswer m_answer;
};

TEST_F(LdifExportWindowTest, AnEntryExportedFromTheWindowLoadsIntoAFreshServerUnchanged)
{
    const platform::TreeItem server = m_driver->ServerItem(kProfile);
    ASSERT_TRUE(server);
    m_driver->Click(server);
    // Waits until the server node has loaded its children and ou=people is among them; clicking
    // too early would find no such child.
    m_driver->Settle(
        [&] { return m_driver->NodeOf(server)->IsChildrenLoaded() && bool(m_driver->Child(server, L"ou=people")); });
    const platform::TreeItem people = m_driver->Child(server, L"ou=people");
    ASSERT_TRUE(people);
    m_driver->Click(people);
    m_driver->Settle([&] { return m_driver->NodeOf(people)->IsChildrenLoaded(); });
    EXPECT_TRUE(IsMenuEnabled(ids::kCmdExportLDIF));

    // The file is removed first, so the access check further down can only pass if this run wrote
    // it.
    const std::string folder = std::string(ARB_TEST_OUTPUT_DIR) + "/export/";
    Shell("mkdir -p '" + folder + "'");
    const std::string path = folder + "window-people.ldif";
    unlink(path.c_str());
    m_answer.SetPath(path);
    Choose(ids::kCmdExportLDIF);
    EXPECT_EQ(m_answer.Shown(), 1);
    // Only the part after the last '/' is compared: a proposal of "/home/user/people.ldif" gives
    // "people.ldif".
    EXPECT_EQ(m_answer.Proposed().substr(m_answer.Proposed().rfind('/') + 1), "people.ldif");
    // First the export job must finish, then the file must exist; the job can end before the file
    // shows up on disk.
    ASSERT_TRUE(frametest::PumpUntilNoJobs());
    ASSERT_TRUE(frametest::PumpUntil([&] { return access(path.c_str(), F_OK) == 0; }));

    const std::string base = "ou=people," + testsupport::DemoServer::Suffix();
    // ldif-wrap=no keeps long values on one line, as in the search of the fresh server, so both
    // outputs have the same shape.
    const std::string source =
        Shell("ldapsearch -x -LLL -o ldif-wrap=no -H ldap://127.0.0.1:" + std::to_string(m_demo->Port()) + " -D '" +
              testsupport::DemoServer::AdminDN() + "' -w '" + testsupport::DemoServer::AdminPassword() + "' -b '" +
              base + "' -s sub '(objectclass=*)'");
    // Kept beside the export so a failing comparison can be inspected from the two files.
    std::ofstream(folder + "window-people.source.ldif") << source;
    // The fresh server holds only the suffix entry, so ou=people from the export has a parent to
    // be added under.
    std::unique_ptr<testsupport::SlapdServer> fresh = testsupport::SlapdServer::Fresh(
        testsupport::DemoServer::Suffix(),
        "dn: " + testsupport::DemoServer::Suffix() +
            "\nobjectClass: dcObject\nobjectClass: organization\ndc: example\no: example\n\n");
    Shell("ldapadd -x -D 'cn=admin," + testsupport::DemoServer::Suffix() +
          "' -w secret -H ldap://127.0.0.1:" + std::to_string(fresh->Port()) + " -f '" + path + "' 2>&1");
    const std::string loaded = Shell(
        "ldapsearch -x -LLL -o ldif-wrap=no -H ldap://127.0.0.1:" + std::to_string(fresh->Port()) + " -D 'cn=admin," +
        testsupport::DemoServer::Suffix() + "' -w secret -b '" + base + "' -s sub '(objectclass=*)'");
    EXPECT_EQ(testsupport::LdifRecords(loaded), testsupport::LdifRecords(source));
    // More than two records makes sure the comparison is not passing because both searches came
    // back almost empty.
    EXPECT_GT(testsupport::LdifRecords(source).size(), 2u);
}

} // namespace
