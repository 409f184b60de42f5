/*
 * Drives the program's controls as a person would, through the wx action simulator and, where that
 * falls short, the X test extension found with dlsym on the program's own display connection. Each
 * click first goes through Reachable, which waits for the control's top window to be mapped and to
 * stop moving, then requires the window under the control's centre to be the control, a child of
 * it, or a desktop-drawn part of its top window. Typing, choosing and tab clicks then wait with
 * RunUntil for the control to show the result, and add a gtest failure naming the control when it
 * does not.
 */
#include "tests/support/gui/PersonInput.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "tests/support/gui/UiTestSupport.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace uitest {

namespace {

// Id and label together tell controls apart in failure messages even when the label is empty.
std::string NameOf(wxWindow& control)
{
    return "control " + std::to_string(control.GetId()) + " \"" + control.GetLabel().utf8_string() + "\"";
}

bool KeyboardIn(wxWindow& control)
{
    // Polls up to 3 s; walking up from the focused window accepts focus held by an inner child of
    // a composite control.
    return RunUntil(
        [&] {
            for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
                if (focus == &control)
                    return true;
            return false;
        },
        3000);
}

// The control's value as a text, for a text field or a combo box.
wxString ValueOf(wxWindow& field)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(&field))
        return edit->GetValue();
    if (auto* combo = dynamic_cast<wxComboBox*>(&field))
        return combo->GetValue();
    // Other controls fall back to their label.
    return field.GetLabel();
}

int SelectionOf(wxWindow& box)
{
    if (auto* combo = dynamic_cast<wxComboBox*>(&box))
        return combo->GetSelection();
    if (auto* choice = dynamic_cast<wxChoice*>(&box))
        return choice->GetSelection();
    // Other controls give wxNOT_FOUND, which ChooseFromList counts from the first entry.
    return wxNOT_FOUND;
}

// A character no key of the display's keyboard gives (the display's
// keyboard is a plain US one): a spare key is given it for the press, as a
// person's keyboard of another layout gives it.
void TypeUnmapped(wxUniChar character)
{
    using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
    auto fakeKey = reinterpret_cast<FakeKey>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    Display* display = wxGetX11Display();
    if (!fakeKey || !display) {
        ADD_FAILURE() << "no way to type U+" << std::hex << character.GetValue();
        return;
    }
    int low = 0, high = 0, perKey = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map = XGetKeyboardMapping(display, low, high - low + 1, &perKey);
    int spare = 0;
    // From the highest key code down, the first code whose every symbol slot is NoSymbol; the map
    // holds perKey symbols per code, one row after another.
    for (int code = high; code >= low && !spare; --code) {
        bool unused = true;
        for (int i = 0; i < perKey; ++i)
            unused = unused && map[(code - low) * perKey + i] == NoSymbol;
        if (unused)
            spare = code;
    }
    XFree(map);
    if (!spare) {
        ADD_FAILURE() << "no spare key to type U+" << std::hex << character.GetValue();
        return;
    }
    const unsigned long value = character.GetValue();
    std::vector<KeySym> syms(perKey, NoSymbol);
    // Latin-1 characters keep their code point as key symbol; others take the X Unicode form, so
    // U+00E9 is 0xE9 and U+20AC is 0x10020AC.
    syms[0] = value < 0x100 ? value : 0x1000000 + value;
    // The shifted slot gets the same symbol, so the character comes whatever the shift state.
    if (perKey > 1)
        syms[1] = syms[0];
    XChangeKeyboardMapping(display, spare, perKey, syms.data(), 1);
    XSync(display, False);
    RunFor(100); // the toolkit reads the new mapping
    fakeKey(display, spare, True, 0);
    fakeKey(display, spare, False, 0);
    XSync(display, False);
    RunFor(100);
    // Clearing the mapping afterwards leaves the key spare for the next character.
    std::fill(syms.begin(), syms.end(), NoSymbol);
    XChangeKeyboardMapping(display, spare, perKey, syms.data(), 1);
    XSync(display, False);
    RunFor(50);
}

// Whether the display shows the top-level window at that point of the
// screen, no other top-level window above it there: for a desktop box, whose
// parts the toolkit does not place itself.
bool TopShownAt(wxWindow& top, const wxPoint& point)
{
    Display* display = wxGetX11Display();
    auto widgetWindow = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto xid = reinterpret_cast<unsigned long (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    // The widget's native window, whose X id is walked up below.
    void* native = display && widgetWindow && xid && top.GetHandle() ? widgetWindow(top.GetHandle()) : nullptr;
    if (!native)
        return false;
    XSync(display, False);
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window shown = None;
    // Translating root to root returns the root's child under the point: the topmost top-level
    // window or window-manager frame there.
    if (!XTranslateCoordinates(display, root, root, point.x, point.y, &x, &y, &shown) || shown == None)
        return false;
    // The window itself, or the window manager's frame around it.
    for (Window window = xid(native); window != None && window != root;) {
        if (window == shown)
            return true;
        Window rootOf = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootOf, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        // Going up through parents until the root; a match anywhere on the way means the point
        // lies on this window or its frame.
        window = parent;
    }
    return false;
}

} // namespace

