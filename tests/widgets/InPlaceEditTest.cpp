/*
 * Tests three parts of the keyboard and in-place editing support. The first is the functions that
 * turn an X keyboard symbols string or a locale name into a two-capital language tag. The second
 * is the CInputLanguageWnd indicator that shows such a tag. The third is CInPlaceEdit, a text
 * editor laid over one cell of a report list. The indicator reads its tag from a replaceable
 * static source, so tests swap in a lambda or nullptr, and the fixture's TearDown puts back
 * ui::CurrentKeyboardLanguageTag. The editor tests build a one-row list, open the editor over its
 * second cell and record every end-of-edit event the list receives.
 */
#include <gtest/gtest.h>

#include <X11/XKBlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "tests/support/gui/UiTestSupport.h"
#include "widgets/CInPlaceEdit.h"
#include "widgets/CInputLanguageWnd.h"
#include "widgets/KeyboardLayout.h"

namespace {

TEST(KeyboardLayout, TheGroupsLayoutFromTheSymbolsNameAsTwoCapitals)
{
    // Each case gives a symbols string, a group index and the tag expected. In "pc+us+de:2", us is
    // group 0 and ":2" puts de in group 1, so group 1 gives DE. Parenthesised variants such as
    // "(oss)" are dropped, and pc and inet never count as layouts. A group no layout has, or an
    // empty string, gives an empty tag.
    struct Case {
        const char* symbols;
        int group;
        const char* tag;
    } cases[] = {
        {"pc+us+inet(evdev)", 0, "US"},
        {"pc+us+de:2+inet(evdev)", 0, "US"},
        {"pc+us+de:2+inet(evdev)", 1, "DE"},
        {"pc+gb(extd)+ru:2+group(alt_shift_toggle)", 1, "RU"},
        {"pc(pc105)+fr(oss)+inet(evdev)", 0, "FR"},
        {"pc+us+de:2", 2, ""},
        {"pc+inet(evdev)", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::LayoutTagFromSymbols(c.symbols, c.group), c.tag) << c.symbols << " group " << c.group;
}

TEST(KeyboardLayout, TheLocalesLanguageWhenXOffersNone)
{
    // The expected tag is the locale's language part before "_" or ".", upper-cased, so "fr_CA"
    // gives FR. The C and POSIX locales, with or without an encoding, and an empty locale give no
    // tag.
    struct Case {
        const char* locale;
        const char* tag;
    } cases[] = {{"de_DE.UTF-8", "DE"}, {"fr_CA", "FR"}, {"sv", "SV"}, {"C", ""},
                 {"POSIX", ""},         {"C.UTF-8", ""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::LanguageTagFromLocale(c.locale), c.tag) << c.locale;
}

class IndicatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "indicator", wxDefaultPosition, wxSize(300, 120));
        frame->Show();
    }
    void TearDown() override
    {
        // Any test may have replaced the indicator's static tag source, so the keyboard source is
        // put back before the next test.
        CInputLanguageWnd::SetTagSource(ui::CurrentKeyboardLanguageTag);
        frame->Destroy();
        uitest::RunFor(20);
    }
    CInputLanguageWnd* MakeIndicator()
    {
        auto* indicator = new CInputLanguageWnd();
        EXPECT_TRUE(indicator->Create(frame, wxID_ANY, wxPoint(10, 10), wxSize(24, 16)));
        return indicator;
    }
    wxFrame* frame = nullptr;
};

// Two layouts on the test's own display, the first one active; empty when
// they are, else what of the machine or the display stood in the way.
std::string TwoLayouts(Display*& display)
{
    // setxkbmap changes the layouts of the display the test itself runs on. A non-zero exit makes
    // the caller skip the test rather than fail it.
    if (std::system("setxkbmap -layout us,de >/dev/null 2>&1") != 0)
        return "setxkbmap could not give the display the layouts us and de (not installed, or no such layouts)";
    int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    // A null display name opens the default display. The version arguments ask for the extension
    // the headers were built with, and only a null result is checked, not reason.
    display = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason);
    if (!display)
        return "the display has no keyboard extension (XKB) to switch layouts with";
    // Locking group 0 and syncing makes us the active layout before the indicator exists, so its
    // first tag is US.
    XkbLockGroup(display, XkbUseCoreKbd, 0);
    XSync(display, False);
    return "";
}

