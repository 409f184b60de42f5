// A resizable dialog given a maximized area, maximized by a double click on
// its title bar under a window manager: the frame lies on that area, and
// without one the manager's maximize stands.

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

        DoubleClickTitleBar(*dialog);
        if (withArea) {
            EXPECT_TRUE(uitest::RunUntil([&] { return dialog->GetRect() == area && !dialog->IsMaximized(); }, 5000))
                << "the window stands at " << dialog->GetRect().x << "," << dialog->GetRect().y << " "
                << dialog->GetRect().width << "x" << dialog->GetRect().height;
            // It stays there once the manager is done with it.
            uitest::RunFor(300);
            EXPECT_EQ(dialog->GetRect(), area);
        } else {
            EXPECT_TRUE(uitest::RunUntil([&] { return dialog->IsMaximized(); }, 5000));
            uitest::RunFor(300);
            EXPECT_GT(dialog->GetSize().x, area.width);
        }
        dialog->Destroy();
        uitest::RunFor(100);
    }
}

} // namespace
