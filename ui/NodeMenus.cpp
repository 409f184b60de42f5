/*
 * Turns a platform popup menu into a toolkit menu, shows it as a context menu, and sends a chosen
 * command to the node-menu meanings first and otherwise along the source window's usual event
 * chain. NodeMenuScope binds an update handler to the source for as long as it lives, so that
 * while a node's popup is open the commands with a node-specific meaning take their enabled state
 * from the node. UpdateMenuItems then asks those handlers item by item. The scope holds the node's
 * id, not its pointer, and looks the node up again on each update.
 */
#include "ui/NodeMenus.h"

#include <wx/window.h>

#include "model/nodes/CDataObject.h"
#include "shellcore/DocumentCommands.h"
#include "shellwidgets/CBCGPopupMenuEx.h"
#include "widgets/WxCommandIds.h"

namespace ui {

std::unique_ptr<wxMenu> MakeWxMenu(const platform::PopupMenu& items)
{
    auto menu = std::make_unique<wxMenu>();
    for (const platform::MenuItem& item : items.Items()) {
        if (item.IsSeparator()) {
            menu->AppendSeparator();
            continue;
        }
        // Each command goes in through WxId and comes back in OnUpdate through CommandOf; an item
        // grayed here is later skipped by UpdateMenuItems.
        menu->Append(WxId(item.command), wxString(item.text))->Enable(item.IsEnabled());
    }
    return menu;
}

int TrackContextMenu(wxWindow& window, const wxMenu& menu, const wxPoint& point,
                     const std::function<void(CBCGPopupMenuEx&)>& prepare)
{
    CBCGPopupMenuEx::Ptr popup = CBCGPopupMenuEx::Create(&window, menu);
    if (prepare)
        prepare(*popup);
    return popup->TrackPopupMenu(point);
}

void RunNodeMenuCommand(wxWindow& source, CDataObject& node, uint32_t command)
{
    if (CDocumentCommands::ExecuteNodeMenuCommand(node, command))
        return;
    wxCommandEvent event(wxEVT_MENU, WxId(command));
    event.SetEventObject(&source);
    source.ProcessWindowEvent(event);
}

// A null node gives kNoNode, so OnUpdate never looks one up; copying is deleted so that each Bind
// has exactly one matching Unbind.
NodeMenuScope::NodeMenuScope(wxWindow& source, CDataObject* node)
    : m_source(source), m_node(node ? node->GetNodeId() : kNoNode)
{
    m_source.Bind(wxEVT_UPDATE_UI, &NodeMenuScope::OnUpdate, this);
}

NodeMenuScope::~NodeMenuScope()
{
    m_source.Unbind(wxEVT_UPDATE_UI, &NodeMenuScope::OnUpdate, this);
}

void NodeMenuScope::OnUpdate(wxUpdateUIEvent& event)
{
    bool enabled = false;
    CDataObject* node = m_node != kNoNode ? NodeRegistry::Find(m_node) : nullptr;
    // Only when the node-menu rules decide the command is the item set; otherwise Skip passes the
    // update on to the source's other handlers.
    if (node && CDocumentCommands::IsNodeMenuCommandEnabled(*node, CommandOf(event.GetId()), enabled))
        event.Enable(enabled);
    else
        event.Skip();
}

void UpdateMenuItems(wxMenu& menu, wxWindow& source)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator() || item->IsSubMenu() || !item->IsEnabled())
            continue;
        wxUpdateUIEvent event(item->GetId());
        event.SetEventObject(&menu);
        // An item changes only when a handler really set its enabled state; the event having been
        // processed is not enough on its own.
        if (source.ProcessWindowEvent(event) && event.GetSetEnabled())
            item->Enable(event.GetEnabled());
    }
}

int FindTopMenuItem(wxMenuBar* menu, const wxString& text)
{
    if (!menu)
        return -1;
    for (size_t i = 0; i < menu->GetMenuCount(); ++i) {
        // Labels are compared exactly as stored, mnemonics included.
        if (menu->GetMenuLabel(i) == text)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace ui
