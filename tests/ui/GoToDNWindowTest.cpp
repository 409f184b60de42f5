// Go to DN in the whole main window against the demonstration directory:
// the command opens the search on the selected server, a row chosen there
// walks the tree to its entry; and a filter typed into the toolbar's box
// leaves the list with the filtered children, and so does one typed into
// the filter item of the views' context menus.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "base/Utf8.h"
#include "dialogs/search/CSearchDlg.h"
#include "dialogs/search/CSearchResultList.h"
#include "ids/CommandIds.h"
#include "jobs/CLDAPThread.h"
#include "jobs/HelperThreads.h"
#include "model/entries/CLDAPObject.h"
#include "model/nodes/CDataObject.h"
#include "model/profiles/CServerProfile.h"
#include "shellcore/CRecentItemsList.h"
#include "shellcore/RecentTexts.h"
#include "shellcore/FrameCommands.h"
#include "tests/support/DemoServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ProgramSession.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "tests/ui/WindowTreeDriver.h"
#include "ui/CArbListView.h"
#include "ui/CArbMainFrame.h"
#include "ui/CArbTreeView.h"
#include "ui/CCommandComboBox.h"
#include "shellwidgets/CBCGPopupMenuEx.h"
#include "shellwidgets/CMenuEditBoxButton.h"
#include "widgets/WxCommandIds.h"

namespace {

using namespace std::chrono_literals;

// Drives the real main window against a demonstration directory server through simulated mouse and
// keyboard input, checking Go to DN, the toolbar's filter box and the filter edit item of the
// tree's and list's context menus. SetUp starts the server, saves a profile bound as its
// administrator under the name "Demo" and opens the window; TearDown closes the window before the
// server goes. The helpers open tree items until their children are in, read the selected DN and
// the listed entries, and run a script inside a context menu. Modal dialogs and menus run loops of
// their own while the test's call is blocked, so the tests act on them from timers or queued
// calls.
class GoToDNWindowTest : public frametest::MainWindowTest {
protected:
    // A fatal failure here skips the test body, so no test runs without a window manager, a
    // server, a saved profile and an open window.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        // The server comes up before the profile is saved, because the profile takes the server's
        // port.
        m_demo = std::make_unique<testsupport::DemoServer>();
        SaveBoundProfile(L"Demo", m_demo->Port(), testsupport::DemoServer::Suffix(), testsupport::DemoServer::AdminDN(),
                         testsupport::DemoServer::AdminPassword().c_str());
        // ASSERT_NO_FATAL_FAILURE makes a fatal failure inside OpenWindow end SetUp here instead
        // of going on to the next check.
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        ASSERT_TRUE(PlacedByTheManager());
    }

    // The window closes while the server still runs, so its connections end before the server is
    // destroyed; the base teardown comes last.
    void TearDown() override
    {
        CloseWindow();
        m_demo.reset();
        MainWindowTest::TearDown();
    }

    platform::TreePort& Tree() { return m_tree->GetPort(); }

    // The item clicked, until its children and values are in.
    void Open(platform::TreeItem item)
    {
        m_driver->Click(item);
        // NodeOf(item) is dereferenced inside the condition, so it is evaluated again on every
        // pass of Settle.
        m_driver->Settle([&] { return m_driver->NodeOf(item)->IsChildrenLoaded() && m_list->GetItemCount() > 0; });
    }

    // The demonstration server and its people opened in the tree: the
    // people's item, or none.
    platform::TreeItem OpenPeople()
    {
        // An empty item comes back when no server named "Demo" is in the tree or it has no
        // ou=people child; callers catch that with ASSERT_TRUE.
        const platform::TreeItem server = m_driver->ServerItem(L"Demo");
        if (!server)
            return platform::TreeItem();
        Open(server);
        const platform::TreeItem people = m_driver->Child(server, L"ou=people");
        if (people)
            Open(people);
        return people;
    }

    std::string SelectedDN()
    {
        // Empty when the selected item's node is not a CLDAPObject, such as a server item.
        auto* node = dynamic_cast<CLDAPObject*>(m_driver->NodeOf(Tree().GetSelectedItem()));
        return node ? node->GetDN().GetText() : std::string();
    }

    std::set<std::wstring> ListedEntries()
    {
        // Only entry rows count: attribute rows and rows without a node are skipped, and a set
        // ignores order, so the result compares directly with sets such as {L"uid=ada",
        // L"uid=alan"}.
        std::set<std::wstring> listed;
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            if (CDataObject* node = m_list->GetRowObject(row))
                if (node->GetType() == kNodeEntry)
                    listed.insert(node->GetDisplayName());
        return listed;
    }

