/*
 * Collects environment faults in one mutex-guarded record. noted holds every (fault, file) pair
 * seen, so later duplicates are dropped; waiting queues the notices not yet taken; listener is
 * told of each new one. NoteEnvironmentFault and SetEnvironmentNoticeListener copy the listener
 * under the lock and call it after releasing the lock, so a listener may call
 * TakeEnvironmentNotices without deadlock.
 */
#include "platform/EnvironmentNotices.h"

#include <mutex>
#include <set>
#include <utility>

namespace platform {

namespace {

struct Notices {
    std::mutex mutex;
    std::set<std::pair<EnvironmentFault, std::string>> noted;
    std::vector<EnvironmentNotice> waiting;
    std::function<void()> listener;
};

Notices& TheNotices()
{
    static Notices notices;
    return notices;
}

} // namespace

void NoteEnvironmentFault(EnvironmentFault fault, const std::string& file)
{
    Notices& n = TheNotices();
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        // For a duplicate pair, emplace returns false in second, so nothing is queued and the
        // listener is not called; taking notices leaves noted as it is, so a taken fault stays
        // deduplicated.
        if (!n.noted.emplace(fault, file).second)
            return;
        n.waiting.push_back({fault, file});
        listener = n.listener;
    }
    if (listener)
        listener();
}

std::vector<EnvironmentNotice> TakeEnvironmentNotices()
{
    Notices& n = TheNotices();
    std::lock_guard<std::mutex> lock(n.mutex);
    // Leaves waiting empty and returns the old vector, in the order noted.
    return std::exchange(n.waiting, {});
}

void SetEnvironmentNoticeListener(std::function<void()> listener)
{
    Notices& n = TheNotices();
    bool waiting;
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        n.listener = listener;
        // Checked under the same lock, so notices noted before the listener was set are announced
        // once now.
        waiting = !n.waiting.empty();
    }
    if (listener && waiting)
        listener();
}

void ForgetEnvironmentNotices()
{
    Notices& n = TheNotices();
    std::lock_guard<std::mutex> lock(n.mutex);
    n.noted.clear();
    n.waiting.clear();
}

} // namespace platform
