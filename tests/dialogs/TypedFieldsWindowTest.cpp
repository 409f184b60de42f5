// What a person types into the profile wizard, the server properties, the
// favourite and password dialogs, met with keys and clicks under a window
// manager: texts that are no DN, number or filter are refused where they
// were typed, Return presses the default button, F1 and Escape reach a
// wizard whose focused button has disabled itself, and a password CRYPT
// would cut is not stored without a word. What was stored is read back by
// a fresh process; passwords are tried against the test server.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "base/Utf8.h"
#include "dialogs/favorites/CAddNewFavoriteDlg.h"
#include "dialogs/nodes/ServerPropertyPages.h"
#include "dialogs/passwords/CPasswordManagerDlg.h"
#include "dialogs/profiles/CProfileEditorHostDlg.h"
#include "dialogs/profiles/CProfileEditorLDAPSettings.h"
#include "dialogs/schema/CSchemaPropDlg.h"
#include "dialogs/profiles/CProfileEditorNameDlg.h"
#include "dialogs/profiles/CProfileEditorUserDlg.h"
#include "dialogs/profiles/CProfileEditorWizard.h"
#include "dialogs/servers/CLDAPSettingsPropertiesDlg.h"
#include "dialogs/servers/CServerPropertiesDlg.h"
#include "dialogs/servers/ServerCredentailsPropertiesDlg.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "ldap/LDAPAttributeList.h"
#include "ldap/LDAPEntry.h"
#include "model/entries/CServerObject.h"
#include "model/ports/NodePropertyPages.h"
#include "model/profiles/CFavoriteList.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ResourceText.h"
#include "schema/SchemaCache.h"
#include "schema/SchemaLoadThread.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PumpedDispatcher.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "shellwidgets/HtmlHelpProxy.h"

namespace {

const char* const kReaderFilter = "StoredProfileReader.DISABLED_PrintsTheProfile";

// The profile of that key as a fresh process of this program reads it:
// field name to text.
std::map<std::string, std::string> ReadInFreshProcess(const std::wstring& key)
{
    setenv("ARB_PROFILE_TO_READ", WideToUtf8Text(key).c_str(), 1);
    std::map<std::string, std::string> fields;
    std::string name, value;
    for (const std::string& line : testsupport::LinesOfFreshProcess(kReaderFilter))
        if (testsupport::SplitAtTab(line, name, value))
            fields[name] = value;
    unsetenv("ARB_PROFILE_TO_READ");
    return fields;
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

class TypedFieldsWindowTest : public PumpedDialogTest {
protected:
    void SetUp() override
    {
        PumpedDialogTest::SetUp();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    }
    void CloseWindows() override
    {
        help::ProgramHelp().Close();
        m_wizard.reset();
        uitest::RunFor(50);
    }

    // Shown, mapped and holding the keyboard.
    static void Settle(wxTopLevelWindow& window)
    {
        window.Raise();
        ASSERT_TRUE(uitest::RunUntil([&] { return window.IsActive() && uitest::IsMapped(window); }, 10000));
        uitest::RunFor(200);
    }
    static void ClickAt(const wxPoint& point)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(point);
        uitest::RunFor(50);
        mouse.MouseClick();
        uitest::RunFor(150);
    }
    // A click a little in from the window's left end (a combo box's text
    // part, not its button).
    static void ClickOn(wxWindow& window)
    {
        const wxRect place = window.GetScreenRect();
        ClickAt(wxPoint(place.x + std::min(place.width / 4, 30), place.y + place.height / 2));
    }
    static bool FocusIn(wxWindow& window)
    {
        return uitest::RunUntil(
            [&] {
                wxWindow* focus = wxWindow::FindFocus();
                return focus && (focus == &window || focus->GetParent() == &window);
            },
            3000);
    }
    static void Key(int code, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator().Char(code, modifiers);
        uitest::RunFor(250);
    }
    // A click into the field, its text selected and typed over.
    static void TypeInto(wxWindow& field, const char* text)
    {
        ClickOn(field);
        EXPECT_TRUE(FocusIn(field)) << "the click did not reach the field";
        Key('A', wxMOD_CONTROL);
        if (*text)
            wxUIActionSimulator().Text(text);
        else
            Key(WXK_DELETE);
        uitest::RunFor(300);
    }
    template <class T>
    static T& Control(wxWindow& parent, int id)
    {
        T* control = dynamic_cast<T*>(parent.FindWindow(id));
        if (!control)
            throw std::runtime_error("no control " + std::to_string(id));
        return *control;
    }
    // The last message box's text, and how many came.
    std::wstring LastMessage()
    {
        const auto& asked = m_shell.MessageBox().asked;
        return asked.empty() ? std::wstring() : asked.back().text;
    }
    size_t Messages() { return m_shell.MessageBox().asked.size(); }

    CProfileEditorWizard& OpenWizard()
    {
        m_wizard = std::make_unique<CProfileEditorWizard>(LoadResourceText(ids::kStrWizardCaption), nullptr);
        m_wizard->Show();
        Settle(*m_wizard);
        return *m_wizard;
    }
    bool OnPage(int index)
    {
        return uitest::RunUntil([&] { return m_wizard->GetActiveIndex() == index; }, 3000);
    }
    // The name typed and Next clicked: the host page.
    void ToHostPage()
    {
        TypeInto(Control<wxTextCtrl>(*m_wizard->GetNamePage(), CProfileEditorNameDlg::kIdcName), "Lab");
        ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdNext));
        ASSERT_TRUE(OnPage(CProfileEditorWizard::kHostPage));
    }
    // The wizard finished, its profile saved as its creator saves it: the key.
    std::wstring FinishAndSave()
    {
        ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdFinish));
        EXPECT_TRUE(uitest::RunUntil([&] { return !m_wizard->IsShown(); }, 3000));
        EXPECT_EQ(m_wizard->GetReturnCode(), wxID_OK);
        std::unique_ptr<CServerProfile> profile = m_wizard->ReleaseProfile();
        m_wizard.reset();
        EXPECT_TRUE(profile && profile->SaveProfile());
        return profile ? profile->GetKeyPath(false) : std::wstring();
    }

    std::unique_ptr<CProfileEditorWizard> m_wizard;
    platform::HeadlessShell m_shell;
};

