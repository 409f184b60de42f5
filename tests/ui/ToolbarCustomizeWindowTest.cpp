// The toolbars customised as a person does it on a 1280x800 screen with a
// window manager: Customize... from View > Toolbars with the keyboard, a
// command dragged from the dialog onto the standard toolbar, buttons moved
// and removed with Alt held, the toolbar reset, and what was left coming
// back at the next start; a kept state that cannot be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/checklst.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>

#include "ids/CommandIds.h"
#include "platform/RegistryKey.h"
#include "platform/SettingsStore.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/ProgramSession.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CArbMainFrame.h"
#include "ui/COutputList.h"
#include "ui/CToolbarCustomizeDlg.h"
#include "widgets/WxCommandIds.h"

namespace {

// The standard toolbar as a new window shows it (0 a separator).
const std::vector<uint32_t> kStandardButtons = {32845, 0,     57635, 57634, 57637, 32833, 0,     32842, 32832, 32861,
                                                0,     32899, 32900, 32863, 0,     32870, 32866, 0,     57664};
constexpr uint32_t kOptions = 32897;
constexpr uint32_t kAbout = 57664;
constexpr uint32_t kProperties = 32842;
constexpr uint32_t kNewProfile = 32845;

// Whether anything is drawn in the image: a pixel apart from its corner's
// colour (a greyed button's picture is light, but there).
bool Drawn(const wxImage& image)
{
    if (!image.IsOk())
        return false;
    const int r = image.GetRed(0, 0), g = image.GetGreen(0, 0), b = image.GetBlue(0, 0);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (std::abs(image.GetRed(x, y) - r) + std::abs(image.GetGreen(x, y) - g) +
                    std::abs(image.GetBlue(x, y) - b) >
                60)
                return true;
    return false;
}

class ToolbarCustomizeWindowTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    }

    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        frametest::Pump();
        m_session.reset();
        TempHomeTest::TearDown();
    }

    // A start as a new process makes it: the settings read again, the
    // window made and shown until the manager leaves it still.
    void Start()
    {
        platform::ResetUserRoot();
        m_session = std::make_unique<uitest::ProgramSession>();
        m_frame = CreateMainFrame();
        ASSERT_NE(m_frame, nullptr);
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();
        ASSERT_TRUE(frametest::PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
        frametest::PumpUntilStill(*m_frame, [this] { return m_frame->IsActive(); });
    }

    void CloseWithAltF4()
    {
        ASSERT_TRUE(frametest::PumpUntil([this] { return m_frame->IsActive(); })) << "the window never had the focus";
        CArbMainFrame* frame = m_frame;
        auto gone = [frame] {
            return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), frame) == wxTopLevelWindows.end();
        };
        for (int press = 0; press < 3 && !gone(); ++press) {
            wxUIActionSimulator().Char(WXK_F4, wxMOD_ALT);
            frametest::PumpUntil(gone, std::chrono::seconds(5));
        }
        ASSERT_TRUE(gone()) << "Alt+F4 did not close the window";
        m_frame = nullptr;
        m_session.reset();
    }

    wxAuiToolBar& Standard() { return *m_frame->GetMainToolBar(); }

    // The toolbar's buttons as the screen shows them, left to right: each
    // one drawn inside the toolbar's visible area, with ink on it (a
    // separator is 0).
    std::vector<uint32_t> SeenButtons(wxAuiToolBar& bar)
    {
        uitest::RunFor(150);
        std::vector<uint32_t> seen;
        if (!bar.IsShownOnScreen())
            return seen;
        const wxRect visible(bar.GetClientSize());
        std::vector<std::pair<int, uint32_t>> placed;
        for (size_t i = 0; i < bar.GetToolCount(); ++i) {
            wxAuiToolBarItem* item = bar.FindToolByIndex(static_cast<int>(i));
            wxSizerItem* sizer = item->GetSizerItem();
            if (!sizer || !sizer->IsShown())
                continue;
            const wxRect r = sizer->GetRect();
            if (r.IsEmpty() || !visible.Contains(r))
                continue;
            const bool separator = item->GetKind() == wxITEM_SEPARATOR;
            if (!separator && !Drawn(uitest::Pixels(bar, r)))
                continue;
            placed.emplace_back(r.x, separator ? 0u : ui::CommandOf(item->GetId()));
        }
        std::sort(placed.begin(), placed.end());
        for (const auto& p : placed)
            seen.push_back(p.second);
        return seen;
    }

    // The middle of the button of the command on the screen; its left edge
    // and a little in when left says so.
    wxPoint ButtonOnScreen(wxAuiToolBar& bar, uint32_t command, bool left = false)
    {
        const wxRect r = bar.GetToolRect(ui::WxId(command));
        EXPECT_FALSE(r.IsEmpty()) << "no button " << command;
        return bar.ClientToScreen(left ? wxPoint(r.x + 3, r.y + r.height / 2)
                                       : wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    }

    CToolbarCustomizeDlg* OpenCustomize()
    {
        EXPECT_TRUE(frametest::PumpUntil([this] { return m_frame->IsActive(); }));
        EXPECT_TRUE(frametest::ChooseMenu(*m_frame, ids::kCmdCustomize)) << "no Customize... in the menus";
        CToolbarCustomizeDlg* dialog = nullptr;
        EXPECT_TRUE(frametest::PumpUntil([&] {
            dialog = m_frame->GetCustomizeDialog();
            return dialog && uitest::IsMapped(*dialog) && dialog->IsActive();
        }));
        if (dialog)
            uitest::PlacedFrameOnScreen(*dialog);
        return dialog;
    }

    // The category of that name chosen, then the row of the command whose
    // text starts so; -1 when the list shows none.
    long ShowCommand(CToolbarCustomizeDlg& dialog, const wxString& category, const wxString& text)
    {
        wxListBox& categories = *dialog.GetCategoryList();
        const int row = categories.FindString(category);
        EXPECT_NE(row, wxNOT_FOUND) << category;
        if (row == wxNOT_FOUND || !uitest::ClickListBoxRow(categories, row))
            return -1;
        EXPECT_TRUE(frametest::PumpUntil([&] { return categories.GetSelection() == row; }));
        wxListCtrl& commands = *dialog.GetCommandList();
        for (long i = 0; i < commands.GetItemCount(); ++i)
            if (commands.GetItemText(i).StartsWith(text))
                return i;
        ADD_FAILURE() << "no " << text << " in " << category;
        return -1;
    }

    wxPoint RowOnScreen(wxListCtrl& list, long row)
    {
        wxRect place;
        EXPECT_TRUE(list.GetItemRect(row, place, wxLIST_RECT_LABEL));
        return list.ClientToScreen(wxPoint(place.x + std::min(20, place.width / 2), place.y + place.height / 2));
    }

    // A click on the row's name, right of its check box.
    void ClickRowName(wxCheckListBox& list, int row)
    {
        ASSERT_TRUE(uitest::Reachable(list));
        const int x = list.GetClientSize().x / 2;
        int y = 0;
        while (y < list.GetClientSize().y && list.HitTest(wxPoint(x, y)) != row)
            y += 2;
        ASSERT_LT(y, list.GetClientSize().y) << "row " << row << " out of sight";
        wxUIActionSimulator mouse;
        mouse.MouseMove(list.ClientToScreen(wxPoint(x, y + 6)));
        uitest::RunFor(60);
        mouse.MouseClick();
        ASSERT_TRUE(frametest::PumpUntil([&] { return list.GetSelection() == row; }, std::chrono::seconds(5)));
    }

    void CloseDialog(CToolbarCustomizeDlg& dialog)
    {
        uitest::Click(dialog, wxID_CLOSE);
        ASSERT_TRUE(frametest::PumpUntil([this] { return m_frame->GetCustomizeDialog() == nullptr; }));
        frametest::PumpUntil([this] { return m_frame->IsActive(); }, std::chrono::seconds(5));
    }

    std::unique_ptr<uitest::ProgramSession> m_session;
    CArbMainFrame* m_frame = nullptr;
};

