#pragma once
// The window's thread's work while a person's action is answered, in its
// own processor time, which a busy machine does not stretch as it does the
// wall clock: all of it, and the longest stretch without a turn of the
// event loop (what a person sees as a frozen window).

#include <chrono>
#include <functional>

#include <wx/timer.h>

namespace uitest {

// The processor time of the calling thread.
std::chrono::nanoseconds ThreadCpuTime();

class WorkWatch {
public:
    WorkWatch();
    ~WorkWatch();

    struct Work {
        std::chrono::nanoseconds all{}, longest{};
        std::chrono::steady_clock::duration wall{};
    };
    // The action, then the wait until it is answered.
    Work Measure(const std::function<void()>& action);

private:
    void Beat();
    wxTimer m_beat;
    std::chrono::nanoseconds m_lastCpu{}, m_longest{};
};

} // namespace uitest
