// A resizable dialog's and sheet's kept placement under a window manager,
// start after start: each start is a fresh process that opens the window,
// sees where the manager shows it and closes it. The frame comes back
// exactly where and as large as it was left, and the stored text stays the
// same.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "tests/support/FreshProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/UiTestSupport.h"
#include "widgetcore/CResizableStateModel.h"
#include "shellwidgets/CResizableDialog.h"
#include "shellwidgets/CResizablePage.h"
#include "shellwidgets/CResizableSheet.h"

namespace {

const wchar_t* const kSection = L"PlacementTest";
const char* const kStartFilter = "ResizablePlacementStart.DISABLED_OpensAndCloses";
constexpr int kIdText = 1002;

// A dialog laid out as the search dialog is: a field over the whole inside
// and a button at the bottom right, its placement kept.
class KeptDialog : public CResizableDialog {
protected:
    bool OnInitDialog() override
    {
        SetClientSize(360, 240);
        new wxTextCtrl(this, kIdText, "", wxPoint(10, 10), wxSize(340, 180), wxTE_MULTILINE);
        new wxButton(this, wxID_CANCEL, "Close", wxPoint(270, 206), wxSize(80, 24));
        CResizableDialog::OnInitDialog();
        AddAnchoredChildren({{kIdText, AnchorTopLeft, AnchorBottomRight}, {wxID_CANCEL, AnchorBottomRight}});
        ShowSizeGrip(true);
        EnableSaveRestore(kSection);
        return true;
    }
};

class KeptPage : public CResizablePage {
protected:
    bool OnInitDialog() override
    {
        SetSize(260, 180);
        new wxTextCtrl(this, kIdText, "", wxPoint(8, 8), wxSize(244, 164), wxTE_MULTILINE);
        CResizablePage::OnInitDialog();
        AddAnchoredChild(kIdText, AnchorTopLeft, AnchorBottomRight);
        return true;
    }
};

// One start of the program: the window opened as the kind asks, placed by
// the manager, closed. Prints the frame the display showed and the text
// stored at the close.
TEST(ResizablePlacementStart, DISABLED_OpensAndCloses)
{
    const char* kind = getenv("ARB_PLACEMENT_KIND");
    ASSERT_NE(kind, nullptr);
    ASSERT_TRUE(uitest::WindowManagerRuns());
    wxDialog* window = nullptr;
    if (std::string(kind) == "sheet") {
        auto* sheet = new CResizableSheet;
        ASSERT_TRUE(sheet->Create(nullptr, "Kept sheet"));
        for (const char* title : {"First", "Second"}) {
            auto* page = new KeptPage;
            ASSERT_TRUE(page->Create(sheet->GetBookCtrl()));
            sheet->AddPage(page, title);
        }
        sheet->EnableSaveRestore(kSection, false, true);
        window = sheet;
    } else {
        auto* dialog = new KeptDialog;
        ASSERT_TRUE(dialog->Create(nullptr, wxID_ANY, "Kept dialog", wxDefaultPosition, wxSize(360, 240)));
        window = dialog;
    }
    // Opened modally and closed with Escape, as the search dialog is.
    wxRect frame;
    bool escaped = false;
    wxTheApp->CallAfter([&] {
        frame = uitest::PlacedFrameOnScreen(*window);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        escaped = uitest::RunUntil([&] { return !window->IsModal(); }, 3000);
        if (!escaped)
            window->EndModal(wxID_CANCEL);
    });
    window->ShowModal();
    EXPECT_TRUE(escaped) << "Escape did not close the window";
    window->Destroy();
    uitest::RunFor(100);
    printf("frame\t%d,%d,%d,%d\n", frame.x, frame.y, frame.GetRight() + 1, frame.GetBottom() + 1);
    printf("stored\t%s\n", std::string(wxString(ReadWindowPlacementText(kSection)).utf8_string()).c_str());
    fflush(stdout);
}

struct Start {
    std::string frame;  // left,top,right,bottom on the screen
    std::string stored; // the placement text after the close
};

Start StartOnce(const char* kind)
{
    setenv("ARB_PLACEMENT_KIND", kind, 1);
    Start start;
    std::string name, value;
    for (const std::string& line : testsupport::LinesOfFreshProcess(kStartFilter))
        if (testsupport::SplitAtTab(line, name, value))
            (name == "frame" ? start.frame : start.stored) = value;
    unsetenv("ARB_PLACEMENT_KIND");
    return start;
}

class ResizablePlacementWindowTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    }
};

// Left where the person put it (a placement the settings hold), the window
// opens there, start after start, and stores the same text at each close.
TEST_F(ResizablePlacementWindowTest, AKeptPlacementComesBackExactlyStartAfterStart)
{
    constexpr int kStarts = 4;
    for (const char* kind : {"dialog", "sheet"}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(WriteWindowPlacementText(kSection, L"169,97,811,606,1,0"));
        for (int n = 1; n <= kStarts; ++n) {
            SCOPED_TRACE("start " + std::to_string(n));
            const Start start = StartOnce(kind);
            EXPECT_EQ(start.frame, "169,97,811,606") << "not where it was left";
            EXPECT_EQ(start.stored, "169,97,811,606,1,0");
        }
    }
}

// Never placed by the person: where the first start put it, every later
// start puts it again, and the text stored stays the same.
TEST_F(ResizablePlacementWindowTest, AFirstPlacementIsKeptAsItStood)
{
    constexpr int kStarts = 4;
    for (const char* kind : {"dialog", "sheet"}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(WriteWindowPlacementText(kSection, L""));
        const Start first = StartOnce(kind);
        ASSERT_FALSE(first.stored.empty());
        EXPECT_EQ(first.stored, first.frame + ",1,0");
        for (int n = 2; n <= kStarts; ++n) {
            SCOPED_TRACE("start " + std::to_string(n));
            const Start start = StartOnce(kind);
            EXPECT_EQ(start.frame, first.frame) << "moved or grew";
            EXPECT_EQ(start.stored, first.stored);
        }
    }
}

} // namespace
