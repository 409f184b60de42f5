// A message box shows the picture of its kind beside its text, as the
// desktop's own boxes do: the bad port's warning and the question before
// controls are removed among them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/msgdlg.h>

#include "platform/ShellPorts.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/DesktopMessageBoxTest.h"
#include "tests/ui/FrameTestSupport.h"

namespace {

constexpr int kDesktopCancel = -6; // the desktop box's Cancel response
constexpr int kDesktopNo = -9;

class MessageBoxIconTest : public frametest::DesktopMessageBoxTest {};

TEST_F(MessageBoxIconTest, EveryKindOfMessageShowsItsPicture)
{
    struct Case {
        const char* name;
        uint32_t style;
    };
    const Case cases[] = {
        {"warning", platform::kMbOk | 0x30},                          // the bad port's
        {"question", platform::kMbYesNo | platform::kMbIconQuestion}, // removing controls
        {"error", platform::kMbOk | platform::kMbIconError},
        {"information", platform::kMbOk | platform::kMbIconInformation},
    };
    for (const Case& c : cases) {
        bool icon = false, asked = false;
        uitest::WhenShown<wxMessageDialog>([&](wxMessageDialog& box) {
            asked = ((box.GetMessageDialogStyle() & wxYES_NO) != 0) == ((c.style & platform::kMbYesNo) != 0);
            icon = uitest::RunUntil([&] { return uitest::ShowsIcon(box); }, 3000);
            uitest::RunFor(500);
            uitest::SyncWithDisplay();
            uitest::DesktopBoxScreenshot(box, std::string("message-box-") + c.name, "ui");
            uitest::RespondToDesktopBox(box, c.style & platform::kMbYesNo ? kDesktopNo : kDesktopCancel);
        });
        platform::ShowMessageBox(L"The port must be a number from 1 to 65535.", c.style);
        EXPECT_TRUE(asked) << c.name;
        EXPECT_TRUE(icon) << c.name;
        // The box gone from the screen before the next one is looked at.
        uitest::SyncWithDisplay();
        uitest::RunFor(300);
    }
}

} // namespace
