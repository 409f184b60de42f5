// Fields that would store something else than what was typed, met with a
// person's keys and clicks under a window manager: a monitor DN that is no
// DN, an empty size or time limit in the profile wizard, and a favourite's
// DN that is no DN. Each is refused where it was typed with a message that
// names the field; what was stored is read back by a fresh process.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <wx/bookctrl.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "base/Utf8.h"
#include "dialogs/favorites/CAddNewFavoriteDlg.h"
#include "dialogs/favorites/CCreateFavoriteDlg.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "dialogs/nodes/ServerPropertyPages.h"
#include "dialogs/profiles/CProfileEditorHostDlg.h"
#include "dialogs/profiles/CProfileEditorLDAPSettings.h"
#include "dialogs/profiles/CProfileEditorNameDlg.h"
#include "dialogs/profiles/CProfileEditorWizard.h"
#include "dialogs/servers/CServerMonitorPropertiesPage.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "ids/StringIds.h"
#include "model/entries/CServerObject.h"
#include "model/ports/NodePropertyPages.h"
#include "model/profiles/CFavoriteList.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ResourceText.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/PumpedDispatcher.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

const char* const kReaderFilter = "RefusedFieldsStoredProfile.DISABLED_PrintsTheProfile";

// The profile of that key as a fresh process of this program reads it:
// field name to text.
std::map<std::string, std::string> ReadInFreshProcess(const std::wstring& key)
{
    setenv("ARB_REFUSED_PROFILE_TO_READ", WideToUtf8Text(key).c_str(), 1);
    std::map<std::string, std::string> fields;
    std::string name, value;
    for (const std::string& line : testsupport::LinesOfFreshProcess(kReaderFilter))
        if (testsupport::SplitAtTab(line, name, value))
            fields[name] = value;
    unsetenv("ARB_REFUSED_PROFILE_TO_READ");
    return fields;
}

