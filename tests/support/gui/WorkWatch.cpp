/*
 * Times an action in the calling thread's processor time. A 10 ms wxTimer calls Beat whenever the
 * event loop turns, and each beat keeps the largest CPU gap since the previous beat. Measure
 * resets that state, runs the action, and beats once more so the tail after the last tick counts.
 * It returns the total CPU time, the longest gap and the wall time.
 */
#include "tests/support/gui/WorkWatch.h"

#include <algorithm>
#include <ctime>

namespace uitest {

std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

WorkWatch::WorkWatch()
{
    m_beat.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Beat(); });
    m_beat.Start(10);
}

WorkWatch::~WorkWatch()
{
    m_beat.Stop();
}

WorkWatch::Work WorkWatch::Measure(const std::function<void()>& action)
{
    const auto startCpu = ThreadCpuTime();
    const auto startWall = std::chrono::steady_clock::now();
    m_lastCpu = startCpu;
    m_longest = {};
    action();
    Beat();
    return Work{ThreadCpuTime() - startCpu, m_longest, std::chrono::steady_clock::now() - startWall};
}

void WorkWatch::Beat()
{
    const auto cpu = ThreadCpuTime();
    m_longest = std::max(m_longest, cpu - m_lastCpu);
    m_lastCpu = cpu;
}

} // namespace uitest