    // Once the context menu that show() opens has the keyboard, script runs
    // with it; a menu the script left open is cancelled.
    void WithContextMenu(const std::function<void()>& show, const std::function<void(CBCGPopupMenuEx&)>& script)
    {
        bool seen = false;
        // Queued before show() because show() blocks in the menu's own loop; the queued call runs
        // inside that loop, and seen is read only after the menu has closed and show() has
        // returned.
        m_frame->CallAfter([&] {
            CBCGPopupMenuEx* popup = nullptr;
            // Polls for up to 10000 ms until the active popup is on the screen and the keyboard's
            // window belongs to it, so the script's keys reach the menu and not the main window.
            seen = uitest::RunUntil(
                [&] {
                    popup = CBCGPopupMenuEx::GetActiveMenu();
                    wxWindow* focus = wxWindow::FindFocus();
                    return popup && popup->IsShownOnScreen() && focus && wxGetTopLevelParent(focus) == popup;
                },
                10000);
            // On a timeout the failure records which condition failed, and a popup that exists is
            // cancelled so show() can return.
            if (!seen) {
                wxWindow* focus = wxWindow::FindFocus();
                ADD_FAILURE() << "popup " << (popup != nullptr) << " shown " << (popup && popup->IsShownOnScreen())
                              << " focus " << (focus ? focus->GetClassInfo()->GetClassName() : L"none") << " top "
                              << (focus ? wxGetTopLevelParent(focus)->GetClassInfo()->GetClassName() : L"none");
                if (popup)
                    popup->Cancel();
                return;
            }
            uitest::SyncWithDisplay();
            script(*popup);
            // A script that returned early, for instance because the menu has no edit box, leaves
            // the menu open; cancelling it lets show() return.
            if (!popup->IsClosed())
                popup->Cancel();
        });
        show();
        EXPECT_TRUE(seen) << "the context menu never had the keyboard";
    }