std::string Field(const std::map<std::string, std::string>& fields, const std::string& name)
{
    auto found = fields.find(name);
    return found == fields.end() ? "(none)" : found->second;
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

class RefusedFieldsWindowTest : public PumpedDialogTest {
protected:
    void SetUp() override
    {
        PumpedDialogTest::SetUp();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    }
    void CloseWindows() override
    {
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
    static bool FocusIn(wxWindow& window)
    {
        return uitest::RunUntil(
            [&] {
                wxWindow* focus = wxWindow::FindFocus();
                return focus && (focus == &window || focus->GetParent() == &window);
            },
            3000);
    }
    template <class T>
    static T& Control(wxWindow& parent, int id)
    {
        T* control = dynamic_cast<T*>(parent.FindWindow(id));
        if (!control)
            throw std::runtime_error("no control " + std::to_string(id));
        return *control;
    }
    std::wstring LastMessage()
    {
        const auto& asked = m_shell.MessageBox().asked;
        return asked.empty() ? std::wstring() : asked.back().text;
    }
    size_t Messages() { return m_shell.MessageBox().asked.size(); }

    std::unique_ptr<CProfileEditorWizard> m_wizard;
    platform::HeadlessShell m_shell;
};

// Server Properties > Server Monitor: "not a dn" typed, Apply and OK each
// bring the message that names the field and the text, and leave the sheet
// open on the page with the focus in the field; the stored monitor DN stays.
TEST_F(RefusedFieldsWindowTest, TheServerMonitorPageRefusesAMonitorDNThatIsNoDN)
{
    CServerProfile stored;
    stored.SetProfileName(L"Monitored");
    stored.SetHostName(L"127.0.0.1");
    stored.SetPort(live::MainServer().Port());
    stored.SetMonitorDN(arbldap::LDAPDN("cn=monitor"));
    ASSERT_TRUE(stored.SaveProfile());
    CServerObject server(stored);

    CCommonPropertySheet sheet(nullptr, "Server Properties");
    CServerMonitorPropertiesPage* monitor = nullptr;
    for (auto kind : {NodeDetailsPage::Server, NodeDetailsPage::ServerMonitor}) {
        wxString title;
        wxWindow* page = MakeNodeDetailsPage(sheet.GetBook(), NodeDetailsPage(kind, &server), title);
        ASSERT_TRUE(page);
        sheet.AddPage(page, title);
        if (kind == NodeDetailsPage::ServerMonitor)
            monitor = dynamic_cast<CServerMonitorPropertiesPage*>(page);
    }
    ASSERT_TRUE(monitor);
    sheet.LayoutDialog();
    auto& book = *dynamic_cast<wxBookCtrlBase*>(sheet.GetBook());

    bool ran = false;
    uitest::WhenShown<CCommonPropertySheet>([&](CCommonPropertySheet& shown) {
        ran = true;
        Settle(shown);
        ASSERT_TRUE(uitest::ClickTab(book, 1));
        // The page reads the monitor entry as it comes up.
        ASSERT_TRUE(uitest::RunUntil([&] { return !monitor->GetWaitPopup() && monitor->GetList()->GetItemCount() > 0; },
                                     20000));
        Settle(shown);
        const size_t readMessages = Messages();
        wxTextCtrl& dn = *monitor->GetMonitorDNEdit();
        struct Case {
            const char* what;
            int button;
        };
        for (const Case& c : {Case{"Apply", wxID_APPLY}, Case{"OK", wxID_OK}}) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(uitest::TypeInto(dn, "not a dn"));
            const size_t before = Messages();
            ASSERT_TRUE(uitest::ClickWithMouse(*shown.FindWindow(c.button)));
            EXPECT_EQ(Messages(), before + 1) << "no message";
            EXPECT_TRUE(Contains(LastMessage(), L"Monitor DN")) << WideToUtf8Text(LastMessage());
            EXPECT_TRUE(Contains(LastMessage(), L"\"not a dn\"")) << WideToUtf8Text(LastMessage());
            EXPECT_TRUE(shown.IsShown()) << "the sheet closed";
            EXPECT_EQ(book.GetSelection(), 1) << "the sheet left the page";
            EXPECT_TRUE(FocusIn(dn)) << "the focus is not on the field";
            EXPECT_EQ(dn.GetValue(), "not a dn");
        }
        uitest::Screenshot(shown, "refused-monitor-dn");
        EXPECT_EQ(Messages(), readMessages + 2);
        if (shown.IsShown())
            uitest::ClickWithMouse(*shown.FindWindow(wxID_CANCEL));
        if (!uitest::RunUntil([&] { return !shown.IsShown(); }, 3000))
            shown.EndModal(wxID_CANCEL);
    });
    sheet.ShowModal();
    ASSERT_TRUE(ran);

    EXPECT_EQ(Field(ReadInFreshProcess(server.GetKeyPath(false)), "monitor"), "cn=monitor");
}

// The wizard's last page: an empty size limit, then an empty time limit,
// are refused on Finish with the message the server's settings page gives,
// the focus in the field; the numbers then typed are what is stored.
TEST_F(RefusedFieldsWindowTest, TheWizardRefusesAnEmptySizeOrTimeLimit)
{
    m_wizard = std::make_unique<CProfileEditorWizard>(LoadResourceText(ids::kStrWizardCaption), nullptr);
    m_wizard->Show();
    Settle(*m_wizard);
    wxWindow& next = *m_wizard->FindWindow(CProfileEditorWizard::kIdNext);
    wxWindow& finish = *m_wizard->FindWindow(CProfileEditorWizard::kIdFinish);
    auto onPage = [&](int index) {
        return uitest::RunUntil([&] { return m_wizard->GetActiveIndex() == index; }, 3000);
    };
    ASSERT_TRUE(
        uitest::TypeInto(Control<wxTextCtrl>(*m_wizard->GetNamePage(), CProfileEditorNameDlg::kIdcName), "Limits"));
    ASSERT_TRUE(uitest::ClickWithMouse(next));
    ASSERT_TRUE(onPage(CProfileEditorWizard::kHostPage));
    CProfileEditorHostDlg& host = *m_wizard->GetHostPage();
    ASSERT_TRUE(uitest::TypeInto(Control<wxTextCtrl>(host, CProfileEditorHostDlg::kIdcHost), "127.0.0.1"));
    ASSERT_TRUE(uitest::TypeInto(Control<wxComboBox>(host, CProfileEditorHostDlg::kIdcBaseDN), "o=lab"));
    ASSERT_TRUE(uitest::ClickWithMouse(next));
    ASSERT_TRUE(onPage(CProfileEditorWizard::kUserPage));
    ASSERT_TRUE(uitest::ClickWithMouse(next));
    ASSERT_TRUE(onPage(CProfileEditorWizard::kSettingsPage));

    CProfileEditorLDAPSettings& settings = *m_wizard->GetSettingsPage();
    struct Case {
        const char* what;
        int field;
        const char* then; // typed after the refusal
    };
    for (const Case& c : {Case{"size limit", CProfileEditorLDAPSettings::kIdcSizeLimit, "250"},
                          Case{"time limit", CProfileEditorLDAPSettings::kIdcTimeLimit, "15"}}) {
        SCOPED_TRACE(c.what);
        auto& field = Control<wxTextCtrl>(settings, c.field);
        ASSERT_TRUE(uitest::TypeInto(field, ""));
        const size_t before = Messages();
        ASSERT_TRUE(uitest::ClickWithMouse(finish));
        EXPECT_EQ(Messages(), before + 1) << "no message";
        EXPECT_EQ(LastMessage(), L"Please enter an integer.");
        ASSERT_TRUE(m_wizard->IsShown()) << "the wizard finished";
        EXPECT_EQ(m_wizard->GetActiveIndex(), CProfileEditorWizard::kSettingsPage);
        EXPECT_TRUE(FocusIn(field)) << "the focus is not on the field";
        ASSERT_TRUE(uitest::TypeInto(field, c.then));
    }
    const size_t before = Messages();
    ASSERT_TRUE(uitest::ClickWithMouse(finish));
    ASSERT_TRUE(uitest::RunUntil([&] { return !m_wizard->IsShown(); }, 3000)) << WideToUtf8Text(LastMessage());
    EXPECT_EQ(Messages(), before);
    // Saved as the wizard's creator saves it.
    std::unique_ptr<CServerProfile> profile = m_wizard->ReleaseProfile();
    m_wizard.reset();
    ASSERT_TRUE(profile && profile->SaveProfile());

    const auto read = ReadInFreshProcess(profile->GetKeyPath(false));
    EXPECT_EQ(Field(read, "size"), "250");
    EXPECT_EQ(Field(read, "time"), "15");
}

// A favourite's DN that is no DN, in the new-favourite dialog the manager
// opens and in the one the server opens on an entry: the message names the
// field and what was typed.
TEST_F(RefusedFieldsWindowTest, TheFavouritesNotADNMessageNamesTheFieldAndTheText)
{
    CFavoriteList favorites;
    auto refuse = [&](wxDialog& shown, int nameId, int dnId) {
        Settle(dynamic_cast<wxTopLevelWindow&>(shown));
        ASSERT_TRUE(uitest::TypeInto(Control<wxTextCtrl>(shown, nameId), "Grace"));
        auto& dn = Control<wxTextCtrl>(shown, dnId);
        ASSERT_TRUE(uitest::TypeInto(dn, "grace"));
        const size_t before = Messages();
        ASSERT_TRUE(uitest::ClickWithMouse(*shown.FindWindow(wxID_OK)));
        EXPECT_EQ(Messages(), before + 1) << "no message";
        EXPECT_TRUE(Contains(LastMessage(), L"DN of the favorite")) << WideToUtf8Text(LastMessage());
        EXPECT_TRUE(Contains(LastMessage(), L"\"grace\"")) << WideToUtf8Text(LastMessage());
        EXPECT_TRUE(shown.IsShown()) << "the dialog closed";
        EXPECT_TRUE(FocusIn(dn)) << "the focus is not on the field";
        uitest::ClickWithMouse(*shown.FindWindow(wxID_CANCEL));
        if (!uitest::RunUntil([&] { return !shown.IsShown(); }, 3000))
            shown.EndModal(wxID_CANCEL);
    };
    {
        SCOPED_TRACE("Add Favorite");
        bool ran = false;
        uitest::WhenShown<CAddNewFavoriteDlg>([&](CAddNewFavoriteDlg& shown) {
            ran = true;
            refuse(shown, CAddNewFavoriteDlg::kIdcName, CAddNewFavoriteDlg::kIdcDN);
        });
        CAddNewFavoriteDlg dialog(favorites, std::wstring(), L"Add Favorite", nullptr);
        EXPECT_EQ(dialog.DoModal(), wxID_CANCEL);
        EXPECT_TRUE(ran);
    }
    {
        SCOPED_TRACE("the entry as a favourite");
        bool ran = false;
        uitest::WhenShown<CCreateFavoriteDlg>([&](CCreateFavoriteDlg& shown) {
            ran = true;
            refuse(shown, CCreateFavoriteDlg::kIdcName, CCreateFavoriteDlg::kIdcDN);
        });
        WxNodeDialogs dialogs;
        std::string name = "proposed", value = "o=lab";
        EXPECT_FALSE(dialogs.EditFavorite(favorites, name, value));
        EXPECT_TRUE(ran);
    }
}

// Prints the profile named by ARB_REFUSED_PROFILE_TO_READ as a fresh process
// reads it.
TEST(RefusedFieldsStoredProfile, DISABLED_PrintsTheProfile)
{
    const char* key = getenv("ARB_REFUSED_PROFILE_TO_READ");
    ASSERT_NE(key, nullptr);
    CServerProfile profile;
    ASSERT_TRUE(profile.SetIdFromString(Utf8ToWideString(key)));
    ASSERT_TRUE(profile.LoadProfile());
    printf("monitor\t%s\n", profile.GetMonitorDN().GetText().c_str());
    printf("time\t%d\n", profile.GetOptions().GetTimeLimit());
    printf("size\t%d\n", profile.GetOptions().GetSizeLimit());
    fflush(stdout);
}

} // namespace
