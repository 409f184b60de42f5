// The main window over successive starts on a 1280x800 screen with a window
// manager, as a person meets it: closed with the manager's Alt+F4, opened
// again; its place, its output window and the View menu's check mark.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "base/LogStream.h"
#include "model/profiles/CServerProfile.h"
#include "ids/CommandIds.h"
#include "platform/SettingsStore.h"
#include "shellcore/TipOfTheDay.h"
#include "tests/support/BusyCores.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/ProgramSession.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CArbMainFrame.h"
#include "ui/CArbTreeView.h"
#include "ui/COutputList.h"
#include "ui/CTipDlg.h"
#include "ui/MainWindowParts.h"
#include "widgets/WxCommandIds.h"

namespace {


class MainWindowStartsTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    }

    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        frametest::Pump();
        m_session.reset();
        TempHomeTest::TearDown();
    }

    // A start: the settings as a new process finds them, the window made,
    // shown (with the output window or the tip when the start-up asks for them)
    // until the manager no longer moves it.
    void Start(bool outputAtStartUp = false, const std::function<void()>& beforeTheWindow = {},
               const std::function<void()>& asShown = {})
    {
        platform::ResetUserRoot();
        m_session = std::make_unique<uitest::ProgramSession>();
        if (beforeTheWindow)
            beforeTheWindow();
        m_frame = CreateMainFrame();
        ASSERT_NE(m_frame, nullptr);
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();
        if (asShown)
            asShown();
        if (outputAtStartUp)
            ui::MakeMainWindowParts().showOutputBar(m_frame);
        ASSERT_TRUE(frametest::PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
        frametest::PumpUntilStill(*m_frame, [this] { return m_frame->IsActive(); });
    }

    // The end a person gives it: Alt+F4, which the manager turns into a close.
    void CloseWithAltF4()
    {
        ASSERT_TRUE(frametest::PumpUntil([this] { return m_frame->IsActive(); })) << "the window never had the focus";
        CArbMainFrame* frame = m_frame;
        auto gone = [frame] {
            return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), frame) == wxTopLevelWindows.end();
        };
        // A press the manager took before it had the window is pressed again.
        for (int press = 0; press < 3 && !gone(); ++press) {
            wxUIActionSimulator().Char(WXK_F4, wxMOD_ALT);
            frametest::PumpUntil(gone, std::chrono::seconds(5));
        }
        ASSERT_TRUE(gone()) << "Alt+F4 did not close the window";
        m_frame = nullptr;
        m_session.reset();
    }

    // A start asking for the tip of the day: it opens over the middle of the
    // main window as the display shows them both.
    void CheckTheTipOverTheMainWindow();

    // View's own item of the command, not one of the same command in Toolbars.
    wxMenuItem* ViewItem(uint32_t command)
    {
        wxMenuBar* bar = m_frame->GetMenuBar();
        wxMenu* view = bar->GetMenu(bar->FindMenu("View"));
        wxMenuItem* item = nullptr;
        for (wxMenuItem* each : view->GetMenuItems())
            if (each->GetId() == ui::WxId(command))
                item = each;
        EXPECT_NE(item, nullptr);
        return item;
    }

    // The check mark of View > Output while the menu is open, as drawn.
    bool OutputCheckShown()
    {
        wxMenuItem* item = ViewItem(ids::kCmdOutputBar);
        bool checked = false;
        WithViewMenuOpen("starts-view-menu", [&] { checked = item && item->IsChecked(); });
        return checked;
    }

    // look runs while the View menu, opened with Alt+V, is up.
    void WithViewMenuOpen(const char* shot, const std::function<void()>& look)
    {
        bool open = false;
        bool closed = false;
        auto opened = [&](wxMenuEvent& event) {
            open = true;
            event.Skip();
        };
        auto gone = [&](wxMenuEvent& event) {
            closed = true;
            event.Skip();
        };
        m_frame->Bind(wxEVT_MENU_OPEN, opened);
        m_frame->Bind(wxEVT_MENU_CLOSE, gone);
        wxUIActionSimulator().Char('v', wxMOD_ALT);
        EXPECT_TRUE(frametest::PumpUntil([&] { return open; }, std::chrono::seconds(10)))
            << "the View menu did not open";
        uitest::RunFor(200);
        look();
        uitest::Screenshot(*m_frame, shot);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        frametest::PumpUntil([&] { return closed; }, std::chrono::seconds(2));
        // Escape leaves the menu bar's title selected; a second one leaves it.
        if (!m_frame->IsActive() || !closed)
            wxUIActionSimulator().Char(WXK_ESCAPE);
        frametest::PumpUntil([this] { return m_frame->IsActive(); }, std::chrono::seconds(5));
        m_frame->Unbind(wxEVT_MENU_OPEN, opened);
        m_frame->Unbind(wxEVT_MENU_CLOSE, gone);
        frametest::Pump();
    }

    bool OutputShown() { return m_frame->GetOutputList()->IsShownOnScreen(); }

    // View > Output chosen with the keyboard.
    void ToggleOutputFromTheMenu()
    {
        wxUIActionSimulator keys;
        keys.Char('v', wxMOD_ALT);
        uitest::RunFor(300);
        keys.Char('o');
        frametest::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    }

    std::unique_ptr<uitest::ProgramSession> m_session;
    CArbMainFrame* m_frame = nullptr;
};