// Base DN "this is not a dn" and User DN "admin" are refused on their own
// pages with a message naming the field; the port takes no letters and is
// judged before the base DN below it; the last page refuses a filter the
// library cannot read and a limit out of range; what is stored is what was
// typed.
TEST_F(TypedFieldsWindowTest, TheWizardRefusesTextsThatAreNoDNOnTheirPagesAndThePortTakesDigitsOnly)
{
    OpenWizard();
    ToHostPage();
    CProfileEditorHostDlg& hostPage = *m_wizard->GetHostPage();
    auto& host = Control<wxTextCtrl>(hostPage, CProfileEditorHostDlg::kIdcHost);
    auto& port = Control<wxTextCtrl>(hostPage, CProfileEditorHostDlg::kIdcPort);
    auto& baseDN = Control<wxComboBox>(hostPage, CProfileEditorHostDlg::kIdcBaseDN);
    TypeInto(host, "127.0.0.1");
    TypeInto(port, "13x8y9");
    EXPECT_EQ(port.GetValue(), "1389") << "the port took letters";

    // An empty port and a base DN that is not one: the port is said first.
    TypeInto(port, "");
    TypeInto(baseDN, "this is not a dn");
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdNext));
    ASSERT_EQ(Messages(), 1u);
    EXPECT_TRUE(Contains(LastMessage(), L"port")) << WideToUtf8Text(LastMessage());
    EXPECT_TRUE(FocusIn(port));
    EXPECT_EQ(m_wizard->GetActiveIndex(), CProfileEditorWizard::kHostPage);

    TypeInto(port, "1389");
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdNext));
    ASSERT_EQ(Messages(), 2u) << "no word about the base DN";
    EXPECT_TRUE(Contains(LastMessage(), L"Base DN")) << WideToUtf8Text(LastMessage());
    EXPECT_TRUE(Contains(LastMessage(), L"this is not a dn")) << WideToUtf8Text(LastMessage());
    EXPECT_EQ(m_wizard->GetActiveIndex(), CProfileEditorWizard::kHostPage);
    EXPECT_TRUE(FocusIn(baseDN));
    uitest::Screenshot(*m_wizard, "typed-fields-wizard-base-dn");

    TypeInto(baseDN, "o=lab");
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdNext));
    ASSERT_TRUE(OnPage(CProfileEditorWizard::kUserPage));
    CProfileEditorUserDlg& userPage = *m_wizard->GetUserPage();
    auto& userDN = Control<wxTextCtrl>(userPage, CProfileEditorUserDlg::kIdcUserDN);
    TypeInto(userDN, "admin");
    TypeInto(Control<wxTextCtrl>(userPage, CProfileEditorUserDlg::kIdcPassword), "secret");
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdNext));
    ASSERT_EQ(Messages(), 3u) << "no word about the user DN";
    EXPECT_TRUE(Contains(LastMessage(), L"User DN")) << WideToUtf8Text(LastMessage());
    EXPECT_TRUE(Contains(LastMessage(), L"admin")) << WideToUtf8Text(LastMessage());
    EXPECT_EQ(m_wizard->GetActiveIndex(), CProfileEditorWizard::kUserPage);
    EXPECT_TRUE(FocusIn(userDN));
    // Finish on the page refuses it too.
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdFinish));
    EXPECT_EQ(Messages(), 4u);
    EXPECT_TRUE(m_wizard->IsShown());

    TypeInto(userDN, "cn=admin,o=lab");
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdNext));
    ASSERT_TRUE(OnPage(CProfileEditorWizard::kSettingsPage));

    // The last page: a filter the library cannot read, then a size limit
    // beyond what the protocol's integers hold, in the order of the page.
    CProfileEditorLDAPSettings& settings = *m_wizard->GetSettingsPage();
    auto& filter = Control<wxTextCtrl>(settings, CProfileEditorLDAPSettings::kIdcFilter);
    auto& sizeLimit = Control<wxTextCtrl>(settings, CProfileEditorLDAPSettings::kIdcSizeLimit);
    TypeInto(filter, "(cn=smith");
    TypeInto(sizeLimit, "3000000000");
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdFinish));
    ASSERT_EQ(Messages(), 5u) << "no word about the filter";
    EXPECT_TRUE(Contains(LastMessage(), L"(cn=smith")) << WideToUtf8Text(LastMessage());
    EXPECT_TRUE(m_wizard->IsShown());
    EXPECT_TRUE(FocusIn(filter));
    TypeInto(filter, "(cn=*)");
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdFinish));
    ASSERT_EQ(Messages(), 6u) << "no word about the size limit";
    EXPECT_TRUE(Contains(LastMessage(), L"integer")) << WideToUtf8Text(LastMessage());
    EXPECT_TRUE(m_wizard->IsShown());
    EXPECT_TRUE(FocusIn(sizeLimit));
    TypeInto(sizeLimit, "500");
    const std::wstring key = FinishAndSave();
    EXPECT_EQ(Messages(), 6u);

    const auto stored = ReadInFreshProcess(key);
    EXPECT_EQ(stored.count("host") ? stored.at("host") : "", "127.0.0.1");
    EXPECT_EQ(stored.count("port") ? stored.at("port") : "", "1389");
    EXPECT_EQ(stored.count("base") ? stored.at("base") : "", "o=lab");
    EXPECT_EQ(stored.count("user") ? stored.at("user") : "", "cn=admin,o=lab");
    EXPECT_EQ(stored.count("filter") ? stored.at("filter") : "", "(cn=*)");
    EXPECT_EQ(stored.count("size") ? stored.at("size") : "", "500");
}

