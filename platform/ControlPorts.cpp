/*
 * Provides the tree and list forwarding wrappers, the process-wide control pointers and TreePort's
 * default bulk operations. A wrapper sends every call to the wrapped control in one Send,
 * including the bulk ones. So the defaults below run on the UI thread and walk the real control
 * with direct calls, not one Send per step. Taking children deletes them deepest first and queues
 * their item data in the control's m_takenData. That data leaves in slices through FreeTakenItems
 * or all at once through HandOverTakenItems. The setters wrap a control before installing it, so
 * the getters give a forwarding port or null.
 */
#include "platform/ControlPorts.h"

#include "base/Installed.h"

#include <mutex>
#include <utility>

#include "platform/Dispatcher.h"

namespace platform {

namespace {

// Each call is sent to the UI thread; arguments are captured by reference,
// which is safe because the caller waits for the call to finish.
class UiThreadTreePort : public TreePort {
public:
    // m_c is the wrapped control; it is held shared, so it lives at least as long as this wrapper
    // does.
    explicit UiThreadTreePort(std::shared_ptr<TreePort> control) : m_c(std::move(control)) {}

    void LockUpdates() override
    {
        Send([&] { m_c->LockUpdates(); });
    }
    void UnlockUpdates() override
    {
        Send([&] { m_c->UnlockUpdates(); });
    }
    void UpdateWindow() override
    {
        Send([&] { m_c->UpdateWindow(); });
    }

    TreeItem InsertItem(const TreeInsert& insert) override
    {
        return Send([&] { return m_c->InsertItem(insert); });
    }
    bool DeleteItem(TreeItem item) override
    {
        return Send([&] { return m_c->DeleteItem(item); });
    }
    void DeleteAllItems() override
    {
        Send([&] { m_c->DeleteAllItems(); });
    }
    // Forwarded whole, so the taken data queues in the wrapped control's m_takenData and this
    // wrapper's own queue stays empty.
    void TakeChildItems(TreeItem item) override
    {
        Send([&] { m_c->TakeChildItems(item); });
    }
    bool FreeTakenItems(size_t count, std::vector<void*>& data) override
    {
        return Send([&] { return m_c->FreeTakenItems(count, data); });
    }
    std::unique_ptr<TakenItems> HandOverTakenItems() override
    {
        return Send([&] { return m_c->HandOverTakenItems(); });
    }
    bool ItemExists(TreeItem item) const override
    {
        return Send([&] { return m_c->ItemExists(item); });
    }

    TreeItem GetRootItem() const override
    {
        return Send([&] { return m_c->GetRootItem(); });
    }
    TreeItem GetParentItem(TreeItem item) const override
    {
        return Send([&] { return m_c->GetParentItem(item); });
    }
    TreeItem GetChildItem(TreeItem item) const override
    {
        return Send([&] { return m_c->GetChildItem(item); });
    }
    std::vector<void*> GetChildrenData(TreeItem item) const override
    {
        return Send([&] { return m_c->GetChildrenData(item); });
    }
    std::vector<void*> GetChildrenDataFrom(TreeItem item, size_t first, size_t count) const override
    {
        return Send([&] { return m_c->GetChildrenDataFrom(item, first, count); });
    }
    size_t GetChildCount(TreeItem item) const override
    {
        return Send([&] { return m_c->GetChildCount(item); });
    }
    std::optional<unsigned> GetChildrenChanges(TreeItem item) const override
    {
        return Send([&] { return m_c->GetChildrenChanges(item); });
    }
    TreeItem GetNextSiblingItem(TreeItem item) const override
    {
        return Send([&] { return m_c->GetNextSiblingItem(item); });
    }
    bool ItemHasChildren(TreeItem item) const override
    {
        return Send([&] { return m_c->ItemHasChildren(item); });
    }

    std::wstring GetItemText(TreeItem item) const override
    {
        return Send([&] { return m_c->GetItemText(item); });
    }
    bool SetItemText(TreeItem item, const std::wstring& text) override
    {
        return Send([&] { return m_c->SetItemText(item, text); });
    }
    void* GetItemData(TreeItem item) const override
    {
        return Send([&] { return m_c->GetItemData(item); });
    }
    bool SetItemData(TreeItem item, void* data) override
    {
        return Send([&] { return m_c->SetItemData(item, data); });
    }
    bool GetItemImage(TreeItem item, int& image, int& selectedImage) const override
    {
        return Send([&] { return m_c->GetItemImage(item, image, selectedImage); });
    }
    bool SetItemImage(TreeItem item, int image, int selectedImage) override
    {
        return Send([&] { return m_c->SetItemImage(item, image, selectedImage); });
    }
    int GetItemOverlay(TreeItem item) const override
    {
        return Send([&] { return m_c->GetItemOverlay(item); });
    }
    bool SetItemOverlay(TreeItem item, int overlay) override
    {
        return Send([&] { return m_c->SetItemOverlay(item, overlay); });
    }
    int GetChildIndicator(TreeItem item) const override
    {
        return Send([&] { return m_c->GetChildIndicator(item); });
    }
    bool SetChildIndicator(TreeItem item, int children) override
    {
        return Send([&] { return m_c->SetChildIndicator(item, children); });
    }

