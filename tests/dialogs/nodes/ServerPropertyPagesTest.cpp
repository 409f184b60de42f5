// The connection, credentials and LDAP settings pages of a server node's
// properties: they show the profile, store and save what is applied, refuse
// what they must, and a cancelled sheet stores nothing.

#include <gtest/gtest.h>

#include <memory>

#include <wx/button.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/servers/CLDAPSettingsPropertiesDlg.h"
#include "dialogs/servers/CServerPropertiesDlg.h"
#include "dialogs/servers/ServerCredentailsPropertiesDlg.h"
#include "dialogs/nodes/ServerPropertyPages.h"
#include "ids/StringIds.h"
#include "model/entries/CServerObject.h"
#include "model/ports/NodePropertyPages.h"
#include "platform/ResourceText.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/gui/PumpedDispatcher.h"
#include "tests/support/HeadlessControls.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

// Tab positions, in the order MakeSheet adds the pages: server 0, credentials 1, LDAP settings 2.
enum PageIndex { kServerPage, kCredentialsPage, kSettingsPage };

// A profile with many non-default values, so that a page showing a default instead fails. Two
// mappings follow from the tests: referral chasing on shows as referrals choice 0, and deref 2
// shows as choice 2.
CServerProfile StoredProfile()
{
    CServerProfile profile;
    profile.SetProfileName(L"Lab");
    profile.SetHostName(L"ldap.example");
    profile.SetPort(389);
    profile.SetBaseDN(arbldap::LDAPDN("o=lab"));
    profile.SetUserDN(arbldap::LDAPDN("cn=admin,o=lab"));
    profile.SetPassword("secret");
    profile.SetSavePassword(1);
    profile.GetOptions().SetTimeLimit(30);
    profile.GetOptions().SetSizeLimit(1000);
    profile.GetOptions().SetChaseReferrals(true);
    profile.GetOptions().SetDeref(2);
    return profile;
}

class ServerPropertyPagesTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
        m_pump = std::make_unique<PumpedDispatcher>();
        CServerProfile profile = StoredProfile();
        // Saved before the node exists, so every test starts with the stored profile matching
        // StoredProfile().
        ASSERT_TRUE(profile.SaveProfile());
        m_server = std::make_unique<CServerObject>(profile);
        // SetUp leaves each test with the three-page sheet, not yet shown.
        MakeSheet();
    }

    // The sheet as the server node's properties command builds it.
    void MakeSheet()
    {
        m_sheet = std::make_unique<CCommonPropertySheet>(nullptr, "Server Properties");
        // Three pages, in PageIndex order; the server monitor page is added only by MakeFullSheet.
        for (auto kind : {NodeDetailsPage::Server, NodeDetailsPage::ServerCredentials, NodeDetailsPage::LDAPSettings}) {
            wxString title;
            wxWindow* page = MakeNodeDetailsPage(m_sheet->GetBook(), NodeDetailsPage(kind, m_server.get()), title);
            ASSERT_TRUE(page);
            m_sheet->AddPage(page, title);
        }
        m_sheet->LayoutDialog();
    }

    // Its four pages, as the server node's properties command builds them.
    void MakeFullSheet()
    {
        m_sheet = std::make_unique<CCommonPropertySheet>(nullptr, "Server Properties");
        for (auto kind : {NodeDetailsPage::Server, NodeDetailsPage::ServerCredentials, NodeDetailsPage::LDAPSettings,
                          NodeDetailsPage::ServerMonitor}) {
            wxString title;
            wxWindow* page = MakeNodeDetailsPage(m_sheet->GetBook(), NodeDetailsPage(kind, m_server.get()), title);
            ASSERT_TRUE(page);
            m_sheet->AddPage(page, title);
        }
        m_sheet->LayoutDialog();
    }

    void TearDown() override
    {
        // The pages were made with a raw pointer to m_server, so the sheet must be destroyed
        // before the node.
        m_sheet.reset();
        m_server.reset();
        m_pump.reset();
        TempHomeTest::TearDown();
    }

    // Finds a control of that id on any page of the sheet and casts it to T; an absent id or
    // another type is reported with the id.
    template <class T>
    T& Field(int id)
    {
        auto* control = dynamic_cast<T*>(m_sheet->FindWindow(id));
        EXPECT_TRUE(control) << id;
        return *control;
    }

    // Shows every page once, as a user visiting each tab.
    void VisitAll()
    {
        m_sheet->Show();
        // Selecting from the last page down to the first leaves the server page selected when it
        // returns.
        for (int i = m_sheet->GetPageCount() - 1; i >= 0; --i)
            ASSERT_TRUE(m_sheet->SelectPage(i));
    }

    // Loads a fresh profile from storage by the node's key path, so a test sees what was saved and
    // not just what the node holds in memory.
    CServerProfile Stored() const
    {
        CServerProfile stored;
        stored.SetIdFromString(m_server->GetKeyPath(false));
        EXPECT_TRUE(stored.LoadProfile());
        return stored;
    }

    void Click(int id) { uitest::Click(*m_sheet, id); }

    // The sheet on the screen, every tab clicked once from the last to the
    // first, as a person looks through them.
    void ShowAndVisitAll()
    {
        m_sheet->Show();
        // Waits up to 10 s for the window manager to map the sheet before any tab is clicked.
        ASSERT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*m_sheet); }, 10000));
        uitest::RunFor(200);
        for (int i = m_sheet->GetPageCount() - 1; i >= 0; --i)
            ASSERT_TRUE(uitest::ClickTab(*m_sheet->GetBookCtrl(), i));
    }

    // The mouse on the sheet's control of that id; false (the test failed)
    // when a person could not click it, a greyed button among them.
    bool ClickOn(int id)
    {
        wxWindow* control = m_sheet->FindWindow(id);
        EXPECT_TRUE(control) << id;
        // Short-circuits, so no click is tried on an id that was not found.
        return control && uitest::ClickWithMouse(*control);
    }

    std::unique_ptr<PumpedDispatcher> m_pump;
    // Records the message boxes the pages show, for the refusal tests.
    platform::HeadlessShell m_shell;
    std::unique_ptr<CServerObject> m_server;
    std::unique_ptr<CCommonPropertySheet> m_sheet;
};

