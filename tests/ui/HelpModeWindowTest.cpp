// Help under a window manager, asked as a person asks it. "What's This?":
// the dialogs' "?" button pressed with the keyboard, Shift+F1 in the main
// window; while it waits for the click the program sleeps; Escape ends it
// and goes nowhere else. F1: the help of the window in front, over it.

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/html/htmlwin.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "dialogs/servers/CAdvancedPropertySheet.h"
#include "dialogs/servers/CControlEditorDlg.h"
#include "dialogs/servers/CControlsPropertyPage.h"
#include "dialogs/profiles/ProfileAdvancedSheet.h"
#include "ldap/LDAPControl.h"
#include "model/profiles/CServerProfile.h"
#include "platform/Dispatcher.h"
#include "tests/support/ManualDispatcher.h"
#include "tests/support/ProcessCpuTime.h"
#include "tests/support/TempHome.h"
#include "widgets/HelpPopup.h"
#include "ui/CArbTreeView.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CArbMainFrame.h"
#include "shellwidgets/HtmlHelpProxy.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds()
{
    return std::chrono::duration<double>(testsupport::ProcessCpuTime()).count();
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts the mode once ready() holds, watches the process's processor time
// while the mode waits, then presses Escape and sees the mode end. A timer:
// it goes on inside the mode's loop. A mode Escape does not end is ended
// with clicks, so that the test ends either way.
class HelpModeDriver : public wxTimer {
public:
    enum class Step { Ready, WaitForMode, Settle, Measure, WaitForEnd, Done };

    HelpModeDriver(std::function<bool()> ready, std::function<void()> start)
        : m_ready(std::move(ready)), m_start(std::move(start)), m_deadline(Clock::now() + std::chrono::seconds(40))
    {
        Start(40);
    }

    void Notify() override
    {
        if (Clock::now() > m_deadline && step != Step::WaitForEnd) {
            step = Step::Done;
            return;
        }
        switch (step) {
        case Step::Ready:
            // The step moves before the keys go: the toolkit may run this
            // timer again while it sends them.
            if (m_ready()) {
                m_at = Clock::now();
                step = Step::WaitForMode;
                m_start();
            }
            break;
        case Step::WaitForMode:
            if (wxWindow::GetCapture()) {
                modeStarted = true;
                m_at = Clock::now();
                step = Step::Settle;
            } else if (SecondsSince(m_at) > 5) {
                step = Step::Done;
            }
            break;
        case Step::Settle:
            if (SecondsSince(m_at) > 0.3) {
                m_cpu = ProcessCpuSeconds();
                m_at = Clock::now();
                step = Step::Measure;
            }
            break;
        case Step::Measure:
            if (SecondsSince(m_at) > 1.5) {
                cpuShare = (ProcessCpuSeconds() - m_cpu) / SecondsSince(m_at);
                m_at = Clock::now();
                step = Step::WaitForEnd;
                m_keys.Char(WXK_ESCAPE);
            }
            break;
        case Step::WaitForEnd:
            if (!wxWindow::GetCapture()) {
                step = Step::Done;
            } else if (SecondsSince(m_at) > 3) {
                escapeEnded = false;
                m_at = Clock::now() - std::chrono::milliseconds(2500);
                if (Clock::now() > m_deadline + std::chrono::seconds(10))
                    step = Step::Done;
                // Clicks in the screen's corner end what Escape did not.
                m_keys.MouseMove(wxPoint(2, 2));
                m_keys.MouseClick();
            }
            break;
        case Step::Done: break;
        }
    }

    Step step = Step::Ready;
    bool modeStarted = false;
    bool escapeEnded = true;
    double cpuShare = -1;

private:
    std::function<bool()> m_ready;
    std::function<void()> m_start;
    Clock::time_point m_deadline;
    Clock::time_point m_at;
    double m_cpu = 0;
    wxUIActionSimulator m_keys;
};

// Runs a loop of its own until done: the main window's mode starts from a
// key that only a running loop dispatches.
bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    wxEventLoop loop;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    struct Check : wxTimer {
        std::function<void()> f;
        void Notify() override { f(); }
    } check;
    check.f = [&] {
        if (done() || Clock::now() > deadline)
            loop.Exit();
    };
    check.Start(20);
    loop.Run();
    check.Stop();
    return done();
}

