// The server monitor page against the real test servers: it reads the
// monitor entry on activation while its wait popup runs the event loop,
// reports an unreachable server, reads with the DN as typed, and saves only
// a profile that is stored already.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "platform/RegistryKey.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/servers/CServerMonitorPropertiesPage.h"
#include "jobs/CLDAPThread.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ResourceLibrary.h"
#include "shellcore/CRecentItemsList.h"
#include "tests/support/gui/PumpedDispatcher.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/SilentServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

using namespace std::chrono_literals;

// A named profile for the loopback host on the given port, with no other options set.
CServerProfile MonitorProfile(int port)
{
    CServerProfile profile;
    profile.SetProfileName(L"monitor test");
    profile.SetHostName(L"127.0.0.1");
    profile.SetPort(port);
    return profile;
}

// Each row as a name/value pair taken from columns 0 and 1.
std::vector<std::pair<std::string, std::string>> Rows(wxListCtrl& list)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (long i = 0; i < list.GetItemCount(); ++i)
        rows.emplace_back(list.GetItemText(i, 0).utf8_string(), list.GetItemText(i, 1).utf8_string());
    return rows;
}

bool HasRow(wxListCtrl& list, const std::string& name, const std::string& value)
{
    for (const auto& row : Rows(list))
        if (row.first == name && row.second == value)
            return true;
    return false;
}

class ServerMonitorPageTest : public PumpedDialogTest {
protected:
    // Destroying the sheet also destroys the page inside it, which the fixture calls when it
    // closes its windows.
    void CloseWindows() override { m_sheet.reset(); }

    // The page alone in a shown sheet.
    CServerMonitorPropertiesPage& Page(CServerProfile& profile)
    {
        // Each call replaces the previous sheet, so a test builds one page only.
        m_sheet = std::make_unique<CCommonPropertySheet>(nullptr, "Server Properties");
        // The page keeps a pointer to the profile, which must outlive the sheet; the sheet's book
        // takes the page once added.
        auto* page = new CServerMonitorPropertiesPage(m_sheet->GetBook(), &profile);
        m_sheet->AddPage(page);
        m_sheet->LayoutDialog();
        m_sheet->Show();
        // The loop runs so the sheet is on screen before any activation.
        uitest::RunFor(100);
        return *page;
    }

    platform::HeadlessShell m_shell;
    std::unique_ptr<CCommonPropertySheet> m_sheet;
};

TEST_F(ServerMonitorPageTest, TheFirstActivationListsTheMonitorEntry)
{
    CServerProfile profile = MonitorProfile(live::MainServer().Port());
    CServerMonitorPropertiesPage& page = Page(profile);
    // OnSetActive returns only once the read is over, its wait popup having run the event loop
    // meanwhile.
    page.OnSetActive();
    EXPECT_EQ(page.GetMonitorDNEdit()->GetValue(), "cn=monitor");

    EXPECT_FALSE(page.GetWaitPopup());
    EXPECT_TRUE(m_shell.MessageBox().asked.empty());
    EXPECT_TRUE(HasRow(*page.GetList(), "cn", "Monitor"));
    EXPECT_TRUE(HasRow(*page.GetList(), "objectClass", "monitorServer"));
    auto rows = Rows(*page.GetList());
    // The rows are sorted by attribute name, ascending.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1].first, rows[i].first);
    EXPECT_EQ(page.GetList()->GetColumnCount(), 2);
    EXPECT_FALSE(page.IsModified());
    uitest::RunFor(200);
    uitest::Screenshot(*m_sheet, "server-monitor-page");
    // The value column reaches the list's right edge: no empty strip.
    wxListCtrl& list = *page.GetList();
    // Two pixels are allowed for the list's border.
    EXPECT_GE(list.GetColumnWidth(0) + list.GetColumnWidth(1), list.GetClientSize().x - 2);

    // The DN read is remembered for the DN fields.
    CRecentItemsList recent(platform::RegRoot::CurrentUser, RecentDNsKey());
    std::vector<std::wstring> texts;
    // Only the one DN read appears among the recent DNs.
    recent.GetRecentStrings(texts, -1);
    EXPECT_EQ(texts, std::vector<std::wstring>{L"cn=monitor"});
}

