// The proposals shown under a text field, met with keys and clicks under a
// window manager: they never keep the focus nor eat a click, Escape closes
// only them, and what is typed after leaving a field lands where it was
// aimed. What the dialogs then record is read back by a fresh process.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/popupwin.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "base/Utf8.h"
#include "dialogs/profiles/CProfileEditorHostDlg.h"
#include "dialogs/profiles/CProfileEditorLDAPSettings.h"
#include "dialogs/profiles/CProfileEditorNameDlg.h"
#include "dialogs/profiles/CProfileEditorUserDlg.h"
#include "dialogs/profiles/CProfileEditorWizard.h"
#include "dialogs/search/CSearchDlg.h"
#include "dialogs/search/CSearchResultList.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/ResourceLibrary.h"
#include "shellcore/AutoCompletion.h"
#include "shellcore/CRecentItemsList.h"
#include "tests/support/gui/PumpedDispatcher.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/gui/UiTestSupport.h"
#include "shellwidgets/RecentItemsCompletion.h"

namespace {

const char* const kReaderFilter = "RecentItemsReader.DISABLED_PrintsTheRecordedTexts";

struct RecordedTexts {
    std::vector<std::wstring> hosts, dns, filters;
    std::vector<std::wstring> All() const
    {
        std::vector<std::wstring> all = hosts;
        all.insert(all.end(), dns.begin(), dns.end());
        all.insert(all.end(), filters.begin(), filters.end());
        return all;
    }
};

// The recent texts as a fresh process of this program reads them.
RecordedTexts ReadInFreshProcess()
{
    RecordedTexts texts;
    std::string kind, text;
    for (const std::string& line : testsupport::LinesOfFreshProcess(kReaderFilter)) {
        if (!testsupport::SplitAtTab(line, kind, text))
            continue;
        const std::wstring value = Utf8ToWideString(text);
        if (kind == "host")
            texts.hosts.push_back(value);
        if (kind == "dn")
            texts.dns.push_back(value);
        if (kind == "filter")
            texts.filters.push_back(value);
    }
    return texts;
}

bool Holds(const std::vector<std::wstring>& texts, const std::wstring& part)
{
    for (const std::wstring& text : texts)
        if (text.find(part) != std::wstring::npos)
            return true;
    return false;
}

// The proposal list shown over the dialog, if any: its texts.
std::vector<wxString> ShownProposals(wxWindow& dialog)
{
    std::vector<wxString> shown;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* popup = dynamic_cast<wxPopupWindow*>(child); popup && popup->IsShown())
            for (wxWindow* inner : popup->GetChildren())
                if (auto* list = dynamic_cast<wxListBox*>(inner))
                    for (unsigned i = 0; i < list->GetCount(); ++i)
                        shown.push_back(list->GetString(i));
    return shown;
}

class ProposalListWindowTest : public PumpedDialogTest {
protected:
    void SetUp() override
    {
        PumpedDialogTest::SetUp();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        m_previousCompletion = SetAutoCompletionFactory(ui::BindAutoCompletion);
    }
    void TearDown() override
    {
        PumpedDialogTest::TearDown();
        SetAutoCompletionFactory(m_previousCompletion);
    }
    void CloseWindows() override
    {
        m_wizard.reset();
        m_search.reset();
        uitest::RunFor(50);
    }

    static void Remember(const std::wstring& key, const std::vector<std::wstring>& texts)
    {
        CRecentItemsList list(platform::RegRoot::CurrentUser, key);
        for (const std::wstring& text : texts)
            list.AddString(text);
    }

    // Shown, mapped and holding the keyboard.
    void Settle(wxTopLevelWindow& window)
    {
        window.Raise();
        ASSERT_TRUE(uitest::RunUntil([&] { return window.IsActive() && uitest::IsMapped(window); }, 10000));
        uitest::RunFor(200);
    }

