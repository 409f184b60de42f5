#include "ui/WxDispatcher.h"

#include <algorithm>
#include <chrono>

#include <wx/event.h>
#include <wx/timer.h>

namespace ui {

using platform::ReceiverId;

namespace {
constexpr uint32_t kMinTimerPeriodMs = 10;
// Items run per turn of the event loop, so that painting and input keep up;
// a turn also ends once it has run this long (a big node's batches of
// children come one after another).
constexpr int kItemsPerTurn = 256;
constexpr std::chrono::milliseconds kTurnTime(20);
// A posted run that starts this soon after the last one ended is taken to
// be in the same turn: the toolkit runs the calls posted meanwhile (a worker
// that posts again as soon as its last call ran) before it goes back to the
// loop, so without this a ping-pong with a worker holds the loop for good.
constexpr std::chrono::milliseconds kSameTurnGap(5);
} // namespace

class WxDispatcher::TimerImpl : public wxTimer {
public:
    TimerImpl(WxDispatcher& owner, TimerKey key, uint64_t serial) : m_owner(owner), m_key(key), m_serial(serial) {}
    void Notify() override { m_owner.OnTimer(m_key, m_serial); }
    uint64_t Serial() const { return m_serial; }

private:
    WxDispatcher& m_owner;
    TimerKey m_key;
    uint64_t m_serial;
};

class WxDispatcher::ResumeTimer : public wxTimer {
public:
    explicit ResumeTimer(WxDispatcher& owner) : m_owner(owner) {}
    void Notify() override { m_owner.RunTurn(Turn::New); }

private:
    WxDispatcher& m_owner;
};

WxDispatcher::WxDispatcher()
    : m_handler(std::make_unique<wxEvtHandler>()), m_resume(std::make_unique<ResumeTimer>(*this))
{
}

WxDispatcher::~WxDispatcher()
{
    Close();
    m_running.clear();
}

void WxDispatcher::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_wakePending)
            return;
        m_wakePending = true;
    }
    m_handler->CallAfter([this] { RunQueued(); });
}

void WxDispatcher::RunQueued()
{
    RunTurn(Turn::MaybeSame);
}

void WxDispatcher::RunTurn(Turn turn)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakePending = false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (turn == Turn::New || now - m_lastRunEnd >= kSameTurnGap) {
        m_turnStart = now;
    } else if (now - m_turnStart >= kTurnTime) {
        // The loop has not turned since the last run used up the turn.
        ResumeLater();
        return;
    }
    SyncTimers();
    const auto end = m_turnStart + kTurnTime;
    struct RunEnd {
        std::chrono::steady_clock::time_point& at;
        ~RunEnd() { at = std::chrono::steady_clock::now(); }
    } runEnd{m_lastRunEnd};
    for (int n = 0; n < kItemsPerTurn; ++n) {
        Item item;
        if (!TakeNext(item))
            return;
        Deliver(item);
        if (std::chrono::steady_clock::now() >= end)
            break;
    }
    ResumeLater();
}

void WxDispatcher::ResumeLater()
{
    // Not a posted call: those run before the loop gets to input, painting
    // and timers. What workers queue meanwhile waits for the timer too.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return;
        m_wakePending = true;
    }
    m_resume->StartOnce(1);
}

bool WxDispatcher::SetTimer(ReceiverId receiver, uint32_t timerId, uint32_t periodMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed || !IsRegisteredLocked(receiver))
            return false;
        TimerState& t = m_timers[TimerKey(receiver, timerId)];
        t.periodMs = std::max(periodMs, kMinTimerPeriodMs);
        t.serial = m_nextSerial++; // a running timer restarts with the new period
    }
    if (IsUiThread())
        SyncTimers();
    else
        Wake();
    return true;
}

bool WxDispatcher::KillTimer(ReceiverId receiver, uint32_t timerId)
{
    bool existed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        existed = m_timers.erase(TimerKey(receiver, timerId)) != 0;
    }
    if (existed) {
        if (IsUiThread())
            SyncTimers();
        else
            Wake();
    }
    return existed;
}

void WxDispatcher::SyncTimers()
{
    std::map<TimerKey, TimerState> wanted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wanted = m_timers;
    }
    for (auto it = m_running.begin(); it != m_running.end();) {
        auto w = wanted.find(it->first);
        if (w == wanted.end() || w->second.serial != it->second->Serial()) {
            it->second->Stop();
            it = m_running.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& w : wanted) {
        if (m_running.count(w.first))
            continue;
        auto timer = std::make_unique<TimerImpl>(*this, w.first, w.second.serial);
        timer->Start(static_cast<int>(w.second.periodMs));
        m_running[w.first] = std::move(timer);
    }
}

void WxDispatcher::OnTimer(const TimerKey& key, uint64_t serial)
{
    Item item;
    item.to = key.first;
    item.id = platform::WM_TIMER;
    item.wParam = key.second;
    item.timerSerial = serial;
    Deliver(item);
}

bool WxDispatcher::IsCurrentTimer(const TimerKey& key, uint64_t serial) const
{
    auto t = m_timers.find(key);
    return t != m_timers.end() && t->second.serial == serial;
}

void WxDispatcher::ForgetTimersOf(ReceiverId id)
{
    for (auto it = m_timers.begin(); it != m_timers.end();)
        it = it->first.first == id ? m_timers.erase(it) : std::next(it);
}

void WxDispatcher::Close()
{
    CloseQueue();
    if (IsUiThread()) {
        SyncTimers();
        m_resume->Stop();
    }
}

bool WxDispatcher::IsClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

} // namespace ui
