#pragma once
// The CPU time of the whole process, every thread counted: a wait that
// spins shows here while the wall clock alone would not tell.

#include <chrono>
#include <ctime>

namespace testsupport {

inline std::chrono::nanoseconds ProcessCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace testsupport
