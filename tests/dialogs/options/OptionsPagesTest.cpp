/*
 * Drives the options property sheet through its pages by setting controls, calling ApplyPages and
 * reading the result twice: from the running CAppConfig handed to the sheet, and from a record
 * freshly loaded from the store. SetUp loads the default resources and registers the confirmations
 * before any sheet is built, and OpenSheet must run before Field or Page, which both look through
 * m_sheet. Tests that reopen the sheet reset m_sheet first. Refused input shows up as false from
 * ApplyPages, a message recorded by the headless shell, and stored values left as they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "dialogs/options/CCheckForUpdatesPP.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/options/CConfirmationsPage.h"
#include "dialogs/options/CInterfacePage.h"
#include "dialogs/options/CPreferencesPage.h"
#include "dialogs/options/OptionsSheet.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "model/profiles/CAppConfig.h"
#include "platform/RegistryKey.h"
#include "platform/ResourceLibrary.h"
#include "shellcore/CNavigationHistory.h"
#include "shellcore/ConfirmationTable.h"
#include "shellcore/OptionsRules.h"
#include "shellcore/RegistryPaths.h"
#include "shellcore/RememberedAnswers.h"
#include "shellcore/TipOfTheDay.h"
#include "tests/support/gui/PumpedDispatcher.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/StoredAnswers.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

// Reads the history depth stored under the settings key, giving 0 when the key cannot be opened or
// the value cannot be read, so a missing value and a stored 0 look alike.
uint32_t StoredDepth()
{
    RegistryKey key(RegRoot::CurrentUser, true);
    uint32_t depth = 0;
    if (!key.Open(g_strSettingsKey) || !key.Read(L"HistoryDepth", depth))
        return 0;
    return depth;
}

// What the store holds, as the program reads it at its next start.
struct FreshRecord {
    // Loading happens in the constructor, so each FreshRecord sees the store as it is at that
    // moment; loaded is false when Load fails, and the tests check it before trusting record.
    FreshRecord() { loaded = record.Load(); }
    CAppConfig record;
    bool loaded = false;
};

class OptionsPagesTest : public testsupport::TempHomeTest {
public:
    // Resources must be loaded before anything calls LoadResourceText, and the confirmations
    // registered before a sheet is built, so that the confirmations page has rows to list.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
        RegisterConfirmations();
        m_pump = std::make_unique<PumpedDispatcher>();
        m_history = std::make_unique<CNavigationHistory>(false);
    }
    // The sheet was built against *m_history, so it is destroyed first, then the history, then the
    // dispatcher, all before the base class tears down.
    void TearDown() override
    {
        m_sheet.reset();
        m_history.reset();
        m_pump.reset();
        TempHomeTest::TearDown();
    }

    // Selecting every page from last to first activates each page once and leaves the first page
    // showing; a failed SelectPage stops the test.
    void OpenSheet()
    {
        m_sheet = CreateOptionsSheet(nullptr, m_options, *m_history);
        m_sheet->LayoutDialog();
        m_sheet->Show();
        for (int i = m_sheet->GetPageCount() - 1; i >= 0; --i)
            ASSERT_TRUE(m_sheet->SelectPage(i));
    }

    // Throws instead of returning null, so a missing control or one of another type fails the test
    // with its id rather than crashing on a null reference.
    template <class T>
    T& Field(int id)
    {
        auto* control = dynamic_cast<T*>(m_sheet->FindWindow(id));
        if (!control)
            throw std::runtime_error("no control " + std::to_string(id));
        return *control;
    }
    // Returns null when the page at index is not a T, which lets the tests use it directly in
    // EXPECT_TRUE.
    template <class T>
    T* Page(int index)
    {
        return dynamic_cast<T*>(m_sheet->GetPageWindow(index));
    }


    // The running record the sheet edits; after ApplyPages the tests read it to see what the pages
    // wrote, apart from what was stored.
    CAppConfig m_options;
    std::unique_ptr<PumpedDispatcher> m_pump;
    // Stands in for the shell; its MessageBox().asked collects the messages shown when ApplyPages
    // refuses input.
    platform::HeadlessShell m_shell;
    std::unique_ptr<CNavigationHistory> m_history;
    std::unique_ptr<CCommonPropertySheet> m_sheet;
};

TEST_F(OptionsPagesTest, ThreePagesInOrderUnderTheCaption)
{
    OpenSheet();
    EXPECT_EQ(m_sheet->GetTitle(), wxString(LoadResourceText(ids::kStrOptionsCaption)));
    ASSERT_EQ(m_sheet->GetPageCount(), 3);
    EXPECT_TRUE(Page<CInterfacePage>(0));
    EXPECT_TRUE(Page<CCheckForUpdatesPP>(1));
    EXPECT_TRUE(Page<CConfirmationsPage>(2));
    // On the confirmations page the first row is selected before the shot, so its answer list is
    // shown filled in; the 150 ms run lets the page paint.
    const char* shots[] = {"options-interface", "options-update", "options-confirmations"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(m_sheet->SelectPage(i));
        if (i == 2)
            Page<CConfirmationsPage>(2)->SelectRow(0);
        uitest::RunFor(150);
        uitest::Screenshot(*m_sheet, shots[i], "dialogs");
    }
}

// Each confirmation's description shows whole in its column at the sheet's
// size (the list scrolls sideways when it must), not cut with an ellipsis:
// the cell keeps 4 px of margin on either side.
TEST_F(OptionsPagesTest, EveryConfirmationsDescriptionShowsWhole)
{
    OpenSheet();
    ASSERT_TRUE(m_sheet->SelectPage(2));
    uitest::RunFor(150);
    auto& list = Field<wxListCtrl>(CConfirmationsPage::kIdcList);
    ASSERT_GT(list.GetItemCount(), 0);
    const int column = list.GetColumnWidth(1);
    for (long row = 0; row < list.GetItemCount(); ++row) {
        const wxString text = list.GetItemText(row, 1);
        // The 8 is the 4 px margin on each side: a description 200 px wide needs a column of at
        // least 208.
        EXPECT_LE(list.GetTextExtent(text).x + 8, column) << "row " << row << ": \"" << text << "\"";
    }
}

TEST_F(OptionsPagesTest, ControlsToTheRecordReadBackByAFreshRecord)
{
    struct Case {
        const char* name;
        std::function<void(OptionsPagesTest&)> set;
        std::function<int(const CAppConfig&)> read;
        int expected;
    };
    // Each helper returns a setter that captures the control id and value, so a Case can be built
    // in one line and run against whichever sheet is open.
    auto check = [](int id, bool value) {
        return [id, value](OptionsPagesTest& t) { t.Field<wxCheckBox>(id).SetValue(value); };
    };
    auto choose = [](int id, int position) {
        return [id, position](OptionsPagesTest& t) { t.Field<wxChoice>(id).SetSelection(position); };
    };
    // The cases show that box 1260 is inverted against its field (checked stores 0, unchecked 1),
    // and that choice positions map to stored values, for example timeout positions 3, 5 and 6 to
    // 60, 30 and 300, and interval positions 0 and 3 to 1 and 7 days.
    const std::vector<Case> cases = {
        {"label click expands", check(1260, false), [](const CAppConfig& c) { return int(c.m_bExpandOnClick); }, 1},
        {"label click selects", check(1260, true), [](const CAppConfig& c) { return int(c.m_bExpandOnClick); }, 0},
        {"no scrolling", check(1261, false), [](const CAppConfig& c) { return int(c.m_bEnsureVisible); }, 0},
        {"no re-sort", check(1186, false), [](const CAppConfig& c) { return int(c.m_bAutoSortList); }, 0},
        {"forget sort", check(1187, true), [](const CAppConfig& c) { return int(c.m_bForgetSortColumn); }, 1},
        {"keep info", check(1189, false), [](const CAppConfig& c) { return int(c.m_bAutoRemoveInfo); }, 0},
        {"timeout 60", choose(1190, 3), [](const CAppConfig& c) { return int(c.m_nInfoTimeoutSec); }, 60},
        {"timeout 300", choose(1190, 6), [](const CAppConfig& c) { return int(c.m_nInfoTimeoutSec); }, 300},
        {"timeout gap", choose(1190, 5), [](const CAppConfig& c) { return int(c.m_nInfoTimeoutSec); }, 30},
        {"no update check", check(1184, false), [](const CAppConfig& c) { return int(c.m_bCheckForUpdates); }, 0},
        {"weekly", choose(1188, 3), [](const CAppConfig& c) { return int(c.m_nUpdateIntervalDays); }, 7},
        {"daily", choose(1188, 0), [](const CAppConfig& c) { return int(c.m_nUpdateIntervalDays); }, 1},
        {"proxy",
         [](OptionsPagesTest& t) {
             t.Field<wxCheckBox>(1249).SetValue(true);
             t.Field<wxTextCtrl>(1195).SetValue("proxy.lab");
             t.Field<wxTextCtrl>(1197).SetValue("8080");
         },
         [](const CAppConfig& c) {
             // Packs three results into one int: proxy on adds 100000, the right host adds
             // 1000000, and the port adds itself, so 1 × 100000 + 8080 + 1000000 = 1108080.
             return c.m_bUseProxy * 100000 + c.m_nProxyPort + (c.m_strProxyHost == L"proxy.lab" ? 1000000 : 0);
         },
         1108080},
        {"proxy without host",
         [](OptionsPagesTest& t) {
             t.Field<wxCheckBox>(1249).SetValue(true);
             t.Field<wxTextCtrl>(1197).SetValue("8080");
         },
         [](const CAppConfig& c) { return c.m_bUseProxy * 100000 + c.m_nProxyPort; }, 8080},
    };
    for (const Case& c : cases) {
        // Each case starts from saved defaults, so what the fresh record shows comes only from
        // that case's change.
        m_options.SetDefaults();
        ASSERT_TRUE(m_options.Save());
        OpenSheet();
        c.set(*this);
        ASSERT_TRUE(m_sheet->ApplyPages()) << c.name;
        EXPECT_EQ(c.read(m_options), c.expected) << c.name;
        FreshRecord fresh;
        ASSERT_TRUE(fresh.loaded) << c.name;
        EXPECT_EQ(c.read(fresh.record), c.expected) << c.name;
        // Closes the sheet without further applying, so the next OpenSheet builds a new one from
        // the reset record.
        m_sheet.reset();
    }

    // And back: a stored record fills the controls.
    m_options.m_bExpandOnClick = 1;
    // These values are set on the running record only, not saved, because the sheet fills its
    // controls from the record it was given.
    m_options.m_bEnsureVisible = 0;
    m_options.m_bAutoSortList = 0;
    m_options.m_bForgetSortColumn = 1;
    m_options.m_bAutoRemoveInfo = 0;
    m_options.m_nInfoTimeoutSec = 120;
    m_options.m_bCheckForUpdates = 0;
    m_options.m_nUpdateIntervalDays = 2;
    m_options.m_bUseProxy = 1;
    m_options.m_strProxyHost = L"gate";
    m_options.m_nProxyPort = 3128;
    m_history->SetDepth(22);
    OpenSheet();
    EXPECT_FALSE(Field<wxCheckBox>(1260).GetValue());
    EXPECT_FALSE(Field<wxCheckBox>(1261).GetValue());
    EXPECT_FALSE(Field<wxCheckBox>(1186).GetValue());
    EXPECT_TRUE(Field<wxCheckBox>(1187).GetValue());
    // The dependent controls follow their boxes: with 1186 off, 1187 is disabled; with 1189 off,
    // 1190; with 1184 off, 1188; with 1249 on, 1197 stays enabled.
    EXPECT_FALSE(Field<wxCheckBox>(1187).IsEnabled());
    EXPECT_FALSE(Field<wxCheckBox>(1189).GetValue());
    // A timeout of 120 shows as position 4, and an interval of 2 days as position 1 further down.
    EXPECT_EQ(Field<wxChoice>(1190).GetSelection(), 4);
    EXPECT_FALSE(Field<wxChoice>(1190).IsEnabled());
    EXPECT_EQ(Field<wxTextCtrl>(1092).GetValue(), "22");
    EXPECT_FALSE(Field<wxCheckBox>(1184).GetValue());
    EXPECT_EQ(Field<wxChoice>(1188).GetSelection(), 1);
    EXPECT_FALSE(Field<wxChoice>(1188).IsEnabled());
    EXPECT_TRUE(Field<wxCheckBox>(1249).GetValue());
    EXPECT_EQ(Field<wxTextCtrl>(1195).GetValue(), "gate");
    EXPECT_EQ(Field<wxTextCtrl>(1197).GetValue(), "3128");
    EXPECT_TRUE(Field<wxTextCtrl>(1197).IsEnabled());
}

TEST_F(OptionsPagesTest, UntouchedUnusualIntervalIsKept)
{
    m_options.m_nUpdateIntervalDays = 30;
    ASSERT_TRUE(m_options.Save());
    OpenSheet();
    // 30 days matches no choice entry, so nothing is selected, and applying without touching the
    // choice must keep 30 rather than overwrite it.
    EXPECT_EQ(Field<wxChoice>(1188).GetSelection(), wxNOT_FOUND);
    ASSERT_TRUE(m_sheet->ApplyPages());
    EXPECT_EQ(FreshRecord().record.m_nUpdateIntervalDays, 30);
}

TEST_F(OptionsPagesTest, DefaultsAreShownButNotStoredUntilOk)
{
    m_options.m_bAutoSortList = 0;
    m_options.m_nInfoTimeoutSec = 120;
    m_options.m_bExpandOnClick = 1;
    ASSERT_TRUE(m_options.Save());
    m_history->SetDepth(30);
    OpenSheet();
    auto* page = Page<CInterfacePage>(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(m_sheet->SelectPage(0));
    // OnDefaults only refills the controls (position 2 for the timeout, 15 for the depth) and
    // marks the page modified; the checks below show the record, the store and the history depth
    // untouched.
    page->OnDefaults();
    EXPECT_TRUE(Field<wxCheckBox>(1186).GetValue());
    EXPECT_TRUE(Field<wxCheckBox>(1260).GetValue());
    EXPECT_EQ(Field<wxChoice>(1190).GetSelection(), 2);
    EXPECT_EQ(Field<wxTextCtrl>(1092).GetValue(), "15");
    EXPECT_TRUE(page->IsModified());
    // The running options and the store are as they were.
    EXPECT_EQ(m_options.m_bAutoSortList, 0);
    EXPECT_EQ(m_options.m_nInfoTimeoutSec, 120);
    EXPECT_EQ(FreshRecord().record.m_nInfoTimeoutSec, 120);
    EXPECT_EQ(StoredDepth(), 30u);
    EXPECT_EQ(m_history->GetDepth(), 30u);

    // Cancel: nothing changes.
    m_sheet.reset();
    EXPECT_EQ(FreshRecord().record.m_bAutoSortList, 0);

    // OK: the defaults are stored.
    OpenSheet();
    Page<CInterfacePage>(0)->OnDefaults();
    ASSERT_TRUE(m_sheet->ApplyPages());
    FreshRecord fresh;
    EXPECT_EQ(fresh.record.m_bAutoSortList, 1);
    // After OK the defaults reach the store: 30 for the timeout, 1 for the sort box, 0 for the
    // inverted 1260 field, and 15 for the depth.
    EXPECT_EQ(fresh.record.m_nInfoTimeoutSec, 30);
    EXPECT_EQ(fresh.record.m_bExpandOnClick, 0);
    EXPECT_EQ(StoredDepth(), 15u);
}

TEST_F(OptionsPagesTest, MenuClearsAndSetsTheTreeAndListBoxes)
{
    OpenSheet();
    auto* page = Page<CInterfacePage>(0);
    // OnClear unchecks the three boxes and disables 1187, which follows 1186; OnSet checks them
    // and enables it again.
    page->OnClear();
    for (int id : {1260, 1261, 1186})
        EXPECT_FALSE(Field<wxCheckBox>(id).GetValue()) << id;
    EXPECT_FALSE(Field<wxCheckBox>(1187).IsEnabled());
    page->OnSet();
    for (int id : {1260, 1261, 1186})
        EXPECT_TRUE(Field<wxCheckBox>(id).GetValue()) << id;
    EXPECT_TRUE(Field<wxCheckBox>(1187).IsEnabled());
    // The menu button's menu runs the same commands: its last entry, Set,
    // clicked with the mouse once the menu is up below the button.
    page->OnClear();
    wxWindow& button = Field<wxWindow>(CInterfacePage::kIdcMenuButton);
    bool clicked = false;
    // The handler calls Skip so the menu still opens, and defers the mouse work with CallAfter
    // because the menu is up only after this event returns.
    auto clickSet = [&](wxMenuEvent& event) {
        event.Skip();
        page->CallAfter([&] {
            const wxRect place = button.GetScreenRect();
            const wxPoint below(place.x + 20, place.GetBottom() + 12);
            wxRect menu;
            uitest::RunUntil(
                [&] {
                    menu = uitest::TopWindowAt(below);
                    // The menu is taken as the window found 12 px below the button once it no
                    // longer covers the button's top-left corner, which rules out finding the
                    // button itself; the wait gives up after 3000 ms.
                    return !menu.IsEmpty() && !menu.Contains(place.GetPosition());
                },
                3000);
            uitest::RunFor(200);
            wxUIActionSimulator mouse;
            // 14 px above the menu's bottom edge lands on its last entry, Set; the pauses let the
            // pointer move register before the click.
            mouse.MouseMove(menu.x + 30, menu.GetBottom() - 14);
            uitest::RunFor(200);
            mouse.MouseClick();
            clicked = true;
        });
    };
    page->Bind(wxEVT_MENU_OPEN, clickSet);
    uitest::ClickWithMouse(button);
    EXPECT_TRUE(uitest::RunUntil([&] { return Field<wxCheckBox>(1260).GetValue(); }, 5000));
    // Unbinding before the checks keeps the handler, which captures locals by reference, from
    // running after this test.
    page->Unbind(wxEVT_MENU_OPEN, clickSet);
    EXPECT_TRUE(clicked) << "no menu came up";
    for (int id : {1260, 1261, 1186})
        EXPECT_TRUE(Field<wxCheckBox>(id).GetValue()) << id;
}

TEST_F(OptionsPagesTest, HistoryDepthOutsideFiveToFortyIsRefused)
{
    m_history->SetDepth(20);
    OpenSheet();
    // Each refused value, whether out of range, empty or not a number, makes ApplyPages fail with
    // the 5 to 40 range message and leaves the stored depth at 20.
    for (const char* depth : {"4", "41", "", "x"}) {
        Field<wxTextCtrl>(1092).SetValue(depth);
        EXPECT_FALSE(m_sheet->ApplyPages()) << depth;
        ASSERT_FALSE(m_shell.MessageBox().asked.empty());
        EXPECT_EQ(m_shell.MessageBox().asked.back().text, IntegerRangeMessage(5, 40));
        EXPECT_EQ(StoredDepth(), 20u) << depth;
    }
    // Both bounds are accepted and stored as given, so 5 and 40 each read back from the store.
    for (const char* depth : {"5", "40"}) {
        Field<wxTextCtrl>(1092).SetValue(depth);
        EXPECT_TRUE(m_sheet->ApplyPages()) << depth;
        EXPECT_EQ(StoredDepth(), static_cast<uint32_t>(std::stoi(depth)));
    }
}

TEST_F(OptionsPagesTest, ProxyPortIsCheckedOnlyWithTheProxy)
{
    OpenSheet();
    Field<wxCheckBox>(1249).SetValue(true);
    Field<wxTextCtrl>(1195).SetValue("gate");
    // With the proxy on, a port below 80, above 65535, empty or not a number is refused with the
    // 80 to 65535 message, and the proxy flag is never stored.
    for (const char* port : {"79", "65536", "", "80x"}) {
        Field<wxTextCtrl>(1197).SetValue(port);
        EXPECT_FALSE(m_sheet->ApplyPages()) << port;
        ASSERT_FALSE(m_shell.MessageBox().asked.empty());
        EXPECT_EQ(m_shell.MessageBox().asked.back().text, IntegerRangeMessage(80, 65535));
    }
    EXPECT_EQ(FreshRecord().record.m_bUseProxy, 0);
    // With the proxy off the port is not checked, so 79 passes, and the store then holds port 0
    // and the flag 0.
    Field<wxCheckBox>(1249).SetValue(false);
    Field<wxTextCtrl>(1197).SetValue("79");
    EXPECT_TRUE(m_sheet->ApplyPages());
    FreshRecord fresh;
    EXPECT_EQ(fresh.record.m_bUseProxy, 0);
    EXPECT_EQ(fresh.record.m_nProxyPort, 0);
}

TEST_F(OptionsPagesTest, ARememberedAnswerOfFourIsNotShownAndGoesAtApply)
{
    // A stored raw answer of 4 for number 5 lists the row unchecked with no answer chosen, and
    // applying removes value 5 from the confirmations key.
    testsupport::StoreRawAnswer(5, 4);
    OpenSheet();
    auto* page = Page<CConfirmationsPage>(2);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->GetList()->GetItemCount(), 1);
    EXPECT_EQ(page->GetList()->GetItemText(0), wxString(LoadResourceText(ids::kStrConfirmationTitle)));
    EXPECT_EQ(page->GetList()->GetItemText(0, 1), wxString(LoadResourceText(ids::kStrConfirmationDescription)));
    EXPECT_FALSE(page->GetList()->IsItemChecked(0));
    page->SelectRow(0);
    EXPECT_EQ(page->GetAnswerList()->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(page->GetAnswerList()->IsEnabled());
    ASSERT_TRUE(m_sheet->ApplyPages());
    RegistryKey key(RegRoot::CurrentUser, true);
    ASSERT_TRUE(key.Open(g_strSettingsKey + g_strConfirmationsKey));
    EXPECT_FALSE(key.ValueExists(L"5"));
}

TEST_F(OptionsPagesTest, CheckedRowsRememberTheChosenAnswer)
{
    // A raw answer of 1 shows as list position 0, and choosing position 1 stores 2, so here the
    // stored answer is one more than the position.
    testsupport::StoreRawAnswer(5, 1);
    OpenSheet();
    auto* page = Page<CConfirmationsPage>(2);
    EXPECT_TRUE(page->GetList()->IsItemChecked(0));
    page->SelectRow(0);
    ASSERT_EQ(page->GetAnswerList()->GetCount(), 2u);
    // The buttons' texts as a list shows them: no mnemonic marks.
    EXPECT_EQ(page->GetAnswerList()->GetString(0), "Yes");
    EXPECT_EQ(page->GetAnswerList()->GetString(1), "No");
    EXPECT_EQ(page->GetAnswerList()->GetSelection(), 0);
    EXPECT_TRUE(page->GetAnswerList()->IsEnabled());
    page->ChooseAnswer(1);
    ASSERT_TRUE(m_sheet->ApplyPages());
    EXPECT_EQ(ReadRememberedAnswer(5), 2);
    // Unchecking empties and disables the answer.
    page->CheckRow(0, false);
    EXPECT_EQ(page->GetAnswerList()->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(page->GetAnswerList()->IsEnabled());
    EXPECT_TRUE(page->IsModified());
    page->CheckRow(0, true);
    EXPECT_EQ(page->GetAnswerList()->GetSelection(), 1);
}

TEST_F(OptionsPagesTest, ApplyWithNoneCheckedLeavesOtherAnswersAlone)
{
    testsupport::StoreRawAnswer(5, 2);
    OpenSheet();
    auto* page = Page<CConfirmationsPage>(2);
    // With no row checked, applying leaves the confirmations key without any values.
    page->OnClear();
    ASSERT_TRUE(m_sheet->ApplyPages());
    {
        RegistryKey key(RegRoot::CurrentUser, true);
        ASSERT_TRUE(key.Open(g_strSettingsKey + g_strConfirmationsKey));
        std::vector<std::wstring> names;
        ASSERT_TRUE(key.ReadValueNames(names));
        EXPECT_TRUE(names.empty());
    }
    // Numbers the page does not list keep their answers.
    testsupport::StoreRawAnswer(2, 1);
    testsupport::StoreRawAnswer(3, 2);
    testsupport::StoreRawAnswer(5, 1);
    m_sheet.reset();
    OpenSheet();
    // Clearing and applying drops only number 5, which the page lists (read back as -1); numbers 2
    // and 3, which it does not list, keep 1 and 2.
    Page<CConfirmationsPage>(2)->OnClear();
    ASSERT_TRUE(m_sheet->ApplyPages());
    EXPECT_EQ(ReadRememberedAnswer(5), -1);
    EXPECT_EQ(ReadRememberedAnswer(2), 1);
    EXPECT_EQ(ReadRememberedAnswer(3), 2);
}

TEST_F(OptionsPagesTest, PreferencesPageOnItsOwn)
{
    m_options.m_bShowNamingContexts = 0;
    m_options.m_bOption1 = 1;
    m_options.m_bShowOutputBar = 1;
    CTipOfTheDay::StoreShowAtStartup(false);
    // The page is built and added by hand, outside CreateOptionsSheet, so OnSetActive is called
    // directly below to fill its controls.
    m_sheet = std::make_unique<CCommonPropertySheet>(nullptr, "Preferences");
    auto* page = new CPreferencesPage(m_sheet->GetBook(), m_options);
    m_sheet->AddPage(page);
    m_sheet->LayoutDialog();
    m_sheet->Show();
    // What the sheet's modal run does for its first page.
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_FALSE(Field<wxCheckBox>(1182).GetValue());
    EXPECT_FALSE(Field<wxCheckBox>(1183).GetValue());
    EXPECT_TRUE(Field<wxCheckBox>(1185).GetValue());
    EXPECT_FALSE(Field<wxCheckBox>(1191).GetValue());
    uitest::RunFor(150);
    uitest::Screenshot(*m_sheet, "options-preferences", "dialogs");

    // Defaults: the record's, the tips box as stored; nothing stored yet.
    page->OnDefaults();
    EXPECT_TRUE(Field<wxCheckBox>(1182).GetValue());
    EXPECT_FALSE(Field<wxCheckBox>(1183).GetValue());
    EXPECT_FALSE(Field<wxCheckBox>(1185).GetValue());
    EXPECT_FALSE(Field<wxCheckBox>(1191).GetValue());
    EXPECT_EQ(m_options.m_bShowOutputBar, 1);

    Field<wxCheckBox>(1183).SetValue(true);
    Field<wxCheckBox>(1191).SetValue(true);
    // Apply stores the defaults together with the two boxes checked by hand, and the tips setting
    // goes to its own store, read back through CTipOfTheDay.
    ASSERT_TRUE(m_sheet->ApplyPages());
    FreshRecord fresh;
    EXPECT_EQ(fresh.record.m_bShowNamingContexts, 1);
    EXPECT_EQ(fresh.record.m_bOption1, 0);
    EXPECT_EQ(fresh.record.m_bShowOutputBar, 0);
    EXPECT_TRUE(CTipOfTheDay::ReadShowAtStartup());
}

} // namespace
