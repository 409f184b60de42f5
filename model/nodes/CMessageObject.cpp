/*
 * A leaf node that shows a message. It is built with its server link and with its children already
 * marked loaded, so it never loads any. Its list view holds only its own row, its child indicator
 * is always cleared, and its context menu is the base menu followed by Remove and Properties.
 */
#include "model/nodes/CMessageObject.h"

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/nodes/ListViewOperations.h"
#include "platform/ResourceText.h"

CMessageObject::CMessageObject(const ServerLink& server)
{
    SetServerObject(server);
    SetChildrenLoaded(true);
}

void CMessageObject::ShowContents(ShowContentsArg)
{
    // The list is emptied first, so the node's own row is the only one left.
    RemoveAllRows();
    UpdateRowText(*this, -1);
}

void CMessageObject::UpdateChildIndicator()
{
    SetChildIndicator(0);
}

std::unique_ptr<platform::PopupMenu> CMessageObject::BuildContextMenu()
{
    std::unique_ptr<platform::PopupMenu> menu = CDataObject::BuildContextMenu();
    menu->AppendSeparator();
    menu->AppendItem(ids::kCmdRemoveMessage, LoadResourceText(ids::kStrRemove));
    AppendPropertiesCommand(*menu);
    return menu;
}
