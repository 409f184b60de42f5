/*
 * Drives the program's smaller windows as a person would and checks what they show and leave
 * behind. It covers the tip dialog reading a tip file and remembering its place and start-up
 * switch; the wait dialog counting workers down, animating, warning with a balloon and ending on
 * Cancel or Terminate; and the main window's close waiting for a worker. It also covers balloons
 * closing on a key or a timeout, the splash screen, the about box and the feedback commands.
 * Clicks on modal dialogs are queued with CallAfter before ShowModal, so they run inside the
 * dialog's own loop. ClickWhenShown waits until a control is on the screen before the mouse goes
 * to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include <atomic>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ids/CommandIds.h"
#include "jobs/CLDAPThread.h"
#include "platform/RegistryKey.h"
#include "shellcore/BalloonLayout.h"
#include "shellcore/FrameCommands.h"
#include "shellcore/TipOfTheDay.h"
#include "tests/support/ManualDispatcher.h"
#include "tests/support/RecordingDesktopLauncher.h"
#include "tests/support/TempHome.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/AppCommands.h"
#include "ui/CAboutDlg.h"
#include "ui/CArbMainFrame.h"
#include "ui/CBalloonHelp.h"
#include "ui/CSplashWnd.h"
#include "ui/CTipDlg.h"
#include "ui/CWaitOperationsDlg.h"
#include "widgets/CBusyAnimation.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WxCommandIds.h"

namespace {

// Writes the text as raw bytes and replaces whatever the file held; if the file cannot be opened,
// nothing is written and no failure is reported.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The window of that id clicked with the mouse once it is on the screen.
void ClickWhenShown(wxWindow& dialog, int id)
{
    wxWindow* target = dialog.FindWindow(id);
    ASSERT_NE(target, nullptr) << "no control " << id;
    // Waits up to five seconds for the control to be visible; if it never is, the failure is
    // recorded but the click is still made.
    EXPECT_TRUE(uitest::RunUntil([&] { return target->IsShownOnScreen(); }, 5000)) << "control " << id;
    uitest::SyncWithDisplay();
    frametest::ClickOn(*target);
}

// Clicks a button of a modal dialog once its loop runs.
void PressLater(wxDialog* dialog, int button)
{
    // CallAfter only queues the click. ShowModal, called next by the caller, runs the loop that
    // handles the queue, so the click happens while the dialog is modal and not before it is
    // shown.
    dialog->CallAfter([dialog, button] { ClickWhenShown(*dialog, button); });
}

class TipDialogTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        // The tip file lives in the test's own home, so each case starts from a freshly written
        // file.
        m_path = m_home + "/Tips.tip";
        // The line starting with ';' is not taken as a tip: the first tip read is "First tip.",
        // with its line end kept.
        WriteFile(m_path, "; tips\nFirst tip.\nSecond tip.\nThird tip.\n");
    }
    std::string m_path;
};

TEST_F(TipDialogTest, WalksTheFileAndRemembersItsPlace)
{
    {
        CTipDlg tips(nullptr, m_path);
        // A fresh dialog starts at the first tip, and control 1030 is enabled because the file has
        // tips to step through; compare the missing-file case, where it is disabled.
        EXPECT_EQ(tips.GetTip(), L"First tip.\n");
        EXPECT_TRUE(tips.FindWindow(1030)->IsEnabled());
        tips.Show();
        frametest::Pump();
        std::string shot = frametest::ScreenCapture(&tips, "tip-of-the-day");
        EXPECT_FALSE(shot.empty());
        // After this step the place is the second tip; the next dialog, opened once this one is
        // gone, starts one past it.
        tips.ShowNextTip();
        EXPECT_EQ(tips.GetTip(), L"Second tip.\n");
        tips.Hide();
    }
    // With three tips in the file, going on from the second gives the third, and one more step
    // wraps round to the first.
    CTipDlg again(nullptr, m_path);
    EXPECT_EQ(again.GetTip(), L"Third tip.\n") << "the next showing goes on after the last tip";
    again.ShowNextTip();
    EXPECT_EQ(again.GetTip(), L"First tip.\n") << "after the last tip comes the first";
}

TEST_F(TipDialogTest, NextThenCloseStoresTheStartUpSwitch)
{
    CTipDlg tips(nullptr, m_path);
    // In a fresh home the start-up switch is on.
    EXPECT_TRUE(tips.GetShowAtStartup());
    // Next, the start-up switch and OK, clicked.
    tips.CallAfter([&tips] {
        // This runs inside ShowModal's loop. Control 1172 is a checkbox that starts on, so one
        // click turns it off, and OK then stores that.
        ClickWhenShown(tips, 1030);
        ClickWhenShown(tips, 1172);
        EXPECT_FALSE(dynamic_cast<wxCheckBox*>(tips.FindWindow(1172))->GetValue());
        ClickWhenShown(tips, wxID_OK);
    });
    // OK ends the loop with wxID_OK. The earlier click on 1030 moved the tip to the second one,
    // and the switch was written where ReadShowAtStartup reads it.
    EXPECT_EQ(tips.ShowModal(), wxID_OK);
    EXPECT_EQ(tips.GetTip(), L"Second tip.\n");
    EXPECT_FALSE(CTipOfTheDay::ReadShowAtStartup());
}

TEST_F(TipDialogTest, WithoutTheFileNothingIsShown)
{
    // A path that does not exist gives no tips: 1030 is disabled, and ShowModal returns wxID_OK
    // with no click queued, leaving nothing shown.
    CTipDlg tips(nullptr, m_home + "/missing.tip");
    EXPECT_FALSE(tips.FindWindow(1030)->IsEnabled());
    EXPECT_EQ(tips.ShowModal(), wxID_OK);
    EXPECT_FALSE(tips.IsShown());
}

TEST(WaitDialog, EndsWithZeroOnceNoWorkerIsLeft)
{
    frametest::Prepare();
    // Two workers at the start. The first callback reads this count; the second counts how often
    // the dialog asks the workers to stop, which must happen exactly once.
    std::atomic<int> running{2};
    int aborts = 0;
    CWaitOperationsDlg wait(nullptr,
                            std::make_unique<CWaitForWorkers>([&] { return running.load(); }, [&] { ++aborts; }));
    wxString countAtStart;
    // The first queued call reads the count label before any change, which must be "2", then drops
    // the count to one worker.
    wait.CallAfter([&] {
        countAtStart = wait.GetCountText()->GetLabel();
        running = 1;
    });
    // After 400 ms the last worker goes; the dialog then ends with 0, shows "0", and its gauge is
    // expected at 2.
    wxTimer later;
    later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { running = 0; });
    later.StartOnce(400);
    EXPECT_EQ(wait.ShowModal(), 0);
    EXPECT_EQ(countAtStart, "2");
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(wait.GetGauge()->GetValue(), 2);
    EXPECT_EQ(wait.GetCountText()->GetLabel(), "0");
}

// The dialog may stay up for long while workers wind down: its animation is
// the one that draws itself, and it moves while the dialog waits.
TEST(WaitDialog, ItsAnimationMovesWhileItWaits)
{
    frametest::Prepare();
    std::atomic<int> running{1};
    CWaitOperationsDlg wait(nullptr, std::make_unique<CWaitForWorkers>([&] { return running.load(); }, [] {}));
    // Control 1181 must be a CBusyAnimation with more than two frames, or three distinct frames
    // could never be seen.
    auto* animation = dynamic_cast<CBusyAnimation*>(wait.FindWindow(1181));
    ASSERT_NE(animation, nullptr);
    ASSERT_GT(animation->GetFrameCount(), 2u);
    std::set<size_t> framesSeen;
    wxTimer sample;
    // Every 50 ms, while the animation is on the screen, its current frame is noted. Once three
    // distinct frames are seen, the worker count drops to zero, which ends the dialog.
    sample.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (animation->IsShownOnScreen())
            framesSeen.insert(animation->GetCurrentFrame());
        if (framesSeen.size() >= 3)
            running = 0;
    });
    sample.Start(50);
    // If the frames never move, this ends the wait after ten seconds, so the test fails on the
    // frame count instead of hanging.
    wxTimer giveUp;
    giveUp.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { running = 0; });
    giveUp.StartOnce(10000);
    EXPECT_EQ(wait.ShowModal(), 0);
    sample.Stop();
    EXPECT_GE(framesSeen.size(), 3u) << "the animation did not move while the dialog waited";
    // Once ShowModal has returned, the animation must no longer be ticking.
    EXPECT_FALSE(animation->IsTicking()) << "the animation still ticks once the dialog is gone";
}

TEST(WaitDialog, CancelKeepsTheWorkersAskedAndReturnsCancel)
{
    frametest::Prepare();
    // Three workers that never end: only the button 1032 can end the loop, and it must return
    // wxID_CANCEL, not 0.
    CWaitOperationsDlg wait(nullptr, std::make_unique<CWaitForWorkers>([] { return 3; }, [] {}));
    PressLater(&wait, 1032);
    EXPECT_EQ(wait.ShowModal(), wxID_CANCEL);
}

TEST(WaitDialog, TheBalloonWarnsOverTerminate)
{
    frametest::Prepare();
    // One worker that never ends keeps the dialog up for the whole case. The dialog is shown
    // without a modal loop, so the test can move the mouse itself.
    CWaitOperationsDlg wait(nullptr, std::make_unique<CWaitForWorkers>([] { return 1; }, [] {}));
    wait.Show();
    uitest::Screenshot(wait, "wait-for-operations");
    wxWindow* button = wait.FindWindow(1);
    ASSERT_NE(button, nullptr);
    // The pointer comes onto the button, then leaves it.
    ASSERT_TRUE(frametest::PumpUntil([&] { return button->IsShownOnScreen(); }));
    uitest::SyncWithDisplay();
    wxUIActionSimulator mouse;
    const wxRect area = button->GetScreenRect();
    const wxPoint on = area.GetPosition() + wxPoint(area.width / 2, area.height / 2);
    // A point 40 pixels above the button, outside it. The pointer starts there so that coming onto
    // the button is a real entry.
    const wxPoint off = area.GetPosition() + wxPoint(area.width / 2, -40);
    mouse.MouseMove(off);
    uitest::RunFor(100);
    mouse.MouseMove(on);
    // The balloon is given up to five seconds to come up; the assertion below fails if it never
    // did.
    frametest::PumpUntil([&] { return wait.GetBalloon() != nullptr; }, std::chrono::seconds(5));
    // It stays while the pointer rests there (it came up under the pointer).
    uitest::RunFor(500);
    ASSERT_NE(wait.GetBalloon(), nullptr);
    // Both option bits must be set on the balloon, not just one of them.
    EXPECT_EQ(wait.GetBalloon()->GetOptions() & (balloon::kCloseOnKeyPress | balloon::kDisableFadeOut),
              balloon::kCloseOnKeyPress | balloon::kDisableFadeOut);
    uitest::Screenshot(*wait.GetBalloon(), "balloon");
    // Away from the button and the balloon, within the dialog: the balloon
    // goes at once, not after its three seconds.
    const wxRect balloonArea = wait.GetBalloon()->GetScreenRect();
    const wxRect dialogArea = wait.GetScreenRect();
    wxPoint away = wxDefaultPosition;
    // This takes the first of three dialog corners, each 8 pixels in, that lies neither in the
    // balloon nor on the button. The bottom right corner is not tried.
    for (const wxPoint& corner : {dialogArea.GetTopLeft() + wxPoint(8, 8), dialogArea.GetBottomLeft() + wxPoint(8, -8),
                                  dialogArea.GetTopRight() + wxPoint(-8, 8)})
        if (away == wxDefaultPosition && !balloonArea.Contains(corner) && !area.Contains(corner))
            away = corner;
    ASSERT_NE(away, wxDefaultPosition) << "the balloon covers the dialog's corners";
    mouse.MouseMove(away);
    // Leaving for that corner must close the balloon within 1.5 seconds.
    EXPECT_TRUE(frametest::PumpUntil([&] { return wait.GetBalloon() == nullptr; }, std::chrono::milliseconds(1500)));
    // Once per showing of the dialog.
    mouse.MouseMove(on);
    // Coming back onto the button during the same showing must not bring a second balloon.
    uitest::RunFor(500);
    EXPECT_EQ(wait.GetBalloon(), nullptr);
    wait.Hide();
}

TEST(WaitDialog, TerminateEndsAtOnce)
{
    frametest::Prepare();
    CWaitOperationsDlg wait(nullptr, std::make_unique<CWaitForWorkers>([] { return 1; }, [] {}));
    bool terminated = false;
    // The handler set here ends the loop with wxID_ABORT itself. So pressing button 1 returns that
    // at once, even though the worker count never drops.
    wait.SetTerminate([&] {
        terminated = true;
        wait.EndModal(wxID_ABORT);
    });
    PressLater(&wait, 1);
    EXPECT_EQ(wait.ShowModal(), wxID_ABORT);
    EXPECT_TRUE(terminated);
}

// A worker that runs until it is asked to stop, and then only when let go.
class StubbornWorker : public CLDAPThread {
public:
    // The flag belongs to the fixture and must outlive the thread that reads it.
    explicit StubbornWorker(std::atomic<bool>* release) : m_release(release) {}
    void DoWork() override
    {
        // Both conditions are needed. Cancelling alone does not end the loop, so a close has to
        // wait until the test sets the flag.
        while (!(IsCancelled() && m_release->load()))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    std::atomic<bool>* m_release;
};

class CloseWithWorkersTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
    }
    void TearDown() override
    {
        // The flag is set first, so the abort below can end every StubbornWorker and the wait can
        // return; otherwise the workers would spin until the 20-second limit.
        m_release = true;
        AbortAllThreads();
        WaitForAllThreads(std::chrono::seconds(20));
        TempHomeTest::TearDown();
    }
    void StartWorker()
    {
        auto worker = std::make_shared<StubbornWorker>(&m_release);
        // CreateThread starts DoWork on a thread of its own, which GetRunningThreadCount then
        // counts.
        ASSERT_TRUE(worker->CreateThread());
    }
    std::atomic<bool> m_release{false};
    // The dispatcher is set for the fixture's whole life through the scope. The scope is built
    // from this member, so the two must stay declared in this order.
    std::shared_ptr<platform::ManualDispatcher> m_dispatcher = std::make_shared<platform::ManualDispatcher>();
    platform::DispatcherScope m_scope{m_dispatcher};
};

TEST_F(CloseWithWorkersTest, CancelInTheWaitKeepsTheWindowOpenAndTheWorkersEndingCloseIt)
{
    // With a worker running, closing this window opens a CWaitOperationsDlg instead of destroying
    // the window.
    CArbMainFrame* frame = CreateMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->Show();
    StartWorker();
    ASSERT_GT(GetRunningThreadCount(), 0);
    bool destroyed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        // Comparing the event's object to the frame means only the frame's own destruction is
        // counted.
        if (e.GetEventObject() == frame)
            destroyed = true;
        e.Skip();
    });

    // Cancel: the window stays.
    frame->CallAfter([frame] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CWaitOperationsDlg*>(w))
                PressLater(d, 1032);
    });
    // Close stays in the wait dialog's modal loop until Cancel; afterwards the window must still
    // exist and be shown.
    frame->Close();
    frametest::Pump();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(frame->IsShown());

    // The worker ends while the dialog waits: the window closes.
    wxTimer releaseSoon;
    // The worker is let go 300 ms into the second wait, so the count drops to zero while the
    // dialog is up, and the window is then destroyed.
    releaseSoon.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_release = true; });
    releaseSoon.StartOnce(300);
    frame->Close();
    EXPECT_TRUE(frametest::PumpUntil([&] { return destroyed; }));
}

TEST(Balloons, KeyPressClosesEveryBalloonWaitingForItAndTheyShareOneFilter)
{
    frametest::Prepare();
    wxFrame owner(nullptr, wxID_ANY, "owner");
    auto* field = new wxTextCtrl(&owner, wxID_ANY);
    owner.Show();
    frametest::Pump();
    // Both balloons take the key-close option, so each joins the shared key filter and the count
    // reads two. Placed at (900, 800) and (100, 100), they are expected to lay out in quadrants 2
    // and 1.
    CBalloonHelp* a = CBalloonHelp::LaunchBalloon("One", "First balloon", wxPoint(900, 800), wxART_INFORMATION,
                                                  balloon::kCloseOnKeyPress | balloon::kDisableFade, &owner, "", 0);
    CBalloonHelp* b = CBalloonHelp::LaunchBalloon("Two", "Second balloon", wxPoint(100, 100), wxART_WARNING,
                                                  balloon::kCloseOnKeyPress | balloon::kDisableFade, &owner, "", 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CBalloonHelp::KeyCloseCount(), 2u);
    EXPECT_EQ(a->GetLayout().quadrant, 2);
    EXPECT_EQ(b->GetLayout().quadrant, 1);
    // A weak reference turns null when its balloon destroys itself, which is how the test sees the
    // balloons close.
    wxWeakRef<CBalloonHelp> wa(a), wb(b);
    // A key typed into a field of the owner, clicked into first.
    ASSERT_TRUE(frametest::PumpUntil([&] { return field->IsShownOnScreen(); }));
    uitest::SyncWithDisplay();
    // The field is clicked into first, so the typed key goes to the owner's window.
    ASSERT_TRUE(frametest::ClickInto(*field));
    frametest::Press('x');
    EXPECT_TRUE(frametest::PumpUntil([&] { return !wa && !wb; }));
    // Once both balloons are gone, no balloon is left waiting for a key.
    EXPECT_EQ(CBalloonHelp::KeyCloseCount(), 0u);
}

TEST(Balloons, TheTimeoutClosesABalloon)
{
    frametest::Prepare();
    wxFrame owner(nullptr, wxID_ANY, "owner");
    owner.Show();
    // Without the key option and with 200 as its last argument, the balloon must go by itself,
    // which the weak reference shows by turning null.
    wxWeakRef<CBalloonHelp> b(CBalloonHelp::LaunchBalloon("Timed", "Goes by itself", wxPoint(400, 300), wxArtID(),
                                                          balloon::kDisableFade, &owner, "", 200));
    ASSERT_TRUE(b);
    EXPECT_TRUE(frametest::PumpUntil([&] { return !b; }));
}

TEST(Balloons, WithoutAParentThereIsNoBalloon)
{
    frametest::Prepare();
    // What earlier cases left open goes first: a balloon without a parent
    // takes the program's top window.
    std::vector<wxWindow*> open(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    for (wxWindow* window : open)
        window->Destroy();
    ASSERT_TRUE(frametest::PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }));
    ASSERT_EQ(wxTheApp->GetTopWindow(), nullptr);
    // With no parent and no top window left, LaunchBalloon must return null.
    EXPECT_EQ(CBalloonHelp::LaunchBalloon("t", "x", wxPoint(10, 10), wxArtID(), 0, nullptr, "", 0), nullptr);
}

TEST(Splash, ShowsTheBitmapAndEndsAfterItsTime)
{
    frametest::Prepare();
    // Bitmap 381 is shown for 1500; the weak reference turns null once the splash ends by itself.
    wxWeakRef<CSplashWnd> splash(new CSplashWnd(381, 1500));
    ASSERT_TRUE(splash->Show());
    frametest::Pump();
    // The whole bitmap on the screen, in its middle; the screen's own
    // picture of that place shows the drawing.
    const wxSize bitmap = ui::LoadBitmapResource("bitmap", 381).GetSize();
    // The bitmap is 440 by 260, and the window must be exactly that size.
    EXPECT_EQ(bitmap, wxSize(440, 260));
    const wxRect place = splash->GetScreenRect();
    EXPECT_EQ(place.GetSize(), bitmap);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // The window is centred on display 0 to within a pixel. For a 1920-wide screen at x 0, the
    // left edge is (1920 - 440) / 2 = 740.
    EXPECT_NEAR(place.x, screen.x + (screen.width - bitmap.x) / 2, 1);
    EXPECT_NEAR(place.y, screen.y + (screen.height - bitmap.y) / 2, 1);
    const std::string shot = frametest::ScreenCapture(splash.get(), "splash");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(wxImage(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG).GetSize(), bitmap);
    // More than 20 distinct colours tells a drawn picture from an empty window.
    EXPECT_GT(frametest::DistinctColours(shot), 20u) << shot << " looks blank";
    ASSERT_TRUE(splash) << "still there before its time";
    EXPECT_TRUE(frametest::PumpUntil([&] { return !splash; }));

    // A resource id without a bitmap: Show fails, and the window is deleted here by hand.
    CSplashWnd* missing = new CSplashWnd(99999, 300);
    EXPECT_FALSE(missing->Show());
    delete missing;
}

TEST(Splash, AClickEndsIt)
{
    frametest::Prepare();
    // 60000 keeps the splash up far past the test's wait, so only the click can end it.
    wxWeakRef<CSplashWnd> splash(new CSplashWnd(381, 60000));
    ASSERT_TRUE(splash->Show());
    ASSERT_TRUE(frametest::PumpUntil([&] { return splash->IsShownOnScreen(); }));
    uitest::SyncWithDisplay();
    frametest::ClickOn(*splash);
    EXPECT_TRUE(frametest::PumpUntil([&] { return !splash; }));
}

TEST(AboutBox, ShowsTheBuildNumber)
{
    frametest::Prepare();
    // The build number passed in, 2100, must appear after "build: ", and control 1036 must start
    // hidden.
    CAboutDlg about(nullptr, 2100);
    auto* build = dynamic_cast<wxStaticText*>(about.FindWindow(1209));
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->GetLabel(), "build: 2100");
    EXPECT_FALSE(about.FindWindow(1036)->IsShown());
    about.Show();
    frametest::ScreenCapture(&about, "about");
}

TEST(AppCommands, FeedbackMailCommandsOpenTheirMailtoLinks)
{
    frametest::Prepare();
    // For the scope's life, launches are recorded instead of opened.
    testsupport::RecordingDesktopLauncherScope desktop;
    wxEvtHandler app;
    // The version's last part, 2100, is the build that the mail links must carry.
    SetAppVersion(AppVersion{2, 0, 0, 2100});
    ui::BindAppCommands(app);
    // The application's own handlers, without a window: the menu items reach
    // them through the main window.
    for (uint32_t id : {ids::kCmdBugReport, ids::kCmdSuggestion, ids::kCmdSupportRequest, ids::kCmdWebSite}) {
        wxCommandEvent e(wxEVT_MENU, ui::WxId(id));
        // ProcessEvent returns true only if a handler was bound for that id on app itself.
        EXPECT_TRUE(app.ProcessEvent(e)) << id;
    }
    auto opened = desktop.Launcher().Get();
    ASSERT_EQ(opened.size(), 4u);
    // The first three targets are mailto links that carry the build, with its space escaped as %20
    // and no raw space anywhere; the fourth is the web site address exactly.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(opened[i].target.rfind("mailto:", 0), 0u) << opened[i].target;
        EXPECT_NE(opened[i].target.find("build%202100"), std::string::npos) << opened[i].target;
        EXPECT_EQ(opened[i].target.find(' '), std::string::npos) << opened[i].target;
    }
    EXPECT_EQ(opened[3].target, ui::kWebSiteUrl);
}

} // namespace