TEST_F(ServerPropertyPagesTest, ThePagesShowTheProfile)
{
    EXPECT_EQ(m_sheet->GetPageCount(), 3);
    VisitAll();
    EXPECT_EQ(Field<wxTextCtrl>(kIdcServerKind).GetValue(), "N/A");
    EXPECT_EQ(Field<wxTextCtrl>(kIdcProfileName).GetValue(), "Lab");
    EXPECT_EQ(Field<wxTextCtrl>(kIdcHost).GetValue(), "ldap.example");
    EXPECT_EQ(Field<wxTextCtrl>(kIdcPort).GetValue(), "389");
    EXPECT_EQ(Field<wxTextCtrl>(kIdcBaseDN).GetValue(), "o=lab");
    // Choice 1 is version 3: OkStoresEveryPageCancelStoresNothing picks choice 0 and stores
    // version 2.
    EXPECT_EQ(Field<wxChoice>(kIdcVersion).GetSelection(), 1);
    EXPECT_EQ(Field<wxTextCtrl>(kIdcServerURL).GetValue(), wxString(m_server->GetURL()));
    EXPECT_EQ(Field<wxTextCtrl>(kIdcUserDN).GetValue(), "cn=admin,o=lab");
    // The saved password "secret" is never shown in the field; only the save-password box is set.
    EXPECT_EQ(Field<wxTextCtrl>(kIdcPassword).GetValue(), "");
    EXPECT_TRUE(Field<wxCheckBox>(kIdcSavePassword).GetValue());
    EXPECT_FALSE(Field<wxCheckBox>(kIdcAnonymousBind).GetValue());
    // Referral chasing is on in StoredProfile, and that shows as choice 0.
    EXPECT_EQ(Field<wxChoice>(kIdcReferrals).GetSelection(), 0);
    EXPECT_EQ(Field<wxChoice>(kIdcDeref).GetSelection(), 2);
    EXPECT_EQ(Field<wxTextCtrl>(kIdcTimeLimit).GetValue(), "30");
    EXPECT_EQ(Field<wxTextCtrl>(kIdcSizeLimit).GetValue(), "1000");
    EXPECT_EQ(Field<wxTextCtrl>(kIdcFilter).GetValue(), "(objectClass=*)");
    EXPECT_FALSE(Field<wxCheckBox>(kIdcUseSSL).GetValue());
    // No schema of the Netscape kind: no password history.
    EXPECT_FALSE(Field<wxCheckBox>(kIdcPasswordHistory).IsShown());
    EXPECT_TRUE(Field<wxButton>(kIdcAdvanced).IsEnabled());

    // Each page is selected and given 100 ms of pumping before its screenshot.
    ASSERT_TRUE(m_sheet->SelectPage(kServerPage));
    uitest::RunFor(100);
    uitest::Screenshot(*m_sheet, "server-properties-page");
    ASSERT_TRUE(m_sheet->SelectPage(kSettingsPage));
    uitest::RunFor(100);
    uitest::Screenshot(*m_sheet, "server-ldap-settings-page");
}

