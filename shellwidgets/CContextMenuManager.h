#pragma once
// The program's named context menus, each kept as the id of its menu
// resource: registered once at start-up, loaded by the window that shows one.

#include <memory>
#include <string>
#include <vector>

class wxMenu;

namespace ui {

class CContextMenuManager {
public:
    // False when the resource library holds no such menu; a name given
    // again takes the new menu.
    bool AddMenu(const std::wstring& name, unsigned resourceId);
    // The names in the order they were added.
    std::vector<std::wstring> GetMenuNames() const;
    // The menu's resource id; 0 for a name never added.
    unsigned GetMenuId(const std::wstring& name) const;
    // A fresh copy of a registered menu; null for an id never added.
    std::unique_ptr<wxMenu> LoadMenu(unsigned resourceId) const;
    void Clear() { m_menus.clear(); }

private:
    struct Entry {
        std::wstring name;
        unsigned resourceId;
    };
    std::vector<Entry> m_menus;
};

// The one manager of the run; used on the user-interface thread.
CContextMenuManager& GetContextMenuManager();

} // namespace ui