TEST_F(IndicatorTest, SwitchingTheLayoutShowsTheNewTagOnceAskedAndOnlyThen)
{
    Display* display = nullptr;
    if (const std::string missing = TwoLayouts(display); !missing.empty())
        GTEST_SKIP() << missing;
    CInputLanguageWnd* indicator = MakeIndicator();
    EXPECT_EQ(indicator->GetTag(), "US");

    // Group 1 makes de active on the server. The indicator keeps US until UpdateLanguage asks
    // again, and that call returns true only when the tag it reads differs.
    XkbLockGroup(display, XkbUseCoreKbd, 1);
    XSync(display, False);
    EXPECT_EQ(indicator->GetTag(), "US") << "nothing changes until it is asked";
    EXPECT_TRUE(indicator->UpdateLanguage());
    EXPECT_EQ(indicator->GetTag(), "DE");
    EXPECT_FALSE(indicator->UpdateLanguage()) << "no switch, no repaint";

    XkbLockGroup(display, XkbUseCoreKbd, 0);
    XSync(display, False);
    // Closes the test's own display connection and puts back the single us layout for whatever
    // runs next. The command's exit status is ignored.
    XCloseDisplay(display);
    (void)std::system("setxkbmap -layout us >/dev/null 2>&1");
}

TEST_F(IndicatorTest, WithoutASourceTheTagStaysEmptyAndNeverChanges)
{
    // With no source there is nothing to read, so the tag starts empty and UpdateLanguage reports
    // no change.
    CInputLanguageWnd::SetTagSource(nullptr);
    CInputLanguageWnd* indicator = MakeIndicator();
    EXPECT_EQ(indicator->GetTag(), "");
    EXPECT_FALSE(indicator->UpdateLanguage());
    EXPECT_EQ(indicator->GetTag(), "");
}

TEST_F(IndicatorTest, TheTagIsTwoCapitalsWhiteOnTheCaptionColour)
{
    std::string source = "de";
    // The lambda holds source by reference, so changing source and calling UpdateLanguage yields a
    // new tag: "ru_RU" becomes RU.
    CInputLanguageWnd::SetTagSource([&] { return source; });
    CInputLanguageWnd* indicator = MakeIndicator();
    EXPECT_EQ(indicator->GetTag(), "DE");
    EXPECT_EQ(indicator->GetTextColor(), *wxWHITE);
    source = "ru_RU";
    EXPECT_TRUE(indicator->UpdateLanguage());
    EXPECT_EQ(indicator->GetTag(), "RU");
    uitest::RunFor(100);
    std::string path = uitest::Screenshot(*frame, "input-language-indicator");
    EXPECT_FALSE(path.empty());
}

// The end-of-edit events a list receives.
struct Ended {
    long item;
    int column;
    bool cancelled;
    wxString text;
};

class InPlaceEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "edit", wxDefaultPosition, wxSize(400, 200));
        list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 80);
        list->AppendColumn("Value", wxLIST_FORMAT_LEFT, 120);
        list->InsertItem(0, "cn");
        list->SetItem(0, 1, "old value");
        // Every end-of-edit event the list gets is recorded with its item, column, cancel flag and
        // label, so tests can count ends as well as check them.
        list->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
            ended.push_back({e.GetIndex(), e.GetColumn(), e.IsEditCancelled(), e.GetLabel()});
        });
        frame->Show();
        uitest::RunFor(50);
    }
    void TearDown() override
    {
        frame->Destroy();
        uitest::RunFor(20);
    }
    CInPlaceEdit* Edit()
    {
        wxRect cell;
        EXPECT_TRUE(list->GetSubItemRect(0, 1, cell));
        // Opens the editor for row 0, column 1, starting with the cell's text and placed on that
        // sub-item's rectangle.
        auto* editor = new CInPlaceEdit(0, 1, "old value");
        EXPECT_TRUE(editor->Create(list, list, wxID_ANY, cell));
        return editor;
    }
    int Editors() const
    {
        int count = 0;
        // Counts the editors still among the list's children. Zero after an edit ends shows that
        // the editor destroyed itself.
        for (wxWindow* child : list->GetChildren())
            count += dynamic_cast<CInPlaceEdit*>(child) != nullptr;
        return count;
    }
    void Key(wxWindow* window, int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(window);
        // The key goes straight to the window's handlers, with no real keyboard focus, so the
        // result does not depend on a window manager.
        window->ProcessWindowEvent(key);
    }

    wxFrame* frame = nullptr;
    wxListCtrl* list = nullptr;
    std::vector<Ended> ended;
};

TEST_F(InPlaceEditTest, ReturnEndsWithTheTextAndEscapeWithNoneEachOnce)
{
    // Return ends with the typed text. Escape ends as cancelled with an empty label, even though
    // the editor held "new value".
    struct Case {
        int key;
        bool cancelled;
        const char* text;
    } cases[] = {{WXK_RETURN, false, "new value"}, {WXK_ESCAPE, true, ""}};
    for (const Case& c : cases) {
        ended.clear();
        CInPlaceEdit* editor = Edit();
        EXPECT_EQ(editor->GetValue(), "old value");
        editor->SetValue("new value");
        Key(editor, c.key);
        uitest::RunFor(50);
        // Ending the edit also takes the focus from the editor. That lost focus must not report a
        // second end.
        ASSERT_EQ(ended.size(), 1u) << "the end is reported once, the lost focus after it adds nothing";
        EXPECT_EQ(ended[0].item, 0);
        EXPECT_EQ(ended[0].column, 1);
        EXPECT_EQ(ended[0].cancelled, c.cancelled);
        EXPECT_EQ(ended[0].text, c.text);
        EXPECT_EQ(Editors(), 0) << "the editor has gone";
    }
}

TEST_F(InPlaceEditTest, CommitAndCancelEndFromTheEventLoop)
{
    CInPlaceEdit* editor = Edit();
    editor->SetValue("committed");
    // Commit only schedules the end, so no event arrives until the event loop runs.
    editor->Commit();
    EXPECT_TRUE(ended.empty());
    uitest::RunFor(50);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].cancelled);
    EXPECT_EQ(ended[0].text, "committed");

    ended.clear();
    editor = Edit();
    editor->Cancel();
    uitest::RunFor(50);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].cancelled);
}

TEST_F(InPlaceEditTest, ItGrowsWithItsTextButStaysInsideTheList)
{
    CInPlaceEdit* editor = Edit();
    const int start = editor->GetSize().x;
    // 400 characters are wider than the list. AutoSize must therefore stop growing with the right
    // edge at least 2 pixels inside the list's client width.
    editor->SetValue(wxString('x', 400));
    editor->AutoSize();
    EXPECT_GT(editor->GetSize().x, start);
    EXPECT_LE(editor->GetRect().GetRight(), list->GetClientSize().x - 2);
    editor->SetValue("x");
    const int grown = editor->GetSize().x;
    editor->AutoSize();
    // After the text is cut to one character, a second AutoSize keeps the grown width.
    EXPECT_EQ(editor->GetSize().x, grown) << "it never shrinks";
    // Escape ends the edit so that the editor is gone before TearDown destroys the frame.
    Key(editor, WXK_ESCAPE);
    uitest::RunFor(20);
}

} // namespace
