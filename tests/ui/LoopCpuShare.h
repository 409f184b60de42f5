#pragma once
// What an animation costs while a job waits: the program's own event loop
// run for a while, the share of a core it took meanwhile, and the pictures
// the animation showed.

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>

#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "tests/support/gui/UiTestSupport.h"

namespace frametest {

// The toolkit's event loop as the program runs it, for ms: it sleeps until
// its next event (the tests' other waits look at it every few milliseconds,
// which costs more than what is measured here).
inline void RunProgramLoopFor(int ms)
{
    wxGUIEventLoop loop;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    end.StartOnce(ms);
    loop.Run();
}

// The share of a core, as the clock given counts processor time (the whole
// process's, or one thread's), over ms of the program's loop: processor
// time, which a busy machine does not stretch.
inline double CoreShareOver(int ms, const std::function<std::chrono::nanoseconds()>& cpuClock)
{
    const auto cpuStart = cpuClock();
    const auto wallStart = std::chrono::steady_clock::now();
    RunProgramLoopFor(ms);
    const double cpu = std::chrono::duration<double>(cpuClock() - cpuStart).count();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return 100.0 * cpu / wall;
}

// The least share of four spells of 1.5 s: what the waiting costs all
// along, without a spell the machine's other work slowed.
inline double SteadyCoreShare(const std::function<std::chrono::nanoseconds()>& cpuClock)
{
    double least = CoreShareOver(1500, cpuClock);
    for (int spell = 1; spell < 4; ++spell)
        least = std::min(least, CoreShareOver(1500, cpuClock));
    return least;
}

// The window's pictures on the screen over a second, each different one once.
inline std::set<std::string> PicturesOverASecond(const wxWindow& window)
{
    std::set<std::string> pictures;
    for (int look = 0; look < 10; ++look) {
        const std::string picture = uitest::DisplayBytes(window.GetScreenRect());
        if (!picture.empty())
            pictures.insert(picture);
        RunProgramLoopFor(100);
    }
    return pictures;
}

} // namespace frametest
