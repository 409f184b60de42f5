// A message box opens where a person looks for it: centred on the window it
// belongs to, and, with no window to belong to (the program's first boxes,
// before or without a main window), in the middle of the screen; also once
// it took its picture and with it its final size. Run on a laptop's screen
// with a window manager and with none (two test entries).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "platform/ShellPorts.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/DesktopMessageBoxTest.h"
#include "tests/ui/FrameTestSupport.h"

namespace {

constexpr int kDesktopOk = -5;
// Halves of odd sizes, and a frame the manager draws a pixel wider on one side.
constexpr int kNear = 3;

std::string Describe(const wxRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class MessageBoxPlacementTest : public frametest::DesktopMessageBoxTest {};

TEST_F(MessageBoxPlacementTest, ABoxOpensCentredOnItsOwnerOrWithoutOneOnTheScreen)
{
    // The entry run under a window manager says so: without one, waiting for it would only cost time.
    const bool managed = std::getenv("ARB_WINDOW_MANAGER") != nullptr;
    if (managed) {
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    }
    const wxRect screen = wxDisplay(0u).GetGeometry();
    struct Case {
        const char* name;
        wxRect owner; // empty: no main window
    };
    // The main window off the middle of the screen, as a person may leave it.
    const Case cases[] = {{"no owner", wxRect()}, {"main window", wxRect(60, 50, 760, 520)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxFrame* frame = nullptr;
        if (!c.owner.IsEmpty()) {
            frame = new wxFrame(nullptr, wxID_ANY, "Arbolite", c.owner.GetPosition(), c.owner.GetSize());
            wxTheApp->SetTopWindow(frame);
            frame->Show();
            ASSERT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*frame); }, 10000));
            // Where the manager put it, once it keeps still: on a busy
            // machine it may place the window a while after the map.
            uitest::PlacedFrameOnScreen(*frame);
        }
        wxRect place;
        uitest::WhenShown<wxMessageDialog>([&](wxMessageDialog& box) {
            EXPECT_TRUE(uitest::RunUntil([&] { return uitest::ShowsIcon(box); }, 5000));
            place = uitest::PlacedFrameOnScreen(box);
            uitest::RespondToDesktopBox(box, kDesktopOk);
        });
        platform::ShowMessageBox(L"There are some new plugins that are conflict between each other. Please tune "
                                 L"it manually.",
                                 platform::kMbOk | platform::kMbIconInformation);
        const wxRect around = frame ? uitest::ManagerFrameOnScreen(*frame) : screen;
        EXPECT_FALSE(place.IsEmpty());
        EXPECT_TRUE(screen.Contains(place)) << Describe(place);
        EXPECT_NEAR(place.x + place.width / 2, around.x + around.width / 2, kNear)
            << "box at " << Describe(place) << ", centred on " << Describe(around);
        EXPECT_NEAR(place.y + place.height / 2, around.y + around.height / 2, kNear)
            << "box at " << Describe(place) << ", centred on " << Describe(around);
        if (frame) {
            frame->Destroy();
            frametest::Pump();
        }
        uitest::SyncWithDisplay();
        uitest::RunFor(300);
    }
}

// A person who drags the box aside keeps it there, also when the window it
// belongs to is moved while the box is new.
TEST_F(MessageBoxPlacementTest, APersonsMoveOfTheBoxStandsWhenItsOwnerMoves)
{
    if (std::getenv("ARB_WINDOW_MANAGER") == nullptr)
        GTEST_SKIP() << "no window manager on this display (ARB_WINDOW_MANAGER unset): a person drags windows by "
                        "the frames one draws";
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Arbolite", wxPoint(60, 50), wxSize(760, 520));
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    ASSERT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*frame); }, 10000));
    uitest::PlacedFrameOnScreen(*frame);

    // A title bar is grabbed a little below the frame's top edge.
    constexpr int kTitleBar = 10;
    const wxPoint byPerson(-180, 140);
    wxRect moved;
    wxRect ownerBefore;
    wxRect ownerAfter;
    wxRect after;
    uitest::WhenShown<wxMessageDialog>([&](wxMessageDialog& box) {
        EXPECT_TRUE(uitest::RunUntil([&] { return uitest::ShowsIcon(box); }, 5000));
        const wxRect placed = uitest::PlacedFrameOnScreen(box);
        uitest::DragMouse(wxPoint(placed.x + placed.width / 2, placed.y + kTitleBar), byPerson);
        // Each window read once the manager has ended its move (still for
        // half a second), however long a busy machine takes.
        uitest::RunUntil([&] { return uitest::ManagerFrameOnScreen(box) != placed; }, 10000);
        moved = uitest::PlacedFrameOnScreen(box);
        // Then the owner, still while the box is new.
        ownerBefore = uitest::ManagerFrameOnScreen(*frame);
        uitest::DragMouse(wxPoint(ownerBefore.x + 150, ownerBefore.y + kTitleBar), wxPoint(140, 60));
        uitest::RunUntil([&] { return uitest::ManagerFrameOnScreen(*frame) != ownerBefore; }, 10000);
        ownerAfter = uitest::PlacedFrameOnScreen(*frame);
        // A while for the box to follow its owner, if it did.
        uitest::RunFor(1000);
        after = uitest::PlacedFrameOnScreen(box);
        uitest::RespondToDesktopBox(box, kDesktopOk);
    });
    platform::ShowMessageBox(L"Do you really want to delete this value?", platform::kMbOk | platform::kMbIconQuestion);
    EXPECT_NE(moved.GetPosition(), wxPoint()) << "the box was not dragged";
    EXPECT_NE(ownerAfter.GetPosition(), ownerBefore.GetPosition()) << "the owner was not dragged";
    EXPECT_NEAR(after.x, moved.x, kNear) << "box dragged to " << Describe(moved) << ", now at " << Describe(after);
    EXPECT_NEAR(after.y, moved.y, kNear) << "box dragged to " << Describe(moved) << ", now at " << Describe(after);
    frame->Destroy();
    frametest::Pump();
    uitest::SyncWithDisplay();
}

} // namespace
