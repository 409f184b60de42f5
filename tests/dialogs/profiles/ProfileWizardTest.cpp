// The connection-profile wizard driven through its pages: a profile made
// against the test server, the base DNs it reports, anonymous bind skipping
// the user page, ports, cancelling, the recent inputs, and the new profile
// becoming a server node.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "dialogcore/profiles/ProfileWizardRules.h"
#include "dialogs/sheets/CCheckMessageBox.h"
#include "dialogs/profiles/CProfileEditorHostDlg.h"
#include "dialogs/profiles/CProfileEditorLDAPSettings.h"
#include "dialogs/profiles/CProfileEditorNameDlg.h"
#include "dialogs/profiles/CProfileEditorUserDlg.h"
#include "dialogs/profiles/CProfileEditorWizard.h"
#include "dialogs/profiles/WxProfileWizard.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "model/profiles/CAppConfig.h"
#include "model/entries/CRootObject.h"
#include "model/entries/CServerObject.h"
#include "platform/ResourceText.h"
#include "model/nodes/ListViewOperations.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/CStdRegistry.h"
#include "platform/ResourceLibrary.h"
#include "shellcore/AutoCompletion.h"
#include "shellcore/CRecentItemsList.h"
#include "shellcore/RememberedAnswers.h"
#include "tests/support/HeadlessControls.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/SilentServer.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "shellwidgets/RecentItemsCompletion.h"

namespace {

using testsupport::SlapdServer;

// About hangs only: an unanswered connect ends after the session's network
// time-out, well inside this.
constexpr int kHangLimitMs = 60000;

// Runs on a temporary home. It loads the default resources and installs the toolkit's
// auto-completion and a scripted message box that records in asked what the user would have been
// told. TearDown waits for the worker threads, then restores both ports in reverse order.
class ProfileWizardTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Captions and messages are read through LoadResourceText, so the default library must be
        // loaded first.
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
        m_previousCompletion = SetAutoCompletionFactory(ui::BindAutoCompletion);
        // Message boxes go to m_box instead of the screen, and the tests read m_box->asked for
        // their count and text.
        m_previousBox = platform::SetMessageBoxPort(m_box);
    }

    void TearDown() override
    {
        // A fetch still connecting has to end before the home goes away, so this waits up to
        // kHangLimitMs for no thread to be running.
        EXPECT_TRUE(Pump([] { return GetRunningThreadCount() == 0; }));
        platform::SetMessageBoxPort(m_previousBox);
        SetAutoCompletionFactory(m_previousCompletion);
        TempHomeTest::TearDown();
    }

    // Runs the toolkit's loop and the dispatcher until done() holds.
    bool Pump(const std::function<bool()>& done, int timeoutMs = kHangLimitMs)
    {
        // Every time the condition is checked, the headless dispatcher is pumped as well. Waits
        // whose end depends on the fetch worker go through here rather than through RunUntil
        // alone.
        return uitest::RunUntil(
            [&] {
                m_ui.Dispatcher().Pump();
                return done();
            },
            timeoutMs);
    }

    // The wizard is shown modeless and without a parent, so the test keeps control and drives it
    // from its own code; 50 ms lets the toolkit handle the show before the first input.
    std::unique_ptr<CProfileEditorWizard> Open()
    {
        auto wizard = std::make_unique<CProfileEditorWizard>(LoadResourceText(ids::kStrWizardCaption), nullptr);
        wizard->Show();
        uitest::RunFor(50);
        return wizard;
    }

    template <class T>
    static T* Find(wxWindow& page, int id)
    {
        // A missing control or one of another type gives a non-fatal failure that names the id,
        // and a null result.
        T* control = dynamic_cast<T*>(page.FindWindow(id));
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }

    // What the user does: keys typed into the fields, clicks with the mouse;
    // the buttons through the helper that refuses what a person cannot click.
    static void Type(wxWindow& page, int id, const std::wstring& text)
    {
        wxWindow* field = page.FindWindow(id);
        ASSERT_NE(field, nullptr) << "no text field " << id;
        uitest::TypeInto(*field, wxString(text));
    }
    static void Tick(wxWindow& page, int id, bool on)
    {
        auto* box = Find<wxCheckBox>(page, id);
        // Nothing is clicked when the box is missing or already in the wanted state, so a click
        // cannot flip it the wrong way; otherwise the test waits up to 3 s for the new state.
        if (!box || box->GetValue() == on)
            return;
        uitest::ClickWithMouse(*box);
        EXPECT_TRUE(uitest::RunUntil([&] { return box->GetValue() == on; }, 3000)) << "check box " << id;
    }
    static void Click(wxWindow& window, int id) { uitest::Click(window, id); }
    static void Pick(wxComboBox& combo, const wxString& text)
    {
        // The lookup is case-sensitive, so the text must match exactly before the entry is chosen
        // from the list as a user would.
        int index = combo.FindString(text, true);
        ASSERT_NE(index, wxNOT_FOUND) << text;
        uitest::ChooseFromList(combo, index);
    }
    static std::vector<std::wstring> Items(const wxComboBox& combo)
    {
        std::vector<std::wstring> items;
        for (unsigned i = 0; i < combo.GetCount(); ++i)
            items.push_back(combo.GetString(i).ToStdWstring());
        return items;
    }
    static std::vector<std::wstring> Recent(const CRecentItemsList& list)
    {
        std::vector<std::wstring> texts;
        list.GetRecentStrings(texts, -1);
        return texts;
    }
    static bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Name and host filled in, standing on the host page.
    void ToHostPage(CProfileEditorWizard& wizard, const std::wstring& host, int port, const std::wstring& baseDN)
    {
        // A plain name such as "Lab" enables Next, so the host page is reached; the port is typed
        // as text, for example 389 becomes "389".
        Type(*wizard.GetNamePage(), CProfileEditorNameDlg::kIdcName, L"Lab");
        Click(wizard, CProfileEditorWizard::kIdNext);
        ASSERT_EQ(wizard.GetActiveIndex(), CProfileEditorWizard::kHostPage);
        CProfileEditorHostDlg& page = *wizard.GetHostPage();
        Type(page, CProfileEditorHostDlg::kIdcHost, host);
        Type(page, CProfileEditorHostDlg::kIdcPort, std::to_wstring(port));
        Type(page, CProfileEditorHostDlg::kIdcBaseDN, baseDN);
    }

    // Its dispatcher is what Pump drives, and its tree and list back the server-node test.
    platform::HeadlessUi m_ui;
    std::shared_ptr<platform::ScriptedMessageBox> m_box = std::make_shared<platform::ScriptedMessageBox>();
    std::shared_ptr<platform::MessageBoxPort> m_previousBox;
    AutoCompletionFactory m_previousCompletion;
};