    static int EditBoxIndex(const CBCGPopupMenuEx& popup)
    {
        // The index counts every entry, separators included, which is the numbering the callers
        // pass to GetHighlighted and GetItemScreenRect; -1 when no entry is an edit box.
        const auto& entries = popup.GetModel().Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].IsEditBox())
                return static_cast<int>(i);
        return -1;
    }

    static bool SamePixels(const wxImage& a, const wxImage& b)
    {
        // False when either image is not valid or the sizes differ; otherwise the RGB bytes are
        // compared, width times height times 3, e.g. 12000 bytes for a 200 by 20 item.
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    }

    // The filter item of an open menu reached with Down, edited with Enter,
    // typed into and left with Escape; then the second Escape.
    struct EscapedEdit {
        // The defaults make an early return fail ExpectGivenBack: valueTyped stays empty,
        // typingDrawn and openAfterEscape stay false and editShownAfterEscape stays true.
        std::wstring contents, valueTyped, valueAfterEscape;
        int inkBefore = 0, inkAfter = 0, inkAfterRepaints = 0;
        wxSize editSize, boxSize;
        bool disabled = false, openAfterEscape = false, editShownAfterEscape = true, drawnAsBefore = false,
             stillDrawnAfterRepaints = false, typingDrawn = false, closedBySecondEscape = false;
    };
    static EscapedEdit TypeThenEscape(CBCGPopupMenuEx& popup, const std::string& name)
    {
        EscapedEdit seen;
        const int index = EditBoxIndex(popup);
        // Nothing is typed when the menu has no edit box; a disabled box is reported after its
        // contents are read.
        if (index < 0 || !popup.GetEditBox())
            return seen;
        seen.contents = popup.GetEditBox()->GetContents();
        wxTextCtrl* edit = popup.GetEditBox()->GetEditWnd();
        seen.disabled = popup.GetEditBox()->IsEditDisabled();
        if (seen.disabled)
            return seen;
        wxUIActionSimulator keys;
        // Down until the edit box's entry is highlighted; the closed check ends the loop if the
        // menu closes before it gets there.
        while (popup.GetModel().GetHighlighted() != index && !popup.IsClosed()) {
            keys.Char(WXK_DOWN);
            uitest::RunFor(50);
        }
        uitest::RunFor(200);
        uitest::SyncWithDisplay();
        const wxRect screenItem = popup.GetItemScreenRect(index);
        // The item's screen rectangle moved into the popup's client coordinates, where Pixels
        // reads it.
        const wxRect item(popup.ScreenToClient(screenItem.GetPosition()), screenItem.GetSize());
        const wxImage before = uitest::Pixels(popup, item);
        // The box's size is read before Enter and the edit window's size once it shows, and
        // ExpectGivenBack requires the two to be equal.
        seen.boxSize = edit->GetSize(); // as the menu laid it out
        keys.Char(WXK_RETURN);
        uitest::RunUntil([&] { return edit->IsShownOnScreen(); }, 3000);
        seen.editSize = edit->GetSize();
        keys.Text("(cn=x");
        // Waits up to 3000 ms for the text to reach the edit window, then 200 ms more so the
        // capture that follows shows it drawn.
        uitest::RunUntil([&] { return edit->GetValue().StartsWith("(cn=x"); }, 3000);
        uitest::RunFor(200);
        uitest::SyncWithDisplay();
        const wxImage typing = uitest::Pixels(popup, item);
        seen.valueTyped = edit->GetValue().ToStdWstring();
        // The first Escape should end editing and leave the menu open; the wait of 1000 ms after
        // editing ends lets any late repaint land before the capture.
        keys.Char(WXK_ESCAPE);
        uitest::RunUntil([&] { return !popup.GetModel().IsEditing(); }, 3000);
        uitest::RunFor(1000);
        uitest::SyncWithDisplay();
        const wxImage after = uitest::Pixels(popup, item);
        // Away to the next item and back, a few times: each move repaints the menu.
        for (int i = 0; i < 4 && !popup.IsClosed(); ++i) {
            keys.Char(WXK_DOWN);
            uitest::RunFor(100);
            keys.Char(WXK_UP);
            uitest::RunFor(100);
        }
        uitest::RunFor(300);
        uitest::SyncWithDisplay();
        const wxImage repainted = uitest::Pixels(popup, item);
        const std::string folder = std::string(ARB_TEST_OUTPUT_DIR) + "/ui";
        std::filesystem::create_directories(folder);
        // The four captures go to the test output folder as <name>-before, -typing, -escaped and
        // -repainted PNGs, to look at when a pixel check fails.
        before.SaveFile(wxString::FromUTF8(folder + "/" + name + "-before.png"), wxBITMAP_TYPE_PNG);
        typing.SaveFile(wxString::FromUTF8(folder + "/" + name + "-typing.png"), wxBITMAP_TYPE_PNG);
        after.SaveFile(wxString::FromUTF8(folder + "/" + name + "-escaped.png"), wxBITMAP_TYPE_PNG);
        repainted.SaveFile(wxString::FromUTF8(folder + "/" + name + "-repainted.png"), wxBITMAP_TYPE_PNG);
        seen.typingDrawn = !SamePixels(before, typing);
        // The very pixels of before: the text given back, in a box of the
        // same size at the same place.
        seen.drawnAsBefore = SamePixels(before, after);
        seen.stillDrawnAfterRepaints = SamePixels(before, repainted);
        // The dark pixel counts only feed the failure messages in ExpectGivenBack.
        seen.inkBefore = uitest::DarkPixels(before);
        seen.inkAfter = uitest::DarkPixels(after);
        seen.inkAfterRepaints = uitest::DarkPixels(repainted);
        seen.valueAfterEscape = edit->GetValue().ToStdWstring();
        seen.editShownAfterEscape = edit->IsShownOnScreen();
        // Open means both not closed and still shown.
        seen.openAfterEscape = !popup.IsClosed() && popup.IsShown();
        keys.Char(WXK_ESCAPE);
        // Waits up to 3000 ms for the second Escape to close the menu.
        seen.closedBySecondEscape = uitest::RunUntil([&] { return popup.IsClosed(); }, 3000);
        return seen;
    }

    // The menu showed the filter, the typing, then the filter again, open;
    // nothing was applied.
    static void ExpectGivenBack(const EscapedEdit& seen, const std::wstring& filterBefore, CLDAPObject& node)
    {
        EXPECT_EQ(seen.contents, filterBefore);
        EXPECT_FALSE(seen.disabled);
        EXPECT_EQ(seen.valueTyped, L"(cn=x");
        EXPECT_TRUE(seen.typingDrawn) << "the typed text shows in the item";
        EXPECT_FALSE(seen.editShownAfterEscape);
        EXPECT_EQ(seen.editSize, seen.boxSize) << "the edit window covers the box it edits";
        EXPECT_TRUE(seen.drawnAsBefore) << "after Escape the item shows what it showed before editing: ink "
                                        << seen.inkBefore << " then " << seen.inkAfter;
        EXPECT_TRUE(seen.stillDrawnAfterRepaints)
            << "and keeps showing it: ink " << seen.inkBefore << " then " << seen.inkAfterRepaints;
        EXPECT_EQ(seen.valueAfterEscape, filterBefore);
        EXPECT_TRUE(seen.openAfterEscape);
        EXPECT_TRUE(seen.closedBySecondEscape);
        // Pumped first so that any pending event that would apply the filter has run before the
        // node is read.
        frametest::Pump();
        EXPECT_EQ(node.GetFilterText(), filterBefore);
        EXPECT_FALSE(node.HasCustomFilter());
    }

    static std::vector<std::wstring> RecentFilters()
    {
        // The recent filters as stored under the current user's root, where the search dialog also
        // reads them.
        CRecentItemsList list(platform::RegRoot::CurrentUser, RecentFiltersKey());
        std::vector<std::wstring> texts;
        list.GetRecentStrings(texts, -1);
        return texts;
    }

    std::unique_ptr<testsupport::DemoServer> m_demo;
};