    // A click in the window, a little in from its left end (a combo box's
    // text part, not its button).
    static void ClickOn(wxWindow& window)
    {
        const wxRect place = window.GetScreenRect();
        wxUIActionSimulator mouse;
        mouse.MouseMove(place.x + std::min(place.width / 4, 30), place.y + place.height / 2);
        uitest::RunFor(50);
        mouse.MouseClick();
        uitest::RunFor(150);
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
    // Types into the field that has the focus; the proposals come with the change.
    static void TypeText(const char* text)
    {
        wxUIActionSimulator().Text(text);
        uitest::RunFor(400);
    }
    // A click into the field, its text selected and typed over.
    static void TypeInto(wxWindow& field, const char* text)
    {
        ClickOn(field);
        Key('A', wxMOD_CONTROL);
        TypeText(text);
    }
    static void Key(int code, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator().Char(code, modifiers);
        uitest::RunFor(250);
    }
    static void ClickAt(const wxPoint& point)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(point);
        uitest::RunFor(50);
        mouse.MouseClick();
        uitest::RunFor(250);
    }
    // The middle of the shown proposal of that row, on the screen.
    static wxPoint ProposalPlace(wxWindow& dialog, int row)
    {
        for (wxWindow* child : dialog.GetChildren())
            if (auto* popup = dynamic_cast<wxPopupWindow*>(child); popup && popup->IsShown())
                for (wxWindow* inner : popup->GetChildren())
                    if (auto* list = dynamic_cast<wxListBox*>(inner); list && list->GetCount() > 0) {
                        const wxRect place = list->GetScreenRect();
                        const int rowHeight = place.height / static_cast<int>(list->GetCount());
                        return wxPoint(place.x + place.width / 3, place.y + rowHeight * row + rowHeight / 2);
                    }
        return wxPoint();
    }
    static SearchTarget SearchAt(const std::wstring& dn)
    {
        SearchTarget target;
        target.connection = live::Open(live::MainServer().Port());
        target.host = L"127.0.0.1";
        target.port = live::MainServer().Port();
        target.dn = dn;
        return target;
    }
    template <class T>
    static T& Control(wxWindow& page, int id)
    {
        T* control = dynamic_cast<T*>(page.FindWindow(id));
        if (!control)
            throw std::runtime_error("no control " + std::to_string(id));
        return *control;
    }

    std::unique_ptr<CProfileEditorWizard> m_wizard;
    std::unique_ptr<CSearchDlg> m_search;
    platform::HeadlessShell m_shell;
    AutoCompletionFactory m_previousCompletion;
};

enum class Leave { ByClick, ByTab };