void TypeText(const wxString& text)
{
    wxUIActionSimulator keys;
    std::string ascii;
    // ASCII runs are sent together; each other character first flushes the run so order holds, so
    // "café!" goes as "caf", é on a spare key, then "!".
    for (wxUniChar character : text) {
        if (character.IsAscii()) {
            ascii += static_cast<char>(character.GetValue());
            continue;
        }
        keys.Text(ascii.c_str());
        ascii.clear();
        TypeUnmapped(character);
    }
    keys.Text(ascii.c_str());
    RunFor(50);
}

bool Reachable(wxWindow& control)
{
    const std::string name = NameOf(control);
    if (!control.IsEnabled()) {
        ADD_FAILURE() << "input for " << name << ", which is disabled";
        return false;
    }
    wxWindow* top = wxGetTopLevelParent(&control);
    // Taken before the wait, so the settling delay below applies only to a window mapped by this
    // call.
    const bool mappedAlready = top && IsMapped(*top);
    if (!control.IsShownOnScreen() || !top || !RunUntil([&] { return IsMapped(*top); }, 5000)) {
        ADD_FAILURE() << "input for " << name << ", which is hidden";
        return false;
    }
    // A window just shown is placed and drawn after its map.
    if (!mappedAlready) {
        SyncWithDisplay();
        RunFor(300);
    }
    // A window just shown may still be moved into its place.
    wxRect area = control.GetScreenRect();
    // Up to 30 rounds of 40 ms (1.2 s), stopping at the first round where the rectangle did not
    // change.
    for (int i = 0; i < 30; ++i) {
        RunFor(40);
        const wxRect now = control.GetScreenRect();
        if (now == area)
            break;
        area = now;
    }
    const wxPoint centre = area.GetPosition() + wxPoint(area.width / 2, area.height / 2);
    wxWindow* under = wxFindWindowAtPoint(centre);
    // wxFindWindowAtPoint finds nothing over parts the toolkit does not own, so the display is
    // asked instead.
    const bool desktopPart = !under && TopShownAt(*top, centre);
    // IsDescendant(under) accepts a child of the control lying under its centre.
    if (!desktopPart && under != &control && !(under && control.IsDescendant(under))) {
        ADD_FAILURE() << "input for " << name << ", which is covered by "
                      << (under ? "\"" + under->GetLabel().utf8_string() + "\"" : std::string("another window"));
        return false;
    }
    return true;
}

bool ClickWithMouse(wxWindow& control, int x)
{
    if (!Reachable(control))
        return false;
    const wxRect area = control.GetScreenRect();
    wxUIActionSimulator mouse;
    // x is clamped inside the control and negative means the centre: width 80 with x 12 gives 12,
    // with x 200 gives 79.
    mouse.MouseMove(
        wxPoint(area.x + (x >= 0 ? std::min(x, area.width - 1) : area.width / 2), area.y + area.height / 2));
    RunFor(30);
    mouse.MouseClick();
    RunFor(100);
    return true;
}

std::optional<wxPoint> TabCentre(wxBookCtrlBase& book, int page)
{
    std::vector<wxPoint> hits;
    const wxSize size = book.GetSize();
    // Only the top 80 pixels are scanned, every 2 px down and 4 px across; the middle hit in scan
    // order lies inside the tab.
    for (int y = 0; y < std::min(size.y, 80); y += 2)
        for (int x = 0; x < size.x; x += 4)
            if (book.HitTest(wxPoint(x, y)) == page)
                hits.emplace_back(x, y);
    if (hits.empty())
        return std::nullopt;
    return book.ClientToScreen(hits[hits.size() / 2]);
}

bool ClickTab(wxBookCtrlBase& book, int page)
{
    const std::optional<wxPoint> tab = TabCentre(book, page);
    if (!tab) {
        ADD_FAILURE() << "no tab of page " << page << " to be seen";
        return false;
    }
    if (!Reachable(book))
        return false;
    wxUIActionSimulator mouse;
    mouse.MouseMove(*tab);
    RunFor(50);
    mouse.MouseClick();
    // No failure is added when the page does not change within 5 s; the caller checks the result.
    return RunUntil([&] { return book.GetSelection() == page; }, 5000);
}

void DragWithMouse(const wxPoint& from, const wxPoint& to, HeldKey held)
{
    using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
    auto fakeKey = reinterpret_cast<FakeKey>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    Display* display = wxGetX11Display();
    const unsigned alt = display ? XKeysymToKeycode(display, XK_Alt_L) : 0;
    // Alt is needed only when asked for; a plain drag goes ahead without the test extension.
    if (held == HeldKey::Alt && (!fakeKey || !alt)) {
        ADD_FAILURE() << "no Alt key to hold";
        return;
    }
    // Twelve intermediate moves; with integer division a move from x 0 to 100 passes 8, 16, and
    // ends exactly at 100 on step 12.
    constexpr int kSteps = 12;
    wxUIActionSimulator mouse;
    mouse.MouseMove(from);
    RunFor(80);
    // Alt goes down after the pointer reaches the start and before the button, and comes up only
    // after the button is released.
    if (held == HeldKey::Alt) {
        fakeKey(display, alt, True, 0);
        XSync(display, False);
        RunFor(80);
    }
    mouse.MouseDown();
    RunFor(80);
    for (int step = 1; step <= kSteps; ++step) {
        mouse.MouseMove(from + wxPoint((to.x - from.x) * step / kSteps, (to.y - from.y) * step / kSteps));
        RunFor(40);
    }
    RunFor(80);
    mouse.MouseUp();
    RunFor(80);
    if (held == HeldKey::Alt) {
        fakeKey(display, alt, False, 0);
        XSync(display, False);
    }
    RunFor(200);
}

