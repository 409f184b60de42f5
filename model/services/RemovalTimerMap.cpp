/*
 * Keeps the map from removal-timer ids to node ids behind one mutex, handing out the lowest free
 * id in the platform's removal-timer range. Start either sets a tree-view timer or queues the
 * node. Fire and Forget kill a timer, free its id, recompute the next id and start queued nodes in
 * arrival order. After each change m_nextTimerId holds the lowest free id, or keeps its old value
 * when none is free, and HasFreeId tells these two cases apart.
 */
#include "model/services/RemovalTimerMap.h"

#include <algorithm>

#include "platform/Dispatcher.h"
#include "platform/Messages.h"

namespace {

platform::ReceiverId TreeView()
{
    return platform::GetAppWindow(platform::AppWindow::TreeView);
}

} // namespace

int CRemovalTimerMap::Start(NodeId node, uint32_t delayMs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A node has one timer at most.
    for (const auto& timer : m_timers)
        if (timer.second == node)
            return static_cast<int>(timer.first);
    // A node already in the queue is not queued twice; it keeps its place and the call returns -1.
    for (const Waiting& w : m_waiting)
        if (w.node == node)
            return -1;
    if (!HasFreeId()) {
        m_waiting.push_back(Waiting{node, delayMs});
        return -1;
    }
    return StartLocked(node, delayMs);
}

int CRemovalTimerMap::StartLocked(NodeId node, uint32_t delayMs)
{
    // The id is recorded only after SetTimer succeeds, so a failed start uses no id and leaves
    // m_nextTimerId unchanged.
    uint32_t id = m_nextTimerId;
    if (!platform::SetTimer(TreeView(), id, delayMs))
        return -1;
    m_timers[id] = node;
    AllocTimerId();
    return static_cast<int>(id);
}

void CRemovalTimerMap::Forget(NodeId node)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_waiting.erase(
        std::remove_if(m_waiting.begin(), m_waiting.end(), [node](const Waiting& w) { return w.node == node; }),
        m_waiting.end());
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second != node)
            continue;
        // Erasing invalidates the iterator, so the loop returns at once; a node has at most one
        // timer, so nothing else could match.
        platform::KillTimer(TreeView(), it->first);
        m_timers.erase(it);
        AllocTimerId();
        ServeWaiting();
        return;
    }
}

NodeId CRemovalTimerMap::Fire(uint32_t timerId)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The platform timer is killed even when the map does not know the id, so such a timer also
    // stops firing.
    platform::KillTimer(TreeView(), timerId);
    auto it = m_timers.find(timerId);
    if (it == m_timers.end())
        return kNoNode;
    NodeId node = it->second;
    m_timers.erase(it);
    AllocTimerId();
    ServeWaiting();
    return node;
}

void CRemovalTimerMap::ServeWaiting()
{
    // A failed start drops that waiting node, and the loop goes on with the next one because the
    // id stays free.
    while (!m_waiting.empty() && HasFreeId()) {
        Waiting next = m_waiting.front();
        m_waiting.pop_front();
        StartLocked(next.node, next.delayMs);
    }
}

bool CRemovalTimerMap::HasFreeId() const
{
    return m_timers.find(m_nextTimerId) == m_timers.end();
}

void CRemovalTimerMap::AllocTimerId()
{
    for (uint32_t id = platform::kFirstRemovalTimer; id <= platform::kLastRemovalTimer; ++id) {
        if (m_timers.find(id) == m_timers.end()) {
            m_nextTimerId = id;
            return;
        }
    }
}

int CRemovalTimerMap::GetTimerId(NodeId node) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& timer : m_timers)
        if (timer.second == node)
            return static_cast<int>(timer.first);
    return -1;
}

uint32_t CRemovalTimerMap::GetNextTimerId() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nextTimerId;
}

size_t CRemovalTimerMap::GetRunningCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_timers.size();
}

size_t CRemovalTimerMap::GetWaitingCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_waiting.size();
}

CRemovalTimerMap& CRemovalTimerMap::Instance()
{
    static CRemovalTimerMap map;
    return map;
}