TEST_F(ProfileWizardTest, MakesAProfileThroughEveryPageWithABaseDNTheServerReports)
{
    std::unique_ptr<CProfileEditorWizard> wizard = Open();
    CServerProfile& profile = wizard->GetProfile();

    // Name page: blanks offer nothing; the team directory only Finish.
    CProfileEditorNameDlg& name = *wizard->GetNamePage();
    // The field starts with the profile's default name.
    EXPECT_EQ(Find<wxTextCtrl>(name, CProfileEditorNameDlg::kIdcName)->GetValue(), profile.GetProfileName());
    // A name of spaces only gives a disabled Finish and no Next.
    Type(name, CProfileEditorNameDlg::kIdcName, L"   ");
    EXPECT_EQ(wizard->GetWizardButtons(), kWizDisabledFinish);
    Type(name, CProfileEditorNameDlg::kIdcName, L" Tessaline Team ");
    EXPECT_EQ(wizard->GetWizardButtons(), kWizFinish);
    EXPECT_EQ(name.GetShownBitmap(), CProfileEditorNameDlg::kBitmapTeam);
    // Surrounding spaces are trimmed: "  Lab server " is stored as "Lab server", and an ordinary
    // name gives Next plus a disabled Finish.
    Type(name, CProfileEditorNameDlg::kIdcName, L"  Lab server ");
    EXPECT_EQ(wizard->GetWizardButtons(), kWizNext | kWizDisabledFinish);
    EXPECT_EQ(name.GetShownBitmap(), CProfileEditorNameDlg::kBitmapProfile);
    EXPECT_EQ(profile.GetProfileName(), L"Lab server");
    uitest::Screenshot(*wizard, "profile-wizard-name");
    // Nothing before the first page.
    EXPECT_FALSE(wizard->FindWindow(CProfileEditorWizard::kIdBack)->IsEnabled());
    Click(*wizard, CProfileEditorWizard::kIdNext);

    // Host page: the base DNs come from the server's naming contexts.
    ASSERT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kHostPage);
    CProfileEditorHostDlg& host = *wizard->GetHostPage();
    // The host page starts at localhost, port 389.
    EXPECT_EQ(Find<wxTextCtrl>(host, CProfileEditorHostDlg::kIdcHost)->GetValue(), "localhost");
    EXPECT_EQ(Find<wxTextCtrl>(host, CProfileEditorHostDlg::kIdcPort)->GetValue(), "389");
    // An empty host removes Next and disables both Finish and Fetch.
    Type(host, CProfileEditorHostDlg::kIdcHost, L"");
    EXPECT_EQ(wizard->GetWizardButtons(), kWizBack | kWizDisabledFinish);
    EXPECT_FALSE(Find<wxButton>(host, CProfileEditorHostDlg::kIdcFetch)->IsEnabled());
    Type(host, CProfileEditorHostDlg::kIdcHost, L"127.0.0.1");
    // With the test server's real host and port, Back, Next and Finish are all on.
    Type(host, CProfileEditorHostDlg::kIdcPort, std::to_wstring(SlapdServer::Main().Port()));
    EXPECT_EQ(wizard->GetWizardButtons(), kWizBack | kWizNext | kWizFinish);
    // The fetch runs in the background: while IsFetching holds, Fetch is disabled, and it is
    // enabled again once the fetch has ended.
    Click(host, CProfileEditorHostDlg::kIdcFetch);
    EXPECT_TRUE(host.IsFetching());
    EXPECT_FALSE(Find<wxButton>(host, CProfileEditorHostDlg::kIdcFetch)->IsEnabled());
    ASSERT_TRUE(Pump([&] { return !host.IsFetching(); }));
    wxComboBox& baseDN = *Find<wxComboBox>(host, CProfileEditorHostDlg::kIdcBaseDN);
    // The naming contexts arrive in this order, and a successful fetch shows no message box.
    EXPECT_EQ(Items(baseDN), (std::vector<std::wstring>{L"o=lab", L"o=other"}));
    EXPECT_TRUE(m_box->asked.empty());
    EXPECT_TRUE(Find<wxButton>(host, CProfileEditorHostDlg::kIdcFetch)->IsEnabled());
    // The server's controls came along, all off.
    ASSERT_NE(profile.GetOptions().GetServerControls(), nullptr);
    EXPECT_FALSE(profile.GetOptions().GetServerControls()->IsEmpty());
    for (const arbldap::LDAPControl& control : *profile.GetOptions().GetServerControls())
        EXPECT_FALSE(control.IsEnabled());
    uitest::RunFor(100); // the list drops down
    // Closes the dropped list before an entry is picked from it.
    baseDN.Dismiss();
    Pick(baseDN, "o=lab");
    EXPECT_EQ(profile.GetBaseDN().GetText(), "o=lab");
    EXPECT_EQ(profile.GetHostName(), L"127.0.0.1");
    EXPECT_EQ(profile.GetPort(), SlapdServer::Main().Port());
    uitest::Screenshot(*wizard, "profile-wizard-host");
    Click(*wizard, CProfileEditorWizard::kIdNext);

    // User page.
    ASSERT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kUserPage);
    CProfileEditorUserDlg& user = *wizard->GetUserPage();
    EXPECT_EQ(wizard->GetWizardButtons(), kWizBack | kWizNext | kWizFinish);
    Type(user, CProfileEditorUserDlg::kIdcUserDN, Utf8ToWideString(testsupport::kAdminDN));
    // The é is stored in the profile as its UTF-8 bytes C3 A9.
    Type(user, CProfileEditorUserDlg::kIdcPassword, L"s\u00e9cret");
    Tick(user, CProfileEditorUserDlg::kIdcSavePassword, true);
    uitest::Screenshot(*wizard, "profile-wizard-user");
    Click(*wizard, CProfileEditorWizard::kIdNext);
    EXPECT_EQ(profile.GetUserDN().GetText(), testsupport::kAdminDN);
    // The literal is split because "\xa9c" would otherwise be read as one longer hex escape,
    // eating the "c".
    EXPECT_EQ(profile.GetPassword(), "s\xc3\xa9"
                                     "cret");
    EXPECT_EQ(profile.GetSavePassword(), 1);

    // LDAP settings page.
    ASSERT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kSettingsPage);
    CProfileEditorLDAPSettings& settings = *wizard->GetSettingsPage();
    // The settings page is the last one, so it offers no Next.
    EXPECT_EQ(wizard->GetWizardButtons(), kWizBack | kWizFinish);
    EXPECT_EQ(Find<wxTextCtrl>(settings, CProfileEditorLDAPSettings::kIdcFilter)->GetValue(), "(objectClass=*)");
    EXPECT_EQ(Find<wxTextCtrl>(settings, CProfileEditorLDAPSettings::kIdcSizeLimit)->GetValue(), "1000");
    EXPECT_EQ(Find<wxTextCtrl>(settings, CProfileEditorLDAPSettings::kIdcTimeLimit)->GetValue(), "30");
    EXPECT_TRUE(Find<wxCheckBox>(settings, CProfileEditorLDAPSettings::kIdcChaseReferrals)->GetValue());
    EXPECT_TRUE(settings.GetConnectNow());
    EXPECT_TRUE(Find<wxCheckBox>(settings, CProfileEditorLDAPSettings::kIdcUseSSL)->IsEnabled());
    EXPECT_TRUE(Find<wxButton>(settings, CProfileEditorLDAPSettings::kIdcAdvanced)->IsEnabled());
    Type(settings, CProfileEditorLDAPSettings::kIdcFilter, L"(objectClass=person)");
    Type(settings, CProfileEditorLDAPSettings::kIdcSizeLimit, L"250");
    Type(settings, CProfileEditorLDAPSettings::kIdcTimeLimit, L"15");
    // Picks the radio button two ids after kIdcDerefNever; the profile is then expected to hold
    // deref 2.
    uitest::ClickWithMouse(*Find<wxRadioButton>(settings, CProfileEditorLDAPSettings::kIdcDerefNever + 2));
    Tick(settings, CProfileEditorLDAPSettings::kIdcPasswordHistory, true);
    Tick(settings, CProfileEditorLDAPSettings::kIdcConnectNow, false);
    uitest::Screenshot(*wizard, "profile-wizard-settings");
    Click(*wizard, CProfileEditorWizard::kIdFinish);

    // Finish hides the wizard with wxID_OK, and the settings page's values are in the profile.
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_EQ(wizard->GetReturnCode(), wxID_OK);
    EXPECT_FALSE(wizard->GetConnectNow());
    EXPECT_EQ(profile.GetFilter(), "(objectClass=person)");
    EXPECT_EQ(profile.GetOptions().GetSizeLimit(), 250);
    EXPECT_EQ(profile.GetOptions().GetTimeLimit(), 15);
    EXPECT_EQ(profile.GetOptions().GetDeref(), 2);
    EXPECT_TRUE(profile.GetOptions().GetChaseReferrals());
    EXPECT_FALSE(profile.GetOptions().GetUseSSL());
    EXPECT_EQ(profile.IsPasswordHistoryEnabled(), 1);
    // Version 3 because the version choice was left alone; another test picks entry 0 and gets 2.
    EXPECT_EQ(profile.GetVersion(), 3);
    EXPECT_EQ(profile.GetAnonymousBind(), 0);
    // The whole run raised no message box.
    EXPECT_TRUE(m_box->asked.empty());
}