template <class T>
T* ShownTopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShownOnScreen())
            return found;
    return nullptr;
}

// The page window of the help window, which shows the page's title.
wxHtmlWindow* PageWindowOf(wxWindow* window)
{
    if (auto* html = dynamic_cast<wxHtmlWindow*>(window))
        return html;
    for (wxWindow* child : window->GetChildren())
        if (wxHtmlWindow* html = PageWindowOf(child))
            return html;
    return nullptr;
}

wxPoint MiddleOf(const wxWindow& window)
{
    const wxRect r = window.GetScreenRect();
    return r.GetPosition() + wxPoint(r.width / 2, r.height / 2);
}

class HelpModeWindowTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    }
    void TearDown() override
    {
        help::ProgramHelp().Close();
        frametest::Pump();
        TempHomeTest::TearDown();
    }

    // What a waiting mode may cost: the timers of the test and the display's
    // answers, far from a core.
    static constexpr double kIdleShare = 0.2;

    std::shared_ptr<platform::ManualDispatcher> m_dispatcher = std::make_shared<platform::ManualDispatcher>();
    platform::DispatcherScope m_scope{m_dispatcher};
};

TEST_F(HelpModeWindowTest, TheControlEditorsHelpButtonPressedWithSpaceWaitsQuietlyAndEscapeEndsOnlyIt)
{
    std::unique_ptr<arbldap::LDAPControl> slot;
    CControlEditorDlg editor(slot, nullptr);
    wxWindow* button = editor.FindWindow(wxID_CONTEXT_HELP);
    ASSERT_NE(button, nullptr) << "the dialog's context-help button";
    wxUIActionSimulator keys;
    int tabs = 0;
    int focusedTicks = 0;
    // Shift+Tab to the button as a person does, then Space once the focus
    // has stayed there a moment.
    HelpModeDriver driver(
        [&] {
            if (!editor.IsModal() || !editor.IsShownOnScreen() || !editor.IsActive())
                return false;
            if (wxWindow::FindFocus() == button)
                return ++focusedTicks >= 4;
            focusedTicks = 0;
            // Backwards from the first field: the hex editor takes Tab as input.
            if (tabs++ < 40)
                keys.Char(WXK_TAB, wxMOD_SHIFT);
            uitest::RunFor(150);
            return false;
        },
        [&] { keys.Char(' '); });
    bool stillOpenAfterEscape = false;
    struct Ender : wxTimer {
        std::function<void()> f;
        void Notify() override { f(); }
    } end;
    end.f = [&] {
        if (driver.step != HelpModeDriver::Step::Done)
            return;
        end.Stop();
        stillOpenAfterEscape = editor.IsModal();
        if (editor.IsModal())
            editor.EndModal(wxID_CANCEL);
    };
    end.Start(50);
    editor.ShowModal();
    driver.Stop();
    end.Stop();

    ASSERT_LE(tabs, 40) << "Tab never reached the button";
    ASSERT_TRUE(driver.modeStarted) << "Space on the button started no \"What's This?\"";
    EXPECT_LT(driver.cpuShare, kIdleShare) << "share of a core used while waiting for the click";
    EXPECT_TRUE(driver.escapeEnded) << "Escape did not end \"What's This?\"";
    EXPECT_TRUE(stillOpenAfterEscape) << "the Escape that ended the mode closed the dialog too";
    EXPECT_EQ(help::ProgramHelp().GetPopup(), nullptr) << "a popup after Escape";
}