// The server properties refuse what their data exchange should: a port of
// 0 or letters, a base or user DN that is no DN, a time limit that is no
// number, a negative size limit and a filter the library cannot read, each
// with a message, the sheet open on the page of the field. Then OK stores
// what was typed.
TEST_F(TypedFieldsWindowTest, TheServerPropertiesRefuseNumbersAndFiltersTheirDataExchangeCannotTake)
{
    CServerProfile stored;
    stored.SetProfileName(L"Lab");
    stored.SetHostName(L"ldap.example");
    stored.SetPort(389);
    stored.SetBaseDN(arbldap::LDAPDN("o=lab"));
    stored.SetUserDN(arbldap::LDAPDN("cn=admin,o=lab"));
    stored.SetFilter("(objectClass=*)");
    stored.GetOptions().SetTimeLimit(30);
    stored.GetOptions().SetSizeLimit(1000);
    ASSERT_TRUE(stored.SaveProfile());
    CServerObject server(stored);

    CCommonPropertySheet sheet(nullptr, "Server Properties");
    for (auto kind : {NodeDetailsPage::Server, NodeDetailsPage::ServerCredentials, NodeDetailsPage::LDAPSettings}) {
        wxString title;
        wxWindow* page = MakeNodeDetailsPage(sheet.GetBook(), NodeDetailsPage(kind, &server), title);
        ASSERT_TRUE(page);
        sheet.AddPage(page, title);
    }
    sheet.LayoutDialog();
    auto& book = *dynamic_cast<wxBookCtrlBase*>(sheet.GetBook());

    bool ran = false;
    uitest::WhenShown<CCommonPropertySheet>([&](CCommonPropertySheet& shown) {
        ran = true;
        Settle(shown);
        wxWindow& ok = *shown.FindWindow(wxID_OK);
        struct Case {
            const char* what;
            int page;
            int field;
            const char* typed;
            const wchar_t* said; // a part of the message
        };
        const Case cases[] = {
            {"port 0", 0, kIdcPort, "0", L"between 1 and 65535"},
            {"port with letters", 0, kIdcPort, "38x9", L"integer"},
            {"port too high", 0, kIdcPort, "65536", L"between 1 and 65535"},
            {"base DN that is no DN", 0, kIdcBaseDN, "this is not a dn", L"Base DN"},
            {"user DN that is no DN", 1, kIdcUserDN, "admin", L"User DN"},
            {"time limit with letters", 2, kIdcTimeLimit, "abc", L"integer"},
            {"negative size limit", 2, kIdcSizeLimit, "-5", L"between 0 and"},
            {"unreadable filter", 2, kIdcFilter, "(cn=smith", L"(cn=smith"},
            {"filter without parentheses closed", 2, kIdcFilter, "(&(cn=a)", L"(&(cn=a)"},
        };
        const std::map<int, const char*> good = {
            {kIdcPort, "1389"},    {kIdcBaseDN, "ou=people,o=lab"}, {kIdcUserDN, "cn=reader,o=lab"},
            {kIdcTimeLimit, "60"}, {kIdcSizeLimit, "500"},          {kIdcFilter, "(cn=*)"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (book.GetSelection() != c.page) {
                EXPECT_TRUE(uitest::ClickTab(book, c.page));
            }
            ASSERT_EQ(book.GetSelection(), c.page);
            wxWindow& field = *shown.FindWindow(c.field);
            TypeInto(field, c.typed);
            const size_t before = Messages();
            ClickOn(ok);
            EXPECT_EQ(Messages(), before + 1) << "no message";
            EXPECT_TRUE(Contains(LastMessage(), c.said)) << WideToUtf8Text(LastMessage());
            EXPECT_TRUE(shown.IsShown()) << "the sheet closed";
            EXPECT_EQ(book.GetSelection(), c.page) << "the sheet left the page";
            EXPECT_TRUE(FocusIn(field)) << "the focus is not on the field";
            TypeInto(field, good.at(c.field));
            EXPECT_EQ(dynamic_cast<wxTextCtrl&>(field).GetValue(), good.at(c.field)) << "after typing";
        }
        for (const auto& [id, text] : good)
            EXPECT_EQ(dynamic_cast<wxTextCtrl*>(shown.FindWindow(id))->GetValue(), text) << id;
        uitest::Screenshot(shown, "typed-fields-server-settings");
        const size_t before = Messages();
        ClickOn(ok);
        EXPECT_EQ(Messages(), before) << WideToUtf8Text(LastMessage());
        if (shown.IsModal())
            shown.EndModal(wxID_CANCEL);
    });
    sheet.ShowModal();
    ASSERT_TRUE(ran);

    const auto read = ReadInFreshProcess(server.GetKeyPath(false));
    EXPECT_EQ(read.count("port") ? read.at("port") : "", "1389");
    EXPECT_EQ(read.count("base") ? read.at("base") : "", "ou=people,o=lab");
    EXPECT_EQ(read.count("user") ? read.at("user") : "", "cn=reader,o=lab");
    EXPECT_EQ(read.count("time") ? read.at("time") : "", "60");
    EXPECT_EQ(read.count("size") ? read.at("size") : "", "500");
    EXPECT_EQ(read.count("filter") ? read.at("filter") : "", "(cn=*)");
}

// Return in the wizard's host and user DN fields goes to the field, whose
// completion takes it: without a proposal the wizard stays where it is. In
// the base DN field it presses the default button (Next).
TEST_F(TypedFieldsWindowTest, ReturnInTheHostAndUserDNStaysButInTheBaseDNPressesNext)
{
    OpenWizard();
    ToHostPage();
    CProfileEditorHostDlg& hostPage = *m_wizard->GetHostPage();
    auto& host = Control<wxTextCtrl>(hostPage, CProfileEditorHostDlg::kIdcHost);
    auto& baseDN = Control<wxComboBox>(hostPage, CProfileEditorHostDlg::kIdcBaseDN);
    TypeInto(baseDN, "o=lab");
    TypeInto(host, "127.0.0.1");
    Key(WXK_RETURN);
    uitest::RunFor(500);
    EXPECT_TRUE(OnPage(CProfileEditorWizard::kHostPage)) << "Return in the host field";

    if (m_wizard->GetActiveIndex() != CProfileEditorWizard::kHostPage)
        ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdBack));
    ASSERT_TRUE(OnPage(CProfileEditorWizard::kHostPage));
    ClickOn(baseDN);
    Key(WXK_END);
    Key(WXK_RETURN);
    EXPECT_TRUE(OnPage(CProfileEditorWizard::kUserPage)) << "Return in the base DN field";

    if (m_wizard->GetActiveIndex() != CProfileEditorWizard::kUserPage)
        ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdNext));
    ASSERT_TRUE(OnPage(CProfileEditorWizard::kUserPage));
    TypeInto(Control<wxTextCtrl>(*m_wizard->GetUserPage(), CProfileEditorUserDlg::kIdcUserDN), "cn=admin,o=lab");
    Key(WXK_RETURN);
    uitest::RunFor(500);
    EXPECT_TRUE(OnPage(CProfileEditorWizard::kUserPage)) << "Return in the user DN field";
    EXPECT_EQ(Messages(), 0u) << WideToUtf8Text(LastMessage());
}

