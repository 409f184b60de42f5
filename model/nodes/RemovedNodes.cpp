#include "model/nodes/RemovedNodes.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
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

bool g_waiting = false;
size_t g_freedInRow = 0;
size_t g_freedTotal = 0;

platform::ReceiverId TimerWindow()
{
    return platform::GetAppWindow(platform::AppWindow::ListView);
}

// Big lists' nodes were made on helper threads, whose pools keep what is
// freed here. Not after a freeing slice by slice: handing it back takes
// longer than the window may wait, on any thread (the pools are locked
// meanwhile), and the refetch that follows such a freeing takes it again.
void ReleaseIfMany(bool sliced)
{
    if (g_freedInRow >= kReleaseAfterNodes && !sliced)
        platform::ReleaseFreedMemory();
    g_freedInRow = 0;
}

// Frees up to limit items and their nodes, stopping early once the clock
// passes end; false once none wait.
bool FreeTaken(size_t limit, std::chrono::steady_clock::time_point end)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    bool more = tree != nullptr;
    std::vector<void*> nodes;
    for (size_t done = 0; more && done < limit; done += kItemsBetweenLooks) {
        nodes.clear();
        more = tree->FreeTakenItems(std::min(kItemsBetweenLooks, limit - done), nodes);
        for (void* node : nodes)
            delete static_cast<CDataObject*>(node);
        g_freedInRow += nodes.size();
        g_freedTotal += nodes.size();
        if (std::chrono::steady_clock::now() >= end)
            break;
    }
    if (more)
        return true;
    g_waiting = false;
    platform::KillTimer(TimerWindow(), platform::kTakenNodesTimer);
    ReleaseIfMany(limit != SIZE_MAX);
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
        FreeAllTakenNodes();
        return;
    }
    // The timer runs until none wait; without one, all go now.
    if (!g_waiting)
        g_waiting = platform::SetTimer(TimerWindow(), platform::kTakenNodesTimer, 1);
    if (!g_waiting)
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

size_t CountFreedTakenNodes()
{
    return g_freedTotal;
}

bool AreTakenNodesWaiting()
{
    return g_waiting;
}