TEST_F(HelpModeWindowTest, ShiftF1InTheMainWindowWaitsQuietlyAndEscapeCancelsIt)
{
    CArbMainFrame* frame = frametest::ShowNewMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frametest::PumpUntil([frame] { return frame->IsActive(); }))
        << "the window manager did not activate it";
    wxUIActionSimulator keys;
    HelpModeDriver driver([] { return true; }, [&] { keys.Char(WXK_F1, wxMOD_SHIFT); });
    RunLoopUntil([&] { return driver.step == HelpModeDriver::Step::Done; }, 60000);
    driver.Stop();
    frametest::Pump();

    ASSERT_TRUE(driver.modeStarted) << "Shift+F1 started no \"What's This?\"";
    EXPECT_LT(driver.cpuShare, kIdleShare) << "share of a core used while waiting for the click";
    EXPECT_TRUE(driver.escapeEnded) << "Escape did not end \"What's This?\"";
    EXPECT_EQ(help::ProgramHelp().GetPopup(), nullptr) << "a popup after Escape";

    // Cancelled, the mode is over: a click on the tree is a plain click again.
    wxWindow* tree = frame->GetTreeCtrl();
    const wxRect r = tree->GetScreenRect();
    keys.MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    uitest::RunFor(50);
    keys.MouseClick();
    uitest::RunFor(500);
    EXPECT_EQ(help::ProgramHelp().GetPopup(), nullptr) << "the click after the cancelled mode showed help";
    frame->Destroy();
    frametest::Pump();
}

// The popup "What's This?" leaves goes at the next key, as help popups do:
// Escape only closes it, any other key closes it and does its work where
// the keyboard was (Down in the tree moves to the next item).
TEST_F(HelpModeWindowTest, TheWhatsThisPopupClosesAtAKeyAndTheKeyStillCounts)
{
    CServerProfile profile;
    profile.SetProfileName(L"Lab");
    profile.SetHostName(L"127.0.0.1");
    profile.SetPort(1);
    ASSERT_TRUE(profile.SaveProfile());
    CArbMainFrame* frame = frametest::ShowNewMainFrame();
    ASSERT_NE(frame, nullptr);
    // Placed and framed by the manager, active and still, before the clicks.
    frametest::PumpUntilStill(*frame, [frame] { return frame->IsActive(); });
    ASSERT_TRUE(frame->IsActive()) << "the window manager did not activate it";
    auto* tree = dynamic_cast<CArbTreeView*>(frame->GetTreeCtrl());
    ASSERT_NE(tree, nullptr);
    auto& port = tree->GetPort();
    const platform::TreeItem root = port.GetChildItem(platform::kTreeRoot);
    ASSERT_TRUE(root);
    const platform::TreeItem lab = port.GetChildItem(root);
    ASSERT_TRUE(lab);
    wxUIActionSimulator input;
    // A click on Root gives the tree the keyboard (again if the first went
    // to a window the manager was still moving).
    auto treeHasRoot = [&] { return port.GetSelectedItem() == root && wxWindow::FindFocus() == tree; };
    for (int click = 0; click < 3 && !treeHasRoot(); ++click) {
        wxRect rootRect;
        ASSERT_TRUE(tree->GetBoundingRect(port.IdOf(root), rootRect, true));
        input.MouseMove(
            tree->ClientToScreen(rootRect.GetPosition() + wxPoint(rootRect.width / 2, rootRect.height / 2)));
        uitest::RunFor(50);
        input.MouseClick();
        frametest::PumpUntil(treeHasRoot, std::chrono::seconds(5));
    }
    ASSERT_TRUE(treeHasRoot()) << "the click did not select Root";

    struct Case {
        const char* name;
        int key;
        platform::TreeItem selectedAfter;
    };
    const Case cases[] = {{"Escape", WXK_ESCAPE, root}, {"Down", WXK_DOWN, lab}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shift+F1, then a click on the tree's empty part once the mode holds the mouse.
        struct Clicker : wxTimer {
            std::function<void()> f;
            void Notify() override { f(); }
        } clicker;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        bool clicked = false;
        clicker.f = [&] {
            if (!wxWindow::GetCapture() && Clock::now() < deadline)
                return;
            clicker.Stop();
            const wxRect r = tree->GetScreenRect();
            input.MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height - 20));
            input.MouseClick();
            clicked = true;
        };
        clicker.Start(50);
        input.Char(WXK_F1, wxMOD_SHIFT);
        ASSERT_TRUE(RunLoopUntil([&] { return clicked && help::ProgramHelp().GetPopup(); }, 30000))
            << "no popup after the click";
        clicker.Stop();
        help::HelpPopup* popup = help::ProgramHelp().GetPopup();
        ASSERT_TRUE(frametest::PumpUntil([&] { return popup->IsShownOnScreen(); }));
        uitest::RunFor(300);
        input.Char(c.key);
        const bool closed = RunLoopUntil([] { return help::ProgramHelp().GetPopup() == nullptr; }, 3000);
        EXPECT_TRUE(closed) << "the popup stayed after the key";
        if (!closed) {
            // A click ends it, so that the next case starts without it.
            input.MouseMove(frame->GetScreenRect().GetPosition() + wxPoint(300, 10));
            input.MouseClick();
            RunLoopUntil([] { return help::ProgramHelp().GetPopup() == nullptr; }, 3000);
        }
        frametest::PumpUntil([&] { return port.GetSelectedItem() == c.selectedAfter; }, std::chrono::seconds(2));
        EXPECT_EQ(port.GetSelectedItem(), c.selectedAfter) << "the key was lost";
        EXPECT_EQ(wxWindow::FindFocus(), tree);
    }
    frame->Destroy();
    frametest::Pump();
}