// Return in the DN field of Add Favorite and of Edit Favorite presses OK.
TEST_F(TypedFieldsWindowTest, ReturnInTheFavoriteDialogsDNFieldPressesOk)
{
    CFavoriteList favorites;
    struct Case {
        const wchar_t* caption;
        const wchar_t* name;
        const wchar_t* dn;
    };
    for (const Case& c : {Case{L"Add Favorite", L"", L""}, Case{L"Edit Favorite", L"People", L"ou=people,o=lab"}}) {
        SCOPED_TRACE(WideToUtf8Text(c.caption));
        CAddNewFavoriteDlg dialog(favorites, std::wstring(), c.caption, nullptr);
        dialog.m_name = c.name;
        dialog.m_dn = c.dn;
        bool ran = false;
        uitest::WhenShown<CAddNewFavoriteDlg>([&](CAddNewFavoriteDlg& shown) {
            ran = true;
            Settle(shown);
            TypeInto(Control<wxTextCtrl>(shown, CAddNewFavoriteDlg::kIdcName), "Groups");
            TypeInto(Control<wxTextCtrl>(shown, CAddNewFavoriteDlg::kIdcDN), "ou=groups,o=lab");
            Key(WXK_RETURN);
            const bool closed = uitest::RunUntil([&] { return !shown.IsShown(); }, 3000);
            EXPECT_TRUE(closed) << "Return in the DN field did not press OK";
            if (!closed)
                shown.EndModal(wxID_CANCEL);
        });
        const int result = dialog.DoModal();
        ASSERT_TRUE(ran);
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.m_name, L"Groups");
        EXPECT_EQ(dialog.m_dn, L"ou=groups,o=lab");
    }
}

