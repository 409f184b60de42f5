#pragma once
// A person's input to a window on the screen: the mouse and the keys through
// the toolkit's action simulator, each refused (the test fails) where a
// person could not give it.

#include <optional>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxBookCtrlBase;
class wxListBox;
class wxListCtrl;
class wxWindow;

namespace uitest {

// Whether a person could reach the control with the mouse: enabled, shown,
// its window on the screen and nothing covering the control's middle. The
// test fails, saying why, when not.
bool Reachable(wxWindow& control);
// A left click at the control's middle (at x pixels in from its left edge
// when x >= 0), the events going on a while after it; false (the test
// failed) when the control is not reachable.
bool ClickWithMouse(wxWindow& control, int x = -1);
// The left button pressed at from (screen), the pointer moved to to in
// small steps, and let go there, as a person drags; with Alt held down all
// the while when alt says so (a key of the keyboard, pressed before the
// button and let go after it).
enum class HeldKey { None, Alt };
void DragWithMouse(const wxPoint& from, const wxPoint& to, HeldKey held = HeldKey::None);
// A key pressed and released, with modifiers held, the events going on a
// while after it.
void PressKey(int code, int modifiers = 0);
// The text typed at the keyboard, into whatever has the keyboard; a
// character the display's keyboard has no key for too.
void TypeText(const wxString& text);
// A click into the field, all of its text selected and typed over (deleted
// when text is empty); false (the test failed) when the keyboard did not
// reach the field or the field does not show the text.
bool TypeInto(wxWindow& field, const wxString& text);
// The entry of that index chosen from a choice or combo box as a person
// does: its list opened with a click and walked with the arrow keys to the
// entry, taken with Return; false (the test failed) when it was not.
bool ChooseFromList(wxWindow& box, int index);
// A click on the row of the list, at its first column's text; false (the
// test failed) when the row is out of sight or the list not reachable.
bool ClickListRow(wxListCtrl& list, long row);
// A click on the row of the list box; false (the test failed) when the row
// is out of sight or the list box not reachable.
bool ClickListBoxRow(wxListBox& list, int row);
// The middle of the book's tab for that page, on the screen; none while the
// tab is not to be seen.
std::optional<wxPoint> TabCentre(wxBookCtrlBase& book, int page);
// A click on the book's tab for that page; false (the test failed) when the
// tab is not to be seen, the book not reachable or the page did not come up.
bool ClickTab(wxBookCtrlBase& book, int page);
// Where the display shows the top-level window that lies at that point of
// the screen, whoever made it (a desktop menu, say); empty when none.
wxRect TopWindowAt(const wxPoint& point);

} // namespace uitest
