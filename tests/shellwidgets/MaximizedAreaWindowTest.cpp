// A resizable dialog given a maximized area, maximized by a double click on
// its title bar under a window manager: the frame lies on that area, and
// without one the manager's maximize stands.

#include <string>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/uiaction.h>

#include "tests/support/TempHome.h"
#include "tests/support/gui/UiTestSupport.h"
#include "shellwidgets/CResizableDialog.h"

namespace {

class AreaDialog : public CResizableDialog {
protected:
    bool OnInitDialog() override
    {
        SetClientSize(300, 200);
        new wxButton(this, wxID_CANCEL, "Close", wxPoint(210, 168), wxSize(80, 24));
        CResizableDialog::OnInitDialog();
        AddAnchoredChild(wxID_CANCEL, AnchorBottomRight);
        return true;
    }
};

class MaximizedAreaWindowTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        if (!uitest::WindowManagerComesUp())
            GTEST_SKIP() << "no window manager on the display to maximize a window";
    }

    // Double-clicks the middle of the title bar the manager drew.
    static void DoubleClickTitleBar(wxWindow& top)
    {
        const wxRect frame = uitest::ManagerFrameOnScreen(top);
        const int insideTop = top.ClientToScreen(wxPoint(0, 0)).y;
        const int titleMiddle = frame.y + (insideTop - frame.y) / 2;
        wxUIActionSimulator mouse;
        mouse.MouseMove(wxPoint(frame.x + frame.width / 2, titleMiddle));
        uitest::RunFor(50);
        mouse.MouseDblClick();
    }

    // The double click again while the frame stands where it opened: on a
    // busy machine the manager can take the two clicks for two single ones,
    // as it does a person's slow double click.
    static void DoubleClickTitleBarUntilTheFrameMoves(wxWindow& top, const wxRect& opening)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            DoubleClickTitleBar(top);
            if (uitest::RunUntil([&] { return uitest::ManagerFrameOnScreen(top) != opening; }, 10000))
                return;
        }
    }

    static std::string Text(const wxRect& rect)
    {
        return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
               std::to_string(rect.height);
    }
};

TEST_F(MaximizedAreaWindowTest, AMaximizeLaysTheWindowOnItsAreaAndTheManagersOwnWithoutOne)
{
    const wxRect area(150, 100, 640, 420);
    for (const bool withArea : {true, false}) {
        SCOPED_TRACE(withArea ? "with an area" : "without one");
        auto* dialog = new AreaDialog;
        ASSERT_TRUE(dialog->Create(nullptr, wxID_ANY, "Area", wxPoint(60, 60), wxSize(300, 200),
                                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX));
        if (withArea)
            dialog->SetMaximizedArea(area);
        dialog->Show();
        const wxRect opening = uitest::PlacedFrameOnScreen(*dialog);
        ASSERT_FALSE(opening.IsEmpty());

        DoubleClickTitleBarUntilTheFrameMoves(*dialog, opening);
        // The manager frames the window in steps (its state, its borders,
        // its size), each in its own time under load: what counts is where
        // the frame the person sees comes to rest.
        if (withArea) {
            EXPECT_TRUE(uitest::RunUntil(
                [&] { return uitest::ManagerFrameOnScreen(*dialog) == area && !dialog->IsMaximized(); }, 10000))
                << "the frame stands at " << Text(uitest::ManagerFrameOnScreen(*dialog));
            const wxRect rest = uitest::PlacedFrameOnScreen(*dialog);
            EXPECT_EQ(Text(rest), Text(area));
            EXPECT_EQ(Text(dialog->GetRect()), Text(area));
        } else {
            EXPECT_TRUE(uitest::RunUntil(
                [&] { return dialog->IsMaximized() && uitest::ManagerFrameOnScreen(*dialog).width > area.width; },
                10000));
            EXPECT_GT(uitest::PlacedFrameOnScreen(*dialog).width, area.width);
            EXPECT_TRUE(dialog->IsMaximized());
        }
        dialog->Destroy();
        uitest::RunFor(100);
    }
}

} // namespace