    bool Expand(TreeItem item, TreeExpand how) override
    {
        return Send([&] { return m_c->Expand(item, how); });
    }
    bool IsExpanded(TreeItem item) const override
    {
        return Send([&] { return m_c->IsExpanded(item); });
    }
    TreeItem GetSelectedItem() const override
    {
        return Send([&] { return m_c->GetSelectedItem(); });
    }
    bool SelectItem(TreeItem item) override
    {
        return Send([&] { return m_c->SelectItem(item); });
    }
    bool EnsureVisible(TreeItem item) override
    {
        return Send([&] { return m_c->EnsureVisible(item); });
    }
    bool SortChildren(TreeItem parent, const ItemCompare& compare) override
    {
        return Send([&] { return m_c->SortChildren(parent, compare); });
    }

private:
    std::shared_ptr<TreePort> m_c;
};

class UiThreadListPort : public ListPort {
public:
    explicit UiThreadListPort(std::shared_ptr<ListPort> control) : m_c(std::move(control)) {}

    void LockUpdates() override
    {
        Send([&] { m_c->LockUpdates(); });
    }
    void UnlockUpdates() override
    {
        Send([&] { m_c->UnlockUpdates(); });
    }
    void UpdateWindow() override
    {
        Send([&] { m_c->UpdateWindow(); });
    }

    int GetItemCount() const override
    {
        return Send([&] { return m_c->GetItemCount(); });
    }
    int InsertItem(int row, ListItem item) override
    {
        // The item is moved into the wrapped call from the caller's own argument, which stays
        // alive because the caller waits for the call to finish.
        return Send([&] { return m_c->InsertItem(row, std::move(item)); });
    }
    bool DeleteItem(int row) override
    {
        return Send([&] { return m_c->DeleteItem(row); });
    }
    void DeleteAllItems() override
    {
        Send([&] { m_c->DeleteAllItems(); });
    }
    std::unique_ptr<TakenItems> HandOverDroppedRows() override
    {
        return Send([&] { return m_c->HandOverDroppedRows(); });
    }

    std::wstring GetItemText(int row, int column) const override
    {
        return Send([&] { return m_c->GetItemText(row, column); });
    }
    bool SetItemText(int row, int column, const std::wstring& text) override
    {
        return Send([&] { return m_c->SetItemText(row, column, text); });
    }
    void* GetItemData(int row) const override
    {
        return Send([&] { return m_c->GetItemData(row); });
    }
    bool SetItemData(int row, void* data) override
    {
        return Send([&] { return m_c->SetItemData(row, data); });
    }
    int GetItemImage(int row) const override
    {
        return Send([&] { return m_c->GetItemImage(row); });
    }
    bool SetItemImage(int row, int image) override
    {
        return Send([&] { return m_c->SetItemImage(row, image); });
    }
    uint32_t GetItemState(int row, uint32_t mask) const override
    {
        return Send([&] { return m_c->GetItemState(row, mask); });
    }
    bool SetItemState(int row, uint32_t state, uint32_t mask) override
    {
        return Send([&] { return m_c->SetItemState(row, state, mask); });
    }
    std::vector<int> GetSelectedRows() const override
    {
        return Send([&] { return m_c->GetSelectedRows(); });
    }

