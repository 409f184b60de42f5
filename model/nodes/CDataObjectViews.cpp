// The node in the views: its parent, its children there, its own item and row.

#include "model/nodes/CDataObject.h"
#include "model/nodes/ListViewOperations.h"
#include "model/nodes/TreeViewOperations.h"

CDataObject* CDataObject::GetParentNode() const
{
    // An item with no parent item, such as the root, gives nullptr.
    platform::TreeItem parent = GetParentItem();
    return parent ? GetTreeItemObject(parent) : nullptr;
}

// A null className counts every child item. Otherwise only children whose node has exactly that
// runtime class name are counted, and items with no node are skipped.
int CDataObject::CountChildItems(const char* className) const
{
    platform::TreeItem item = GetTreeItem();
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!item || !tree)
        return 0;
    int count = 0;
    for (platform::TreeItem child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child)) {
        if (!className) {
            ++count;
            continue;
        }
        CDataObject* node = GetTreeItemObject(child);
        if (node && std::string(node->GetRuntimeClassName()) == className)
            ++count;
    }
    return count;
}

bool CDataObject::Delete(DeleteArg)
{
    CDataObject* parent = GetParentNode();
    // This is read before anything is removed, since the parent is reshown only if it was current.
    bool parentSelected = parent && parent->IsCurrent();
    // A negative row means the node has no row in the list.
    int row = FindObjectRow(*this);
    if (row >= 0)
        if (std::shared_ptr<platform::ListPort> list = platform::GetListControl())
            list->DeleteItem(row);
    platform::TreeItem item = GetTreeItem();
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    platform::TreeItem next;
    if (tree && item) {
        // The item to select next is chosen while the item still exists; its children are removed
        // before the item itself.
        next = ItemSelectedAfterRemoving(*tree, item);
        DeleteChildItems(item);
        tree->DeleteItem(item);
    }
    if (parentSelected) {
        parent->UpdateChildIndicator();
        parent->ShowContents(ShowContentsArg::Open);
    }
    // After this line only locals are used: the tree and the item to select were saved beforehand.
    delete this;
    if (next)
        tree->SelectItem(next);
    return true;
}

void CDataObject::InsertIntoViews(platform::TreeItem parentItem, uint32_t flags)
{
    if (flags & kInsertTreeItem)
        InsertObjectItem(*this, parentItem);
    if (flags & kInsertListRow) {
        std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
        // A row is added only when the parent's item is the tree's selection, so the list is
        // showing that parent's children.
        if (tree && parentItem && tree->GetSelectedItem() == parentItem)
            UpdateRowText(*this, -1);
    }
}

uint32_t CDataObject::GetSize() const
{
    // Children that are not loaded give an unknown size rather than 0.
    if (!IsChildrenLoaded())
        return kSizeUnknown;
    platform::TreeItem item = GetTreeItem();
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    uint32_t sum = 0;
    if (!item || !tree)
        return sum;
    for (platform::TreeItem child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child)) {
        CDataObject* node = GetTreeItemObject(child);
        // The sum recurses through the children, and children of unknown size add nothing. A node
        // whose children are all of unknown size therefore reports 0.
        uint32_t size = node ? node->GetSize() : kSizeUnknown;
        if (size != kSizeUnknown)
            sum += size;
    }
    return sum;
}