TEST_F(MainWindowStartsTest, ThePlaceAPersonLeftComesBackAtTheNextStarts)
{
    // The first start has no kept place: the window opens where the
    // program puts a new one, and the next starts bring that place back as
    // the display shows it, not only as the toolkit believes it.
    ASSERT_NO_FATAL_FAILURE(Start());
    const wxRect first = m_frame->GetScreenRect();
    const wxRect firstFrame = uitest::ManagerFrameOnScreen(*m_frame);
    ASSERT_FALSE(firstFrame.IsEmpty());
    const wxRect screen(0, 0, 1280, 800);
    EXPECT_TRUE(screen.Contains(firstFrame))
        << "x " << firstFrame.x << " y " << firstFrame.y << " w " << firstFrame.width << " h " << firstFrame.height;
    uitest::Screenshot(*m_frame, "starts-first");
    // A new window's tree pane is 220 pixels wide, whatever size the window
    // had for a moment as the manager mapped it.
    EXPECT_EQ(m_frame->GetSplitter()->GetSashPosition(), 220);
    ASSERT_NO_FATAL_FAILURE(CloseWithAltF4());

    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(m_frame->GetScreenRect(), first);
        const wxRect frame = uitest::ManagerFrameOnScreen(*m_frame);
        EXPECT_EQ(frame, firstFrame) << "x " << frame.x << " y " << frame.y << " w " << frame.width << " h "
                                     << frame.height << " first y " << firstFrame.y << " h " << firstFrame.height;
        ASSERT_NO_FATAL_FAILURE(CloseWithAltF4());
    }
}

// At each start the keyboard is in the tree: the first Down a person
// presses moves the selection from Root to the server under it, whatever
// the toolbars hold.
TEST_F(MainWindowStartsTest, TheKeyboardStartsInTheTree)
{
    CServerProfile profile;
    profile.SetProfileName(L"Lab");
    profile.SetHostName(L"127.0.0.1");
    profile.SetPort(389);
    profile.SetAnonymousBind(1);
    ASSERT_TRUE(profile.SaveProfile());
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NO_FATAL_FAILURE(Start());
        CArbTreeView* tree = m_frame->GetTreeView();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(wxWindow::FindFocus(), tree);
        ASSERT_TRUE(frametest::PumpUntil([tree] { return tree->GetSelection().IsOk(); }));
        const wxTreeItemId root = tree->GetSelection();
        wxUIActionSimulator().Char(WXK_DOWN);
        frametest::PumpUntil([&] { return tree->GetSelection() != root; }, std::chrono::seconds(5));
        const wxTreeItemId chosen = tree->GetSelection();
        EXPECT_TRUE(chosen.IsOk() && tree->GetItemText(chosen) == "Lab")
            << (chosen.IsOk() ? tree->GetItemText(chosen).utf8_string() : std::string("nothing chosen"));
        ASSERT_NO_FATAL_FAILURE(CloseWithAltF4());
    }
}

TEST_F(MainWindowStartsTest, TheOutputWindowAndItsCheckMarkFollowWhatThePersonDid)
{
    // Opened at start-up: shown and checked.
    ASSERT_NO_FATAL_FAILURE(Start(true));
    EXPECT_TRUE(OutputShown());
    EXPECT_TRUE(OutputCheckShown());
    // Hidden from the menu: gone and unchecked, and so at the end.
    ToggleOutputFromTheMenu();
    EXPECT_FALSE(OutputShown());
    EXPECT_FALSE(OutputCheckShown());
    ASSERT_NO_FATAL_FAILURE(CloseWithAltF4());

    // The next start keeps it hidden.
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(OutputShown());
    EXPECT_FALSE(OutputCheckShown());
    ToggleOutputFromTheMenu();
    EXPECT_TRUE(OutputShown());
    EXPECT_TRUE(OutputCheckShown());
    ASSERT_NO_FATAL_FAILURE(CloseWithAltF4());

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(OutputShown());
    EXPECT_TRUE(OutputCheckShown());
}

