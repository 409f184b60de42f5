#pragma once
// The main window's menus and toolbars worked as a person works them, through
// the real keyboard and mouse: a menu bar's item chosen with its underlined
// letter and the arrow keys, a toolbar button or its drop-down arrow
// clicked, keys pressed into a menu while its own loop runs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "tests/support/gui/KeyTap.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CArbListView.h"
#include "widgets/WxCommandIds.h"

namespace frametest {

// A key pressed and released (given again where the first press never
// reached the program), then the events it brought.
inline void Press(int key, int modifiers = wxMOD_NONE)
{
    uitest::GiveKey(key, modifiers);
    Pump();
}

// The keys that choose the command's item of an open menu: Home to its
// first item, Down past the items before it (the menu passes over
// separators and greyed items), then Enter; empty when the menu has no such
// item or it is greyed as the source's update handlers leave it. An item of
// a submenu is reached through the submenu's item and Right.
inline std::vector<int> KeysToItem(wxMenu& menu, wxEvtHandler& source, uint32_t command)
{
    menu.UpdateUI(&source);
    std::vector<int> keys{WXK_HOME};
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetId() == ui::WxId(command)) {
            if (!item->IsEnabled())
                return {};
            keys.push_back(WXK_RETURN);
            return keys;
        }
        if (wxMenu* sub = item->GetSubMenu(); sub && item->IsEnabled()) {
            // Right opens the submenu that holds it.
            const std::vector<int> inside = KeysToItem(*sub, source, command);
            if (!inside.empty()) {
                keys.push_back(WXK_RIGHT);
                keys.insert(keys.end(), inside.begin(), inside.end());
                return keys;
            }
        }
        if (!item->IsSeparator() && item->IsEnabled())
            keys.push_back(WXK_DOWN);
    }
    return {};
}

// The menu bar's item of the command chosen with the keyboard: its menu
// opened by its underlined letter, then the keys to the item. False when the
// menu bar has no such item or it is greyed.
inline bool ChooseMenu(wxFrame& frame, uint32_t command)
{
    // Without a window manager the keys go to the window under the pointer:
    // the hand rests on the window's status bar first (a window manager
    // gives the keyboard to the active window whatever the pointer does).
    wxWindow* rest = frame.GetStatusBar() ? static_cast<wxWindow*>(frame.GetStatusBar()) : &frame;
    const wxRect restArea = rest->GetScreenRect();
    if (!restArea.Contains(wxGetMousePosition())) {
        wxUIActionSimulator().MouseMove(restArea.GetPosition() + wxPoint(restArea.width / 2, restArea.height / 2));
        uitest::RunFor(60);
    }
    wxMenuBar* bar = frame.GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const std::vector<int> keys = KeysToItem(*bar->GetMenu(i), *frame.GetEventHandler(), command);
        if (keys.empty())
            continue;
        const wxString title = bar->GetMenuLabel(i);
        const int mnemonic = title.Find('&');
        if (mnemonic == wxNOT_FOUND)
            return false;
        Press(wxTolower(title[mnemonic + 1]), wxMOD_ALT);
        uitest::RunFor(300);
        for (int key : keys)
            Press(key);
        return true;
    }
    return false;
}

// Where a toolbar button is clicked: on the button, or on the arrow of a
// button with a drop-down list.
enum class ToolPart { Button, Arrow };

// A click on the toolbar's button of the command.
inline void ClickTool(wxAuiToolBar& bar, uint32_t command, ToolPart part = ToolPart::Button)
{
    const wxRect rect = bar.GetToolRect(ui::WxId(command));
    ASSERT_FALSE(rect.IsEmpty()) << "no button " << command;
    const wxPoint at = part == ToolPart::Arrow ? wxPoint(rect.GetRight() - 4, rect.y + rect.height / 2)
                                               : rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
    wxUIActionSimulator mouse;
    mouse.MouseMove(bar.ClientToScreen(at));
    uitest::RunFor(60);
    mouse.MouseClick();
    Pump();
}

// Whether the keyboard is in the control or in a window of its own (the
// entry of a combo box).
inline bool HoldsKeyboard(wxWindow& control)
{
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == &control || focus->GetParent() == &control);
}

// A person's click into the text of a field, near its left end: true once
// the field holds the keyboard.
inline bool ClickInto(wxWindow& field)
{
    wxUIActionSimulator input;
    input.MouseMove(field.GetScreenRect().GetLeftTop() + wxPoint(20, field.GetSize().y / 2));
    uitest::RunFor(60);
    input.MouseClick();
    return PumpUntil([&] { return HoldsKeyboard(field); }, std::chrono::seconds(5));
}

// The field clicked into, its text selected with Ctrl+A and replaced by
// what is typed; false when the click left the keyboard elsewhere or the
// field never showed the text.
template <class Field> // a window that is a text entry: a text control, a combo box
bool TypeInto(Field& field, const wxString& text)
{
    if (!ClickInto(field))
        return false;
    wxUIActionSimulator keys;
    keys.Char('a', wxMOD_CONTROL);
    keys.Text(text.utf8_str());
    return PumpUntil([&] { return field.GetValue() == text; }, std::chrono::seconds(5));
}

// A click of the left button on the middle of the window (a button, a
// radio button), as the pointer reaches it.
inline void ClickOn(wxWindow& window)
{
    const wxRect area = window.GetScreenRect();
    wxUIActionSimulator mouse;
    mouse.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
    uitest::RunFor(60);
    mouse.MouseClick();
    Pump();
}

// The list's header: the window of the control's own beside its rows, at
// its top. Null when it has none (a style without columns).
inline wxWindow* ListHeader(CArbListView& list)
{
    wxWindow* rows = list.GetListWindow();
    for (wxWindow* child : list.GetChildren())
        if (child != rows && child->IsShown() && child->GetPosition().y == 0 && child->GetSize().y > 0)
            return child;
    return nullptr;
}

// Where the header shows the column's title, or the border on its right.
enum class ColumnPart { Title, Border };
inline wxPoint ColumnOnScreen(CArbListView& list, int column, ColumnPart part = ColumnPart::Title)
{
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += list.GetColumnWidth(c);
    x += part == ColumnPart::Border ? list.GetColumnWidth(column) - 1 : list.GetColumnWidth(column) / 2;
    wxWindow* header = ListHeader(list);
    return header ? header->ClientToScreen(wxPoint(x, header->GetClientSize().y / 2)) : wxDefaultPosition;
}

// A click on the column's title, apart from any click before (two close
// together make a double click, which the header does not take as two).
inline void ClickColumnTitle(CArbListView& list, int column)
{
    ASSERT_NE(ListHeader(list), nullptr) << "the list shows no header";
    uitest::RunFor(800);
    wxUIActionSimulator mouse;
    mouse.MouseMove(ColumnOnScreen(list, column));
    uitest::RunFor(60);
    mouse.MouseClick();
    Pump();
}

// Keys pressed one by one from a timer, as the menu that open() shows runs
// its own loop.
inline void KeysInMenu(const std::function<void()>& open, const std::vector<int>& keys)
{
    size_t step = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (step < keys.size())
            wxUIActionSimulator().Char(keys[step++]);
    });
    timer.Start(700);
    open();
    EXPECT_TRUE(PumpUntil([&] { return step >= keys.size(); }, std::chrono::seconds(15)));
    timer.Stop();
    Pump();
}

} // namespace frametest