TEST_F(ProfileWizardTest, AnUnreachableServerIsReportedWithoutFreezingThePage)
{
    // A refused case uses a free port where nobody listens. The other case connects to the silent
    // server's own port.
    struct Case {
        const char* name;
        testsupport::SilentServer::Mode mode;
        bool refused; // nobody listens: refused at once
    };
    const Case cases[] = {
        {"unanswered connect", testsupport::SilentServer::Mode::NeverConnect, false},
        {"refused connect", testsupport::SilentServer::Mode::Hang, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the one message expected later belongs to this case.
        m_box->asked.clear();
        testsupport::SilentServer silent(c.mode);
        int port = c.refused ? testsupport::FreePort() : silent.Port();
        std::unique_ptr<CProfileEditorWizard> wizard = Open();
        ToHostPage(*wizard, L"127.0.0.1", port, L"");
        CProfileEditorHostDlg& host = *wizard->GetHostPage();
        Click(host, CProfileEditorHostDlg::kIdcFetch);
        EXPECT_TRUE(host.IsFetching());
        if (!c.refused) {
            // The worker waits on its connect; the page goes on working.
            bool ran = false;
            // A CallAfter that runs shows the event loop still turns while the worker waits on its
            // connect.
            wxTheApp->CallAfter([&] { ran = true; });
            EXPECT_TRUE(uitest::RunUntil([&] { return ran; }, 5000));
            EXPECT_TRUE(host.IsFetching());
            // Typing in the base DN while the fetch runs reaches the profile at once.
            Type(host, CProfileEditorHostDlg::kIdcBaseDN, L"o=typed meanwhile");
            EXPECT_EQ(wizard->GetProfile().GetBaseDN().GetText(), "o=typed meanwhile");
            uitest::Screenshot(*wizard, "profile-wizard-host-fetching");
        }
        // Either case ends the fetch within kHangLimitMs and gives exactly one message.
        ASSERT_TRUE(Pump([&] { return !host.IsFetching(); }));
        ASSERT_EQ(m_box->asked.size(), 1u);
        const std::wstring& text = m_box->asked[0].text;
        // The text has to carry "[ERROR " and no "%".
        EXPECT_NE(text.find(L"[ERROR "), std::wstring::npos) << WideToUtf8Text(text);
        EXPECT_EQ(text.find(L"%"), std::wstring::npos) << WideToUtf8Text(text);
        // After a failed fetch the list is empty and Fetch can be used again.
        EXPECT_TRUE(Find<wxComboBox>(host, CProfileEditorHostDlg::kIdcBaseDN)->IsListEmpty());
        EXPECT_TRUE(Find<wxButton>(host, CProfileEditorHostDlg::kIdcFetch)->IsEnabled());
    }
}

TEST_F(ProfileWizardTest, AnonymousBindSkipsTheUserPageBothWays)
{
    std::unique_ptr<CProfileEditorWizard> wizard = Open();
    ToHostPage(*wizard, L"ldap.example.org", 389, L"o=lab");
    CProfileEditorHostDlg& host = *wizard->GetHostPage();

    // Ticking sets the profile's anonymous flag to 1, so Next from the host page goes straight to
    // settings and Back returns to the host page. Unticked, the user page is back in both
    // directions.
    Tick(host, CProfileEditorHostDlg::kIdcAnonymous, true);
    EXPECT_EQ(wizard->GetProfile().GetAnonymousBind(), 1);
    Click(*wizard, CProfileEditorWizard::kIdNext);
    EXPECT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kSettingsPage);
    Click(*wizard, CProfileEditorWizard::kIdBack);
    EXPECT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kHostPage);

    Tick(host, CProfileEditorHostDlg::kIdcAnonymous, false);
    Click(*wizard, CProfileEditorWizard::kIdNext);
    EXPECT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kUserPage);
    Click(*wizard, CProfileEditorWizard::kIdNext);
    EXPECT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kSettingsPage);
    Click(*wizard, CProfileEditorWizard::kIdBack);
    EXPECT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kUserPage);
    Click(*wizard, CProfileEditorWizard::kIdBack);
    EXPECT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kHostPage);
}