// On the wizard's last page after a click on Next, which disables itself
// under the focus, F1 opens the help and Escape cancels the wizard.
TEST_F(TypedFieldsWindowTest, F1AndEscapeReachTheWizardAfterNextDisabledItself)
{
    OpenWizard();
    ToHostPage();
    CProfileEditorHostDlg& hostPage = *m_wizard->GetHostPage();
    TypeInto(Control<wxComboBox>(hostPage, CProfileEditorHostDlg::kIdcBaseDN), "o=lab");
    TypeInto(Control<wxTextCtrl>(hostPage, CProfileEditorHostDlg::kIdcHost), "127.0.0.1");
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdNext));
    ASSERT_TRUE(OnPage(CProfileEditorWizard::kUserPage));
    ClickOn(*m_wizard->FindWindow(CProfileEditorWizard::kIdNext));
    ASSERT_TRUE(OnPage(CProfileEditorWizard::kSettingsPage));
    EXPECT_FALSE(m_wizard->FindWindow(CProfileEditorWizard::kIdNext)->IsEnabled());

    Key(WXK_F1);
    wxWindow* helpWindow = nullptr;
    EXPECT_TRUE(uitest::RunUntil(
        [&] {
            helpWindow = help::ProgramHelp().GetHelpWindow();
            return helpWindow && helpWindow->IsShown();
        },
        5000))
        << "F1 opened no help";
    help::ProgramHelp().Close();
    uitest::RunFor(200);
    Settle(*m_wizard);

    Key(WXK_ESCAPE);
    EXPECT_TRUE(uitest::RunUntil([&] { return !m_wizard->IsShown(); }, 3000)) << "Escape did not cancel the wizard";
    EXPECT_EQ(m_wizard->GetReturnCode(), wxID_CANCEL);
}

