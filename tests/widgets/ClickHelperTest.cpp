// The window tests' button click is a person's: it reaches only a button a
// person could click, and fails the test on one that is disabled, hidden or
// covered by another window.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "tests/support/gui/UiTestSupport.h"

namespace {

// Window id of the only button; Click looks the button up by this id inside the frame.
constexpr int kIdButton = 1001;

// The failures a call reports, kept from the running test.
std::vector<std::string> FailuresOf(const std::function<void()>& call)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // While the fake reporter is in scope, failures raised on this thread are collected in
        // results instead of failing the running test. The reporter is gone before they are read.
        call();
    }
    std::vector<std::string> failures;
    for (int i = 0; i < results.size(); ++i)
        failures.push_back(results.GetTestPartResult(i).message());
    return failures;
}

class ClickHelperTest : public ::testing::Test {
protected:
    // Builds a frame whose panel holds one button that counts its presses. It waits up to 5000 ms
    // for the frame to be mapped, then lets events run 200 ms more, so the button is on screen
    // before any click.
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "click helper", wxPoint(80, 80), wxSize(320, 200));
        m_panel = new wxPanel(m_frame);
        m_button = new wxButton(m_panel, kIdButton, "Press", wxPoint(40, 40), wxSize(120, 40));
        m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++m_pressed; });
        m_frame->Show();
        ASSERT_TRUE(uitest::RunUntil([this] { return uitest::IsMapped(*m_frame); }, 5000));
        uitest::RunFor(200);
    }
    void TearDown() override
    {
        // The covering frame exists only if a case made it and the loop did not already destroy
        // it.
        if (m_cover)
            m_cover->Destroy();
        m_frame->Destroy();
        uitest::RunFor(50);
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxButton* m_button = nullptr;
    wxFrame* m_cover = nullptr;
    int m_pressed = 0;
};

TEST_F(ClickHelperTest, AButtonAPersonCanClickIsPressedOnce)
{
    uitest::Click(*m_frame, kIdButton);
    EXPECT_EQ(m_pressed, 1);
}

TEST_F(ClickHelperTest, AButtonAPersonCannotClickFailsTheTestAndIsNotPressed)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* failure;
    };
    // Each case makes the button unclickable in a different way and names a word that the single
    // reported failure must contain.
    const Case cases[] = {
        {"disabled", [this] { m_button->Disable(); }, "disabled"},
        {"in a disabled panel", [this] { m_panel->Disable(); }, "disabled"},
        {"hidden", [this] { m_button->Hide(); }, "hidden"},
        {"covered by another window",
         [this] {
             const wxRect button = m_button->GetScreenRect();
             // A borderless frame, in screen coordinates, 20 pixels larger than the button on
             // every side, so the button lies fully beneath it.
             m_cover = new wxFrame(nullptr, wxID_ANY, "cover", button.GetPosition() - wxPoint(20, 20),
                                   button.GetSize() + wxSize(40, 40), wxFRAME_NO_TASKBAR | wxBORDER_NONE);
             m_cover->Show();
             uitest::RunUntil([this] { return uitest::IsMapped(*m_cover); }, 5000);
             uitest::RunFor(200);
         },
         "covered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const auto failures = FailuresOf([this] { uitest::Click(*m_frame, kIdButton); });
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
        // Events run 200 ms longer so that any press that slipped through would reach the counter
        // before it is checked.
        uitest::RunFor(200);
        EXPECT_EQ(m_pressed, 0);
        // Each change is undone after its case, so the next case starts from a button a person can
        // click.
        m_button->Enable();
        m_panel->Enable();
        m_button->Show();
        if (m_cover) {
            m_cover->Destroy();
            m_cover = nullptr;
            uitest::RunFor(100);
        }
    }
    // Once a person can, the click goes through.
    uitest::Click(*m_frame, kIdButton);
    EXPECT_EQ(m_pressed, 1);
}

} // namespace