// Without proposals shown, Return in the base DN and the port is the
// wizard's default button, as in any other field; the host field keeps it
// for its proposals, so the wizard stays.
TEST_F(ProfileWizardTest, ReturnInTheBaseDNAndThePortPressesNextButNotInTheHost)
{
    std::unique_ptr<CProfileEditorWizard> wizard = Open();
    ToHostPage(*wizard, L"ldap.example.org", 389, L"o=lab");
    CProfileEditorHostDlg& host = *wizard->GetHostPage();
    struct Case {
        int field;
        int page; // after Return
    };
    const Case cases[] = {
        {CProfileEditorHostDlg::kIdcHost, CProfileEditorWizard::kHostPage},
        {CProfileEditorHostDlg::kIdcBaseDN, CProfileEditorWizard::kUserPage},
        {CProfileEditorHostDlg::kIdcPort, CProfileEditorWizard::kUserPage},
    };
    // Raised so that the synthetic clicks and keys reach the wizard.
    wizard->Raise();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // After a case that moved on to the user page, Back restores the host page for the next
        // field.
        if (wizard->GetActiveIndex() != CProfileEditorWizard::kHostPage)
            Click(*wizard, CProfileEditorWizard::kIdBack);
        ASSERT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kHostPage);
        // Clicking into the field gives it the keyboard before Return is pressed.
        uitest::ClickWithMouse(*host.FindWindow(c.field), 12);
        uitest::PressKey(WXK_RETURN);
        // The 300 ms also covers the host case, where the page must not change and the wait below
        // simply times out.
        uitest::RunFor(300);
        uitest::RunUntil([&] { return wizard->GetActiveIndex() == c.page; }, 1000);
        EXPECT_EQ(wizard->GetActiveIndex(), c.page);
    }
}

