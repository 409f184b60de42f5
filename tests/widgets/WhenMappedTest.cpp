#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/dialog.h>
#include <wx/frame.h>

#include "tests/support/gui/UiTestSupport.h"
#include "widgets/WhenMapped.h"

namespace {

bool CentredOn(const wxRect& inner, const wxRect& outer)
{
    // Within half a title bar: the manager's frame may come a moment later.
    constexpr int kNear = 12;
    return std::abs(inner.x + inner.width / 2 - (outer.x + outer.width / 2)) <= kNear &&
           std::abs(inner.y + inner.height / 2 - (outer.y + outer.height / 2)) <= kNear;
}

// Under load the display may map a small dialog before the large window it
// belongs to: it is centred once its owner is there too.
TEST(WhenMapped, ADialogMappedBeforeItsOwnerIsCentredOnceTheOwnerIsMapped)
{
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    auto* owner = new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(420, 260), wxSize(760, 480));
    auto* dialog = new wxDialog(owner, wxID_ANY, "Early", wxDefaultPosition, wxSize(260, 140));
    CentreOnOwnerWhenMapped(dialog);
    dialog->Show();
    ASSERT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*dialog); }, 10000));
    uitest::RunFor(300);

    owner->Show();
    ASSERT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*owner); }, 10000));
    const bool centred = uitest::RunUntil(
        [&] { return CentredOn(uitest::ManagerFrameOnScreen(*dialog), uitest::ManagerFrameOnScreen(*owner)); }, 5000);
    const wxRect inner = uitest::ManagerFrameOnScreen(*dialog);
    const wxRect outer = uitest::ManagerFrameOnScreen(*owner);
    EXPECT_TRUE(centred) << "dialog at " << inner.x << "," << inner.y << " " << inner.width << "x" << inner.height
                         << ", owner at " << outer.x << "," << outer.y << " " << outer.width << "x" << outer.height;
    dialog->Destroy();
    owner->Destroy();
    uitest::RunFor(100);
}

} // namespace
