#include "model/nodes/ListViewOperations.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "jobs/CLDAPOperationThread.h"
#include "jobs/CProgressDlg.h"
#include "model/nodes/CDataObject.h"
#include "model/nodes/ListSorting.h"
#include "model/nodes/RemovedNodes.h"
#include "model/services/NodeRegistry.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/ControlPorts.h"
#include "platform/Messages.h"

namespace {

// A fill this long or shorter runs at once; a longer one gives the event
// loop a turn after each slice of about kSliceTime.
constexpr size_t kFillAtOnce = 1000;
constexpr std::chrono::milliseconds kSliceTime(30);
// The first slice runs in the call that started the fill, after whatever
// that call did before (a big node's end of fetch): a shorter one.
constexpr std::chrono::milliseconds kFirstSliceTime(10);
// A refill reads its node's children from the tree this many at a time.
constexpr size_t kChildrenPerRead = 8192;
// Rows checked or appended between two looks at the clock.
constexpr size_t kRowsBetweenLooks = 64;

// The one fill in progress (the list view is single). Nodes may go while
// the event loop runs: the owner is kept by id, and the nodes freed since
// the fill began are noted (NoteNodeGone), so that their rows are skipped
// without an id taken of each node first (a million of them).
struct RowFill {
    NodeId owner = 0;
    std::vector<void*> nodes; // as the tree's item data (CDataObject*): a long list is not copied
    size_t next = 0;
    std::function<void(CDataObject&)> done;
    // A refill first reads the owner's children from the tree (a million
    // of them in slices too), then checks the rows the list holds against
    // them: those from the first on that show them stay.
    enum class Step { Read, Check, Append } step = Step::Append;
    bool refill = false;
    // The count of changes of the owner's children when the read began
    // (none where the tree cannot tell); a change seen at the start of a
    // slice starts the refill again.
    std::optional<unsigned> changes;
};

RowFill g_fill;
// While a fill runs: the addresses of the nodes freed since it began (a new
// node may take one; the fill's node at that address is gone all the same).
// Nodes may be freed on any thread.
std::atomic<bool> g_filling{false};
std::atomic<bool> g_anyGone{false};
std::mutex g_goneLock;
std::unordered_set<const CDataObject*> g_gone;

// The nodes freed so far are no longer in the tree: a read begun again
// takes none of them, and a new node at one's address is not skipped.
void ForgetGoneNodes()
{
    std::lock_guard<std::mutex> lock(g_goneLock);
    g_gone.clear();
    g_anyGone = false;
}

void ResetFill()
{
    g_fill = RowFill();
    g_filling = false;
    ForgetGoneNodes();
}

// The registry's observer of nodes freed.
void NoteNodeGone(const CDataObject* node)
{
    if (!g_filling.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(g_goneLock);
    g_gone.insert(node);
    g_anyGone = true;
}

bool IsGone(const CDataObject* node)
{
    if (!g_anyGone.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(g_goneLock);
    return g_gone.count(node) != 0;
}

bool PastTime(bool sliced, size_t done, std::chrono::steady_clock::time_point end)
{
    return sliced && done % kRowsBetweenLooks == 0 && std::chrono::steady_clock::now() >= end;
}

// The owner's children, kChildrenPerRead of them in a slice; true when
// more are to be read. Where the tree cannot tell a change between two
// parts, they are read in one.
bool ReadChildren(CDataObject& owner)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    const platform::TreeItem item = owner.GetTreeItem();
    if (!tree || !item) {
        g_fill.nodes.clear();
        return false;
    }
    if (!g_fill.changes) {
        g_fill.nodes = tree->GetChildrenData(item);
        return false;
    }
    const std::vector<void*> read = tree->GetChildrenDataFrom(item, g_fill.nodes.size(), kChildrenPerRead);
    g_fill.nodes.insert(g_fill.nodes.end(), read.begin(), read.end());
    return read.size() == kChildrenPerRead;
}

// Whether the owner's children changed since the refill read the first of
// them: a child gone and another come between two slices leaves the count
// and the last one read as they were.
bool ChildrenMoved(CDataObject& owner)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    return tree && owner.GetTreeItem() && g_fill.changes &&
           tree->GetChildrenChanges(owner.GetTreeItem()) != g_fill.changes;
}

// From the first read on again; the rows that show the children read from
// the first on stay, so a refill begun again appends only what changed.
void ReadAgain(CDataObject& owner)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    g_fill.step = RowFill::Step::Read;
    g_fill.nodes.clear();
    g_fill.next = 0;
    g_fill.changes = tree && owner.GetTreeItem() ? tree->GetChildrenChanges(owner.GetTreeItem()) : std::nullopt;
    ForgetGoneNodes();
}

