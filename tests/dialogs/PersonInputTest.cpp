// The dialog tests' input helper gives only what a person could: a control
// that is disabled, hidden or covered by another window is not clicked and
// fails the test; one in reach is clicked and typed into.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

struct Window {
    Window()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "input", wxPoint(80, 80), wxSize(320, 160));
        auto* panel = new wxPanel(frame);
        box = new wxCheckBox(panel, wxID_ANY, "A box to tick");
        field = new wxTextCtrl(panel, wxID_ANY);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(box, 0, wxALL, 8);
        column->Add(field, 0, wxALL | wxEXPAND, 8);
        panel->SetSizer(column);
        frame->Show();
        uitest::RunUntil([&] { return frame->IsShownOnScreen(); }, 3000);
        uitest::RunFor(300);
    }
    ~Window()
    {
        frame->Destroy();
        uitest::RunFor(50);
    }
    wxFrame* frame;
    wxCheckBox* box;
    wxTextCtrl* field;
};

TEST(PersonInputTest, AControlAPersonCannotReachIsNotClickedAndFailsTheTest)
{
    struct Case {
        const char* what;
        const char* said;
        std::function<void(Window&)> make;
    };
    const Case cases[] = {
        {"disabled", "which is disabled", [](Window& w) { w.box->Disable(); }},
        {"hidden", "which is hidden", [](Window& w) { w.box->Hide(); }},
        {"covered", "which is covered",
         [](Window& w) {
             // Another window over the box's middle.
             const wxRect place = w.box->GetScreenRect();
             auto* cover = new wxFrame(w.frame, wxID_ANY, "cover", place.GetPosition() - wxPoint(20, 20),
                                       place.GetSize() + wxSize(40, 40), wxFRAME_NO_TASKBAR | wxBORDER_NONE);
             cover->Show();
             uitest::RunUntil([&] { return cover->IsShownOnScreen(); }, 3000);
             uitest::RunFor(300);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        c.make(window);
        wxCheckBox* box = window.box;
        EXPECT_NONFATAL_FAILURE(uitest::ClickWithMouse(*box), c.said);
        uitest::RunFor(200);
        EXPECT_FALSE(box->GetValue()) << "the box was clicked all the same";
    }
}

TEST(PersonInputTest, AControlInReachIsClickedAndTypedInto)
{
    Window window;
    EXPECT_TRUE(uitest::ClickWithMouse(*window.box));
    EXPECT_TRUE(uitest::RunUntil([&] { return window.box->GetValue(); }, 3000));
    // A character the display's keyboard has no key for comes too.
    EXPECT_TRUE(uitest::TypeInto(*window.field, wxString::FromUTF8("Grüße €5")));
    EXPECT_EQ(window.field->GetValue(), wxString::FromUTF8("Grüße €5"));
}

} // namespace