// Opened as the program opens it, without a change, the sheet offers no
// Apply, an anonymous profile's too.
TEST_F(ServerPropertyPagesTest, AnUntouchedSheetOffersNoApply)
{
    // One sheet per case: the anonymous flag is set on the node before MakeFullSheet, so the pages
    // are built from it.
    for (bool anonymous : {false, true}) {
        SCOPED_TRACE(anonymous ? "anonymous" : "with a user");
        m_server->SetAnonymousBind(anonymous ? 1 : 0);
        MakeFullSheet();
        // It starts as true, so the test fails if the queued call never runs.
        bool applyEnabled = true;
        // Queued before ShowModal, so it runs inside the modal loop: it waits for the sheet to be
        // mapped, reads the Apply button and ends the loop.
        wxTheApp->CallAfter([&] {
            uitest::RunUntil([&] { return uitest::IsMapped(*m_sheet); }, 5000);
            uitest::RunFor(300);
            applyEnabled = m_sheet->FindWindow(wxID_APPLY)->IsEnabled();
            m_sheet->EndModal(wxID_CANCEL);
        });
        m_sheet->ShowModal();
        EXPECT_FALSE(applyEnabled);
    }
}

// At its default size every tab of the sheet shows its name: none hides
// behind scroll arrows.
TEST_F(ServerPropertyPagesTest, EveryTabShowsAtTheDefaultSize)
{
    MakeFullSheet();
    m_sheet->Show();
    uitest::RunUntil([&] { return uitest::IsMapped(*m_sheet); }, 5000);
    uitest::RunFor(300);
    uitest::Screenshot(*m_sheet, "server-properties-tabs");
    // AllTabsShown checks that every tab fits in the tab row with none scrolled out of view.
    EXPECT_TRUE(uitest::AllTabsShown(*m_sheet->GetBookCtrl()));
}

TEST_F(ServerPropertyPagesTest, OkStoresEveryPageCancelStoresNothing)
{
    // Cancel comes first on the same sheet, so the OK pass still starts from the saved profile;
    // Cancel must leave the saved values unchanged.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Runs inside ShowModal's loop: each page is selected once, ending on the server page,
        // then the fields on all three pages are changed and the button click ends the modal loop.
        m_sheet->CallAfter([this, ok] {
            for (int page : {kSettingsPage, kCredentialsPage, kServerPage})
                ASSERT_TRUE(m_sheet->SelectPage(page));
            Field<wxTextCtrl>(kIdcProfileName).SetValue("Renamed");
            Field<wxTextCtrl>(kIdcHost).SetValue("other.example");
            Field<wxTextCtrl>(kIdcPort).SetValue("10389");
            Field<wxTextCtrl>(kIdcBaseDN).SetValue("ou=people,o=lab");
            // Choice 0 is stored as version 2.
            Field<wxChoice>(kIdcVersion).SetSelection(0);
            Field<wxTextCtrl>(kIdcUserDN).SetValue("cn=reader,o=lab");
            Field<wxTextCtrl>(kIdcPassword).SetValue("new");
            Field<wxTextCtrl>(kIdcPasswordAgain).SetValue("new");
            // Choice 1 turns referral chasing off.
            Field<wxChoice>(kIdcReferrals).SetSelection(1);
            Field<wxChoice>(kIdcDeref).SetSelection(3);
            Field<wxTextCtrl>(kIdcTimeLimit).SetValue("7");
            Field<wxTextCtrl>(kIdcSizeLimit).SetValue("50");
            Field<wxTextCtrl>(kIdcFilter).SetValue("(cn=*)");
            Click(ok ? wxID_OK : wxID_CANCEL);
        });
        EXPECT_EQ(m_sheet->ShowModal(), ok ? wxID_OK : wxID_CANCEL);
        CServerProfile stored = Stored();
        if (!ok) {
            EXPECT_EQ(stored.GetProfileName(), L"Lab");
            EXPECT_EQ(stored.GetHostName(), L"ldap.example");
            EXPECT_EQ(stored.GetUserDN().GetText(), "cn=admin,o=lab");
            EXPECT_EQ(stored.GetOptions().GetTimeLimit(), 30);
            EXPECT_EQ(stored.GetFilter(), "(objectClass=*)");
            continue;
        }
        EXPECT_EQ(stored.GetProfileName(), L"Renamed");
        EXPECT_EQ(stored.GetHostName(), L"other.example");
        EXPECT_EQ(stored.GetPort(), 10389);
        EXPECT_EQ(stored.GetBaseDN().GetText(), "ou=people,o=lab");
        EXPECT_EQ(stored.GetVersion(), 2);
        EXPECT_EQ(stored.GetUserDN().GetText(), "cn=reader,o=lab");
        EXPECT_EQ(stored.GetPassword(), "new");
        EXPECT_FALSE(stored.GetOptions().GetChaseReferrals());
        EXPECT_EQ(stored.GetOptions().GetDeref(), 3);
        EXPECT_EQ(stored.GetOptions().GetTimeLimit(), 7);
        EXPECT_EQ(stored.GetOptions().GetSizeLimit(), 50);
        EXPECT_EQ(stored.GetFilter(), "(cn=*)");
        // The node's text follows the applied host and port: "other.example" and 10389 give
        // "other.example:10389".
        EXPECT_EQ(m_server->GetValueText(), L"other.example:10389");
    }
}