// A DN typed into the wizard brings its proposals; leaving the field by a
// click or by Tab goes where the person went, the password lands in its
// own field, Next answers its first click, and no recorded text holds the
// password or mixes two fields.
TEST_F(ProposalListWindowTest, TheWizardsProposalsGiveWayToAClickOrTabAndThePasswordStaysInItsField)
{
    Remember(RecentHostsKey(), {L"ldap.example.org", L"ldap.example.net"});
    Remember(RecentDNsKey(), {L"o=lab", L"cn=admin,o=lab"});
    for (Leave leave : {Leave::ByClick, Leave::ByTab}) {
        SCOPED_TRACE(leave == Leave::ByClick ? "by a click" : "by Tab");
        m_wizard = std::make_unique<CProfileEditorWizard>(LoadResourceText(ids::kStrWizardCaption), nullptr);
        CProfileEditorWizard& wizard = *m_wizard;
        wizard.Show();
        Settle(wizard);
        auto& name = Control<wxTextCtrl>(*wizard.GetNamePage(), CProfileEditorNameDlg::kIdcName);
        TypeInto(name, "Lab");
        ClickOn(*wizard.FindWindow(CProfileEditorWizard::kIdNext));
        ASSERT_TRUE(uitest::RunUntil([&] { return wizard.GetActiveIndex() == CProfileEditorWizard::kHostPage; }, 3000));

        CProfileEditorHostDlg& hostPage = *wizard.GetHostPage();
        auto& host = Control<wxWindow>(hostPage, CProfileEditorHostDlg::kIdcHost);
        auto& port = Control<wxTextCtrl>(hostPage, CProfileEditorHostDlg::kIdcPort);
        auto& baseDN = Control<wxWindow>(hostPage, CProfileEditorHostDlg::kIdcBaseDN);
        // Two hosts start so: their list shows under the field.
        TypeInto(host, "ldap.ex");
        uitest::RunUntil([&] { return ShownProposals(wizard).size() == 2; }, 2000);
        uitest::Screenshot(wizard, "proposals-wizard-host");
        EXPECT_EQ(ShownProposals(wizard).size(), 2u);
        if (leave == Leave::ByTab) {
            Key(WXK_TAB);
            EXPECT_TRUE(FocusIn(port)) << "Tab stayed in the host field";
        }
        ClickOn(baseDN);
        EXPECT_TRUE(FocusIn(baseDN)) << "the click on the base DN was lost";
        EXPECT_TRUE(ShownProposals(wizard).empty());
        Key('A', wxMOD_CONTROL);
        TypeText("o=l");
        uitest::RunUntil([&] { return !ShownProposals(wizard).empty(); }, 2000);
        if (leave == Leave::ByTab) {
            Key(WXK_TAB);
            EXPECT_FALSE(FocusIn(baseDN)) << "Tab stayed in the base DN field";
        }
        // The first click on Next moves on.
        ClickOn(*wizard.FindWindow(CProfileEditorWizard::kIdNext));
        EXPECT_TRUE(uitest::RunUntil([&] { return wizard.GetActiveIndex() == CProfileEditorWizard::kUserPage; }, 3000))
            << "the click on Next was lost";
        if (wizard.GetActiveIndex() != CProfileEditorWizard::kUserPage)
            ClickOn(*wizard.FindWindow(CProfileEditorWizard::kIdNext));
        ASSERT_TRUE(uitest::RunUntil([&] { return wizard.GetActiveIndex() == CProfileEditorWizard::kUserPage; }, 3000));

        CProfileEditorUserDlg& userPage = *wizard.GetUserPage();
        auto& userDN = Control<wxTextCtrl>(userPage, CProfileEditorUserDlg::kIdcUserDN);
        auto& password = Control<wxTextCtrl>(userPage, CProfileEditorUserDlg::kIdcPassword);
        // One stored DN starts so: the field holds it, no list covers the password.
        TypeInto(userDN, "cn=ad");
        uitest::RunUntil([&] { return userDN.GetValue() == "cn=admin,o=lab"; }, 2000);
        uitest::Screenshot(wizard, "proposals-wizard-user-dn");
        EXPECT_TRUE(ShownProposals(wizard).empty());
        if (leave == Leave::ByTab)
            Key(WXK_TAB);
        else
            ClickOn(password);
        EXPECT_TRUE(FocusIn(password)) << "the password field did not get the focus";
        TypeText("s3cret");
        EXPECT_EQ(password.GetValue(), "s3cret");
        EXPECT_EQ(userDN.GetValue(), "cn=admin,o=lab");
        EXPECT_TRUE(ShownProposals(wizard).empty());

        ClickOn(*wizard.FindWindow(CProfileEditorWizard::kIdFinish));
        EXPECT_TRUE(uitest::RunUntil([&] { return !wizard.IsShown(); }, 3000));
        EXPECT_EQ(wizard.GetReturnCode(), wxID_OK);
        m_wizard.reset();
        uitest::RunFor(100);

        const RecordedTexts recorded = ReadInFreshProcess();
        EXPECT_FALSE(Holds(recorded.All(), L"s3cret")) << "a password was recorded";
        for (const std::wstring& host : recorded.hosts)
            EXPECT_TRUE(host == L"ldap.example.org" || host == L"ldap.example.net") << WideToUtf8Text(host);
        for (const std::wstring& dn : recorded.dns)
            EXPECT_TRUE(dn == L"o=lab" || dn == L"cn=admin,o=lab") << WideToUtf8Text(dn);
    }
}