TEST_F(ProfileWizardTest, AnEmptyBaseDNIsQuestionedOncePerWizard)
{
    // Answers the box with the remembered-answer check box when one comes up.
    auto answer = [](int button, bool& shown) {
        // shown is reset, then a callback is posted. Because the Next click below opens the box
        // modally, the callback runs inside the box's loop: it checks the text is the
        // empty-base-DN question and clicks the given button. If no box is up when it runs, shown
        // stays false.
        shown = false;
        wxTheApp->CallAfter([button, &shown] {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* box = dynamic_cast<CCheckMessageBox*>(window);
                if (!box || !box->IsModal())
                    continue;
                shown = true;
                EXPECT_EQ(dynamic_cast<wxStaticText*>(box->FindWindow(kIdcMessage))->GetLabel(),
                          wxString(LoadResourceText(ids::kStrEmptyBaseDN)));
                Click(*box, button);
            }
        });
    };
    std::unique_ptr<CProfileEditorWizard> wizard = Open();
    ToHostPage(*wizard, L"ldap.example.org", 389, L"");
    // The page says what happens: an empty base DN is asked about.
    auto* hint = Find<wxStaticText>(*wizard->GetHostPage(), CProfileEditorHostDlg::kIdcHint);
    ASSERT_NE(hint, nullptr);
    EXPECT_NE(hint->GetLabel().Find("asks you first"), wxNOT_FOUND) << hint->GetLabel();
    EXPECT_EQ(hint->GetLabel().Find("Leave the base DN empty"), wxNOT_FOUND) << hint->GetLabel();
    uitest::Screenshot(*wizard, "profile-wizard-host-empty-base-dn");
    bool shown = false;
    // No keeps the host page; Yes moves on to the user page with the base DN left empty.
    answer(kIdcSecond, shown); // No
    Click(*wizard, CProfileEditorWizard::kIdNext);
    EXPECT_TRUE(shown);
    EXPECT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kHostPage);
    answer(kIdcFirst, shown); // Yes
    Click(*wizard, CProfileEditorWizard::kIdNext);
    EXPECT_TRUE(shown);
    EXPECT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kUserPage);
    EXPECT_EQ(wizard->GetProfile().GetBaseDN().GetText(), "");

    // After one Yes, neither Next nor Finish asks again in this wizard: shown stays false and
    // Finish returns wxID_OK.
    Click(*wizard, CProfileEditorWizard::kIdBack);
    answer(kIdcSecond, shown);
    Click(*wizard, CProfileEditorWizard::kIdNext);
    uitest::RunFor(50);
    EXPECT_FALSE(shown);
    EXPECT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kUserPage);
    Click(*wizard, CProfileEditorWizard::kIdBack);
    Click(*wizard, CProfileEditorWizard::kIdFinish);
    uitest::RunFor(50);
    EXPECT_FALSE(shown);
    EXPECT_EQ(wizard->GetReturnCode(), wxID_OK);
    EXPECT_EQ(ReadRememberedAnswer(5), -1);
}

