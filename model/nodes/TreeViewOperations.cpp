/*
 * Connects nodes to the tree control: most functions fetch the tree from platform::GetTreeControl
 * and return an empty result when there is none. An inserted item's handle is stored in its node,
 * and item data is cast back to CDataObject on lookup. After a removal, the next selection is
 * worked out from the current selection's chain of parents. Navigation selections are bracketed by
 * calls to a stored observer. Removal timers are mapped to a node through the removal timer map
 * and the registry before that node deletes itself.
 */
#include "model/nodes/TreeViewOperations.h"

#include "model/nodes/CDataObject.h"
#include "model/profiles/CAppConfig.h"
#include "model/services/NodeRegistry.h"
#include "model/services/RemovalTimerMap.h"
#include "platform/Messages.h"

platform::TreeItem InsertObjectItem(CDataObject& node, platform::TreeItem parent)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree)
        return platform::TreeItem{};
    // When the parent carries a node, that node is marked as not having its children in order
    // before the new child goes in.
    if (auto* owner = static_cast<CDataObject*>(tree->GetItemData(parent)))
        owner->SetChildrenInOrder(false);
    return InsertObjectItem(node, parent, *tree, EnsuresVisible(*tree, parent));
}

bool EnsuresVisible(platform::TreePort& tree, platform::TreeItem parent)
{
    // Both conditions must hold. For example, an item inserted under an unselected parent never
    // scrolls into view, even with the option set.
    return GetAppConfig().m_bEnsureVisible != 0 && parent == tree.GetSelectedItem();
}

platform::TreeItem InsertObjectItem(CDataObject& node, platform::TreeItem parent, platform::TreePort& tree,
                                    bool ensureVisible)
{
    platform::TreeInsert insert;
    node.GetTreeItemInfo(insert, parent);
    platform::TreeItem item = tree.InsertItem(insert);
    // On a failed insert the node's item handle is left as it was.
    if (!item)
        return item;
    node.SetTreeItem(item);
    if (ensureVisible)
        tree.EnsureVisible(item);
    return item;
}

CDataObject* GetTreeItemObject(platform::TreeItem item)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree || !item)
        return nullptr;
    return static_cast<CDataObject*>(tree->GetItemData(item));
}

CDataObject* GetSelectedTreeObject()
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    return tree ? GetTreeItemObject(tree->GetSelectedItem()) : nullptr;
}

platform::TreeItem ItemSelectedAfterRemoving(platform::TreePort& tree, platform::TreeItem item)
{
    platform::TreeItem selected = tree.GetSelectedItem();
    if (!item || !selected)
        return platform::TreeItem();
    bool within = false;
    // Climbs from the selection through its parents. within becomes true when item is the
    // selection or one of its ancestors. Example: with C under B under A and A removed, the walk
    // C, B, A matches at A.
    for (platform::TreeItem at = selected; at && !within; at = tree.GetParentItem(at))
        within = at == item;
    if (!within)
        return platform::TreeItem();
    if (platform::TreeItem next = tree.GetNextSiblingItem(item))
        return next;
    platform::TreeItem parent = tree.GetParentItem(item);
    if (parent)
        return parent;
    // Only a top-level item with no next sibling gets here. Example: with top-level X, Y, Z and Z
    // removed, the loop stops at Z and gives Y; a lone item gives null.
    platform::TreeItem previous;
    for (platform::TreeItem at = tree.GetChildItem(platform::kTreeRoot); at && at != item;
         at = tree.GetNextSiblingItem(at))
        previous = at;
    return previous;
}

void SelectItemAfterRemoving(platform::TreeItem item)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree || !item)
        return;
    tree->SelectItem(item);
    // The contents are shown only if the selection really landed on item.
    if (CDataObject* node = GetTreeItemObject(item); node && tree->GetSelectedItem() == item)
        node->ShowContents(ShowOnChoosing());
}

ShowContentsArg ShowOnChoosing()
{
    return GetAppConfig().m_bExpandOnClick.load() != 0 ? ShowContentsArg::Open : ShowContentsArg::OpenCollapsed;
}

namespace {
NavigationObserver& Observer()
{
    static NavigationObserver observer;
    return observer;
}
} // namespace

NavigationObserver SetNavigationObserver(NavigationObserver observer)
{
    // The swap installs the new observer and hands back the old one, so a caller can restore it
    // later by passing it back.
    std::swap(Observer(), observer);
    return observer;
}

void SelectNavigatedItem(platform::TreeItem item)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree)
        return;
    // The observer is copied first, so one that replaces itself during the call still gets its
    // matching false call.
    NavigationObserver observer = Observer();
    if (observer)
        observer(true);
    tree->SelectItem(item);
    if (observer)
        observer(false);
}

std::wstring GetTreeItemText(void* itemData)
{
    return itemData ? static_cast<CDataObject*>(itemData)->GetDisplayName() : std::wstring();
}

bool HandleTreeViewTimer(uint32_t timerId)
{
    // The bounds are inclusive: both end ids belong to the removal timers.
    if (timerId < platform::kFirstRemovalTimer || timerId > platform::kLastRemovalTimer)
        return false;
    // The timer is killed and its id freed whatever became of its node.
    CDataObject* node = NodeRegistry::Find(CRemovalTimerMap::Instance().Fire(timerId));
    // A node that no longer exists gives null from the registry; the timer still counts as
    // handled.
    if (!node)
        return true;
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    platform::TreeItem item = node->GetTreeItem();
    // The node's stored item must still be in the tree; otherwise nothing is deleted.
    if (tree && item && tree->ItemExists(item))
        node->Delete(DeleteArg::AskFirst);
    return true;
}