std::vector<uint32_t> With(std::vector<uint32_t> buttons, size_t at, uint32_t command)
{
    buttons.insert(buttons.begin() + static_cast<std::ptrdiff_t>(at), command);
    return buttons;
}

std::vector<uint32_t> Without(std::vector<uint32_t> buttons, uint32_t command)
{
    buttons.erase(std::find(buttons.begin(), buttons.end(), command));
    return buttons;
}

size_t IndexOf(const std::vector<uint32_t>& buttons, uint32_t command)
{
    return static_cast<size_t>(std::find(buttons.begin(), buttons.end(), command) - buttons.begin());
}

TEST_F(ToolbarCustomizeWindowTest, ACustomisedStandardToolbarIsResetAndWhatIsLeftComesBackAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(SeenButtons(Standard()), kStandardButtons);

    // Options dragged from the dialog onto Properties' left half stands
    // before it.
    CToolbarCustomizeDlg* dialog = OpenCustomize();
    ASSERT_NE(dialog, nullptr);
    long row = ShowCommand(*dialog, "Tools", "Options");
    ASSERT_GE(row, 0);
    uitest::DragWithMouse(RowOnScreen(*dialog->GetCommandList(), row), ButtonOnScreen(Standard(), kProperties, true));
    std::vector<uint32_t> expected = With(kStandardButtons, IndexOf(kStandardButtons, kProperties), kOptions);
    EXPECT_TRUE(frametest::PumpUntil([&] { return SeenButtons(Standard()) == expected; }, std::chrono::seconds(5)));
    EXPECT_EQ(SeenButtons(Standard()), expected);
    uitest::Screenshot(*m_frame, "toolbar-customize-added");
    ASSERT_NO_FATAL_FAILURE(CloseDialog(*dialog));

    // Outside the dialog, with Alt held: Options to the front, About off
    // the toolbar onto the tree.
    uitest::DragWithMouse(ButtonOnScreen(Standard(), kOptions), ButtonOnScreen(Standard(), kNewProfile, true),
                          uitest::HeldKey::Alt);
    expected = With(Without(expected, kOptions), 0, kOptions);
    EXPECT_TRUE(frametest::PumpUntil([&] { return SeenButtons(Standard()) == expected; }, std::chrono::seconds(5)));
    EXPECT_EQ(SeenButtons(Standard()), expected);
    const wxRect tree = m_frame->GetTreeCtrl()->GetScreenRect();
    uitest::DragWithMouse(ButtonOnScreen(Standard(), kAbout), tree.GetPosition() + wxPoint(60, 120),
                          uitest::HeldKey::Alt);
    expected = Without(expected, kAbout);
    EXPECT_TRUE(frametest::PumpUntil([&] { return SeenButtons(Standard()) == expected; }, std::chrono::seconds(5)));
    EXPECT_EQ(SeenButtons(Standard()), expected);
    uitest::Screenshot(*m_frame, "toolbar-customize-moved");

    // Reset on the Toolbars page gives the resource's buttons back.
    dialog = OpenCustomize();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(uitest::ClickTab(*dialog->GetPages(), 1));
    wxCheckListBox& toolbars = *dialog->GetToolbarList();
    ASSERT_NO_FATAL_FAILURE(ClickRowName(toolbars, toolbars.FindString("Standard")));
    ASSERT_TRUE(toolbars.IsChecked(0)) << "the click on the name hid the toolbar";
    uitest::Click(*dialog, CToolbarCustomizeDlg::kReset);
    EXPECT_TRUE(
        frametest::PumpUntil([&] { return SeenButtons(Standard()) == kStandardButtons; }, std::chrono::seconds(5)));
    EXPECT_EQ(SeenButtons(Standard()), kStandardButtons);

    // Options added at the end with Add, then the window closed.
    ASSERT_TRUE(uitest::ClickTab(*dialog->GetPages(), 0));
    row = ShowCommand(*dialog, "Tools", "Options");
    ASSERT_GE(row, 0);
    ASSERT_TRUE(uitest::ClickListRow(*dialog->GetCommandList(), row));
    uitest::Click(*dialog, CToolbarCustomizeDlg::kAdd);
    expected = With(kStandardButtons, kStandardButtons.size(), kOptions);
    EXPECT_TRUE(frametest::PumpUntil([&] { return SeenButtons(Standard()) == expected; }, std::chrono::seconds(5)));
    ASSERT_NO_FATAL_FAILURE(CloseDialog(*dialog));
    ASSERT_NO_FATAL_FAILURE(CloseWithAltF4());

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(SeenButtons(Standard()), expected);
    uitest::Screenshot(*m_frame, "toolbar-customize-next-start");
}