// The rows that show the children from the first on stay; the rest go, and
// the selection with them. True when more are to be checked.
bool CheckRows(platform::ListPort& list, bool sliced, std::chrono::steady_clock::time_point end)
{
    const size_t rows = static_cast<size_t>(list.GetItemCount());
    while (g_fill.next < g_fill.nodes.size() && g_fill.next < rows) {
        void* node = g_fill.nodes[g_fill.next];
        if (list.GetItemData(static_cast<int>(g_fill.next)) != node || IsGone(static_cast<CDataObject*>(node)))
            break;
        ++g_fill.next;
        if (PastTime(sliced, g_fill.next, end))
            return true;
    }
    if (g_fill.next == 0) {
        list.DeleteAllItems();
        return false;
    }
    for (size_t row = rows; row > g_fill.next; --row)
        list.DeleteItem(static_cast<int>(row - 1));
    list.SetItemState(-1, 0, platform::kListSelected | platform::kListFocused);
    return false;
}

// Appends the next slice; false when the fill is over (finished or dropped).
bool AppendSlice(bool sliced, std::chrono::milliseconds budget = kSliceTime)
{
    CDataObject* owner = NodeRegistry::Find(g_fill.owner);
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (!owner || !owner->IsCurrent() || !list) {
        ResetFill();
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + budget;
    if (g_fill.refill && ChildrenMoved(*owner))
        ReadAgain(*owner);
    if (g_fill.step == RowFill::Step::Read) {
        // A part per slice: each change to the children between two is seen.
        while (ReadChildren(*owner))
            if (sliced)
                return true;
        g_fill.nodes.erase(std::remove(g_fill.nodes.begin(), g_fill.nodes.end(), nullptr), g_fill.nodes.end());
        g_fill.step = RowFill::Step::Check;
        if (sliced && std::chrono::steady_clock::now() >= end)
            return true;
    }
    if (g_fill.step == RowFill::Step::Check) {
        if (CheckRows(*list, sliced, end))
            return true;
        g_fill.step = RowFill::Step::Append;
    }
    {
        platform::ScopedUpdateLock lock(*list);
        while (g_fill.next < g_fill.nodes.size()) {
            auto* node = static_cast<CDataObject*>(g_fill.nodes[g_fill.next]);
            if (node && !IsGone(node))
                list->InsertItem(-1, node->FillListItem());
            ++g_fill.next;
            if (PastTime(sliced, g_fill.next, end))
                return true;
        }
    }
    RowFill fill = std::move(g_fill);
    ResetFill();
    if (fill.done)
        fill.done(*owner);
    // A long list's last rows (an entry's values after its children) are on
    // the screen with the fill's end, not after the list control's pause.
    if (static_cast<size_t>(list->GetItemCount()) > kFillAtOnce)
        list->UpdateWindow();
    return false;
}

// The rows a fetch appends as its node's children come (GrowChildRows): for
// which node, and how many the list holds then.
struct GrowingRows {
    NodeId owner = 0;
    size_t rows = 0;
    bool stopped = false; // the list held other rows: the fetch's end fills it
};

GrowingRows g_growing;

platform::ReceiverId ListWindow()
{
    return platform::GetAppWindow(platform::AppWindow::ListView);
}

void DropFill()
{
    if (g_fill.owner)
        platform::KillTimer(ListWindow(), platform::kListFillTimer);
    ResetFill();
}

// A timer, not a posted message: posted messages run before the event loop
// gets to input, painting and timers.
void ContinueFill(std::chrono::milliseconds budget = kSliceTime)
{
    if (g_fill.owner && AppendSlice(true, budget)) {
        if (platform::SetTimer(ListWindow(), platform::kListFillTimer, 1))
            return;
        while (AppendSlice(false)) {
        }
    }
    platform::KillTimer(ListWindow(), platform::kListFillTimer);
}

void StartFill(CDataObject& owner, std::vector<void*> nodes, std::function<void(CDataObject& owner)> done,
               RowFill::Step step = RowFill::Step::Append, size_t size = 0)
{
    DropFill();
    const bool atOnce = std::max(nodes.size(), size) <= kFillAtOnce;
    g_fill.owner = owner.GetNodeId();
    g_fill.nodes = std::move(nodes);
    g_fill.done = std::move(done);
    g_fill.step = step;
    NodeRegistry::SetRemovalObserver(&NoteNodeGone);
    g_filling = true;
    if (step == RowFill::Step::Read) {
        g_fill.refill = true;
        ReadAgain(owner);
    }
    if (atOnce)
        AppendSlice(false);
    else
        ContinueFill(kFirstSliceTime);
}

} // namespace

