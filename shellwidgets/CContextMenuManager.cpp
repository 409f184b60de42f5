/*
 * Keeps an ordered list of name and resource-id pairs, and loads a fresh menu from the resource
 * library only for ids in that list.
 */
#include "shellwidgets/CContextMenuManager.h"

#include <algorithm>

#include <wx/menu.h>

#include "shellwidgets/UiResources.h"

namespace ui {

bool CContextMenuManager::AddMenu(const std::wstring& name, unsigned resourceId)
{
    // The menu is loaded only to check that it exists; the temporary unique_ptr discards it at
    // once.
    if (!std::unique_ptr<wxMenu>(LoadPopupMenuResource(resourceId)))
        return false;
    auto same = [&name](const Entry& entry) { return entry.name == name; };
    auto found = std::find_if(m_menus.begin(), m_menus.end(), same);
    // A name already known keeps its place in the order and takes the new id.
    if (found != m_menus.end())
        found->resourceId = resourceId;
    else
        m_menus.push_back(Entry{name, resourceId});
    return true;
}

std::vector<std::wstring> CContextMenuManager::GetMenuNames() const
{
    std::vector<std::wstring> names;
    for (const Entry& entry : m_menus)
        names.push_back(entry.name);
    return names;
}

unsigned CContextMenuManager::GetMenuId(const std::wstring& name) const
{
    for (const Entry& entry : m_menus)
        if (entry.name == name)
            return entry.resourceId;
    return 0;
}

std::unique_ptr<wxMenu> CContextMenuManager::LoadMenu(unsigned resourceId) const
{
    // Linear search in the order of adding. An id registered under two names still loads just one
    // menu.
    for (const Entry& entry : m_menus)
        if (entry.resourceId == resourceId)
            return std::unique_ptr<wxMenu>(LoadPopupMenuResource(resourceId));
    return nullptr;
}

CContextMenuManager& GetContextMenuManager()
{
    // Made on the first call and kept until the program ends.
    static CContextMenuManager manager;
    return manager;
}

} // namespace ui