TEST_F(ProfileWizardTest, OnlyPortsFrom1To65535AreTakenAndNextStoresOnlyAValidOne)
{
    // The expected text must not be empty, or the equality checks below would prove nothing.
    const std::wstring badPort = LoadResourceText(ids::kStrBadPort);
    ASSERT_FALSE(badPort.empty());
    std::unique_ptr<CProfileEditorWizard> wizard = Open();
    ToHostPage(*wizard, L"ldap.example.org", 1389, L"o=lab");
    CProfileEditorHostDlg& host = *wizard->GetHostPage();
    CServerProfile& profile = wizard->GetProfile();
    ASSERT_EQ(profile.GetPort(), 1389);

    // Typed key by key: the field takes digits only, and the profile holds
    // the last valid port the field showed on the way.
    struct Case {
        const wchar_t* typed;
        const wchar_t* shown;
        bool reported;
        int stored;
        bool valid;
    };
    // Each row is typed key by key. "65536" passes 6553, the last valid value, so 6553 is stored;
    // "70000" stores 7000. "0" never shows a valid port, so 1389 stays. "x1" loses the x and keeps
    // 1. The empty case is not reported on leaving, but Next refuses it.
    const Case cases[] = {
        {L"65536", L"65536", true, 6553, false},
        {L"0", L"0", true, 1389, false},
        {L"70000", L"70000", true, 7000, false},
        {L"x1", L"1", false, 1, true},
        {L"", L"", false, 1389, false},
        {L"65535", L"65535", false, 65535, true},
        {L"1", L"1", false, 1, true},
        {L"636", L"636", false, 636, true},
    };
    auto* portField = Find<wxTextCtrl>(host, CProfileEditorHostDlg::kIdcPort);
    wxWindow* hostField = host.FindWindow(CProfileEditorHostDlg::kIdcHost);
    wizard->Raise();
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8Text(c.typed));
        m_box->asked.clear();
        // Each case starts from 1389, and Ctrl+A selects the field so the typed keys replace it.
        Type(host, CProfileEditorHostDlg::kIdcPort, L"1389");
        uitest::PressKey('A', wxMOD_CONTROL);
        if (*c.typed)
            uitest::TypeText(c.typed);
        else
            uitest::PressKey(WXK_DELETE);
        uitest::RunFor(100);
        EXPECT_EQ(portField->GetValue(), wxString(c.shown));
        // Nothing is said while the field is being typed in.
        EXPECT_TRUE(m_box->asked.empty());
        EXPECT_EQ(profile.GetPort(), c.stored);
        // Leaving the field says it, and puts the focus back.
        uitest::ClickWithMouse(*hostField);
        // The wait is long when a message is expected; 200 ms is enough to show none came.
        uitest::RunUntil([&] { return !m_box->asked.empty(); }, c.reported ? 2000 : 200);
        ASSERT_EQ(m_box->asked.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(m_box->asked[0].text, badPort);
            // After the message, the focus goes back to the port field.
            EXPECT_TRUE(uitest::RunUntil([&] { return wxWindow::FindFocus() == portField; }, 2000));
        }
        EXPECT_EQ(profile.GetPort(), c.stored);

        // Next takes the user on only with a valid port, and stores only that.
        m_box->asked.clear();
        Click(*wizard, CProfileEditorWizard::kIdNext);
        const bool valid = c.valid;
        // Next moves on only with a valid port, leaves the stored port as it was, and gives one
        // message when it refuses.
        EXPECT_EQ(wizard->GetActiveIndex(), valid ? CProfileEditorWizard::kUserPage : CProfileEditorWizard::kHostPage);
        EXPECT_EQ(profile.GetPort(), c.stored);
        uitest::RunFor(50);
        EXPECT_EQ(m_box->asked.size(), valid ? 0u : 1u);
        if (valid)
            Click(*wizard, CProfileEditorWizard::kIdBack);
        // Coming back shows the stored port.
        EXPECT_EQ(Find<wxTextCtrl>(host, CProfileEditorHostDlg::kIdcPort)->GetValue(),
                  valid ? wxString::Format("%d", c.stored) : wxString(c.shown));
    }

    // Switching SSL trades only the standard ports.
    Type(host, CProfileEditorHostDlg::kIdcPort, L"389");
    // Two Nexts go from host to user to settings, since the bind is not anonymous.
    Click(*wizard, CProfileEditorWizard::kIdNext);
    Click(*wizard, CProfileEditorWizard::kIdNext);
    ASSERT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kSettingsPage);
    CProfileEditorLDAPSettings& settings = *wizard->GetSettingsPage();
    // SSL on turns 389 into 636 and off turns it back; a port set directly to 10389 is left alone.
    Tick(settings, CProfileEditorLDAPSettings::kIdcUseSSL, true);
    EXPECT_EQ(profile.GetPort(), 636);
    EXPECT_TRUE(profile.GetOptions().GetUseSSL());
    Tick(settings, CProfileEditorLDAPSettings::kIdcUseSSL, false);
    EXPECT_EQ(profile.GetPort(), 389);
    profile.SetPort(10389);
    Tick(settings, CProfileEditorLDAPSettings::kIdcUseSSL, true);
    EXPECT_EQ(profile.GetPort(), 10389);

    // Version 2: no fetch, no SSL.
    Click(*wizard, CProfileEditorWizard::kIdBack);
    Click(*wizard, CProfileEditorWizard::kIdBack);
    auto* version = Find<wxChoice>(host, CProfileEditorHostDlg::kIdcVersion);
    // Entry 0 is expected to be version 2, which disables Fetch here and the SSL box on the
    // settings page.
    uitest::ChooseFromList(*version, 0);
    EXPECT_EQ(profile.GetVersion(), 2);
    EXPECT_FALSE(Find<wxButton>(host, CProfileEditorHostDlg::kIdcFetch)->IsEnabled());
    Click(*wizard, CProfileEditorWizard::kIdNext);
    Click(*wizard, CProfileEditorWizard::kIdNext);
    EXPECT_FALSE(Find<wxCheckBox>(settings, CProfileEditorLDAPSettings::kIdcUseSSL)->IsEnabled());
}