void FillRows(CDataObject& owner, const std::vector<CDataObject*>& nodes, std::function<void(CDataObject& owner)> done)
{
    StartFill(owner, std::vector<void*>(nodes.begin(), nodes.end()), std::move(done));
}

void RefillChildRows(CDataObject& owner, std::function<void(CDataObject& owner)> done)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    // The rows a fetch appended as the children came, each of them in the
    // tree's order: kept without a look at each (a million of them).
    if (tree && list && owner.GetTreeItem() && !g_fill.owner && g_growing.owner == owner.GetNodeId() &&
        !g_growing.stopped && static_cast<size_t>(list->GetItemCount()) == g_growing.rows &&
        tree->GetChildCount(owner.GetTreeItem()) == g_growing.rows) {
        // Once: later changes to the list (a sort by a column) are not watched.
        g_growing.stopped = true;
        list->SetItemState(-1, 0, platform::kListSelected | platform::kListFocused);
        StartFill(owner, std::vector<void*>(), std::move(done));
        return;
    }
    if (!list) {
        RemoveAllRows();
        return;
    }
    // The children are read, the rows checked and the rest appended in
    // slices as any long fill: a million of them are not walked at once.
    const size_t children = tree && owner.GetTreeItem() ? tree->GetChildCount(owner.GetTreeItem()) : 0;
    const size_t size = std::max(children, static_cast<size_t>(list->GetItemCount()));
    StartFill(owner, std::vector<void*>(), std::move(done), RowFill::Step::Read, size);
}

void GrowChildRows(CDataObject& owner, const std::vector<CDataObject*>& children)
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (!list || children.empty() || !owner.IsCurrent() || g_fill.owner)
        return;
    const size_t rows = static_cast<size_t>(list->GetItemCount());
    // An empty list starts the rows afresh; rows that are not the ones added
    // here (another node's, or the list emptied and filled since) stop them.
    if (g_growing.owner != owner.GetNodeId() || rows == 0)
        g_growing = GrowingRows{owner.GetNodeId(), 0, rows != 0};
    else if (rows != g_growing.rows)
        g_growing.stopped = true;
    if (g_growing.stopped)
        return;
    {
        platform::ScopedUpdateLock lock(*list);
        for (CDataObject* child : children)
            list->InsertItem(-1, child->FillListItem());
    }
    g_growing.rows = static_cast<size_t>(list->GetItemCount());
    owner.HideProgress();
}

void ForgetGrownRows(CDataObject& owner)
{
    if (g_growing.owner == owner.GetNodeId())
        g_growing.stopped = true;
}

void ShowGrownRows(CDataObject& owner)
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (list && g_growing.owner == owner.GetNodeId() && !g_growing.stopped && g_growing.rows > 0 && owner.IsCurrent())
        list->UpdateWindow();
}

std::wstring ListColumnText(void* data, int column)
{
    const auto* node = static_cast<const CDataObject*>(data);
    if (!node)
        return std::wstring();
    switch (column) {
    case 0: return node->GetShownText(CDataObject::ShownText::Caption);
    case 1: return node->GetShownText(CDataObject::ShownText::ValueText);
    case 2: return node->GetTypeName();
    case 3: return node->GetSizeText();
    default: return std::wstring();
    }
}

