#include "model/nodes/RemovedNodes.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>


#include "model/nodes/CDataObject.h"
#include "platform/Dispatcher.h"
#include "platform/FreedMemory.h"
#include "platform/Messages.h"
#include "platform/ShellPorts.h"

namespace {

// A slice ends after this long, or after kTakenItemsPerSlice items.
constexpr std::chrono::milliseconds kSliceTime(8);
// The clock is read after this many items.
constexpr size_t kItemsBetweenLooks = 256;
// Nodes freed in a row from which on the freed memory is handed back.
constexpr size_t kReleaseAfterNodes = 4096;

// Whether the freed memory is handed back to the system once none wait.
enum class FreedMemory { Returned, Kept };

bool g_waiting = false;
size_t g_freedInRow = 0;
size_t g_freedTotal = 0;
// The last of the nodes of a tree that went were freed.
bool g_handedOverFreed = false;

// What the trees that went had taken, oldest first, with the nodes.
std::deque<std::unique_ptr<platform::TakenItems>>& HandedOver()
{
    static std::deque<std::unique_ptr<platform::TakenItems>> handed;
    return handed;
}

platform::ReceiverId TimerWindow()
{
    return platform::GetAppWindow(platform::AppWindow::ListView);
}

// The timer of the nodes of trees that went: the list's window goes with
// the tree, so the slices run on a receiver of their own, registered while
// any wait.
class HandedOverTimer : public platform::MessageReceiver {
public:
    bool Start()
    {
        if (!m_registration.Id())
            m_registration = platform::ReceiverRegistration(*this);
        return platform::SetTimer(m_registration.Id(), platform::kTakenNodesTimer, 1);
    }
    void Stop() { m_registration.Reset(); }
    void OnMessage(platform::MessageId id, uintptr_t wParam, intptr_t,
                   std::unique_ptr<platform::MessagePayload>) override
    {
        if (id == platform::WM_TIMER && wParam == platform::kTakenNodesTimer)
            FreeTakenNodesSlice();
    }

private:
    platform::ReceiverRegistration m_registration;
};

HandedOverTimer& OwnTimer()
{
    static HandedOverTimer timer;
    return timer;
}

// Big lists' nodes were made on helper threads, whose pools keep what is
// freed here. Not after a freeing slice by slice: handing it back takes
// longer than the window may wait, on any thread (the pools are locked
// meanwhile), and the refetch that follows such a freeing takes it again.
// A closed window's nodes have no refetch after them: their memory is
// handed back on a thread of its own once the last of them went.
void ReleaseIfMany(bool sliced, FreedMemory memory)
{
    if (g_freedInRow >= kReleaseAfterNodes && memory == FreedMemory::Returned) {
        if (!sliced)
            platform::ReleaseFreedMemory();
        else if (g_handedOverFreed)
            platform::ReleaseFreedMemoryAside();
    }
    g_freedInRow = 0;
    g_handedOverFreed = false;
}

// Where a freeing takes its items from: the oldest that wait (those of
// trees that went first), or the tree's alone.
enum class From { Oldest, Tree };

// Up to count items, their nodes appended; false once none wait there.
bool NextTaken(const std::shared_ptr<platform::TreePort>& tree, From from, size_t count, std::vector<void*>& nodes)
{
    auto& handed = HandedOver();
    if (from == From::Oldest && !handed.empty()) {
        if (!handed.front()->Free(count, nodes))
            handed.pop_front();
        if (handed.empty()) {
            OwnTimer().Stop();
            g_handedOverFreed = true;
        }
        return !handed.empty() || (tree && tree->FreeTakenItems(0, nodes));
    }
    return tree && tree->FreeTakenItems(count, nodes);
}

// Frees up to limit items and their nodes, stopping early once the clock
// passes end; false once none wait there.
bool FreeTaken(size_t limit, std::chrono::steady_clock::time_point end, From from = From::Oldest,
               FreedMemory memory = FreedMemory::Returned)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    bool more = true;
    std::vector<void*> nodes;
    for (size_t done = 0; more && done < limit; done += kItemsBetweenLooks) {
        nodes.clear();
        more = NextTaken(tree, from, std::min(kItemsBetweenLooks, limit - done), nodes);
        for (void* node : nodes)
            delete static_cast<CDataObject*>(node);
        g_freedInRow += nodes.size();
        g_freedTotal += nodes.size();
        if (std::chrono::steady_clock::now() >= end)
            break;
    }
    if (more)
        return true;
    if (g_waiting) {
        g_waiting = false;
        platform::KillTimer(TimerWindow(), platform::kTakenNodesTimer);
    }
    ReleaseIfMany(limit != SIZE_MAX, memory);
    return false;
}

} // namespace

void TakeAndFreeChildItems(platform::TreeItem item)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree || !item)
        return;
    const size_t children = tree->GetChildCount(item);
    tree->TakeChildItems(item);
    if (children == 0 && !g_waiting)
        return;
    if (!g_waiting && children <= kTakenNodesAtOnce) {
        FreeTaken(SIZE_MAX, std::chrono::steady_clock::time_point::max(), From::Tree);
        return;
    }
    // The timer runs until none wait; without one, all go now.
    if (!g_waiting)
        g_waiting = platform::SetTimer(TimerWindow(), platform::kTakenNodesTimer, 1);
    if (!g_waiting)
        FreeAllTakenNodes();
}

void HandOverTakenNodes(platform::TreePort& tree)
{
    // The list goes with the tree: its dropped rows first, then the tree's items.
    std::unique_ptr<platform::TakenItems> rows;
    if (std::shared_ptr<platform::ListPort> list = platform::GetListControl())
        rows = list->HandOverDroppedRows();
    std::unique_ptr<platform::TakenItems> taken = tree.HandOverTakenItems();
    if (g_waiting) {
        g_waiting = false;
        platform::KillTimer(TimerWindow(), platform::kTakenNodesTimer);
    }
    const bool first = HandedOver().empty();
    for (std::unique_ptr<platform::TakenItems>* handed : {&rows, &taken})
        if (*handed)
            HandedOver().push_back(std::move(*handed));
    if (!first || HandedOver().empty())
        return;
    // A few go at once, as they did with the tree; the rest on the timer,
    // or now when none can run.
    if (!FreeTaken(kTakenNodesAtOnce, std::chrono::steady_clock::time_point::max()))
        return;
    if (!OwnTimer().Start())
        FreeAllTakenNodes();
}

bool FreeTakenNodesSlice()
{
    return FreeTaken(kTakenItemsPerSlice, std::chrono::steady_clock::now() + kSliceTime);
}

void FreeAllTakenNodes()
{
    FreeTaken(SIZE_MAX, std::chrono::steady_clock::time_point::max());
}

void FreeTakenNodesAtEnd()
{
    FreeTaken(SIZE_MAX, std::chrono::steady_clock::time_point::max(), From::Oldest, FreedMemory::Kept);
    OwnTimer().Stop();
    platform::EndFreedMemoryRelease();
}

size_t CountFreedTakenNodes()
{
    return g_freedTotal;
}

bool AreTakenNodesWaiting()
{
    return g_waiting || !HandedOver().empty();
}