// Keys typed into the port field stay there: its rules are told when the
// field is left (not towards Cancel) and at Next, Finish and Fetch.
TEST_F(ProfileWizardTest, ThePortIsCheckedWhenTheFieldIsLeftNotWhileTyping)
{
    const std::wstring badPort = LoadResourceText(ids::kStrBadPort);
    std::unique_ptr<CProfileEditorWizard> wizard = Open();
    ToHostPage(*wizard, L"ldap.example.org", 1389, L"o=lab");
    CProfileEditorHostDlg& host = *wizard->GetHostPage();
    auto* port = Find<wxTextCtrl>(host, CProfileEditorHostDlg::kIdcPort);
    wizard->Raise();
    // The field must hold the focus before Ctrl+A selects its text, so the typed keys replace it.
    uitest::ClickWithMouse(*port);
    ASSERT_TRUE(uitest::RunUntil([&] { return wxWindow::FindFocus() == port; }, 2000));
    uitest::PressKey('A', wxMOD_CONTROL);

    wxUIActionSimulator keys;
    keys.Text("70000");
    uitest::RunUntil([&] { return port->GetValue() == "70000"; }, 3000);
    EXPECT_EQ(port->GetValue(), "70000") << "the keys went elsewhere";
    EXPECT_TRUE(m_box->asked.empty());
    // Meanwhile the last valid port typed is the profile's.
    EXPECT_EQ(wizard->GetProfile().GetPort(), 7000);
    uitest::Screenshot(*wizard, "profile-wizard-port-typed");

    // Tab leaves the field: told once, the field keeps the focus, all selected.
    keys.Char(WXK_TAB);
    // Waits for the message, then 100 ms more, so a second message would be seen.
    ASSERT_TRUE(uitest::RunUntil([&] { return !m_box->asked.empty(); }, 3000));
    uitest::RunFor(100);
    ASSERT_EQ(m_box->asked.size(), 1u);
    EXPECT_EQ(m_box->asked[0].text, badPort);
    EXPECT_EQ(wxWindow::FindFocus(), port);
    long from = 0, to = 0;
    port->GetSelection(&from, &to);
    // All 5 characters of "70000" are selected, so the next keys replace them.
    EXPECT_EQ(to - from, 5);

    // Typed again over the selection: a good port, left without a word.
    m_box->asked.clear();
    keys.Text("636");
    uitest::RunUntil([&] { return port->GetValue() == "636"; }, 3000);
    EXPECT_EQ(port->GetValue(), "636");
    keys.Char(WXK_TAB);
    uitest::RunFor(200);
    EXPECT_TRUE(m_box->asked.empty());
    // A valid 636 passes on leaving without a message, and the profile takes it.
    EXPECT_EQ(wizard->GetProfile().GetPort(), 636);

    // Towards Cancel nothing is said.
    uitest::ClickWithMouse(*port);
    uitest::RunUntil([&] { return wxWindow::FindFocus() == port; }, 2000);
    uitest::PressKey('A', wxMOD_CONTROL);
    keys.Text("0");
    uitest::RunUntil([&] { return port->GetValue() == "0"; }, 3000);
    // The focus is moved to Cancel directly, and that raises no message for the bad "0".
    wizard->FindWindow(wxID_CANCEL)->SetFocus();
    uitest::RunFor(200);
    EXPECT_TRUE(m_box->asked.empty());

    // Fetch with a bad port: told, and no fetch starts.
    Click(host, CProfileEditorHostDlg::kIdcFetch);
    // Fetch with "0" gives the message and starts no fetch.
    uitest::RunFor(50);
    EXPECT_FALSE(host.IsFetching());
    ASSERT_EQ(m_box->asked.size(), 1u);
    EXPECT_EQ(m_box->asked[0].text, badPort);
    // Finish too.
    Click(*wizard, CProfileEditorWizard::kIdFinish);
    // Finish is refused too: a second message, the wizard stays shown, and the profile keeps 636,
    // the last valid port.
    uitest::RunFor(50);
    EXPECT_EQ(m_box->asked.size(), 2u);
    EXPECT_TRUE(wizard->IsShown());
    EXPECT_EQ(wizard->GetProfile().GetPort(), 636);
}

TEST_F(ProfileWizardTest, ACancelledWizardStoresNothing)
{
    CStdRegistry registry(platform::RegRoot::CurrentUser, true);
    std::unique_ptr<CProfileEditorWizard> wizard = Open();
    ToHostPage(*wizard, L"cancelled.example.org", 389, L"o=cancelled");
    Click(*wizard, CProfileEditorWizard::kIdNext);
    Click(*wizard, CProfileEditorWizard::kIdNext);
    ASSERT_EQ(wizard->GetActiveIndex(), CProfileEditorWizard::kSettingsPage);
    // The key path where this profile would be stored; it must not appear at any point in this
    // test.
    const std::wstring key = wizard->GetProfile().GetKeyPath(true);

    // The advanced sheet, confirmed: its pages apply, nothing is stored.
    bool confirmed = false;
    // Posted before the Advanced click, it runs inside the sheet's modal loop. It takes a modal
    // dialog other than the wizard, checks its caption and presses OK.
    wxTheApp->CallAfter([&] {
        wxDialog* sheet = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog != wizard.get() && dialog->IsModal())
                sheet = dialog;
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetTitle(), wxString(LoadResourceText(ids::kStrProfileAdvancedCaption)));
        Click(*sheet, wxID_OK);
        confirmed = true;
    });
    Click(*wizard->GetSettingsPage(), CProfileEditorLDAPSettings::kIdcAdvanced);
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(registry.KeyExists(key));
    // As the server monitor page saves when applied.
    EXPECT_TRUE(wizard->GetProfile().SaveProfile());
    // SaveProfile returns true, yet the key is still absent.
    EXPECT_FALSE(registry.KeyExists(key));

    // Cancel returns wxID_CANCEL, hides the wizard and writes no key.
    Click(*wizard, wxID_CANCEL);
    EXPECT_EQ(wizard->GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_FALSE(registry.KeyExists(key));
    wizard.reset();

    // Closed while the server has not answered yet: the fetch's messages
    // find nobody and are freed; the worker ends on its own.
    testsupport::SilentServer silent(testsupport::SilentServer::Mode::NeverConnect);
    wizard = Open();
    ToHostPage(*wizard, L"127.0.0.1", silent.Port(), L"o=lab");
    // The fetch goes to a server that never answers, and the wizard is cancelled and destroyed
    // while it is still fetching. The worker must still end, with no message shown.
    Click(*wizard->GetHostPage(), CProfileEditorHostDlg::kIdcFetch);
    EXPECT_TRUE(wizard->GetHostPage()->IsFetching());
    Click(*wizard, wxID_CANCEL);
    wizard.reset();
    EXPECT_TRUE(Pump([] { return GetRunningThreadCount() == 0; }));
    EXPECT_TRUE(m_box->asked.empty());

    // Neither cancelled wizard added a recent host or DN.
    CRecentItemsList hosts(platform::RegRoot::CurrentUser, RecentHostsKey());
    CRecentItemsList dns(platform::RegRoot::CurrentUser, RecentDNsKey());
    EXPECT_EQ(hosts.GetCount(), 0u);
    EXPECT_EQ(dns.GetCount(), 0u);
}