// Closes the help window once it shows (help asked from a modal dialog
// runs modally over it) and remembers that it did.
class HelpCloser : public wxTimer {
public:
    HelpCloser() { Start(50); }
    ~HelpCloser() override { Stop(); }
    void Notify() override
    {
        wxWindow* window = help::ProgramHelp().GetHelpWindow();
        if (window && window->IsShown()) {
            shown = true;
            help::ProgramHelp().Close();
        }
    }
    bool shown = false;
};

// Refresh Schema disables itself under the focus; F1 then still opens the
// help and Escape still closes the sheet.
TEST_F(TypedFieldsWindowTest, F1AndEscapeReachTheSheetAfterRefreshSchemaDisabledItself)
{
    // Refresh marks the schema in the cache the whole program shares: the
    // server no other window test reads the schema of.
    InstallSchemaLoadJobStarter();
    struct StarterReset {
        ~StarterReset() { CLDAPSchema::SetLoadJobStarter(nullptr); }
    } starterReset;
    arbldap::LDAPConnectionPtr connection = live::Open(live::SecondServer().Port());
    RefPtr<CLDAPSchema> schema = GetSchemaCache()->GetSchemaForHost(connection.get());
    ASSERT_TRUE(WaitForAllThreads(std::chrono::seconds(30)));
    CCommonPropertySheet sheet(nullptr, "Server Properties");
    auto* page = new CSchemaPropDlg(connection.get());
    ASSERT_TRUE(page->Create(sheet.GetBook()));
    sheet.AddPage(page, CSchemaPropDlg::GetPageTitle());
    sheet.LayoutDialog();

    bool ran = false, helped = false, closed = false;
    uitest::WhenShown<CCommonPropertySheet>([&](CCommonPropertySheet& shown) {
        ran = true;
        Settle(shown);
        wxWindow& refresh = *shown.FindWindow(kIdcSchemaPageRefresh);
        ASSERT_TRUE(refresh.IsShown());
        ClickOn(refresh);
        ASSERT_TRUE(uitest::RunUntil([&] { return !refresh.IsEnabled(); }, 3000));
        {
            HelpCloser closer;
            Key(WXK_F1);
            uitest::RunUntil([&] { return closer.shown; }, 5000);
            helped = closer.shown;
        }
        uitest::RunFor(200);
        Settle(shown);
        Key(WXK_ESCAPE);
        closed = uitest::RunUntil([&] { return !shown.IsShown(); }, 3000);
        if (!closed)
            shown.EndModal(wxID_OK);
    });
    const int result = sheet.ShowModal();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(helped) << "F1 opened no help";
    EXPECT_TRUE(closed) << "Escape did not close the sheet";
    EXPECT_EQ(result, wxID_CANCEL);
}

