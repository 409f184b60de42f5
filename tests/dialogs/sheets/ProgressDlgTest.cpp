// The progress window on the toolkit driven as a job drives it: texts and
// animation changes from a worker reach the window without the worker
// waiting, and the object may be deleted on a worker (a post that could not
// be delivered frees it there) while its window goes on the user-interface
// thread.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <wx/animate.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include "dialogs/sheets/WxProgressDlg.h"
#include "platform/Dispatcher.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/gui/PumpedDispatcher.h"
#include "tests/support/gui/UiTestSupport.h"
#include "shellwidgets/UiResources.h"
#include "widgets/CBusyAnimation.h"

namespace {

class ProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!platform::ResourceLibrary::Current().IsLoaded()) {
            ASSERT_TRUE(platform::ResourceLibrary::Current().LoadDefault());
        }
        ui::InitUiResources();
    }

    static wxDialog* Window() { return uitest::FindDialog("dialog196"); }

    // The toolkit's loop delivers the dispatcher's work, as in the program.
    PumpedDispatcher m_dispatcher;
};

TEST_F(ProgressDlgTest, EveryJobsAnimationIsInTheResourceLibrary)
{
    // Bind, copy and move, LDIF export.
    for (unsigned id : {218u, 198u, 368u}) {
        const wxString path = ui::ResourcePath("animation", id, "gif");
        wxAnimation animation;
        EXPECT_TRUE(animation.LoadFile(path)) << id;
        EXPECT_EQ(animation.GetSize(), wxSize(48, 48)) << id;
        EXPECT_GT(wxImage::GetImageCount(path, wxBITMAP_TYPE_GIF), 1) << id;
    }
}