TEST_F(ServerPropertyPagesTest, CancelAfterARefusedApplyLeavesTheProfileAsItWas)
{
    // The node in a tree, as in the program: the server page renames its item.
    auto tree = std::make_shared<platform::HeadlessTree>();
    // The headless tree gets its item text from GetTreeItemText and is installed as the program's
    // tree; the previous one is kept and put back at the end.
    tree->SetTextProvider(&GetTreeItemText);
    auto previousTree = platform::SetTreeControl(tree);
    m_server->InsertIntoViews(platform::kTreeRoot, kInsertTreeItem);
    ASSERT_TRUE(m_server->GetTreeItem());
    // The item's text before any change; the server page renames the item on Apply, so a refused
    // Apply must leave it as it was.
    const std::wstring itemText = tree->GetItemText(m_server->GetTreeItem());

    struct Case {
        const char* what;
        const char* host;
        const char* password;
        const char* passwordAgain;
        std::wstring message;
    };
    // In the second case the host is valid, so it is the credentials page's refusal alone that
    // must keep the rename and every other change from taking effect.
    const Case cases[] = {
        {"empty host", "", "", "", L"Please specify a host!"},
        {"different passwords", "other.example", "one", "two", LoadResourceText(ids::kStrPasswordsDiffer)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts only its own message boxes.
        m_shell.MessageBox().asked.clear();
        // A new sheet for each case, so one case's typed values cannot carry into the next.
        MakeSheet();
        bool refused = false;
        m_sheet->CallAfter([&] {
            for (int page : {kSettingsPage, kCredentialsPage, kServerPage})
                ASSERT_TRUE(m_sheet->SelectPage(page));
            Field<wxTextCtrl>(kIdcProfileName).SetValue("Renamed");
            Field<wxTextCtrl>(kIdcHost).SetValue(c.host);
            Field<wxTextCtrl>(kIdcUserDN).SetValue("cn=reader,o=lab");
            Field<wxTextCtrl>(kIdcPassword).SetValue(c.password);
            Field<wxTextCtrl>(kIdcPasswordAgain).SetValue(c.passwordAgain);
            Field<wxTextCtrl>(kIdcFilter).SetValue("(cn=*)");
            Click(wxID_APPLY);
            // A refused Apply leaves the sheet modal; an accepted one would still be modal too, so
            // the message box count below is what tells them apart.
            refused = m_sheet->IsModal();
            Click(wxID_CANCEL);
        });
        EXPECT_EQ(m_sheet->ShowModal(), wxID_CANCEL);
        EXPECT_TRUE(refused);
        // Exactly one message box, with the case's text: the host message, or the password
        // mismatch text from the resources.
        ASSERT_EQ(m_shell.MessageBox().asked.size(), 1u);
        EXPECT_EQ(m_shell.MessageBox().asked[0].text, c.message);

        EXPECT_EQ(m_server->GetProfileName(), L"Lab");
        EXPECT_EQ(tree->GetItemText(m_server->GetTreeItem()), itemText);
        EXPECT_EQ(m_server->GetHostName(), L"ldap.example");
        EXPECT_EQ(m_server->GetUserDN().GetText(), "cn=admin,o=lab");
        EXPECT_EQ(m_server->GetPassword(), "secret");
        EXPECT_EQ(m_server->GetFilter(), "(objectClass=*)");
        CServerProfile stored = Stored();
        EXPECT_EQ(stored.GetProfileName(), L"Lab");
        EXPECT_EQ(stored.GetUserDN().GetText(), "cn=admin,o=lab");
        EXPECT_EQ(stored.GetFilter(), "(objectClass=*)");
    }
    // The sheet goes before the tree item it may rename.
    m_sheet.reset();
    // The node is the fixture's.
    tree->DeleteItem(m_server->GetTreeItem());
    // Clears the node's tree item and puts the previous tree control back, so the fixture's
    // TearDown destroys the node without this test's tree.
    m_server->SetTreeItem(platform::TreeItem());
    platform::SetTreeControl(previousTree);
}

TEST_F(ServerPropertyPagesTest, TheSecureBoxMovesThePortAndNeedsVersion3)
{
    ShowAndVisitAll();
    ASSERT_TRUE(uitest::ClickTab(*m_sheet->GetBookCtrl(), kSettingsPage));
    auto& ssl = Field<wxCheckBox>(kIdcUseSSL);
    EXPECT_TRUE(ssl.IsEnabled());
    ASSERT_TRUE(ClickOn(kIdcUseSSL));
    ASSERT_TRUE(ssl.GetValue());
    ASSERT_TRUE(ClickOn(wxID_APPLY));
    // Checking the secure box and applying moves the port from 389 to 636, both in the node and in
    // storage, and the server page shows the new port.
    EXPECT_EQ(m_server->GetPort(), 636);
    EXPECT_TRUE(Stored().GetOptions().GetUseSSL());
    EXPECT_EQ(Stored().GetPort(), 636);
    ASSERT_TRUE(uitest::ClickTab(*m_sheet->GetBookCtrl(), kServerPage));
    EXPECT_EQ(Field<wxTextCtrl>(kIdcPort).GetValue(), "636");

    // Back to plain: back to 389.
    ASSERT_TRUE(uitest::ClickTab(*m_sheet->GetBookCtrl(), kSettingsPage));
    ASSERT_TRUE(ClickOn(kIdcUseSSL));
    ASSERT_FALSE(ssl.GetValue());
    ASSERT_TRUE(ClickOn(wxID_APPLY));
    EXPECT_EQ(Stored().GetPort(), 389);
    EXPECT_FALSE(Stored().GetOptions().GetUseSSL());

    // Version 2 knows no secure connection: a secure server set to it is
    // plain after the Apply.
    ASSERT_TRUE(ClickOn(kIdcUseSSL));
    ASSERT_TRUE(ClickOn(wxID_APPLY));
    ASSERT_TRUE(Stored().GetOptions().GetUseSSL());
    ASSERT_TRUE(uitest::ClickTab(*m_sheet->GetBookCtrl(), kServerPage));
    // Choice 0 is version 2.
    ASSERT_TRUE(uitest::ChooseFromList(Field<wxChoice>(kIdcVersion), 0));
    ASSERT_TRUE(ClickOn(wxID_APPLY));
    EXPECT_EQ(Stored().GetVersion(), 2);
    ASSERT_TRUE(uitest::ClickTab(*m_sheet->GetBookCtrl(), kSettingsPage));
    // Once version 2 is applied, the secure box is disabled and unchecked.
    EXPECT_FALSE(ssl.IsEnabled());
    EXPECT_FALSE(ssl.GetValue());
}

TEST_F(ServerPropertyPagesTest, CredentialsKeepTypedTextsAndRefuseDifferentPasswords)
{
    ShowAndVisitAll();
    ASSERT_TRUE(uitest::ClickTab(*m_sheet->GetBookCtrl(), kCredentialsPage));
    auto& user = Field<wxTextCtrl>(kIdcUserDN);
    auto& password = Field<wxTextCtrl>(kIdcPassword);
    auto& again = Field<wxTextCtrl>(kIdcPasswordAgain);
    auto& save = Field<wxCheckBox>(kIdcSavePassword);
    auto& anonymous = Field<wxCheckBox>(kIdcAnonymousBind);

    // Typing goes through real key input, so the pages' own text-change handling runs.
    ASSERT_TRUE(uitest::TypeInto(user, "cn=typed,o=lab"));
    ASSERT_TRUE(uitest::TypeInto(password, "pw1"));
    ASSERT_TRUE(uitest::TypeInto(again, "pw1"));
    ASSERT_TRUE(ClickOn(kIdcAnonymousBind));
    ASSERT_TRUE(anonymous.GetValue());
    // Anonymous bind clears and disables the user DN and unchecks save-password; turning it off
    // brings back the typed user and passwords and checks the box again.
    EXPECT_EQ(user.GetValue(), "");
    EXPECT_FALSE(user.IsEnabled());
    EXPECT_FALSE(save.GetValue());
    ASSERT_TRUE(ClickOn(kIdcAnonymousBind));
    ASSERT_FALSE(anonymous.GetValue());
    EXPECT_EQ(user.GetValue(), "cn=typed,o=lab");
    EXPECT_EQ(password.GetValue(), "pw1");
    EXPECT_EQ(again.GetValue(), "pw1");
    EXPECT_TRUE(save.GetValue());
    EXPECT_TRUE(user.IsEnabled());

    // Different passwords: refused with the message, the password kept.
    ASSERT_TRUE(uitest::TypeInto(again, "pw2"));
    // The Apply is refused with one message, and neither the node nor storage takes the new user
    // DN or password.
    ASSERT_TRUE(ClickOn(wxID_APPLY));
    ASSERT_EQ(m_shell.MessageBox().asked.size(), 1u);
    EXPECT_EQ(m_shell.MessageBox().asked[0].text, LoadResourceText(ids::kStrPasswordsDiffer));
    EXPECT_EQ(m_server->GetPassword(), "secret");
    EXPECT_EQ(Stored().GetPassword(), "secret");
    EXPECT_EQ(Stored().GetUserDN().GetText(), "cn=admin,o=lab") << "a refused Apply stores nothing";

    // An empty password keeps the stored one.
    ASSERT_TRUE(uitest::TypeInto(password, ""));
    ASSERT_TRUE(uitest::TypeInto(again, ""));
    ASSERT_TRUE(ClickOn(wxID_APPLY));
    // Still one message: matching empty passwords are accepted, and the user DN typed earlier is
    // now stored.
    EXPECT_EQ(m_shell.MessageBox().asked.size(), 1u);
    EXPECT_EQ(Stored().GetPassword(), "secret");
    EXPECT_EQ(Stored().GetUserDN().GetText(), "cn=typed,o=lab");
}

TEST_F(ServerPropertyPagesTest, AnEmptyHostOrABadPortKeepsTheSheetOpen)
{
    VisitAll();
    ASSERT_TRUE(m_sheet->SelectPage(kServerPage));
    // Apply with an empty host fails, shows the host message and stores nothing.
    Field<wxTextCtrl>(kIdcHost).SetValue("");
    EXPECT_FALSE(m_sheet->ApplyPages());
    ASSERT_EQ(m_shell.MessageBox().asked.size(), 1u);
    EXPECT_EQ(m_shell.MessageBox().asked[0].text, L"Please specify a host!");
    EXPECT_EQ(Stored().GetHostName(), L"ldap.example");

    Field<wxTextCtrl>(kIdcHost).SetValue("ldap.example");
    // 70000 is above the highest TCP port, 65535.
    Field<wxTextCtrl>(kIdcPort).SetValue("70000");
    // Leaving the page is refused (what the sheet asks before a tab change).
    auto* page = dynamic_cast<CServerPropertiesDlg*>(m_sheet->GetPageWindow(kServerPage));
    ASSERT_TRUE(page);
    // Leaving the page is refused, then the Apply: 1 box from the empty host, plus 1 here, plus 1
    // for the Apply, makes the 3 below.
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_FALSE(m_sheet->ApplyPages());
    EXPECT_EQ(m_shell.MessageBox().asked.size(), 3u);
    // The refused port is never stored.
    EXPECT_EQ(Stored().GetPort(), 389);
}

} // namespace

namespace {

TEST_F(ServerPropertyPagesTest, TheAdvancedButtonOpensTheAdvancedSheetOnTheServer)
{
    VisitAll();
    ASSERT_TRUE(m_sheet->SelectPage(kSettingsPage));
    wxString caption;
    // Queued before the click because the Advanced button runs the advanced sheet in its own modal
    // loop; this call runs inside that loop, records the title of the modal dialog other than this
    // sheet and cancels it, which lets the click return.
    m_sheet->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (!dialog || !dialog->IsModal() || dialog == m_sheet.get())
                continue;
            caption = dialog->GetTitle();
            uitest::Click(*dialog, wxID_CANCEL);
        }
    });
    Click(kIdcAdvanced);
    // An empty caption means no other modal dialog came up.
    EXPECT_EQ(caption, wxString(LoadResourceText(ids::kStrAdvancedCaption)));
}

} // namespace