TEST_F(ServerMonitorPageTest, ChoosingItsTabInARunningSheetReadsTheEntry)
{
    CServerProfile profile = MonitorProfile(live::MainServer().Port());
    CCommonPropertySheet sheet(nullptr, "Server Properties");
    auto* first = new wxPanel(sheet.GetBook());
    sheet.AddPage(first, "First");
    auto* page = new CServerMonitorPropertiesPage(sheet.GetBook(), &profile);
    sheet.AddPage(page);
    long rows = -1;
    // CallAfter runs this once ShowModal's loop is running, so the tab is chosen inside a live
    // modal sheet and OK then ends it.
    sheet.CallAfter([&] {
        ASSERT_TRUE(uitest::ClickTab(*sheet.GetBookCtrl(), 1));
        EXPECT_TRUE(uitest::RunUntil([&] { return page->WasShown() && !page->GetWaitPopup(); }));
        rows = page->GetList()->GetItemCount();
        uitest::Click(sheet, wxID_OK);
    });
    EXPECT_EQ(sheet.ShowModal(), wxID_OK);
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(m_shell.MessageBox().asked.empty());
}

TEST_F(ServerMonitorPageTest, AnUnreachableServerIsReportedWhileTheLoopRuns)
{
    // Connects are never answered: the read waits out the connect time-out.
    testsupport::SilentServer blackHole(testsupport::SilentServer::Mode::NeverConnect);
    CServerProfile profile = MonitorProfile(blackHole.Port());
    CServerMonitorPropertiesPage& page = Page(profile);
    int ticksWhileWaiting = 0;
    bool pictured = false;
    // Called on every pump tick; ticks count only while the popup is shown, proving the loop keeps
    // running during OnSetActive, and the 20th tick takes a screenshot.
    m_pump->onTick = [&] {
        wxDialog* popup = page.GetWaitPopup();
        if (!popup || !popup->IsShown())
            return;
        ++ticksWhileWaiting;
        if (!pictured && ticksWhileWaiting == 20) {
            pictured = true;
            uitest::Screenshot(*popup, "server-monitor-wait");
        }
    };
    page.OnSetActive();
    // Cleared so the hook, which refers to this test's locals, is not called again.
    m_pump->onTick = nullptr;

    EXPECT_GT(ticksWhileWaiting, 50) << "the event loop stood still while the page waited";
    EXPECT_EQ(page.GetList()->GetItemCount(), 0);
    ASSERT_EQ(m_shell.MessageBox().asked.size(), 1u);
    // rfind from position 0 returning 0 means the text starts with that prefix.
    EXPECT_EQ(m_shell.MessageBox().asked[0].text.rfind(L"[ERROR ", 0), 0u) << m_shell.MessageBox().asked[0].text;
}

TEST_F(ServerMonitorPageTest, AFailedReadShowsTheServersAnswer)
{
    CServerProfile profile = MonitorProfile(live::MainServer().Port());
    CServerMonitorPropertiesPage& page = Page(profile);
    page.OnSetActive();
    ASSERT_TRUE(HasRow(*page.GetList(), "cn", "Monitor"));
    struct Case {
        const char* dn;
        const wchar_t* text; // the box's text starts so
    };
    const Case cases[] = {
        {"cn=Mistyped,cn=monitor", L"[ERROR 32] "},
        {"cn=Listeners,cn=monitor", L"[ERROR 50] "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dn);
        // The recorded boxes are cleared per case so each DN must produce exactly one.
        m_shell.MessageBox().asked.clear();
        page.GetMonitorDNEdit()->SetValue(c.dn);
        // Refresh reads again with the DN as typed in the edit.
        page.Refresh();
        EXPECT_FALSE(page.GetWaitPopup());
        EXPECT_EQ(page.GetList()->GetItemCount(), 0);
        ASSERT_EQ(m_shell.MessageBox().asked.size(), 1u);
        EXPECT_EQ(m_shell.MessageBox().asked[0].text.rfind(c.text, 0), 0u) << m_shell.MessageBox().asked[0].text;
    }
}

TEST_F(ServerMonitorPageTest, AServerThatNeverAnswersIsGivenUp)
{
    // The connection is taken, the bind never answered: the popup, which
    // nobody can close, must not stay for ever.
    testsupport::SilentServer hanging(testsupport::SilentServer::Mode::Hang);
    // The read limit is shortened so the hang ends within 1.5 seconds; the previous limit is
    // returned and restored after the activation.
    auto previous = CServerMonitorPropertiesPage::SetReadLimit(std::chrono::milliseconds(1500));
    CServerProfile profile = MonitorProfile(hanging.Port());
    CServerMonitorPropertiesPage& page = Page(profile);
    page.OnSetActive();
    CServerMonitorPropertiesPage::SetReadLimit(previous);

    EXPECT_FALSE(page.GetWaitPopup());
    EXPECT_EQ(page.GetList()->GetItemCount(), 0);
    ASSERT_EQ(m_shell.MessageBox().asked.size(), 1u);
    EXPECT_EQ(m_shell.MessageBox().asked[0].text.rfind(L"[ERROR 85]", 0), 0u) << m_shell.MessageBox().asked[0].text;
    // Exactly one connection reached the silent server.
    EXPECT_EQ(hanging.AcceptPending(), 1);
}

