/*
 * Drives a popup menu model with keys, clicks and pointer highlights, and checks the action each
 * step returns and which entry ends up highlighted. Every test builds a new model from the same
 * seven entries, so the indexes in the cases refer to that list. Entering the edit-box entry puts
 * the model into an editing state, in which keys belong to the field until Enter or Escape. Access
 * letters come from the character after a single ampersand. A letter shared by several entries
 * only moves the highlight among them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgetcore/CBCGPopupMenuExModel.h"

namespace {

using Kind = PopupMenuEntry::Kind;
using Key = PopupMenuKey;
using Action = PopupMenuAction;

// 0 Refresh, 1 the filter box, 2 separator, 3 Copy, 4 Cut (disabled),
// 5 Cancel (shares C with Copy), 6 Properties.
std::vector<PopupMenuEntry> Entries(bool filterEnabled = true)
{
    // Each entry holds a number (MakeEditBox looks entries up by it), a text with its ampersand
    // marker, an enabled flag and a kind. Only the filter box can be built disabled, so that one
    // test can check a disabled edit box.
    return {
        {1, L"&Refresh", true, Kind::Command},    {2, L"&Filter:", filterEnabled, Kind::EditBox},
        {0, L"", true, Kind::Separator},          {3, L"&Copy\tCtrl+C", true, Kind::Command},
        {4, L"Cu&t", false, Kind::Command},       {5, L"&Cancel", true, Kind::Command},
        {6, L"&Properties", true, Kind::Command},
    };
}

TEST(PopupMenuModel, AccessLetters)
{
    struct Case {
        const wchar_t* text;
        // A 0 means the text has no usable letter: a doubled ampersand is a literal one, a
        // trailing ampersand has nothing after it, and a marker after the tab does not count.
        // Letters come back upper case, so Cu&t gives 'T'.
        wchar_t letter;
    } cases[] = {
        {L"&Refresh", L'R'}, {L"Cu&t", L'T'},   {L"Save && &quit", L'Q'}, {L"No letter", 0},
        {L"&&only", 0},      {L"trailing&", 0}, {L"Copy\t&C", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBCGPopupMenuExModel::AccessLetter(c.text), c.letter) << testing::PrintToString(std::wstring(c.text));
}

// Each row: keys pressed from a fresh menu, then the last action and the
// highlighted item.
TEST(PopupMenuModel, KeysOutsideEditing)
{
    struct Case {
        const char* what;
        std::vector<std::pair<Key, wchar_t>> keys;
        Action last;
        int highlighted;
    } cases[] = {
        {"Down highlights the first", {{Key::Down, 0}}, Action::Highlight, 0},
        {"Up wraps to the last", {{Key::Up, 0}}, Action::Highlight, 6},
        {"separator skipped", {{Key::Down, 0}, {Key::Down, 0}, {Key::Down, 0}}, Action::Highlight, 3},
        {"disabled skipped", {{Key::Home, 0}, {Key::Down, 0}, {Key::Down, 0}, {Key::Down, 0}}, Action::Highlight, 5},
        {"Down wraps to the first", {{Key::End, 0}, {Key::Down, 0}}, Action::Highlight, 0},
        {"Enter without highlight", {{Key::Enter, 0}}, Action::None, -1},
        {"Enter runs", {{Key::Home, 0}, {Key::Enter, 0}}, Action::Run, 0},
        {"Enter on the edit box edits", {{Key::Home, 0}, {Key::Down, 0}, {Key::Enter, 0}}, Action::StartEdit, 1},
        {"letter runs its only item", {{Key::Character, L'r'}}, Action::Run, 0},
        {"letter of the edit box edits", {{Key::Character, L'f'}}, Action::StartEdit, 1},
        {"shared letter walks", {{Key::Character, L'c'}}, Action::Highlight, 3},
        {"shared letter walks on", {{Key::Character, L'c'}, {Key::Character, L'C'}}, Action::Highlight, 5},
        {"shared letter wraps",
         {{Key::Character, L'c'}, {Key::Character, L'c'}, {Key::Character, L'c'}},
         Action::Highlight,
         3},
        {"disabled item's letter", {{Key::Character, L't'}}, Action::None, -1},
        {"unknown letter", {{Key::Character, L'z'}}, Action::None, -1},
        {"Alt does nothing", {{Key::Alt, 0}}, Action::None, -1},
        {"Escape closes", {{Key::Down, 0}, {Key::Escape, 0}}, Action::Close, 0},
    };
    // A fresh model for each case, so no highlight carries over; with nothing highlighted
    // GetHighlighted returns -1.
    for (const Case& c : cases) {
        CBCGPopupMenuExModel model(Entries());
        Action last = Action::None;
        for (auto [key, character] : c.keys)
            last = model.OnKey(key, character);
        EXPECT_EQ(last, c.last) << c.what;
        EXPECT_EQ(model.GetHighlighted(), c.highlighted) << c.what;
    }
}

// Once editing starts, the model keeps the field until Enter returns TakeEdit or Escape returns
// CancelEdit. Throughout, the highlight stays on the edit box at index 1.
TEST(PopupMenuModel, EditingKeepsTheKeysUntilEnterOrEscape)
{
    CBCGPopupMenuExModel model(Entries());
    ASSERT_EQ(model.OnKey(Key::Character, L'f'), Action::StartEdit);
    EXPECT_TRUE(model.IsEditing());
    // Letters (Copy's too), arrows and the rest belong to the field; Alt is swallowed.
    EXPECT_EQ(model.OnKey(Key::Character, L'c'), Action::PassToEdit);
    EXPECT_EQ(model.OnKey(Key::Down), Action::PassToEdit);
    EXPECT_EQ(model.OnKey(Key::Other), Action::PassToEdit);
    EXPECT_EQ(model.OnKey(Key::Alt), Action::None);
    // The pointer moves nothing and clicks run nothing while editing.
    EXPECT_FALSE(model.Highlight(6));
    EXPECT_EQ(model.OnClick(6), Action::None);
    EXPECT_EQ(model.GetHighlighted(), 1);
    // Escape: back to the menu, which goes on as before.
    EXPECT_EQ(model.OnKey(Key::Escape), Action::CancelEdit);
    EXPECT_FALSE(model.IsEditing());
    // After cancelling, Down carries on from the edit box, skips the separator at 2 and lands on
    // Copy at 3.
    EXPECT_EQ(model.OnKey(Key::Down), Action::Highlight);
    EXPECT_EQ(model.GetHighlighted(), 3);
    // A click on the edit box edits again; Enter takes the text.
    EXPECT_EQ(model.OnClick(1), Action::StartEdit);
    EXPECT_EQ(model.OnKey(Key::Enter), Action::TakeEdit);
    EXPECT_FALSE(model.IsEditing());
}

// With the filter box disabled, neither its click, nor its letter, nor a pointer highlight can
// start editing. Clicks on the disabled Cut, the separator or an index out of range return None,
// while an enabled command still runs.
TEST(PopupMenuModel, ADisabledEditBoxOrItemNeverActs)
{
    CBCGPopupMenuExModel model(Entries(false));
    EXPECT_EQ(model.OnClick(1), Action::None);
    EXPECT_EQ(model.OnKey(Key::Character, L'f'), Action::None);
    EXPECT_FALSE(model.Highlight(1));
    EXPECT_EQ(model.OnKey(Key::Home), Action::Highlight);
    EXPECT_EQ(model.OnKey(Key::Down), Action::Highlight);
    EXPECT_EQ(model.GetHighlighted(), 3) << "the disabled box and the separator are passed";
    EXPECT_FALSE(model.IsEditing());
    EXPECT_EQ(model.OnClick(4), Action::None);
    EXPECT_EQ(model.OnClick(2), Action::None);
    EXPECT_EQ(model.OnClick(-1), Action::None);
    EXPECT_EQ(model.OnClick(6), Action::Run);
}

// MakeEditBox finds an entry by its number, not its index, and replaces its text; an unknown
// number returns false. The highlight set before the change stays on index 1, so Enter then starts
// editing.
TEST(PopupMenuModel, TheFilterItemBecomesAnEditBox)
{
    std::vector<PopupMenuEntry> entries = Entries();
    entries[1] = {2, L"(objectClass=*)", true, Kind::Command};
    CBCGPopupMenuExModel model(entries);
    EXPECT_EQ(model.OnKey(Key::Home), Action::Highlight);
    EXPECT_EQ(model.OnKey(Key::Down), Action::Highlight);
    ASSERT_TRUE(model.MakeEditBox(2, L"Filter:"));
    EXPECT_FALSE(model.MakeEditBox(42, L"Filter:"));
    EXPECT_EQ(model.Entries()[1].text, L"Filter:");
    EXPECT_EQ(model.OnKey(Key::Enter), Action::StartEdit);
    // A menu without items does nothing.
    CBCGPopupMenuExModel empty({});
    EXPECT_EQ(empty.OnKey(Key::Down), Action::None);
    EXPECT_EQ(empty.OnKey(Key::Enter), Action::None);
}

} // namespace