TEST_F(ProgressDlgTest, AWorkersTextsShowWithoutWaitingAndAWorkerMayDeleteIt)
{
    std::unique_ptr<CProgressDlg> progress = MakeWxProgressDlg();
    ASSERT_TRUE(progress->ShowStatus(L"Copy Entries", L"Copying & pasting", 198, nullptr));
    progress->PositionBottomRight();
    wxDialog* window = Window();
    ASSERT_NE(window, nullptr);
    wxWeakRef<wxDialog> alive(window);
    EXPECT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*window); }, 5000));
    EXPECT_EQ(window->GetTitle(), "Copy Entries");
    EXPECT_EQ(uitest::LabelOf(*window, CProgressDlg::kMainTextId), "Copying & pasting")
        << "shown as given, no mnemonic";
    auto* animation = dynamic_cast<CBusyAnimation*>(window->FindWindow(CProgressDlg::kAnimationId));
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->IsPlaying());

    // The worker never waits for the user-interface thread, which runs
    // nothing meanwhile: only the last text is shown once it does.
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i)
            progress->SetStatusText(L"Create: cn=" + std::to_wstring(i));
        progress->SetMainText(L"Moving");
        progress->StopAnimation();
    });
    worker.join();
    EXPECT_TRUE(uitest::RunUntil(
        [&] { return uitest::LabelOf(*window, CProgressDlg::kStatusTextId) == "Create: cn=499"; }, 5000))
        << uitest::LabelOf(*window, CProgressDlg::kStatusTextId);
    EXPECT_EQ(uitest::LabelOf(*window, CProgressDlg::kMainTextId), "Moving");
    EXPECT_FALSE(animation->IsPlaying());
    std::thread([&] { progress->SetAnimation(368); }).join();
    EXPECT_TRUE(uitest::RunUntil([&] { return animation->IsPlaying(); }, 5000));

    // Stop without a node only disables the button.
    progress->OnStop();
    EXPECT_FALSE(window->FindWindow(CProgressDlg::kStopId)->IsEnabled());

    // Deleted on a worker: the window leaves the screen on this thread (it
    // is kept, hidden, for the next job).
    std::atomic<bool> deleted{false};
    std::thread deleter([&] {
        progress.reset();
        deleted = true;
    });
    EXPECT_TRUE(uitest::RunUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return deleted && (!alive || !alive->IsShown());
        },
        5000));
    deleter.join();
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(ProgressDlgTest, TheNextJobGetsTheLastWindowBackAsNewAndAKeptWindowClosesForGood)
{
    std::unique_ptr<CProgressDlg> first = MakeWxProgressDlg();
    ASSERT_TRUE(first->ShowStatus(L"Bind", L"Connecting to a ...", 218, nullptr));
    first->PositionBottomRight();
    wxWeakRef<wxDialog> window(Window());
    ASSERT_TRUE(window);
    EXPECT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*window); }, 5000));
    first->SetStatusText(L"Binding...");
    first->OnStop();
    // A second job while the first runs gets a window of its own.
    std::unique_ptr<CProgressDlg> beside = MakeWxProgressDlg();
    ASSERT_TRUE(beside->ShowStatus(L"Export", L"Exporting", 368, nullptr));
    wxWeakRef<wxDialog> besideWindow;
    for (wxWindow* top : wxTopLevelWindows)
        if (top->GetName() == "dialog196" && top != window.get())
            besideWindow = dynamic_cast<wxDialog*>(top);
    ASSERT_TRUE(besideWindow);

    first->DestroyWindow();
    beside->DestroyWindow();
    EXPECT_TRUE(uitest::RunUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !besideWindow;
        },
        5000))
        << "one is kept, not two";
    EXPECT_EQ(Window(), nullptr) << "nothing under the job window's name once its job is over";
    ASSERT_TRUE(window) << "the first one is kept";
    uitest::SyncWithDisplay();
    EXPECT_FALSE(uitest::IsMapped(*window));

    // The next job's window is that one, with nothing of the last job left.
    std::unique_ptr<CProgressDlg> second = MakeWxProgressDlg();
    ASSERT_TRUE(second->ShowStatus(L"Copy Entries", L"Copying", 198, nullptr));
    second->PositionBottomRight();
    EXPECT_EQ(Window(), window.get());
    EXPECT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*window); }, 5000));
    EXPECT_EQ(window->GetTitle(), "Copy Entries");
    EXPECT_EQ(uitest::LabelOf(*window, CProgressDlg::kMainTextId), "Copying");
    EXPECT_EQ(uitest::LabelOf(*window, CProgressDlg::kStatusTextId), "");
    EXPECT_TRUE(window->FindWindow(CProgressDlg::kStopId)->IsEnabled());
    auto* animation = dynamic_cast<CBusyAnimation*>(window->FindWindow(CProgressDlg::kAnimationId));
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->IsPlaying());
    // Its close box still only hides it while its job runs.
    window->Close();
    uitest::SyncWithDisplay();
    ASSERT_TRUE(window);
    EXPECT_FALSE(uitest::IsMapped(*window));
    second->DestroyWindow();

    // Kept and asked to close (as the toolkit closes every window when the
    // program ends), it goes for good, and the next job makes a window anew.
    ASSERT_TRUE(window);
    window->Close();
    EXPECT_TRUE(uitest::RunUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !window;
        },
        5000));
    std::unique_ptr<CProgressDlg> third = MakeWxProgressDlg();
    ASSERT_TRUE(third->ShowStatus(L"Bind", L"Connecting", 218, nullptr));
    EXPECT_NE(Window(), nullptr);
    third->DestroyWindow();
}

TEST_F(ProgressDlgTest, AWindowKeptBeforeTheDisplayShowedItShowsForTheNextJob)
{
    // A job over at once: its window shown and hidden before the display
    // answered the showing, several times over.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<CProgressDlg> quick = MakeWxProgressDlg();
        ASSERT_TRUE(quick->ShowStatus(L"Bind", L"Connecting", 218, nullptr));
        quick->PositionBottomRight();
        quick->DestroyWindow();
        uitest::SyncWithDisplay();
    }
    std::unique_ptr<CProgressDlg> next = MakeWxProgressDlg();
    ASSERT_TRUE(next->ShowStatus(L"Copy Entries", L"Copying", 198, nullptr));
    next->PositionBottomRight();
    wxDialog* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*window); }, 5000)) << "the next job's window shows";
    next->DestroyWindow();
    uitest::SyncWithDisplay();
    EXPECT_FALSE(uitest::IsMapped(*window));
}

} // namespace