TEST_F(ServerMonitorPageTest, TheSecureSettingOfTheProfileIsUsed)
{
    // The server's certificate folder is loaded so the secure connection to it can be made.
    ASSERT_TRUE(arbldap::InitSSLCertDB(live::MainServer().CertFolder(), false));
    CServerProfile profile = MonitorProfile(live::MainServer().SslPort());
    profile.GetOptions().SetUseSSL(true);
    CServerMonitorPropertiesPage& page = Page(profile);
    page.OnSetActive();
    EXPECT_TRUE(m_shell.MessageBox().asked.empty());
    EXPECT_TRUE(HasRow(*page.GetList(), "cn", "Monitor"));
}

TEST_F(ServerMonitorPageTest, ATypedDNIsReadAtOnceAndStoredOnlyWhenApplied)
{
    CServerProfile profile = MonitorProfile(live::MainServer().Port());
    // Saved first, since the page stores only a profile that is already stored.
    ASSERT_TRUE(profile.SaveProfile());
    CServerMonitorPropertiesPage& page = Page(profile);
    page.OnSetActive();
    ASSERT_TRUE(HasRow(*page.GetList(), "cn", "Monitor"));

    uitest::TypeInto(*page.GetMonitorDNEdit(), "cn=Connections,cn=monitor");
    // Typing alone marks the page modified.
    EXPECT_TRUE(page.IsModified());
    // Return stays in the edit (it takes a suggestion), not OK for the sheet.
    uitest::PressKey(WXK_RETURN);
    uitest::RunFor(200);
    EXPECT_TRUE(m_sheet->IsShown()) << "Return closed the sheet";
    EXPECT_EQ(wxWindow::FindFocus(), page.GetMonitorDNEdit());
    // Refresh reads the DN typed into the edit.
    page.Refresh();
    EXPECT_TRUE(HasRow(*page.GetList(), "cn", "Connections"));
    EXPECT_FALSE(HasRow(*page.GetList(), "cn", "Monitor"));
    CServerProfile stored;
    stored.SetIdFromString(profile.GetKeyPath(false));
    ASSERT_TRUE(stored.LoadProfile());
    // A profile loaded afresh from storage still has the old DN: reading it did not store it.
    EXPECT_EQ(stored.GetMonitorDN().GetText(), "cn=monitor");

    ASSERT_TRUE(m_sheet->ApplyPages());
    ASSERT_TRUE(stored.LoadProfile());
    EXPECT_EQ(stored.GetMonitorDN().GetText(), "cn=Connections,cn=monitor");
    // Applying stores the typed DN and clears the modified flag.
    EXPECT_FALSE(page.IsModified());

    // The activation after an Apply keeps the rows; the next one reads again.
    page.GetList()->DeleteAllItems();
    // This first activation after Apply reads nothing, so the list cleared by hand stays empty.
    page.OnSetActive();
    EXPECT_EQ(page.GetList()->GetItemCount(), 0);
    page.OnSetActive();
    EXPECT_TRUE(HasRow(*page.GetList(), "cn", "Connections"));
}

TEST_F(ServerMonitorPageTest, AProfileHeldFromStorageIsNotStoredByThePage)
{
    // As in the connection wizard's advanced sheet: the page is applied, the
    // wizard is then cancelled; the profile must not have been stored.
    CServerProfile profile = MonitorProfile(testsupport::FreePort());
    profile.SetStorageHeld(true);
    CServerMonitorPropertiesPage& page = Page(profile);
    page.OnSetActive();
    m_shell.MessageBox().asked.clear();
    uitest::TypeInto(*page.GetMonitorDNEdit(), "cn=Threads,cn=monitor");
    ASSERT_TRUE(m_sheet->ApplyPages());
    // Apply still sets the DN on the profile in memory.
    EXPECT_EQ(profile.GetMonitorDN().GetText(), "cn=Threads,cn=monitor");
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    // No key exists under the profile's path, so nothing was written to storage.
    EXPECT_FALSE(key.KeyExists(profile.GetKeyPath(true))) << "the held profile was stored";
}

} // namespace
