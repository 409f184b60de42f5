// The plug-in mapping sheet as start-up opens it over the main window under
// a window manager: centred on the main window, as every dialog is.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "dialogs/plugins/CPluginInfoDlg.h"
#include "dialogs/plugins/CPluginLookupPage.h"
#include "dialogs/plugins/CPluginOptionsSheet.h"
#include "model/plugins/CPluginManager.h"
#include "tests/model/plugins/SamplePlugins.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/gui/DialogsFixture.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "widgets/CIconListBox.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

// Halves of odd sizes.
constexpr int kNear = 3;

// Formats a rectangle as "x,y wxh" for the failure messages of the centring checks; for example, a
// 400 by 300 rectangle at 10,20 gives "10,20 400x300".
std::string Describe(const wxRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// A test starts only when a window manager is up, the two sample plug-ins are registered and an
// owner frame placed by the manager is active. The plug-in sheet port is swapped for the toolkit
// one during the test.
class PluginSheetWindowTest : public dialogtest::DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        // Placement and activation come from the window manager, so without one the checks below
        // would mean nothing and the test stops here.
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        // The port that was installed before is kept, so TearDown can put it back.
        m_previousSheet = SetPluginSheetPort(std::make_shared<WxPluginSheetPort>());
        // Registers the two sample ProgIDs, so the lookup page has plug-ins to list.
        for (const wchar_t* progId : {L"Arb.PhotoA", L"Arb.PhotoB"})
            ASSERT_TRUE(plugintest::RegisterSample(progId));
        // Built in place inside the optional, so TearDown can destroy the frame at a chosen point.
        m_owner.emplace(dialogtest::OwnerPlace::WhereTheManagerPutsIt);
        ASSERT_TRUE(m_owner->IsActive()) << "the owner frame never became active";
        m_frame = &m_owner->Frame();
    }
    void TearDown() override
    {
        // The frame is destroyed before the raw pointer into it is cleared and before the old port
        // is restored.
        m_owner.reset();
        m_frame = nullptr;
        SetPluginSheetPort(m_previousSheet);
        DialogsFixture::TearDown();
    }

    platform::HeadlessShell m_shell; // its message box takes the conflict's message
    std::shared_ptr<PluginSheetPort> m_previousSheet;
    std::optional<dialogtest::OwnerFrame> m_owner;
    wxFrame* m_frame = nullptr;
};

TEST_F(PluginSheetWindowTest, TheSheetOpensCentredOnTheMainWindow)
{
    wxRect place;
    // This runs once the next CPluginOptionsSheet is modal, inside its loop. It waits up to 10 s
    // for the sheet to be mapped and active, records where it was placed and cancels it so the
    // modal loop returns.
    uitest::OnNextDialog<CPluginOptionsSheet> drive([&](CPluginOptionsSheet& sheet) {
        uitest::RunUntil([&] { return uitest::IsMapped(sheet) && sheet.IsActive(); }, 10000);
        place = uitest::PlacedFrameOnScreen(sheet);
        uitest::Screenshot(sheet, "plugin-sheet-placed", "dialogs");
        sheet.EndModal(wxID_CANCEL);
    });
    // The sheet is expected to open while the manager is being constructed; drive.Seen() then
    // shows the handler ran.
    CPluginManager manager;
    ASSERT_TRUE(drive.Seen());
    const wxRect owner = uitest::ManagerFrameOnScreen(*m_frame);
    // Centres are compared with integer halves, and kNear absorbs the rounding: a sheet 301 wide
    // has a half of 150, not 150.5.
    EXPECT_NEAR(place.x + place.width / 2, owner.x + owner.width / 2, kNear)
        << "sheet at " << Describe(place) << ", main window at " << Describe(owner);
    EXPECT_NEAR(place.y + place.height / 2, owner.y + owner.height / 2, kNear)
        << "sheet at " << Describe(place) << ", main window at " << Describe(owner);
}

// The information dialog opened from the sheet takes Return for its OK
// button, whichever of its controls has the keyboard when it opens.
TEST_F(PluginSheetWindowTest, ReturnClosesThePluginInformation)
{
    // These outcomes are set inside the nested handlers and checked only after the modal loops
    // have returned.
    bool infoUp = false;
    bool closedByReturn = false;
    std::string focused;
    uitest::OnNextDialog<CPluginOptionsSheet> drive([&](CPluginOptionsSheet& sheet) {
        uitest::RunUntil([&] { return uitest::IsMapped(sheet) && sheet.IsActive(); }, 10000);
        CPluginLookupPage& page = *sheet.GetLookupPage(0);
        // The first plug-in of the key, then its information.
        CIconListBox& choices = *page.GetChoiceList();
        // Where the manager finally put the sheet, before the row is aimed at.
        uitest::PlacedFrameOnScreen(sheet);
        // Lets the placement settle before the row rectangle is read.
        uitest::RunFor(200);
        // Row 1 is in list client coordinates; the pointer goes 40 px in from its left edge, at
        // half its height, converted to screen coordinates for the simulator.
        const wxRect row = choices.GetItemRect(1);
        wxUIActionSimulator mouse;
        mouse.MouseMove(choices.ClientToScreen(wxPoint(row.x + 40, row.y + row.height / 2)));
        // A short pause between the move and the click, so the click lands where the pointer now
        // is.
        uitest::RunFor(30);
        mouse.MouseClick();
        // Selecting the row is what the Information button waits for to become enabled.
        EXPECT_TRUE(uitest::RunUntil([&] { return choices.GetSelection() == 1; }, 3000));
        auto* information = dynamic_cast<wxButton*>(page.FindWindow(kIdcPluginInformation));
        ASSERT_NE(information, nullptr);
        EXPECT_TRUE(uitest::RunUntil([&] { return information->IsEnabled(); }, 3000));
        // Waits until the dialog has the keyboard and records the focused control's class for the
        // failure message. It then presses Return and gives the dialog 3 s to leave its modal
        // loop; if it does not, Cancel closes it so the sheet's loop can go on.
        uitest::OnNextDialog<CPluginInfoDlg> info([&](CPluginInfoDlg& dialog) {
            infoUp = uitest::RunUntil([&] { return uitest::HasKeyboard(dialog); }, 10000);
            uitest::RunFor(200);
            if (wxWindow* focus = wxWindow::FindFocus())
                focused = wxString(focus->GetClassInfo()->GetClassName()).utf8_string();
            uitest::PressKey(WXK_RETURN);
            closedByReturn = uitest::RunUntil([&] { return !dialog.IsModal(); }, 3000);
            if (!closedByReturn)
                dialog.EndModal(wxID_CANCEL);
        });
        // The click opens the information dialog modally, so the handler above runs inside that
        // loop.
        uitest::ClickWithMouse(*information);
        // Once the information dialog is closed, the sheet's loop should be the only modal one
        // still running.
        EXPECT_TRUE(uitest::RunUntil([&] { return info.Seen() && uitest::Modals().running.size() == 1; }, 10000));
        // Closing the sheet lets the manager's constructor return.
        sheet.EndModal(wxID_CANCEL);
    });
    CPluginManager manager;
    ASSERT_TRUE(drive.Seen());
    EXPECT_TRUE(infoUp) << "the information dialog never had the keyboard";
    EXPECT_TRUE(closedByReturn) << "Return did not close the dialog; the keyboard was on a " << focused;
}

} // namespace