// CRYPT keeps 8 characters: a longer password brings a message naming the
// limit; "choose another scheme" keeps the dialog open, and the value then
// stored binds only with the whole password. Answered no, CRYPT is kept.
TEST_F(TypedFieldsWindowTest, ALongPasswordInCryptIsStoredOnlyOnceThePersonKnowsOfTheLimit)
{
    constexpr int kPassword = 1047, kConfirm = 1154, kHash = 1332, kCrypt = 1158, kSaltedSha = 1159;
    struct Case {
        const char* what;
        const char* password;
        bool warned;
        int answer;         // to the warning
        const char* prefix; // of the value stored
    };
    const Case cases[] = {
        {"choose another", "LongPassword123", true, platform::kIdYes, "{SSHA}"},
        {"keep crypt", "LongPassword123", true, platform::kIdNo, "{CRYPT}"},
        {"eight characters", "Password", false, 0, "{CRYPT}"},
    };
    RefPtr<arbldap::LDAPSyncConnection> admin = live::OpenAdmin();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = Messages();
        if (c.warned)
            m_shell.MessageBox().Answer(c.answer);
        CPasswordManagerDlg dialog(std::wstring(), "userPassword", nullptr);
        bool ran = false;
        uitest::WhenShown<CPasswordManagerDlg>([&](CPasswordManagerDlg& shown) {
            ran = true;
            Settle(shown);
            auto& hash = Control<wxCheckBox>(shown, kHash);
            if (!hash.GetValue())
                ClickOn(hash);
            TypeInto(Control<wxTextCtrl>(shown, kPassword), c.password);
            TypeInto(Control<wxTextCtrl>(shown, kConfirm), c.password);
            ClickOn(Control<wxRadioButton>(shown, kCrypt));
            EXPECT_TRUE(Control<wxRadioButton>(shown, kCrypt).GetValue());
            ClickOn(*shown.FindWindow(wxID_OK));
            if (c.warned && c.answer == platform::kIdYes) {
                EXPECT_TRUE(shown.IsShown()) << "the dialog closed";
                ClickOn(Control<wxRadioButton>(shown, kSaltedSha));
                ClickOn(*shown.FindWindow(wxID_OK));
            }
            const bool closed = uitest::RunUntil([&] { return !shown.IsShown(); }, 3000);
            if (!closed)
                shown.EndModal(wxID_CANCEL);
        });
        ASSERT_EQ(dialog.ShowModal(), wxID_OK);
        ASSERT_TRUE(ran);
        EXPECT_EQ(Messages(), before + (c.warned ? 1 : 0));
        if (c.warned && Messages() > before) {
            EXPECT_TRUE(Contains(LastMessage(), L"CRYPT")) << WideToUtf8Text(LastMessage());
            EXPECT_TRUE(Contains(LastMessage(), L"8 characters")) << WideToUtf8Text(LastMessage());
        }
        const std::string value = WideToUtf8Text(dialog.GetResult());
        EXPECT_EQ(value.rfind(c.prefix, 0), 0u) << value;

        const std::string cn = "typed" + std::to_string(getpid()) + "-" + std::to_string(++n);
        const std::string dn = "cn=" + cn + "," + live::kScratch;
        auto* attributes = new arbldap::LDAPAttributeList;
        attributes->AddValue("objectClass", "person");
        attributes->AddValue("cn", cn);
        attributes->AddValue("sn", "typed");
        attributes->AddValue("userPassword", value);
        admin->Add(arbldap::LDAPEntry(dn, attributes));
        EXPECT_EQ(live::BindResultCode(dn, c.password), 0);
        const std::string sameStart = std::string(c.password).substr(0, 8) + "XYZ";
        // Only the kept CRYPT value, which the person chose knowing, takes the cut password.
        EXPECT_EQ(live::BindResultCode(dn, sameStart), std::string(c.prefix) == "{SSHA}" ? 49 : 0);
    }
}

// Prints the profile named by ARB_PROFILE_TO_READ as a fresh process reads it.
TEST(StoredProfileReader, DISABLED_PrintsTheProfile)
{
    const char* key = getenv("ARB_PROFILE_TO_READ");
    ASSERT_NE(key, nullptr);
    CServerProfile profile;
    ASSERT_TRUE(profile.SetIdFromString(Utf8ToWideString(key)));
    ASSERT_TRUE(profile.LoadProfile());
    printf("host\t%s\n", WideToUtf8Text(profile.GetHostName()).c_str());
    printf("port\t%d\n", profile.GetPort());
    printf("base\t%s\n", profile.GetBaseDN().GetText().c_str());
    printf("user\t%s\n", profile.GetUserDN().GetText().c_str());
    printf("filter\t%s\n", profile.GetFilter().c_str());
    printf("time\t%d\n", profile.GetOptions().GetTimeLimit());
    printf("size\t%d\n", profile.GetOptions().GetSizeLimit());
    fflush(stdout);
}

} // namespace