// The search dialog's Base DN proposals give the first click to the Filter
// field: the filter lands there and the search runs on the base typed.
TEST_F(ProposalListWindowTest, TheSearchDialogsBaseProposalsGiveTheFirstClickToTheFilter)
{
    Remember(RecentDNsKey(), {L"ou=people,o=lab"});
    SearchTarget target;
    target.connection = live::Open(live::MainServer().Port());
    target.host = L"127.0.0.1";
    target.port = live::MainServer().Port();
    target.dn = L"o=lab";
    m_search = std::make_unique<CSearchDlg>(nullptr, target);
    ASSERT_TRUE(m_search->Create());
    CSearchDlg& dialog = *m_search;
    dialog.Show();
    Settle(dialog);

    wxComboBox& base = *dialog.GetBaseCombo();
    wxComboBox& filter = *dialog.GetFilterCombo();
    TypeInto(base, "ou=pe");
    uitest::RunUntil([&] { return base.GetValue() == "ou=people,o=lab"; }, 2000);
    uitest::Screenshot(dialog, "proposals-search-base");
    TypeInto(filter, "(cn=*)");
    EXPECT_TRUE(FocusIn(filter)) << "the click on the filter was lost";
    EXPECT_EQ(filter.GetValue(), "(cn=*)");
    EXPECT_EQ(base.GetValue(), "ou=people,o=lab");
    Key(WXK_RETURN);
    EXPECT_TRUE(
        uitest::RunUntil([&] { return dialog.GetResultList()->GetRowCount() > 0 && !dialog.IsSearching(); }, 30000));
    EXPECT_TRUE(m_shell.MessageBox().asked.empty()) << "the search failed";
    m_search.reset();
    uitest::RunFor(100);

    const RecordedTexts recorded = ReadInFreshProcess();
    EXPECT_EQ(recorded.dns, std::vector<std::wstring>{L"ou=people,o=lab"});
    EXPECT_TRUE(Holds(recorded.filters, L"(cn=*)"));
    EXPECT_FALSE(Holds(recorded.dns, L"(cn=*)"));
}