TEST_F(GoToDNWindowTest, AChosenRowWalksTheTreeToItsEntry)
{
    const platform::TreeItem server = m_driver->ServerItem(L"Demo");
    ASSERT_TRUE(server);
    Open(server);
    const std::string suffix = testsupport::DemoServer::Suffix();
    const std::string grace = "uid=grace,ou=people," + suffix;

    std::string base, title;
    size_t rows = 0;
    bool seen = false;
    wxTimer watch;
    // Polls every 100 ms, since the dialog's modal loop blocks the test's call; seen makes the
    // script run once even though the timer keeps firing.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The window found under that name is used only if it is a CSearchDlg shown on the screen.
        auto* dialog = dynamic_cast<CSearchDlg*>(uitest::FindDialog("dialog242"));
        if (seen || !dialog || !dialog->IsShownOnScreen())
            return;
        seen = true;
        base = dialog->GetBaseCombo()->GetValue().utf8_string();
        title = dialog->GetTitle().utf8_string();
        dialog->GetFilterCombo()->SetValue("(uid=grace)");
        dialog->GetAttributesCombo()->SetValue("cn,mail");
        dialog->StartSearch();
        // Waits up to 30000 ms for the search to end before the rows are counted; choosing row 0
        // is what closes the dialog and starts the walk.
        uitest::RunUntil([&] { return !dialog->IsSearching(); }, 30000);
        rows = dialog->GetResultList()->GetRowCount();
        uitest::Screenshot(*dialog, "go-to-dn-search");
        dialog->ChooseRow(0);
    });
    watch.Start(100);
    // Chosen from the menu bar with the keyboard.
    EXPECT_TRUE(frametest::ChooseMenu(*m_frame, ids::kCmdGoToDN)) << "Go to DN is not offered";
    // Both must hold: the script ran, and the dialog is gone.
    EXPECT_TRUE(frametest::PumpUntil([&] { return seen && !uitest::FindDialog("dialog242"); }, 30s))
        << "no search opened, or it stayed";
    watch.Stop();
    // The search's base is the server's suffix, and its title names the host and the demonstration
    // server's port.
    EXPECT_EQ(base, suffix);
    EXPECT_EQ(title, "Search on 127.0.0.1:" + std::to_string(m_demo->Port()));
    EXPECT_EQ(rows, 1u);
    // The selection alone is not enough: the walk also waits for all workers and helper threads to
    // end, so no job is still running when the capture is made and the window closes.
    EXPECT_TRUE(frametest::PumpUntil(
        [&] { return SelectedDN() == grace && GetRunningThreadCount() == 0 && GetRunningHelperThreadCount() == 0; },
        30s))
        << "selected: " << SelectedDN();
    frametest::ScreenCapture(m_frame, "go-to-dn-walked");
}

TEST_F(GoToDNWindowTest, TheFilterBoxLeavesTheFilteredChildrenInTheList)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    CCommandComboBox* combo = m_frame->GetFilterCombo();
    ASSERT_NE(combo, nullptr);
    // Clicked into, its text replaced by what is typed, and Enter.
    ASSERT_TRUE(frametest::ClickInto(*combo)) << "the click left the keyboard elsewhere";
    wxUIActionSimulator input;
    // Ctrl+A selects the box's current text, so the typed filter replaces it instead of being
    // appended.
    input.Char('a', wxMOD_CONTROL);
    input.Text("(uid=a*)");
    EXPECT_TRUE(frametest::PumpUntil([&] { return combo->GetValue() == "(uid=a*)"; }, 5s)) << combo->GetValue();
    input.Char(WXK_RETURN);
    std::set<std::wstring> listed;
    // The set is rebuilt on every pass; the loop ends only when no jobs run and exactly ada and
    // alan are listed, so an entry such as uid=grace left over fails the check.
    frametest::PumpUntil(
        [&] {
            listed.clear();
            for (long row = 0; row < m_list->GetItemCount(); ++row)
                if (CDataObject* node = m_list->GetRowObject(row))
                    if (node->GetType() == kNodeEntry)
                        listed.insert(node->GetDisplayName());
            // The children's inserter is done too.
            return GetRunningThreadCount() == 0 && GetRunningHelperThreadCount() == 0 &&
                   listed == std::set<std::wstring>{L"uid=ada", L"uid=alan"};
        },
        30s);
    EXPECT_EQ(listed, (std::set<std::wstring>{L"uid=ada", L"uid=alan"}));
}

// The menu bar's filter item moves the keyboard into the box, its text
// selected, and applies nothing.
TEST_F(GoToDNWindowTest, TheFilterBoxTakesTheKeyboardFromTheMenuBarsFilterItem)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    auto* node = dynamic_cast<CLDAPObject*>(m_driver->NodeOf(people));
    ASSERT_NE(node, nullptr);
    const std::wstring filterBefore = node->GetFilterText();
    CCommandComboBox* combo = m_frame->GetFilterCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_FALSE(frametest::HoldsKeyboard(*combo));
    // Taken before the item is chosen: a filter applied by it would show up as a change in this
    // list.
    const std::vector<std::wstring> recentBefore = RecentFilters();

    ASSERT_TRUE(frametest::ChooseMenu(*m_frame, ids::kCmdApplyFilter)) << "the item is not offered";
    EXPECT_TRUE(frametest::PumpUntil([&] { return frametest::HoldsKeyboard(*combo); }, 5s))
        << "the keyboard stayed in "
        << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"nothing");
    long from = -1, to = -1;
    combo->GetSelection(&from, &to);
    EXPECT_EQ(combo->GetValue().ToStdWstring(), filterBefore) << "the box shows the node's filter";
    // For a filter of N characters the whole text selected is the range 0 to N.
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, static_cast<long>(filterBefore.size())) << "the whole text is selected";
    // Gives an application of the filter 300 ms to happen before the recent filters are compared.
    uitest::RunFor(300);
    EXPECT_EQ(RecentFilters(), recentBefore) << "the item applied the filter instead of moving to the box";
    EXPECT_EQ(node->GetFilterText(), filterBefore);
}

