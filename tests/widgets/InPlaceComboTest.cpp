// The in-place drop-down list as a person uses it with the keyboard: a value
// chosen with the arrow keys or from the open list, then the focus moved on.

#include <gtest/gtest.h>

#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "tests/support/gui/UiTestSupport.h"
#include "widgets/CInPlaceCombo.h"

namespace {

wxDEFINE_EVENT(kEvtChosen, wxCommandEvent);

class InPlaceComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "in-place combo", wxPoint(60, 60), wxSize(320, 220));
        // The combo's parent stands for the editor's list; the frame, its
        // parent's parent, is told.
        m_cells = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(320, 120));
        m_next = new wxTextCtrl(m_frame, wxID_ANY, "", wxPoint(10, 150), wxSize(200, -1));
        m_frame->Bind(kEvtChosen, [this](wxCommandEvent& event) { m_told.push_back(event.GetString()); });
        m_cells->Bind(kEvtChosen, [this](wxCommandEvent&) { ++m_toldCells; });
        m_frame->Show();
        // A window manager gives the keyboard to a new window once it has
        // framed it; keys sent before then go to the window it had before.
        // Without one, the keyboard follows the pointer's screen.
        ASSERT_TRUE(uitest::RunUntil(
            [this] { return uitest::IsMapped(*m_frame) && (!uitest::WindowManagerRuns() || m_frame->IsActive()); },
            5000))
            << "the window never had the keyboard";
    }
    void TearDown() override
    {
        m_frame->Destroy();
        uitest::RunFor(30);
    }

    CInPlaceCombo* Open(const wxString& selected)
    {
        auto* combo = new CInPlaceCombo(kEvtChosen);
        wxArrayString choices;
        for (const char* choice : {"one", "two", "three"})
            choices.Add(choice);
        EXPECT_TRUE(combo->Create(m_cells, wxID_ANY, wxRect(10, 10, 160, -1), choices, selected));
        EXPECT_TRUE(uitest::RunUntil([combo] { return wxWindow::FindFocus() == combo; }, 5000))
            << "the combo never had the keyboard";
        return combo;
    }
    void Key(int key, int modifiers = wxMOD_NONE)
    {
        m_keys.Char(key, modifiers);
        uitest::RunFor(150);
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_cells = nullptr;
    wxTextCtrl* m_next = nullptr;
    wxUIActionSimulator m_keys;
    std::vector<wxString> m_told;
    int m_toldCells = 0;
};

TEST_F(InPlaceComboTest, LeavingItTellsTheChosenItemOnceAndHidesIt)
{
    CInPlaceCombo* combo = Open("");
    Key(WXK_DOWN);
    EXPECT_EQ(combo->GetValue(), "one");
    // The list opened and an item taken from it: the focus stays.
    Key(WXK_DOWN, wxMOD_ALT);
    Key(WXK_DOWN);
    Key(WXK_RETURN);
    EXPECT_TRUE(m_told.empty()) << "nothing told while the list was open";
    EXPECT_EQ(combo->GetValue(), "two");

    Key(WXK_TAB);
    ASSERT_TRUE(uitest::RunUntil([this] { return !m_told.empty(); }, 3000));
    EXPECT_EQ(m_told, (std::vector<wxString>{"two"}));
    EXPECT_EQ(combo->GetSelectedText(), "two");
    EXPECT_EQ(m_toldCells, 0) << "the parent is not told, its parent is";
    EXPECT_FALSE(combo->IsShown());
}

TEST_F(InPlaceComboTest, TheValueItOpenedWithOrNothingIsTold)
{
    CInPlaceCombo* combo = Open("three");
    EXPECT_EQ(combo->GetValue(), "three");
    Key(WXK_TAB);
    ASSERT_TRUE(uitest::RunUntil([this] { return m_told.size() == 1; }, 3000));

    Open("");
    Key(WXK_TAB);
    ASSERT_TRUE(uitest::RunUntil([this] { return m_told.size() == 2; }, 3000));
    EXPECT_EQ(m_told, (std::vector<wxString>{"three", wxString()}));
}

} // namespace