// The proposal list of the running search dialog answers the mouse: a click
// on a proposal takes it; a click on the Filter beside the list closes the
// list, the Filter gets the caret and the keys typed after it.
TEST_F(ProposalListWindowTest, TheRunningSearchDialogsProposalsAnswerTheMouse)
{
    Remember(RecentDNsKey(), {L"ou=people,o=lab", L"ou=groups,o=lab", L"ou=devices,o=lab"});
    CSearchDlg dialog(nullptr, SearchAt(L"o=lab"));
    ASSERT_TRUE(dialog.Create());
    std::vector<wxString> shown;
    wxString taken, baseAfterFilter, filterTyped;
    bool listClosedByTake = false, listClosedByClick = false, filterFocused = false;
    wxTheApp->CallAfter([&] {
        Settle(dialog);
        wxComboBox& base = *dialog.GetBaseCombo();
        wxComboBox& filter = *dialog.GetFilterCombo();
        TypeInto(base, "ou=");
        uitest::RunUntil([&] { return ShownProposals(dialog).size() == 3; }, 2000);
        shown = ShownProposals(dialog);
        uitest::Screenshot(dialog, "proposals-search-modal");
        if (shown.size() == 3) {
            ClickAt(ProposalPlace(dialog, 1));
            uitest::RunUntil([&] { return ShownProposals(dialog).empty(); }, 2000);
            listClosedByTake = ShownProposals(dialog).empty();
            taken = base.GetValue();
        }
        Key('A', wxMOD_CONTROL);
        TypeText("ou=");
        uitest::RunUntil([&] { return !ShownProposals(dialog).empty(); }, 2000);
        // The Filter's right end, where no proposal lies.
        const wxRect place = filter.GetScreenRect();
        ClickAt(wxPoint(place.GetRight() - place.height * 2, place.y + place.height / 2));
        listClosedByClick = ShownProposals(dialog).empty();
        filterFocused = FocusIn(filter);
        Key('A', wxMOD_CONTROL);
        TypeText("(cn=a*)");
        filterTyped = filter.GetValue();
        baseAfterFilter = base.GetValue();
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    ASSERT_EQ(shown.size(), 3u) << "no proposals under the base DN";
    EXPECT_EQ(taken, shown[1]) << "the click on a proposal was lost";
    EXPECT_TRUE(listClosedByTake);
    EXPECT_TRUE(listClosedByClick) << "the click on the filter left the proposals open";
    EXPECT_TRUE(filterFocused) << "the click on the filter was lost";
    EXPECT_EQ(filterTyped, "(cn=a*)");
    EXPECT_EQ(baseAfterFilter, "ou=") << "keys meant for the filter changed the base DN";
}

// Tab goes from field to field of the running search dialog, never onto a
// combo box's arrow: a filter typed after Tab from the base DN lands in the
// Filter, and the next Tab reaches the attributes.
TEST_F(ProposalListWindowTest, TabGoesFromFieldToFieldPastTheCombosArrows)
{
    Remember(RecentDNsKey(), {L"ou=people,o=lab", L"ou=groups,o=lab"});
    Remember(RecentFiltersKey(), {L"(uid=*)", L"(cn=*)"});
    struct Case {
        const char* what;
        const char* typed; // into the base DN before Tab
    };
    for (const Case& c : {Case{"with the proposals open", "ou="}, Case{"with no proposal", "o=lab"}}) {
        SCOPED_TRACE(c.what);
        CSearchDlg dialog(nullptr, SearchAt(L"o=lab"));
        ASSERT_TRUE(dialog.Create());
        bool inFilter = false, inAttributes = false, backInFilter = false;
        wxString filterText;
        wxTheApp->CallAfter([&] {
            Settle(dialog);
            // The dialog opens with the caret in the base DN, its text selected.
            FocusIn(*dialog.GetBaseCombo());
            TypeText(c.typed);
            Key(WXK_TAB);
            inFilter = FocusIn(*dialog.GetFilterCombo());
            Key('A', wxMOD_CONTROL);
            TypeText("(sn=b*)");
            filterText = dialog.GetFilterCombo()->GetValue();
            Key(WXK_TAB);
            inAttributes = FocusIn(*dialog.GetAttributesCombo());
            Key(WXK_TAB, wxMOD_SHIFT);
            backInFilter = FocusIn(*dialog.GetFilterCombo());
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
        EXPECT_TRUE(inFilter) << "Tab from the base DN did not reach the filter";
        EXPECT_EQ(filterText, "(sn=b*)");
        EXPECT_TRUE(inAttributes) << "Tab from the filter did not reach the attributes";
        EXPECT_TRUE(backInFilter) << "Shift+Tab from the attributes did not reach the filter";
    }
}

// Return in the wizard's host, user DN and filter fields is the field's:
// with its proposals shown and one chosen it takes that one, without them
// it does nothing, and the wizard stays on the page. Return in the base DN
// presses Next.
TEST_F(ProposalListWindowTest, ReturnInTheWizardsCompletedFieldsStaysThereButTheBaseDNsPressesNext)
{
    Remember(RecentHostsKey(), {L"ldap.example.org", L"ldap.example.net"});
    Remember(RecentDNsKey(), {L"cn=admin,o=lab", L"cn=alan,o=lab"});
    Remember(RecentFiltersKey(), {L"(cn=ada)", L"(cn=alan)"});
    m_wizard = std::make_unique<CProfileEditorWizard>(LoadResourceText(ids::kStrWizardCaption), nullptr);
    CProfileEditorWizard& wizard = *m_wizard;
    wizard.Show();
    Settle(wizard);
    TypeInto(Control<wxTextCtrl>(*wizard.GetNamePage(), CProfileEditorNameDlg::kIdcName), "Lab");
    ClickOn(*wizard.FindWindow(CProfileEditorWizard::kIdNext));
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.GetActiveIndex() == CProfileEditorWizard::kHostPage; }, 3000));
    // A base DN first: a Next from the host page then asks nothing.
    auto& baseDN = Control<wxWindow>(*wizard.GetHostPage(), CProfileEditorHostDlg::kIdcBaseDN);
    TypeInto(baseDN, "o=lab");
    uitest::RunFor(300);

    struct Field {
        const char* what;
        int page;
        std::function<wxTextCtrl&()> field;
        const char* start;     // two proposals start so
        const char* unmatched; // no proposal starts so
    };
    const Field fields[] = {
        {"host", CProfileEditorWizard::kHostPage,
         [&]() -> wxTextCtrl& { return Control<wxTextCtrl>(*wizard.GetHostPage(), CProfileEditorHostDlg::kIdcHost); },
         "ldap.ex", "directory.lab"},
        {"user DN", CProfileEditorWizard::kUserPage,
         [&]() -> wxTextCtrl& { return Control<wxTextCtrl>(*wizard.GetUserPage(), CProfileEditorUserDlg::kIdcUserDN); },
         "cn=a", "uid=nobody,o=lab"},
        {"filter", CProfileEditorWizard::kSettingsPage,
         [&]() -> wxTextCtrl& {
             return Control<wxTextCtrl>(*wizard.GetSettingsPage(), CProfileEditorLDAPSettings::kIdcFilter);
         },
         "(cn=a", "(sn=x)"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        if (wizard.GetActiveIndex() != f.page) {
            ClickOn(*wizard.FindWindow(CProfileEditorWizard::kIdNext));
            ASSERT_TRUE(uitest::RunUntil([&] { return wizard.GetActiveIndex() == f.page; }, 3000));
        }
        wxTextCtrl& field = f.field();
        // The proposals shown, the first one chosen with Down: Return takes it.
        TypeInto(field, f.start);
        ASSERT_TRUE(uitest::RunUntil([&] { return ShownProposals(wizard).size() == 2; }, 2000)) << "no proposals";
        Key(WXK_DOWN);
        const wxString chosen = ShownProposals(wizard).front();
        Key(WXK_RETURN);
        uitest::RunFor(300);
        EXPECT_EQ(field.GetValue(), chosen);
        EXPECT_TRUE(ShownProposals(wizard).empty());
        EXPECT_EQ(wizard.GetActiveIndex(), f.page) << "Return with a proposal chosen left the page";
        // No proposals: Return changes nothing.
        TypeInto(field, f.unmatched);
        uitest::RunFor(300);
        EXPECT_TRUE(ShownProposals(wizard).empty());
        Key(WXK_RETURN);
        uitest::RunFor(500);
        uitest::Screenshot(wizard, std::string("wizard-return-in-") + f.what);
        EXPECT_TRUE(wizard.IsShown()) << "Return ended the wizard";
        EXPECT_EQ(wizard.GetActiveIndex(), f.page) << "Return left the page";
        EXPECT_EQ(field.GetValue(), f.unmatched);
        if (!wizard.IsShown())
            return;
        if (f.page == CProfileEditorWizard::kHostPage) {
            // The base DN's Return is Next's.
            TypeInto(baseDN, "o=lab");
            uitest::RunFor(300);
            EXPECT_TRUE(ShownProposals(wizard).empty());
            Key(WXK_RETURN);
            EXPECT_TRUE(
                uitest::RunUntil([&] { return wizard.GetActiveIndex() == CProfileEditorWizard::kUserPage; }, 3000))
                << "Return in the base DN did not press Next";
        }
    }
    ClickOn(*wizard.FindWindow(CProfileEditorWizard::kIdFinish));
    EXPECT_TRUE(uitest::RunUntil([&] { return !wizard.IsShown(); }, 3000));
}

// Escape closes the search dialog from each of its fields, as its Close
// button does: after a search the Return key started too, and after a
// first Escape that closed only the field's proposals.
TEST_F(ProposalListWindowTest, EscapeClosesTheSearchDialogFromEveryField)
{
    Remember(RecentDNsKey(), {L"ou=people,o=lab", L"ou=groups,o=lab"});
    struct Case {
        const char* what;
        int field;
        const char* typed;
        bool search;    // Return first, and the search ends
        bool proposals; // the first Escape closes only the proposals
    };
    const Case cases[] = {
        {"base DN with its proposals", kIdcSearchBase, "ou=", false, true},
        {"filter after a search", kIdcSearchFilter, "(uid=a*)", true, false},
        {"attributes", kIdcSearchAttributes, "cn", false, false},
        {"base DN after a search", kIdcSearchBase, "o=lab", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchTarget target;
        target.connection = live::Open(live::MainServer().Port());
        target.host = L"127.0.0.1";
        target.port = live::MainServer().Port();
        target.dn = L"o=lab";
        CSearchDlg dialog(nullptr, target);
        ASSERT_TRUE(dialog.Create());
        bool openAfterFirstEscape = false, proposalsShown = false, closed = false;
        wxTheApp->CallAfter([&] {
            Settle(dialog);
            TypeInto(*dialog.FindWindow(c.field), c.typed);
            if (c.search) {
                Key(WXK_RETURN);
                uitest::RunUntil([&] { return dialog.IsSearching(); }, 3000);
                EXPECT_TRUE(uitest::RunUntil([&] { return !dialog.IsSearching(); }, 30000));
                uitest::RunFor(200);
            }
            if (c.proposals) {
                proposalsShown = uitest::RunUntil([&] { return !ShownProposals(dialog).empty(); }, 2000);
                Key(WXK_ESCAPE);
                openAfterFirstEscape = dialog.IsModal() && ShownProposals(dialog).empty();
            }
            Key(WXK_ESCAPE);
            closed = uitest::RunUntil([&] { return !dialog.IsModal(); }, 3000);
            if (!closed) {
                Key(WXK_ESCAPE);
                if (dialog.IsModal())
                    dialog.EndModal(wxID_ABORT);
            }
        });
        const int result = dialog.ShowModal();
        EXPECT_TRUE(closed) << "Escape left the dialog open";
        EXPECT_EQ(result, wxID_CANCEL);
        if (c.proposals) {
            EXPECT_TRUE(proposalsShown);
            EXPECT_TRUE(openAfterFirstEscape) << "the first Escape is the proposals'";
        }
    }
}

// Not run in the suite: the fresh process the tests above start.
TEST(RecentItemsReader, DISABLED_PrintsTheRecordedTexts)
{
    struct List {
        const char* kind;
        const std::wstring& key;
    };
    for (const List& list :
         {List{"host", RecentHostsKey()}, List{"dn", RecentDNsKey()}, List{"filter", RecentFiltersKey()}}) {
        CRecentItemsList recent(platform::RegRoot::CurrentUser, list.key);
        // Every text, also those stamped in one second.
        recent.Reset();
        std::wstring text;
        uint32_t fetched = 0;
        while (recent.Next(1, &text, &fetched) == S_OK && fetched == 1)
            printf("%s\t%s\n", list.kind, WideToUtf8Text(text).c_str());
    }
    fflush(stdout);
}

} // namespace