std::wstring ListLabelText(void* data)
{
    const auto* node = static_cast<const CDataObject*>(data);
    if (!node)
        return std::wstring();
    const int kind = node->GetType();
    return kind == kNodeEntry || kind == kNodeTeamMember ? node->GetDisplayName() : node->GetCaption();
}

int UpdateRowText(CDataObject& node, int row)
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (!list)
        return -1;
    int index = list->InsertItem(row, node.FillListItem());
    if (CDataObject* selected = GetSelectedTreeObject())
        selected->HideProgress();
    return index;
}

void RemoveAllRows()
{
    DropFill();
    if (std::shared_ptr<platform::ListPort> list = platform::GetListControl())
        list->DeleteAllItems();
}

void FollowTreeOrder(CDataObject& parent, platform::SortDirection direction)
{
    if (!parent.IsCurrent())
        return;
    if (std::shared_ptr<platform::ListViewPort> view = platform::GetListViewPort())
        view->TakeSortDirection(direction);
    OrderRowsAsTree(parent);
    SortRefilledList(0, direction == platform::SortDirection::Ascending);
}

int FindObjectRow(CDataObject& node)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    platform::TreeItem item = node.GetTreeItem();
    if (!tree || !list || !item)
        return -1;
    platform::TreeItem parent = tree->GetParentItem(item);
    if (!parent || parent != tree->GetSelectedItem())
        return -1;
    return list->FindItemByData(node.GetItemData());
}

void SelectSingleItem(int row, bool ensureVisible)
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (!list)
        return;
    const uint32_t mask = platform::kListSelected | platform::kListFocused;
    list->SetItemState(-1, 0, mask);
    list->SetItemState(row, mask, mask);
    if (ensureVisible)
        list->EnsureVisible(row);
}

bool HandleListViewMessage(platform::MessageId id, uintptr_t wParam, intptr_t lParam,
                           std::unique_ptr<platform::MessagePayload>& payload)
{
    switch (id) {
    case platform::WM_WORKER_DONE: HandleWorkerDone(std::move(payload)); return true;
    case platform::WM_NODE_EXPAND:
    case platform::WM_NODE_LOAD_CHILDREN:
    case platform::WM_NODE_REFRESH: break;
    case platform::WM_TIMER:
        if (wParam == platform::kTakenNodesTimer) {
            FreeTakenNodesSlice();
            return true;
        }
        if (wParam != platform::kListFillTimer)
            return false;
        ContinueFill();
        return true;
    default: return false;
    }
    CDataObject* node = NodeRegistry::Find(static_cast<NodeId>(wParam));
    if (!node)
        return true;
    if (id == platform::WM_NODE_EXPAND) {
        if (!node->IsAborting())
            node->Expand(static_cast<ExpandArg>(lParam));
    } else if (id == platform::WM_NODE_LOAD_CHILDREN) {
        node->LoadChildren(static_cast<LoadChildrenArg>(lParam));
    } else {
        node->Refresh(static_cast<RefreshArg>(lParam));
    }
    return true;
}

void FinishWithExpand(CLDAPOperationThread& job, ExpandArg how)
{
    job.SetFinishMessage(platform::WM_NODE_EXPAND, how);
}

void FinishWithLoadChildren(CLDAPOperationThread& job, LoadChildrenArg how)
{
    job.SetFinishMessage(platform::WM_NODE_LOAD_CHILDREN, how);
}

void DeleteChildItems(platform::TreeItem item)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree || !item)
        return;
    // The list shows the selected item's children and values: their rows go
    // before the nodes, which the rows read their texts from (the values go
    // with the item's node, which is what a caller here does next).
    const platform::TreeItem selected = tree->GetSelectedItem();
    bool shown = selected && item == platform::kTreeRoot;
    for (platform::TreeItem at = selected; at && !shown; at = tree->GetParentItem(at))
        shown = at == item;
    if (shown)
        RemoveAllRows();
    TakeAndFreeChildItems(item);
    // The whole tree goes with the windows: nothing is left waiting.
    if (item == platform::kTreeRoot)
        FreeAllTakenNodes();
}
