#include <gtest/gtest.h>

#include <string>

#include <wx/splitter.h>
#include <wx/uiaction.h>

#include "shellcore/MainFrameLayout.h"
#include "widgetcore/CResizableStateModel.h"
#include "shellcore/OutputSink.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameTestSupport.h"
#include "shellcore/WaitForWorkers.h"
#include "ui/CAboutDlg.h"
#include "ui/CArbMainFrame.h"
#include "ui/CWaitOperationsDlg.h"

// The main window under a window manager (the test runs with one on its
// display): the manager places and sizes a window as it maps it, after the
// program asked for its kept place.
namespace {

class WindowManagerTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        ClearQueuedOutputLines();
        AddOutputSink();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    }
    void TearDown() override
    {
        CloseFrame();
        RemoveOutputSink();
        ClearQueuedOutputLines();
        TempHomeTest::TearDown();
    }

    // Shown and settled: mapped, framed and no longer moved by the manager.
    CArbMainFrame* OpenFrame()
    {
        m_frame = CreateMainFrame();
        if (!m_frame)
            return nullptr;
        m_frame->Show();
        frametest::PumpUntil([this] { return m_frame->IsShownOnScreen(); });
        wxRect last;
        int stable = 0;
        frametest::PumpUntil([&] {
            uitest::SyncWithDisplay();
            const wxRect now = m_frame->GetRect();
            stable = now == last ? stable + 1 : 0;
            last = now;
            return stable >= 10;
        });
        return m_frame;
    }

    void CloseFrame()
    {
        if (!m_frame)
            return;
        m_frame->Destroy();
        m_frame = nullptr;
        frametest::Pump();
    }

    CArbMainFrame* m_frame = nullptr;
};

TEST_F(WindowManagerTest, TheKeptPlaceAndSplitterComeBackThoughTheManagerPlacesTheWindow)
{
    struct Kept {
        const wchar_t* placement;
        wxRect place;
        int splitter;
    };
    const Kept cases[] = {
        {L"100,120,1102,865,1,0", wxRect(100, 120, 1002, 745), 296},
        {L"37,64,837,664,1,0", wxRect(37, 64, 800, 600), 410},
    };
    for (const Kept& kept : cases) {
        SCOPED_TRACE(kept.splitter);
        ASSERT_TRUE(WriteWindowPlacementText(kMainFrameSection, kept.placement));
        MainFrameLayout layout;
        layout.splitterPosition = kept.splitter;
        ASSERT_TRUE(SaveMainFrameLayout(layout));

        ASSERT_NE(OpenFrame(), nullptr);
        uitest::Screenshot(*m_frame, "window-manager-kept-" + std::to_string(kept.splitter));
        EXPECT_EQ(m_frame->GetRect(), kept.place);
        EXPECT_EQ(m_frame->GetSplitter()->GetSashPosition(), kept.splitter);

        // What it keeps at its end comes back as it was.
        CloseFrame();
        ASSERT_NE(OpenFrame(), nullptr);
        EXPECT_EQ(m_frame->GetRect(), kept.place);
        EXPECT_EQ(m_frame->GetSplitter()->GetSashPosition(), kept.splitter);
        CloseFrame();
    }
}

// The wait for operations has no caption to take hold of that a person
// would look for: a press on its text or beside it drags it, a press on a
// button does not.
TEST_F(WindowManagerTest, TheWaitDialogIsDraggedByAnyPointButItsButtons)
{
    CWaitOperationsDlg wait(nullptr, std::make_unique<CWaitForWorkers>([] { return 1; }, [] {}));
    wxPoint moved, notMoved;
    bool cancelled = false;
    wait.CallAfter([&] {
        wxRect last;
        int stable = 0;
        uitest::RunUntil([&] {
            uitest::SyncWithDisplay();
            const wxRect now = wait.GetScreenRect();
            stable = wait.IsShownOnScreen() && now == last ? stable + 1 : 0;
            last = now;
            return stable >= 10;
        });
        wxUIActionSimulator mouse;
        auto drag = [&](const wxPoint& from, const wxPoint& by) {
            const wxPoint before = wait.GetPosition();
            uitest::DragMouse(from, by);
            uitest::RunUntil(
                [&] {
                    uitest::SyncWithDisplay();
                    return wait.GetPosition() - before == by;
                },
                3000);
            return wait.GetPosition() - before;
        };
        // On the text, then on the empty margin at the dialog's left edge.
        wxWindow* text = wait.FindWindow(1182);
        wxWindow* cancel = wait.FindWindow(1032);
        if (!text || !cancel) {
            ADD_FAILURE() << "the dialog's text or Cancel is missing";
            wait.EndModal(wxID_ABORT);
            return;
        }
        const wxRect textRect = text->GetScreenRect();
        moved = drag(textRect.GetPosition() + wxPoint(10, textRect.height / 2), wxPoint(80, 60));
        const wxRect client(wait.ClientToScreen(wxPoint(0, 0)), wait.GetClientSize());
        const wxPoint margin(client.x + 4, client.y + client.height / 2);
        const wxPoint back = drag(margin, wxPoint(-40, -30));
        EXPECT_EQ(back, wxPoint(-40, -30)) << "dragged by the margin";
        uitest::Screenshot(wait, "wait-dragged");
        // A press on Cancel is the button's, and ends the wait.
        const wxRect button = cancel->GetScreenRect();
        const wxPoint before = wait.GetPosition();
        mouse.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
        uitest::RunFor(50);
        mouse.MouseDown();
        uitest::RunFor(50);
        mouse.MouseMove(button.GetPosition() + wxPoint(button.width / 2 + 3, button.height / 2 + 2));
        uitest::RunFor(50);
        mouse.MouseUp();
        notMoved = wait.GetPosition() - before;
        cancelled = true;
    });
    const int result = wait.ShowModal();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(moved, wxPoint(80, 60)) << "dragged by its text";
    EXPECT_EQ(notMoved, wxPoint(0, 0)) << "a button is not a handle";
}

// The about box moves when a person drags it by its picture, not only by
// the caption the manager draws; a press on OK is the button's.
TEST_F(WindowManagerTest, TheAboutBoxIsDraggedByItsPicture)
{
    CAboutDlg about(nullptr, 2100);
    wxPoint moved;
    bool reached = false;
    about.CallAfter([&] {
        wxRect last;
        int stable = 0;
        uitest::RunUntil([&] {
            uitest::SyncWithDisplay();
            const wxRect now = about.GetScreenRect();
            stable = about.IsShownOnScreen() && now == last ? stable + 1 : 0;
            last = now;
            return stable >= 10;
        });
        wxWindow* picture = about.FindWindow(1035);
        wxWindow* ok = about.FindWindow(wxID_OK);
        if (!picture || !ok) {
            ADD_FAILURE() << "the box's picture or OK is missing";
            about.EndModal(wxID_ABORT);
            return;
        }
        const wxPoint before = about.GetPosition();
        const wxRect place = picture->GetScreenRect();
        uitest::DragMouse(place.GetPosition() + wxPoint(place.width / 2, place.height / 2), wxPoint(70, 50));
        uitest::RunUntil(
            [&] {
                uitest::SyncWithDisplay();
                return about.GetPosition() - before == wxPoint(70, 50);
            },
            3000);
        moved = about.GetPosition() - before;
        uitest::Screenshot(about, "about-dragged");
        reached = true;
        uitest::ClickWithMouse(*ok);
    });
    EXPECT_EQ(about.ShowModal(), wxID_OK);
    EXPECT_TRUE(reached);
    EXPECT_EQ(moved, wxPoint(70, 50)) << "dragged by its picture";
}

} // namespace