void PressKey(int code, int modifiers)
{
    wxUIActionSimulator().Char(code, modifiers);
    RunFor(80);
}

bool TypeInto(wxWindow& field, const wxString& text)
{
    // Into the text, clear of a combo box's button.
    if (!ClickWithMouse(field, 12))
        return false;
    if (!KeyboardIn(field)) {
        ADD_FAILURE() << "the click did not give " << NameOf(field) << " the keyboard";
        return false;
    }
    // Ctrl+A selects the old value so the typed text replaces it; empty text deletes the selection
    // instead.
    PressKey('A', wxMOD_CONTROL);
    if (text.empty())
        PressKey(WXK_DELETE);
    else
        TypeText(text);
    // The value must equal text exactly, within 3 s.
    if (!RunUntil([&] { return ValueOf(field) == text; }, 3000)) {
        ADD_FAILURE() << NameOf(field) << " shows \"" << ValueOf(field).utf8_string() << "\" after \""
                      << text.utf8_string() << "\" was typed";
        return false;
    }
    RunFor(50);
    return true;
}

bool ChooseFromList(wxWindow& box, int index)
{
    const int from = SelectionOf(box);
    // A combo box's list opens from its button at the right end.
    const bool combo = dynamic_cast<wxComboBox*>(&box) != nullptr;
    // A combo box is clicked 8 px from its right edge, other boxes at the centre.
    if (!ClickWithMouse(box, combo ? box.GetSize().x - 8 : -1))
        return false;
    RunFor(300);
    // The list opens on the entry shown; none shown, on the first.
    int steps = index - std::max(from, 0);
    for (; steps > 0; --steps)
        PressKey(WXK_DOWN);
    for (; steps < 0; ++steps)
        PressKey(WXK_UP);
    PressKey(WXK_RETURN);
    if (!RunUntil([&] { return SelectionOf(box) == index; }, 3000)) {
        ADD_FAILURE() << "entry " << index << " of " << NameOf(box) << " was not chosen; it shows " << SelectionOf(box);
        return false;
    }
    return true;
}

bool ClickListRow(wxListCtrl& list, long row)
{
    wxRect place;
    // The label rectangle must exist and the row be scrolled into view.
    if (!list.GetItemRect(row, place, wxLIST_RECT_LABEL) || !list.IsVisible(row)) {
        ADD_FAILURE() << "a click on row " << row << " of a list, which is out of sight";
        return false;
    }
    if (!Reachable(list))
        return false;
    wxUIActionSimulator mouse;
    // At most 10 px into the label, halfway down the row.
    mouse.MouseMove(list.ClientToScreen(wxPoint(place.x + std::min(10, place.width / 2), place.y + place.height / 2)));
    RunFor(50);
    mouse.MouseClick();
    RunFor(150);
    return true;
}

bool ClickListBoxRow(wxListBox& list, int row)
{
    // The toolkit tells which row lies under a point, not where a row lies.
    const wxSize size = list.GetClientSize();
    int y = 0;
    // Scans at x 8 every 2 px for the first y inside the row, then for the first y past it; a row
    // over y 20 to 38 gives y 20, bottom 40, a click at 30.
    while (y < size.y && list.HitTest(wxPoint(8, y)) != row)
        y += 2;
    int bottom = y;
    while (bottom < size.y && list.HitTest(wxPoint(8, bottom)) == row)
        bottom += 2;
    // Checked after both scans: an unseen row leaves y and bottom at the client height.
    if (y >= size.y) {
        ADD_FAILURE() << "a click on row " << row << " of a list box, which is out of sight";
        return false;
    }
    if (!Reachable(list))
        return false;
    wxUIActionSimulator mouse;
    mouse.MouseMove(list.ClientToScreen(wxPoint(std::min(20, size.x / 2), (y + bottom) / 2)));
    RunFor(50);
    mouse.MouseClick();
    RunFor(150);
    return true;
}

wxRect TopWindowAt(const wxPoint& point)
{
    Display* display = wxGetX11Display();
    if (!display)
        return wxRect();
    XSync(display, False);
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window shown = None;
    XWindowAttributes attributes{};
    if (!XTranslateCoordinates(display, root, root, point.x, point.y, &x, &y, &shown) || shown == None ||
        !XGetWindowAttributes(display, shown, &attributes))
        return wxRect();
    // The geometry of the root child under the point, relative to the root; an empty rectangle
    // when there is no display or no window there.
    return wxRect(attributes.x, attributes.y, attributes.width, attributes.height);
}

} // namespace uitest