// A command is offered only where it does something: at each start there is
// no place to go back or forward to, so Back and Forward are grey on the
// toolbar as drawn and in the View menu, and their keys change nothing.
TEST_F(MainWindowStartsTest, BackAndForwardAreGreyAtEachStart)
{
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NO_FATAL_FAILURE(Start());
        // The toolbar as the idle updates leave it, not as a forced update would.
        uitest::RunFor(500);
        wxAuiToolBar* bar = m_frame->GetMainToolBar();
        ASSERT_NE(bar, nullptr);
        uitest::Screenshot(*m_frame, ("starts-history-" + std::to_string(start)).c_str());
        for (uint32_t command : {ids::kCmdBack, ids::kCmdForward}) {
            SCOPED_TRACE(command);
            ASSERT_NE(bar->FindTool(ui::WxId(command)), nullptr);
            EXPECT_FALSE(bar->GetToolEnabled(ui::WxId(command)));
            wxMenuItem* item = ViewItem(command);
            bool enabled = true;
            WithViewMenuOpen("starts-history-view-menu", [&] { enabled = item && item->IsEnabled(); });
            EXPECT_FALSE(enabled);
        }
        // The keys where a person presses them: in the tree, after a click
        // on the selected label.
        CArbTreeView* tree = m_frame->GetTreeView();
        ASSERT_NE(tree, nullptr);
        const wxTreeItemId selected = tree->GetSelection();
        ASSERT_TRUE(selected.IsOk());
        wxRect label;
        ASSERT_TRUE(tree->GetBoundingRect(selected, label, true));
        wxUIActionSimulator mouse;
        mouse.MouseMove(tree->ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2)));
        uitest::RunFor(60);
        mouse.MouseClick();
        frametest::PumpUntil([tree] { return wxWindow::FindFocus() == tree; }, std::chrono::seconds(2));
        for (int key : {WXK_LEFT, WXK_RIGHT}) {
            wxUIActionSimulator().Char(key, wxMOD_ALT);
            uitest::RunFor(300);
            EXPECT_EQ(tree->GetSelection(), selected);
        }
        ASSERT_NO_FATAL_FAILURE(CloseWithAltF4());
    }
}

// A line logged before the window exists (the demonstration's moved port)
// is in the output window as it opens, not only once another line comes.
TEST_F(MainWindowStartsTest, LinesLoggedBeforeTheWindowShowInItsOutput)
{
    ASSERT_NO_FATAL_FAILURE(
        Start(true, [] { LogLine(std::wstring(L"Port 38900 was taken; the directory listens on 38901")); }));
    COutputList* output = m_frame->GetOutputList();
    frametest::PumpUntil([output] { return output->GetLineCount() > 0; }, std::chrono::seconds(3));
    uitest::Screenshot(*m_frame, "starts-output-early-line");
    bool shown = false;
    for (size_t i = 0; i < output->GetLineCount(); ++i)
        shown = shown || output->GetLine(i).Contains("was taken");
    EXPECT_TRUE(shown);
}

// The tip of the day at a first start opens over the middle of the main
// window as the display shows them both, though the toolkit may not know the
// size the manager gave the window yet when the tip is made.
TEST_F(MainWindowStartsTest, TheTipOfTheDayOpensOverTheMiddleOfTheMainWindow)
{
    CheckTheTipOverTheMainWindow();
}

// The same at starts on a busy machine (busy loops on every core), where the
// display maps the tip while the manager still frames and places the window.
TEST_F(MainWindowStartsTest, TheTipOfTheDayOpensOverTheMainWindowOnABusyMachine)
{
    testsupport::BusyCores busy(2);
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        CheckTheTipOverTheMainWindow();
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        frametest::Pump();
        m_session.reset();
    }
}