// The control editor as the advanced sheet's controls page opens it, by a
// click on Add: F1 there shows the editor's own page, over the editor.
TEST_F(HelpModeWindowTest, F1InTheControlEditorOpenedWithAddShowsTheEditorsPage)
{
    CServerProfile profile;
    profile.SetHostName(L"127.0.0.1");
    arbldap::LDAPControlList serverControls;
    serverControls.Add(arbldap::LDAPControl("1.2.840.113556.1.4.805", false, std::string(), false));
    profile.GetOptions().SetServerControls(&serverControls); // listed, so nothing is fetched

    enum class Step { ClickAdd, PressF1, ReadHelp, CloseAll, Done } step = Step::ClickAdd;
    bool editorOpened = false;
    wxString page;
    wxString title;
    int steady = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    wxUIActionSimulator input;
    struct Driver : wxTimer {
        std::function<void()> f;
        void Notify() override { f(); }
    } driver;
    driver.f = [&] {
        auto* sheet = ShownTopLevel<CAdvancedPropertySheet>();
        auto* editor = ShownTopLevel<CControlEditorDlg>();
        auto* help = dynamic_cast<wxDialog*>(help::ProgramHelp().GetHelpWindow());
        const bool helpUp = help && help->IsModal();
        if (step == Step::CloseAll || Clock::now() > deadline) {
            // Innermost first, one a round: each returns to the loop below it.
            if (helpUp)
                help->EndModal(wxID_CANCEL);
            else if (editor && editor->IsModal())
                editor->EndModal(wxID_CANCEL);
            else if (sheet && sheet->IsModal())
                sheet->EndModal(wxID_CANCEL);
            else
                step = Step::Done;
            return;
        }
        switch (step) {
        case Step::ClickAdd: {
            if (!sheet || !sheet->IsModal() || !sheet->IsActive())
                return;
            wxWindow* add = sheet->GetServerControlsPage()->FindWindow(CControlsPropertyPage::kIdcAdd);
            if (!add || !add->IsShownOnScreen() || !add->IsEnabled() || ++steady < 5)
                return;
            steady = 0;
            step = Step::PressF1;
            input.MouseMove(MiddleOf(*add));
            input.MouseClick();
            break;
        }
        case Step::PressF1:
            if (!editor || !editor->IsModal() || !editor->IsActive() || ++steady < 5)
                return;
            editorOpened = true;
            step = Step::ReadHelp;
            input.Char(WXK_F1);
            break;
        case Step::ReadHelp:
            if (!helpUp || !help->IsShownOnScreen())
                return;
            page = help::ProgramHelp().GetOpenedPage();
            if (wxHtmlWindow* html = PageWindowOf(help))
                title = html->GetOpenedPageTitle();
            step = Step::CloseAll;
            break;
        case Step::CloseAll:
        case Step::Done: break;
        }
    };
    driver.Start(50);
    RunAdvancedSheet(nullptr, profile);
    RunLoopUntil([&] { return step == Step::Done; }, 10000);
    driver.Stop();

    ASSERT_TRUE(editorOpened) << "Add opened no control editor";
    EXPECT_TRUE(page.EndsWith("control-editor.htm")) << "F1 opened " << page;
    EXPECT_EQ(title.utf8_string(), "The LDAP control editor");
}

} // namespace
