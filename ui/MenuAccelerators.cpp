/*
 * Runs a menu command for a key press by matching the key against the accelerators of the frame's
 * menu items. Each menu is searched in turn, submenus first, for an item with the same modifiers
 * and key; the frame's update-UI handlers are asked whether it is enabled, and the menu event is
 * sent only if it is.
 */
#include "ui/MenuAccelerators.h"

#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/menu.h>

namespace ui {

namespace {

int AcceleratorFlags(const wxKeyEvent& key)
{
    int flags = 0;
    if (key.AltDown())
        flags |= wxACCEL_ALT;
    if (key.ControlDown())
        flags |= wxACCEL_CTRL;
    if (key.ShiftDown())
        flags |= wxACCEL_SHIFT;
    return flags;
}

bool SameKey(int accelerator, int key)
{
    if (accelerator == key)
        return true;
    // The menus name Enter for both Return keys.
    const auto isEnter = [](int code) { return code == WXK_RETURN || code == WXK_NUMPAD_ENTER; };
    // So an accelerator on Return also matches the keypad Enter key, and the other way round.
    return isEnter(accelerator) && isEnter(key);
}

wxMenuItem* FindItem(wxMenu& menu, int flags, int code)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (wxMenu* sub = item->GetSubMenu()) {
            if (wxMenuItem* found = FindItem(*sub, flags, code))
                return found;
            continue;
        }
        wxAcceleratorEntry* accelerator = item->GetAccel();
        if (!accelerator)
            continue;
        const bool match = accelerator->GetFlags() == flags && SameKey(accelerator->GetKeyCode(), code);
        // GetAccel returns a new entry that the caller owns, so each is deleted after the
        // comparison.
        delete accelerator;
        if (match)
            return item;
    }
    return nullptr;
}

} // namespace

bool RunMenuAccelerator(wxFrame& frame, const wxKeyEvent& key)
{
    const int flags = AcceleratorFlags(key);
    wxMenuBar* bar = frame.GetMenuBar();
    // Only keys with Alt or Ctrl are tried; modifiers must match exactly, so Ctrl+Shift+S does not
    // run a Ctrl+S item.
    if (!bar || !(flags & (wxACCEL_ALT | wxACCEL_CTRL)))
        return false;
    int code = key.GetKeyCode();
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        wxMenuItem* item = FindItem(*bar->GetMenu(i), flags, code);
        if (!item)
            continue;
        // The item's state as the menu would show it now.
        wxUpdateUIEvent update(item->GetId());
        update.SetEventObject(&frame);
        frame.ProcessWindowEvent(update);
        if (update.GetSetEnabled() && !update.GetEnabled())
            return true;
        wxCommandEvent command(wxEVT_MENU, item->GetId());
        command.SetEventObject(bar);
        frame.ProcessWindowEvent(command);
        return true;
    }
    return false;
}

} // namespace ui