// The tree's context menu: the filter item is an edit box holding the
// node's filter; a click edits it with the text selected, what is typed
// through the real keyboard replaces it, Enter applies and records it.
TEST_F(GoToDNWindowTest, TheContextMenusFilterItemLeavesTheFilteredChildrenInTheList)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    auto* node = dynamic_cast<CLDAPObject*>(m_driver->NodeOf(people));
    ASSERT_NE(node, nullptr);
    const std::wstring filterBefore = node->GetFilterText();

    std::wstring contents, selected;
    bool enabled = false, editing = false;
    WithContextMenu([&] { m_tree->ShowItemContextMenu(people, false); },
                    [&](CBCGPopupMenuEx& popup) {
                        const int index = EditBoxIndex(popup);
                        if (index < 0 || !popup.GetEditBox())
                            return;
                        contents = popup.GetEditBox()->GetContents();
                        enabled = !popup.GetEditBox()->IsEditDisabled();
                        wxTextCtrl* edit = popup.GetEditBox()->GetEditWnd();
                        const wxRect item = popup.GetItemScreenRect(index);
                        wxUIActionSimulator input;
                        // The click lands 20 pixels inside the item's right end, halfway down,
                        // which is within the edit box.
                        input.MouseMove(item.GetRight() - 20, item.y + item.height / 2);
                        uitest::RunFor(100);
                        input.MouseClick();
                        uitest::RunUntil([&] { return edit->IsShownOnScreen(); }, 3000);
                        uitest::RunFor(100);
                        // Read once the edit window shows, after 100 ms more, so the selection
                        // made when editing starts is in place.
                        selected = edit->GetStringSelection().ToStdWstring();
                        input.Text("(uid=a*)");
                        uitest::RunUntil([&] { return edit->GetValue() == "(uid=a*)"; }, 3000);
                        // Read after typing, while the menu is still open, so it shows that
                        // editing has not ended.
                        editing = popup.GetModel().IsEditing();
                        // What a person sees: the whole screen, the menu over the window.
                        const std::string folder = std::string(ARB_TEST_OUTPUT_DIR) + "/ui";
                        std::filesystem::create_directories(folder);
                        // The whole display is captured, not the menu alone, so the menu's place
                        // over the window shows too.
                        const wxSize size = wxGetDisplaySize();
                        wxBitmap bitmap(size.x, size.y, 24);
                        {
                            wxScreenDC screen;
                            wxMemoryDC memory(bitmap);
                            memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
                        }
                        bitmap.SaveFile(wxString::FromUTF8(folder + "/context-menu-filter.png"), wxBITMAP_TYPE_PNG);
                        // Enter applies the filter and closes the menu; the wait lets show()
                        // return.
                        input.Char(WXK_RETURN);
                        uitest::RunUntil([&] { return popup.IsClosed(); }, 3000);
                    });
    EXPECT_EQ(contents, filterBefore);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(selected, filterBefore) << "editing starts with the whole text selected";
    EXPECT_TRUE(editing);
    std::set<std::wstring> listed;
    frametest::PumpUntil(
        [&] {
            listed = ListedEntries();
            return GetRunningThreadCount() == 0 && GetRunningHelperThreadCount() == 0 &&
                   listed == std::set<std::wstring>{L"uid=ada", L"uid=alan"};
        },
        30s);
    EXPECT_EQ(listed, (std::set<std::wstring>{L"uid=ada", L"uid=alan"}));
    // After the menu: the node holds the typed filter, the recent filters record it, and the
    // toolbar's box shows it.
    EXPECT_EQ(node->GetFilterText(), L"(uid=a*)");
    const std::vector<std::wstring> recent = RecentFilters();
    EXPECT_NE(std::find(recent.begin(), recent.end(), L"(uid=a*)"), recent.end()) << "recorded";
    EXPECT_EQ(m_frame->GetFilterCombo()->GetValue(), "(uid=a*)");
}

