#include <gtest/gtest.h>

#include <functional>

#include <wx/artprov.h>
#include <wx/frame.h>

#include "tests/support/gui/UiTestSupport.h"
#include "widgets/LazyTreeCtrl.h"
#include "widgets/ThemeAttributes.h"
#include "widgets/ThemedToolBar.h"

namespace {

// The theme's attributes are asked for once, and again after Forget (a
// change of the system's colours): a window must not keep an old theme.
TEST(ThemeAttributes, AsksOnceUntilForgotten)
{
    ThemeAttributes theme;
    int asked = 0;
    auto ask = [&] {
        ++asked;
        wxVisualAttributes attributes;
        attributes.colFg = asked == 1 ? *wxBLACK : *wxWHITE;
        return attributes;
    };
    EXPECT_EQ(theme.Get(ask).colFg, *wxBLACK);
    EXPECT_EQ(theme.Get(ask).colFg, *wxBLACK);
    EXPECT_EQ(asked, 1);
    theme.Forget();
    EXPECT_EQ(theme.Get(ask).colFg, *wxWHITE);
    EXPECT_EQ(asked, 2);
}

// The windows that keep the theme's attributes give the toolkit's own
// defaults, before and after a change of the system's colours.
TEST(ThemeAttributes, TheTreeAndTheToolBarGiveTheToolkitsDefaults)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "theme");
    auto* tree = new ui::LazyTreeCtrl(frame);
    auto* bar = new ThemedToolBar;
    ASSERT_TRUE(bar->Create(frame, wxID_ANY));
    bar->AddTool(wxID_OPEN, "Open", wxArtProvider::GetBitmapBundle(wxART_FILE_OPEN, wxART_TOOLBAR));
    bar->Realize();
    frame->Show();
    uitest::RunFor(30);
    struct Case {
        const char* name;
        wxWindow* window;
        std::function<wxVisualAttributes()> toolkit;
        // What a paint takes of them, where the window set nothing of its own.
        std::function<bool(const wxVisualAttributes&)> takes;
    };
    const Case cases[] = {
        {"tree", tree, [&] { return tree->wxTreeCtrlBase::GetDefaultAttributes(); },
         [&](const wxVisualAttributes& a) { return tree->GetFont() == a.font; }},
        {"toolbar", bar, [&] { return bar->wxAuiToolBar::GetDefaultAttributes(); },
         [&](const wxVisualAttributes& a) { return bar->GetForegroundColour() == a.colFg; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto expectToolkits = [&] {
            const wxVisualAttributes own = c.window->GetDefaultAttributes();
            const wxVisualAttributes toolkit = c.toolkit();
            EXPECT_EQ(own.font, toolkit.font);
            EXPECT_EQ(own.colFg, toolkit.colFg);
            EXPECT_EQ(own.colBg, toolkit.colBg);
            EXPECT_TRUE(c.takes(toolkit));
        };
        expectToolkits();
        wxSysColourChangedEvent changed;
        changed.SetEventObject(c.window);
        c.window->GetEventHandler()->ProcessEvent(changed);
        expectToolkits();
    }
    frame->Destroy();
    uitest::RunFor(20);
}

} // namespace