void MainWindowStartsTest::CheckTheTipOverTheMainWindow()
{
    uitest::Modals();
    wxRect tip;
    wxRect frame;
    uitest::OnNextDialog<CTipDlg> onTip([&](CTipDlg& dialog) {
        frametest::PumpUntilStill(dialog, [&dialog] { return dialog.IsActive(); });
        tip = uitest::ManagerFrameOnScreen(dialog);
        frame = uitest::ManagerFrameOnScreen(*dialog.GetParent());
        uitest::Screenshot(*dialog.GetParent(), "starts-tip-of-the-day");
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    // Asked for as start-up asks: as soon as the window is shown.
    ASSERT_NO_FATAL_FAILURE(Start(
        false, [] { CTipOfTheDay::StoreShowAtStartup(true); },
        [this] { ui::MakeMainWindowParts().showTipsAtStartup(m_frame); }));
    ASSERT_TRUE(frametest::PumpUntil([&] { return onTip.Seen() && !tip.IsEmpty(); })) << "no tip of the day";
    frametest::PumpUntil([] { return uitest::Modals().running.empty(); }, std::chrono::seconds(5));

    // Within half a title bar: a dialog the display has not framed yet is
    // centred by its inside's size.
    constexpr int kNear = 12;
    const wxPoint tipMiddle(tip.x + tip.width / 2, tip.y + tip.height / 2);
    const wxPoint frameMiddle(frame.x + frame.width / 2, frame.y + frame.height / 2);
    EXPECT_LE(std::abs(tipMiddle.x - frameMiddle.x), kNear)
        << "tip at " << tip.x << "," << tip.y << " window at " << frame.x << "," << frame.y << " " << frame.width << "x"
        << frame.height;
    EXPECT_LE(std::abs(tipMiddle.y - frameMiddle.y), kNear)
        << "tip at " << tip.x << "," << tip.y << " window at " << frame.x << "," << frame.y << " " << frame.width << "x"
        << frame.height;
}

// In a window made narrow by hand (the manager's Alt+right-drag resize) the
// filter toolbar's buttons stay on the screen: it moves below the standard
// toolbar when it no longer fits beside it, and back up when it does.
TEST_F(MainWindowStartsTest, TheFilterToolbarsButtonsStayReachableInANarrowWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    wxAuiToolBar* filterBar = m_frame->GetSecondToolBar();
    wxAuiToolBar* standard = m_frame->GetMainToolBar();
    ASSERT_TRUE(filterBar && standard);
    auto resizeTo = [this](int width) {
        const wxRect frame = uitest::ManagerFrameOnScreen(*m_frame);
        const wxPoint from(frame.GetRight() - 20, frame.y + frame.height / 2);
        wxUIActionSimulator input;
        input.KeyDown(WXK_ALT);
        uitest::RunFor(50);
        input.MouseMove(from);
        uitest::RunFor(50);
        input.MouseDown(wxMOUSE_BTN_RIGHT);
        uitest::RunFor(50);
        for (int step = 1; step <= 4; ++step) {
            input.MouseMove(from + wxPoint((width - frame.width) * step / 4, 0));
            uitest::RunFor(40);
        }
        input.MouseUp(wxMOUSE_BTN_RIGHT);
        uitest::RunFor(50);
        input.KeyUp(WXK_ALT);
        frametest::PumpUntil([&] { return std::abs(m_frame->GetSize().x - width) < 40; }, std::chrono::seconds(5));
        frametest::PumpUntilStill(*m_frame, [] { return true; });
        uitest::RunFor(300);
    };
    // Every button and the box of the filter toolbar inside the window as the display shows it.
    auto toolsOutside = [&]() {
        const wxRect inside(m_frame->GetScreenPosition(), m_frame->GetSize());
        std::string outside;
        for (size_t i = 0; i < filterBar->GetToolCount(); ++i) {
            wxAuiToolBarItem* tool = filterBar->FindToolByIndex(static_cast<int>(i));
            if (tool->GetKind() == wxITEM_SEPARATOR)
                continue;
            const wxRect rect = filterBar->GetToolRect(tool->GetId());
            const wxRect onScreen(filterBar->ClientToScreen(rect.GetPosition()), rect.GetSize());
            if (rect.IsEmpty() || !inside.Contains(onScreen))
                outside += " " + std::to_string(tool->GetId()) + " at " + std::to_string(onScreen.x);
        }
        return outside;
    };

    resizeTo(620);
    ASSERT_LT(m_frame->GetSize().x, 700) << "the manager did not make the window narrow";
    uitest::Screenshot(*m_frame, "starts-narrow-filter-toolbar");
    EXPECT_EQ(toolsOutside(), "") << "window " << m_frame->GetSize().x << " wide";
    EXPECT_GT(filterBar->GetScreenPosition().y, standard->GetScreenPosition().y) << "not below the standard toolbar";

    resizeTo(1000);
    ASSERT_GT(m_frame->GetSize().x, 900) << "the manager did not make the window wide";
    EXPECT_EQ(toolsOutside(), "");
    EXPECT_EQ(filterBar->GetScreenPosition().y, standard->GetScreenPosition().y) << "not back beside it";
}

} // namespace