    int FindItemByData(const void* data, int start) const override
    {
        return Send([&] { return m_c->FindItemByData(data, start); });
    }
    bool EnsureVisible(int row) override
    {
        return Send([&] { return m_c->EnsureVisible(row); });
    }
    bool RedrawItems(int first, int last) override
    {
        return Send([&] { return m_c->RedrawItems(first, last); });
    }
    void SortItems(const ItemCompare& compare) override
    {
        Send([&] { m_c->SortItems(compare); });
    }

private:
    std::shared_ptr<ListPort> m_c;
};

// Installed holders for the current ports; only the setters below write them, and always with a
// forwarding port or null.
Installed<std::shared_ptr<TreePort>> g_tree;
Installed<std::shared_ptr<ListPort>> g_list;

} // namespace

namespace {

// False when an item stayed (and with it everything after it).
bool RemoveChildren(TreePort& tree, TreeItem item, std::deque<void*>& data)
{
    // Each pass takes the current first child; deleting it makes the next sibling first, so the
    // loop ends when the item has no children left.
    while (TreeItem child = tree.GetChildItem(item)) {
        // Children are emptied before their parent is deleted, so each item's data is queued after
        // the data of all its descendants.
        if (!RemoveChildren(tree, child, data))
            return false;
        // The data is read before the delete because a deleted handle names nothing, and its data
        // could not be read afterwards.
        void* childData = tree.GetItemData(child);
        // A failed delete stops the whole walk: that child, its later siblings and everything the
        // outer calls still held stay in the tree, while data already queued stays queued.
        if (!tree.DeleteItem(child))
            return false;
        data.push_back(childData);
    }
    return true;
}

// Hands out up to count of the data of items already deleted, in order.
bool HandOut(std::deque<void*>& from, size_t count, std::vector<void*>& data)
{
    // Example: with five queued, a count of 2 hands out two and returns true; a later count of 10
    // hands out the other three and returns false. A count of 0 hands out nothing and only reports
    // whether any data is waiting.
    for (; count > 0 && !from.empty(); --count) {
        data.push_back(from.front());
        from.pop_front();
    }
    return !from.empty();
}

// Holds a queue moved out of a control, so its data can be handed out after that control is gone.
class TakenData : public TakenItems {
public:
    explicit TakenData(std::deque<void*> data) : m_data(std::move(data)) {}
    bool Free(size_t count, std::vector<void*>& data) override { return HandOut(m_data, count, data); }

private:
    std::deque<void*> m_data;
};

} // namespace

void TreePort::TakeChildItems(TreeItem item)
{
    // Runs on the control itself, so each step is a direct virtual call on it; behind a forwarding
    // wrapper the whole walk is a single UI-thread call.
    RemoveChildren(*this, item, m_takenData);
}

bool TreePort::FreeTakenItems(size_t count, std::vector<void*>& data)
{
    return HandOut(m_takenData, count, data);
}

std::unique_ptr<TakenItems> TreePort::HandOverTakenItems()
{
    if (m_takenData.empty())
        return nullptr;
    // std::exchange moves the queue out and leaves m_takenData empty, so a later FreeTakenItems
    // returns false and a second hand-over gives null.
    return std::make_unique<TakenData>(std::exchange(m_takenData, {}));
}

std::unique_ptr<TakenItems> ListPort::HandOverDroppedRows()
{
    // By default a list keeps no dropped rows, so there is nothing to hand over.
    return nullptr;
}

std::vector<void*> TreePort::GetChildrenData(TreeItem item) const
{
    std::vector<void*> data;
    for (TreeItem child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        data.push_back(GetItemData(child));
    return data;
}

std::vector<void*> TreePort::GetChildrenDataFrom(TreeItem item, size_t first, size_t count) const
{
    std::vector<void*> data;
    size_t at = 0;
    // Children before the first-th are walked but skipped, and the walk stops once count items are
    // collected. Example: first 2 and count 3 on four children give the data of the third and
    // fourth child. A count of 0 ends the loop at once with an empty vector.
    for (TreeItem child = GetChildItem(item); child && data.size() < count; child = GetNextSiblingItem(child), ++at)
        if (at >= first)
            data.push_back(GetItemData(child));
    return data;
}

size_t TreePort::GetChildCount(TreeItem item) const
{
    size_t count = 0;
    for (TreeItem child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        ++count;
    return count;
}

std::optional<unsigned> TreePort::GetChildrenChanges(TreeItem) const
{
    // The default cannot track changes, so it answers none for every item.
    return std::nullopt;
}

std::shared_ptr<TreePort> MakeUiThreadTreePort(std::shared_ptr<TreePort> control)
{
    // Null passes through, and a port that already forwards is returned as it is, so wrapping
    // twice never adds a second hop.
    if (!control || dynamic_cast<UiThreadTreePort*>(control.get()))
        return control;
    return std::make_shared<UiThreadTreePort>(std::move(control));
}

std::shared_ptr<ListPort> MakeUiThreadListPort(std::shared_ptr<ListPort> control)
{
    if (!control || dynamic_cast<UiThreadListPort*>(control.get()))
        return control;
    return std::make_shared<UiThreadListPort>(std::move(control));
}

std::shared_ptr<TreePort> SetTreeControl(std::shared_ptr<TreePort> control)
{
    // Wrapping comes before installing, so a worker that gets this port later still reaches the
    // real control on the UI thread.
    return g_tree.Set(MakeUiThreadTreePort(std::move(control)));
}

std::shared_ptr<TreePort> GetTreeControl()
{
    return g_tree.Get();
}

std::shared_ptr<ListPort> SetListControl(std::shared_ptr<ListPort> control)
{
    // Same as for the tree: the list is wrapped first, then installed.
    return g_list.Set(MakeUiThreadListPort(std::move(control)));
}

std::shared_ptr<ListPort> GetListControl()
{
    return g_list.Get();
}

} // namespace platform
