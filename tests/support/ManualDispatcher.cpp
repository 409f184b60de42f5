/*
 * A QueuedDispatcher whose timers live in a map keyed by receiver and timer id, and which become
 * WM_TIMER items only when Advance moves the test clock. Pump and PumpOne take items through the
 * base's TakeNext and Deliver on the UI thread. m_mutex guards the clock, the timers and the
 * queue, and m_workCv wakes WaitForWork when OnQueued reports work or Close runs. IsCurrentTimer
 * lets the base compare the serial a queued expiry carries with the timer's present one.
 */
#include "tests/support/ManualDispatcher.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

namespace platform {

namespace {
constexpr uint64_t kMinTimerPeriodMs = 10;
}

ManualDispatcher::ManualDispatcher() = default;

ManualDispatcher::~ManualDispatcher()
{
    Close();
}

void ManualDispatcher::RequireUiThread(const char* what) const
{
    if (!IsUiThread())
        throw std::logic_error(std::string("ManualDispatcher::") + what + " called off the UI thread");
}

bool ManualDispatcher::SetTimer(ReceiverId receiver, uint32_t timerId, uint32_t periodMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || !IsRegisteredLocked(receiver))
        return false;
    Timer& t = m_timers[TimerKey(receiver, timerId)];
    // Periods under 10 ms are raised to 10. A zero period would keep the due time fixed, and
    // Advance would fire the timer at one instant forever. Example: a 3 ms timer set at clock 100
    // is due at 110.
    t.periodMs = std::max<uint64_t>(periodMs, kMinTimerPeriodMs);
    t.dueMs = m_nowMs + t.periodMs;
    t.serial = m_nextTimerSerial++; // an expiry queued for the old setting is void
    return true;
}

bool ManualDispatcher::KillTimer(ReceiverId receiver, uint32_t timerId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Killing works even after Close or for an unregistered receiver; it reports whether such a
    // timer existed.
    return m_timers.erase(TimerKey(receiver, timerId)) != 0;
}

bool ManualDispatcher::PumpOne()
{
    RequireUiThread("PumpOne");
    Item item;
    if (!TakeNext(item))
        return false;
    Deliver(item);
    return true;
}

size_t ManualDispatcher::Pump()
{
    RequireUiThread("Pump");
    size_t n = 0;
    while (PumpOne())
        ++n;
    return n;
}

bool ManualDispatcher::PumpUntil(const std::function<bool()>& done, uint32_t timeoutMs)
{
    RequireUiThread("PumpUntil");
    // The deadline is real time, not the test clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Pump();
        if (done())
            return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // Short slices: done() may hang on things that never touch the queue.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // Waits at most 5 ms, or less when less time is left.
        WaitForWork(static_cast<uint32_t>(std::min<long long>(left, 5)));
    }
}

void ManualDispatcher::Advance(uint64_t ms)
{
    RequireUiThread("Advance");
    uint64_t target;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        target = m_nowMs + ms;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Each round finds the earliest due time. If that time lies beyond the target, the
            // clock stops at the target. Otherwise the clock jumps to it, each timer due then
            // queues one WM_TIMER and moves on one period, and the pump runs outside the lock so
            // handlers can set or kill timers. Example: a 10 ms timer set at 0, then Advance(25):
            // it fires at 10 and 20, and the clock ends at 25.
            uint64_t next = UINT64_MAX;
            for (const auto& t : m_timers)
                next = std::min(next, t.second.dueMs);
            if (next > target) {
                m_nowMs = target;
                break;
            }
            m_nowMs = next;
            for (auto& t : m_timers) {
                if (t.second.dueMs != next)
                    continue;
                Item item;
                item.to = t.first.first;
                item.id = WM_TIMER;
                item.wParam = t.first.second;
                item.timerSerial = t.second.serial;
                m_queue.push_back(std::move(item));
                t.second.dueMs += t.second.periodMs;
            }
        }
        Pump();
    }
    Pump();
}

bool ManualDispatcher::WaitForWork(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Close also wakes the wait; the result is only whether something is queued.
    m_workCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_queue.empty() || m_closed; });
    return !m_queue.empty();
}

uint64_t ManualDispatcher::NowMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nowMs;
}

size_t ManualDispatcher::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

bool ManualDispatcher::HasTimer(ReceiverId receiver, uint32_t timerId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timers.count(TimerKey(receiver, timerId)) != 0;
}

void ManualDispatcher::Close()
{
    // The notify follows the close, so woken waiters see m_closed.
    CloseQueue();
    m_workCv.notify_all();
}

void ManualDispatcher::OnQueued()
{
    m_workCv.notify_all();
}

bool ManualDispatcher::IsCurrentTimer(const TimerKey& key, uint64_t serial) const
{
    auto t = m_timers.find(key);
    return t != m_timers.end() && t->second.serial == serial;
}

void ManualDispatcher::ForgetTimersOf(ReceiverId id)
{
    // erase returns the next iterator, so removing while walking the map stays valid.
    for (auto it = m_timers.begin(); it != m_timers.end();)
        it = it->first.first == id ? m_timers.erase(it) : std::next(it);
}

void ManualDispatcher::ForgetAllTimers()
{
    m_timers.clear();
}

} // namespace platform