// A filter applied from the tree's context menu is offered again by the
// search dialog, which reads the same recent filters.
TEST_F(GoToDNWindowTest, TheContextMenusFilterIsOfferedInTheSearchDialog)
{
    const platform::TreeItem server = m_driver->ServerItem(L"Demo");
    ASSERT_TRUE(server);
    Open(server);
    const platform::TreeItem people = m_driver->Child(server, L"ou=people");
    ASSERT_TRUE(people);
    Open(people);
    WithContextMenu([&] { m_tree->ShowItemContextMenu(people, false); },
                    [&](CBCGPopupMenuEx& popup) {
                        const int index = EditBoxIndex(popup);
                        if (index < 0 || !popup.GetEditBox())
                            return;
                        wxTextCtrl* edit = popup.GetEditBox()->GetEditWnd();
                        const wxRect item = popup.GetItemScreenRect(index);
                        wxUIActionSimulator input;
                        input.MouseMove(item.GetRight() - 20, item.y + item.height / 2);
                        uitest::RunFor(100);
                        input.MouseClick();
                        uitest::RunUntil([&] { return edit->IsShownOnScreen(); }, 3000);
                        uitest::RunFor(100);
                        input.Text("(uid=g*)");
                        uitest::RunUntil([&] { return edit->GetValue() == "(uid=g*)"; }, 3000);
                        input.Char(WXK_RETURN);
                        uitest::RunUntil([&] { return popup.IsClosed(); }, 3000);
                    });
    // Waits for the list to refill after the filter applied from the menu.
    m_driver->Settle([&] { return m_list->GetItemCount() > 0; });

    // The search dialog from the server: its filter list, as it drops down.
    m_driver->Click(server);
    std::vector<std::string> offered;
    bool shown = false;
    wxTimer watch;
    // Polls every 100 ms while the dialog's modal loop runs; the filter combo's strings are read
    // once and Escape closes the dialog.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* dialog = dynamic_cast<CSearchDlg*>(uitest::FindDialog("dialog242"));
        if (!dialog || !dialog->IsShownOnScreen() || shown)
            return;
        shown = true;
        for (const wxString& text : dialog->GetFilterCombo()->GetStrings())
            offered.push_back(text.utf8_string());
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    watch.Start(100);
    // Ctrl+G goes to the main window, the first time from the keyboard; the test then waits for
    // the dialog to be seen and gone.
    wxUIActionSimulator().Char('g', wxMOD_CONTROL);
    frametest::PumpUntil([&] { return shown && uitest::FindDialog("dialog242") == nullptr; }, 20s);
    watch.Stop();
    EXPECT_TRUE(shown) << "Ctrl+G opened no search";
    EXPECT_NE(std::find(offered.begin(), offered.end(), "(uid=g*)"), offered.end());
}

// The list's context menu of one row: its filter item holds that row's
// filter; Escape in the edit box gives it back and keeps the menu, and the
// second Escape closes it with nothing applied.
TEST_F(GoToDNWindowTest, TheListsFilterItemGivesItsTextBackOnEscape)
{
    const platform::TreeItem server = m_driver->ServerItem(L"Demo");
    ASSERT_TRUE(server);
    Open(server);
    // The row's entry opened once: its item edits where a filter may be applied.
    const platform::TreeItem people = m_driver->Child(server, L"ou=people");
    ASSERT_TRUE(people);
    Open(people);
    // Going back to the server fills the list with its children, among them ou=people, whose node
    // has now been opened once.
    Open(server);
    long row = -1;
    // The last row shown as ou=people is taken; none leaves row at -1 and the assertion fails.
    for (long i = 0; i < m_list->GetItemCount(); ++i)
        if (CDataObject* child = m_list->GetRowObject(i); child && child->GetDisplayName() == L"ou=people")
            row = i;
    ASSERT_GE(row, 0);
    auto* node = dynamic_cast<CLDAPObject*>(m_list->GetRowObject(row));
    ASSERT_NE(node, nullptr);
    const std::wstring filterBefore = node->GetFilterText();
    // The list gets the keyboard and the row is selected and focused, so ShowContextMenu at the
    // default position opens the row's menu.
    m_list->SetFocus();
    m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    frametest::Pump();

    EscapedEdit seen;
    WithContextMenu([&] { m_list->ShowContextMenu(wxDefaultPosition); },
                    [&](CBCGPopupMenuEx& popup) { seen = TypeThenEscape(popup, "list-menu-filter"); });
    ExpectGivenBack(seen, filterBefore, *node);
}

// The tree's context menu: the same Escape gives the item its text back.
TEST_F(GoToDNWindowTest, TheTreesFilterItemGivesItsTextBackOnEscape)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    auto* node = dynamic_cast<CLDAPObject*>(m_driver->NodeOf(people));
    ASSERT_NE(node, nullptr);
    const std::wstring filterBefore = node->GetFilterText();
    EscapedEdit seen;
    WithContextMenu([&] { m_tree->ShowItemContextMenu(people, false); },
                    [&](CBCGPopupMenuEx& popup) { seen = TypeThenEscape(popup, "tree-menu-filter"); });
    ExpectGivenBack(seen, filterBefore, *node);
}