TEST_F(ToolbarCustomizeWindowTest, AKeptStateThatCannotBeReadGivesTheResourcesButtonsAndALineInTheOutput)
{
    {
        platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(L"Software\\Vellumar\\Arbolite\\Settings\\Toolbars"));
        ASSERT_TRUE(key.Write(L"Toolbar138", L"v1;shown=1;buttons=32845,0,57635,not-a-command"));
        // The filter toolbar's own kept state, hidden, stands.
        ASSERT_TRUE(key.Write(L"Toolbar222", L"v1;shown=0;buttons=32855"));
        ASSERT_TRUE(key.CreateKey(L"Software\\Vellumar\\Arbolite\\Settings\\MainFrame"));
        ASSERT_TRUE(key.Write(L"Splitter", uint32_t{300}));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(SeenButtons(Standard()), kStandardButtons);
    EXPECT_FALSE(m_frame->GetSecondToolBar()->IsShownOnScreen());
    EXPECT_TRUE(frametest::PumpUntil([this] { return m_frame->GetSplitter()->GetSashPosition() == 300; },
                                     std::chrono::seconds(5)));
    m_frame->ShowOutputBar();
    COutputList* output = m_frame->GetOutputList();
    ASSERT_NE(output, nullptr);
    auto said = [output] {
        for (size_t i = 0; i < output->GetLineCount(); ++i)
            if (output->GetLine(i).Contains("Standard") && output->GetLine(i).Contains("cannot be read"))
                return true;
        return false;
    };
    EXPECT_TRUE(frametest::PumpUntil(said, std::chrono::seconds(5)));
    uitest::Screenshot(*m_frame, "toolbar-customize-damaged");
}

} // namespace
