/*
 * Before a job on a node goes on, the subtree below that node is walked. On the user-interface
 * thread, in time slices, each descendant that is busy is aborted and every descendant is given
 * the walk's job block value. While any node below is still busy, the walking thread waits and
 * looks again. Stop requests are checked between slices, and a cancel is acted on during the
 * waits. CTreeRefreshThread calls Walk before it reloads.
 */
#include "model/nodes/CTreeWalkThread.h"

#include <chrono>
#include <thread>

#include "ids/StringIds.h"
#include "model/nodes/CDataObject.h"
#include "platform/ResourceText.h"
#include "model/services/UiThread.h"

namespace {

// The subtree is looked at again every 200 ms, with cancel checked every 20 ms of that wait. One
// slice takes about 20 ms of user-interface time at most.
constexpr auto kLookInterval = std::chrono::milliseconds(200);
constexpr auto kCancelCheck = std::chrono::milliseconds(20);
constexpr auto kSlice = std::chrono::milliseconds(20);

std::shared_ptr<platform::TreePort> Tree()
{
    return platform::GetTreeControl();
}

} // namespace

CTreeWalkThread::CTreeWalkThread(CDataObject* node, std::unique_ptr<CProgressDlg> progress)
    : CLDAPOperationThread(node, std::move(progress))
{
    // The status is set at construction, so the node shows that it is waiting before any work
    // starts.
    if (node)
        node->SetStatusText(LoadResourceText(ids::kStrWaiting));
}

CDataObject* CTreeWalkThread::Node() const
{
    return static_cast<CDataObject*>(GetNode());
}

void CTreeWalkThread::MarkSubtree(platform::TreeItem item)
{
    std::shared_ptr<platform::TreePort> tree = Tree();
    if (!tree || !item)
        return;
    for (platform::TreeItem child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child))
        MarkChild(*tree, child);
}

void CTreeWalkThread::MarkChild(platform::TreePort& tree, platform::TreeItem child)
{
    // The recursion goes first, so every descendant is marked before the child itself.
    if (tree.ItemHasChildren(child))
        MarkSubtree(child);
    auto* node = static_cast<CDataObject*>(tree.GetItemData(child));
    if (!node)
        return;
    if (node->IsBusy())
        node->Abort();
    node->SetJobBlock(m_block);
}

bool CTreeWalkThread::LookAtSlice(platform::TreeItem& next, bool& busy)
{
    std::shared_ptr<platform::TreePort> tree = Tree();
    CDataObject* node = Node();
    if (!tree || !node)
        return false;
    const platform::TreeItem item = node->GetTreeItem();
    // The child to go on from went since the last slice: look again from the first.
    if (next && tree->GetParentItem(next) != item) {
        next = platform::TreeItem();
        busy = false;
    }
    platform::TreeItem child = next ? next : tree->GetChildItem(item);
    const auto end = std::chrono::steady_clock::now() + kSlice;
    for (unsigned count = 0; child; child = tree->GetNextSiblingItem(child)) {
        // The clock is read only at every 64th child. A slice therefore marks at least 63 children
        // before time can end it.
        if (++count % 64 == 0 && std::chrono::steady_clock::now() >= end)
            break;
        MarkChild(*tree, child);
        if (tree->ItemHasChildren(child) && IsSubtreeBusy(child))
            busy = true;
        if (auto* childNode = static_cast<CDataObject*>(tree->GetItemData(child)); childNode && childNode->IsBusy())
            busy = true;
    }
    // Next is null once the last child has been looked at, and that ends the look loop.
    next = child;
    return true;
}

bool CTreeWalkThread::IsSubtreeBusy(platform::TreeItem item) const
{
    std::shared_ptr<platform::TreePort> tree = Tree();
    if (!tree || !item)
        return false;
    for (platform::TreeItem child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child)) {
        if (tree->ItemHasChildren(child) && IsSubtreeBusy(child))
            return true;
        auto* node = static_cast<CDataObject*>(tree->GetItemData(child));
        if (node && node->IsBusy())
            return true;
    }
    return false;
}

void CTreeWalkThread::Walk()
{
    // One look: mark, then tell whether to wait. False when the user
    // interface has closed.
    bool busy = false;
    auto look = [&] {
        busy = false;
        platform::TreeItem next;
        bool more = true;
        while (more) {
            // More stays true only while no stop has been asked, the slice ran, and children
            // remain. A false return means the user-interface thread could not run the call.
            if (!RunOnUiThread([&] { more = !IsStopAskedOnUiThread() && LookAtSlice(next, busy) && next; }))
                return false;
            // A big subtree is looked at in many slices: a stop need not wait for the last.
            if (IsStopRequested())
                ThrowIfBreak();
        }
        return true;
    };
    if (!look())
        ThrowIfBreak();
    while (busy) {
        // The wait is a safe point: a cancel ends the walk here.
        SignalDone();
        for (auto waited = std::chrono::milliseconds(0); waited < kLookInterval && !IsCancelled();
             waited += kCancelCheck)
            std::this_thread::sleep_for(kCancelCheck);
        // The sleep loop above stops early when cancelled, so this check ends the walk within
        // about 20 ms of a cancel.
        CheckCancelled(nullptr, true);
        ResetDone();
        if (!look())
            ThrowIfBreak();
    }
}