// A right click on a row of a list just filled, before any row is current,
// opens one menu, not the tree's and then the row's.
TEST_F(GoToDNWindowTest, ARightClickOnAFreshListOpensOneMenu)
{
    const platform::TreeItem server = m_driver->ServerItem(L"Demo");
    ASSERT_TRUE(server);
    Open(server);
    // No row is selected yet, which is the state the test is about.
    ASSERT_EQ(m_list->GetSelectedItemCount(), 0);
    wxRect row;
    ASSERT_TRUE(m_list->GetItemRect(0, row, wxLIST_RECT_LABEL));
    // The row's label rectangle is in the rows window's coordinates, hence that window's
    // ClientToScreen; 5 pixels in from the left, halfway down.
    const wxPoint at = m_list->GetListWindow()->ClientToScreen(row.GetLeftTop() + wxPoint(5, row.height / 2));

    int menusShown = 0;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Every 50 ms an open menu is counted and cancelled, so a second menu opening after the
        // first is counted too.
        CBCGPopupMenuEx* popup = CBCGPopupMenuEx::GetActiveMenu();
        if (popup && popup->IsShownOnScreen() && !popup->IsClosed()) {
            ++menusShown;
            popup->Cancel();
        }
    });
    watch.Start(50);
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    uitest::RunFor(150);
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    uitest::RunUntil([&] { return menusShown > 0; }, 5000);
    // 1500 ms more after the first menu, to give a second one time to appear.
    uitest::RunFor(1500);
    watch.Stop();
    EXPECT_EQ(menusShown, 1);
}

// A right click on a value row that is not selected, while the tree has the
// keyboard, selects that row first and opens its own menu where the pointer
// is, as it does with the list focused.
TEST_F(GoToDNWindowTest, ARightClickOnAnUnselectedValueRowOpensItsMenuAtThePointer)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    const platform::TreeItem ada = m_driver->Child(people, L"uid=ada");
    ASSERT_TRUE(ada);
    Open(ada);
    // The tree holding the keyboard is the case under test; the test stops if it never does.
    ASSERT_TRUE(frametest::PumpUntil(
        [&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && (focus == m_tree || focus->GetParent() == m_tree);
        },
        5s))
        << "the tree never had the keyboard";
    ASSERT_EQ(m_list->GetSelectedItemCount(), 0);
    // A value row halfway down, not the first one.
    long row = -1;
    // From the last row down to row 1: the last attribute row is taken, and row 0 is never picked.
    for (long r = m_list->GetItemCount() - 1; r > 0 && row < 0; --r)
        if (CDataObject* node = m_list->GetRowObject(r))
            if (node->GetType() == kNodeAttribute)
                row = r;
    ASSERT_GT(row, 0);
    CDataObject* value = m_list->GetRowObject(row);
    std::vector<int> expected;
    {
        // The expected commands come from the value's own menu, separators left out and turned
        // into window ids, the form in which the popup's entries hold them.
        std::unique_ptr<platform::PopupMenu> items = value->BuildContextMenu();
        ASSERT_TRUE(items);
        for (const platform::MenuItem& item : items->Items())
            if (!item.IsSeparator())
                expected.push_back(ui::WxId(item.command));
    }
    wxRect label;
    ASSERT_TRUE(m_list->GetItemRect(row, label, wxLIST_RECT_LABEL));
    // The control's rectangle of the row, header included.
    const wxPoint at = m_list->ClientToScreen(label.GetLeftTop() + wxPoint(12, label.height / 2));

    std::vector<int> shown;
    wxPoint menuAt = wxDefaultPosition;
    bool rowSelectedWhenShown = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CBCGPopupMenuEx* popup = CBCGPopupMenuEx::GetActiveMenu();
        // Reads the first menu only; menuAt set marks it done.
        if (!popup || !popup->IsShownOnScreen() || popup->IsClosed() || menuAt != wxDefaultPosition)
            return;
        uitest::SyncWithDisplay();
        // Where the manager framed the menu, or the popup's own position when that read gives the
        // origin.
        menuAt = uitest::ManagerFrameOnScreen(*popup).GetTopLeft();
        if (menuAt == wxPoint())
            menuAt = popup->GetScreenPosition();
        for (const PopupMenuEntry& entry : popup->GetModel().Entries())
            if (!entry.IsSeparator())
                shown.push_back(entry.id);
        rowSelectedWhenShown = m_list->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
        uitest::Screenshot(*m_frame, "right-click-value-row-tree-focused");
        popup->Cancel();
    });
    watch.Start(50);
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    uitest::RunFor(150);
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    uitest::RunUntil([&] { return menuAt != wxDefaultPosition; }, 5000);
    uitest::RunFor(300);
    watch.Stop();
    ASSERT_NE(menuAt, wxDefaultPosition) << "no menu opened";
    EXPECT_TRUE(rowSelectedWhenShown) << "the row under the pointer was not selected";
    EXPECT_EQ(shown, expected) << "the menu shown is not the value row's";
    // The menu's corner at the pointer, give or take the display's rounding.
    EXPECT_LE(std::abs(menuAt.x - at.x), 3)
        << "menu at " << menuAt.x << "," << menuAt.y << " pointer " << at.x << "," << at.y;
    EXPECT_LE(std::abs(menuAt.y - at.y), 3)
        << "menu at " << menuAt.x << "," << menuAt.y << " pointer " << at.x << "," << at.y;
}