TEST_F(ProfileWizardTest, TypedHostsAndDNsAreOfferedInTheNextWizard)
{
    {
        // Scoped so the first wizard is destroyed before the second one opens.
        std::unique_ptr<CProfileEditorWizard> wizard = Open();
        // The host is typed with surrounding spaces; it is recorded trimmed.
        ToHostPage(*wizard, L"  ldap.example.org ", 389, L"o=lab");
        Click(*wizard, CProfileEditorWizard::kIdNext);
        Type(*wizard->GetUserPage(), CProfileEditorUserDlg::kIdcUserDN, L"cn=admin,o=lab");
        Click(*wizard, CProfileEditorWizard::kIdNext);
        Type(*wizard->GetSettingsPage(), CProfileEditorLDAPSettings::kIdcFilter, L"(cn=*)");
        // Finished on the last page: the earlier pages' inputs are kept too.
        Click(*wizard, CProfileEditorWizard::kIdFinish);
        ASSERT_EQ(wizard->GetReturnCode(), wxID_OK);
    }
    std::unique_ptr<CProfileEditorWizard> wizard = Open();
    const CProfileEditorHostDlg& host = *wizard->GetHostPage();
    // The new wizard's host page is bound to the recent lists. Hosts holds the trimmed host, DNs
    // hold both the base DN and the user DN, and filters hold the one typed filter.
    EXPECT_TRUE(host.GetRecentHosts().IsBound());
    EXPECT_TRUE(host.GetRecentDNs().IsBound());
    EXPECT_EQ(Recent(host.GetRecentHosts()), std::vector<std::wstring>{L"ldap.example.org"});
    std::vector<std::wstring> dns = Recent(host.GetRecentDNs());
    EXPECT_TRUE(Contains(dns, L"o=lab"));
    EXPECT_TRUE(Contains(dns, L"cn=admin,o=lab"));
    CRecentItemsList filters(platform::RegRoot::CurrentUser, RecentFiltersKey());
    EXPECT_EQ(Recent(filters), std::vector<std::wstring>{L"(cn=*)"});
}

TEST_F(ProfileWizardTest, TheNewProfileIsStoredAndBecomesAServerNode)
{
    // Defaults, command images and text providers are set up so the root can build its tree and
    // list items.
    GetAppConfig().SetDefaults();
    CDataObject::InitCommandImages();
    m_ui.Tree().SetTextProvider(&GetTreeItemText);
    m_ui.List().SetTextProvider(&ListColumnText);
    // The toolkit wizard port is installed here and the previous one is restored at the end.
    auto previousWizard = SetProfileWizardPort(std::make_shared<WxProfileWizard>());
    auto* root = new CRootObject;
    root->LoadChildren(LoadChildrenArg::Anew);
    ASSERT_TRUE(root->GetTreeItem());

    // The program runs the wizard modally; the user answers it.
    bool answered = false;
    // Posted before RouteCommandNew, this runs inside the wizard's modal loop. It takes the last
    // CProfileEditorWizard among the top-level windows, sets an anonymous bind so Next skips to
    // settings, unticks connect now and finishes.
    wxTheApp->CallAfter([&] {
        auto* wizard = dynamic_cast<CProfileEditorWizard*>(wxTheApp->GetTopWindow());
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* w = dynamic_cast<CProfileEditorWizard*>(window))
                wizard = w;
        ASSERT_NE(wizard, nullptr);
        ASSERT_TRUE(wizard->IsModal());
        EXPECT_EQ(wizard->GetTitle(), wxString(LoadResourceText(ids::kStrWizardCaption)));
        ToHostPage(*wizard, L"ldap.example.org", 1389, L"o=lab");
        Tick(*wizard->GetHostPage(), CProfileEditorHostDlg::kIdcAnonymous, true);
        Click(*wizard, CProfileEditorWizard::kIdNext);
        Tick(*wizard->GetSettingsPage(), CProfileEditorLDAPSettings::kIdcConnectNow, false);
        Click(*wizard, CProfileEditorWizard::kIdFinish);
        answered = true;
    });
    // RouteCommandNew returns true once the wizard has finished and the user's answers have been
    // applied.
    EXPECT_TRUE(root->RouteCommandNew());
    EXPECT_TRUE(answered);

    // One server child with the typed values; it is not bound, since connect now was unticked.
    std::vector<platform::TreeItem> servers = m_ui.Tree().GetChildren(root->GetTreeItem());
    ASSERT_EQ(servers.size(), 1u);
    auto* server = dynamic_cast<CServerObject*>(GetTreeItemObject(servers[0]));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetProfileName(), L"Lab");
    EXPECT_EQ(server->GetHostName(), L"ldap.example.org");
    EXPECT_EQ(server->GetPort(), 1389);
    EXPECT_FALSE(server->IsBound());

    // Stored: a profile read back from the settings has what was typed.
    CServerProfile stored;
    // The profile is found again from the node's key path and read back from the settings.
    ASSERT_TRUE(stored.SetIdFromString(server->GetKeyPath(false)));
    ASSERT_TRUE(stored.LoadProfile());
    EXPECT_EQ(stored.GetProfileName(), L"Lab");
    EXPECT_EQ(stored.GetHostName(), L"ldap.example.org");
    EXPECT_EQ(stored.GetPort(), 1389);
    EXPECT_EQ(stored.GetBaseDN().GetText(), "o=lab");
    EXPECT_EQ(stored.GetAnonymousBind(), 1);

    // Clears the tree and restores the previous wizard port.
    DeleteChildItems(platform::kTreeRoot);
    SetProfileWizardPort(previousWizard);
}

} // namespace