// Escape in the filter box gives the keyboard back to the view the person
// came from: the tree after a click in the tree, the list after a click on
// a row.
TEST_F(GoToDNWindowTest, TheFilterBoxsEscapeGivesTheKeyboardBackToTheViewItCameFrom)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    CCommandComboBox* combo = m_frame->GetFilterCombo();
    ASSERT_NE(combo, nullptr);
    // The view itself or a direct child of it counts, as the keyboard may be in a window of the
    // control's own.
    auto within = [](wxWindow* view) {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && view && (focus == view || focus->GetParent() == view);
    };
    wxUIActionSimulator input;
    auto clickAt = [&](const wxPoint& at) {
        input.MouseMove(at);
        uitest::RunFor(60);
        input.MouseClick();
    };
    auto escapeFromTheBox = [&] {
        // Clicks 20 pixels inside the box's left end, halfway down, waits for the box to take the
        // keyboard, then Escape and a wait for the keyboard to leave it.
        clickAt(combo->GetScreenRect().GetLeftTop() + wxPoint(20, combo->GetSize().y / 2));
        EXPECT_TRUE(frametest::PumpUntil([&] { return within(combo); }, 5s))
            << "the click left the keyboard in "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"nothing");
        input.Char(WXK_ESCAPE);
        frametest::PumpUntil([&] { return !within(combo); }, 5s);
        uitest::RunFor(200);
    };

    struct Case {
        const char* from;
        std::function<void()> click;
        wxWindow* view;
    };
    // Each case clicks a view, checks that it took the keyboard, goes to the box and back with
    // Escape, and checks that the keyboard returned to that same view.
    const Case cases[] = {
        {"the tree", [&] { m_driver->Click(people); }, m_tree},
        // A container's row: the box takes filters for it (not for a leaf's).
        {"the list",
         [&] {
             const platform::TreeItem server = m_driver->ServerItem(L"Demo");
             m_driver->Click(server);
             m_driver->Settle([&] { return ListedEntries().count(L"ou=people") == 1; });
             long people = -1;
             for (long row = 0; row < m_list->GetItemCount() && people < 0; ++row)
                 if (CDataObject* node = m_list->GetRowObject(row); node && node->GetDisplayName() == L"ou=people")
                     people = row;
             wxRect row;
             ASSERT_TRUE(m_list->GetItemRect(people, row, wxLIST_RECT_LABEL));
             // 8 pixels into the label of the ou=people row, halfway down, in the list's client
             // coordinates.
             clickAt(m_list->ClientToScreen(row.GetLeftTop() + wxPoint(8, row.height / 2)));
         },
         m_list},
    };
    for (const Case& c : cases) {
        // Names the case in every failure inside the loop.
        SCOPED_TRACE(c.from);
        c.click();
        ASSERT_TRUE(frametest::PumpUntil([&] { return within(c.view); }, 5s)) << "the click did not focus the view";
        escapeFromTheBox();
        wxWindow* focus = wxWindow::FindFocus();
        EXPECT_TRUE(within(c.view)) << "the keyboard went to "
                                    << (focus ? focus->GetClassInfo()->GetClassName() : L"nothing");
    }
}

// The filter box's list holds the selected node's filter once, though it
// was also kept among the recent filters when it was applied.
TEST_F(GoToDNWindowTest, TheFilterBoxsListShowsTheAppliedFilterOnce)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    CCommandComboBox* combo = m_frame->GetFilterCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(frametest::ClickInto(*combo));
    wxUIActionSimulator input;
    input.Char('a', wxMOD_CONTROL);
    input.Text("(uid=a*)");
    ASSERT_TRUE(frametest::PumpUntil([&] { return combo->GetValue() == "(uid=a*)"; }, 5s)) << combo->GetValue();
    input.Char(WXK_RETURN);
    // Waits for exactly two entries, the filtered children, before going back to the tree.
    m_driver->Settle([&] { return m_list->GetItemCount() > 0 && ListedEntries().size() == 2; });
    // Back in the tree: the box shows the node's filter again.
    m_driver->Click(people);
    // Waits up to 5 s for the box's list to start with the applied filter.
    frametest::PumpUntil([&] { return combo->GetCount() > 0 && combo->GetString(0) == "(uid=a*)"; }, 5s);
    ASSERT_GT(combo->GetCount(), 0u);
    EXPECT_EQ(combo->GetString(0), "(uid=a*)");
    // Every occurrence is counted; the failure message shows the whole list joined with |.
    int times = 0;
    for (const wxString& item : combo->GetStrings())
        times += item == "(uid=a*)" ? 1 : 0;
    EXPECT_EQ(times, 1) << "the list: " << wxJoin(combo->GetStrings(), '|');
}

} // namespace
