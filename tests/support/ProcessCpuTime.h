#pragma once
// The CPU time of the whole process, every thread counted: a wait that
// spins shows here while the wall clock alone would not tell.

#include <chrono>
#include <ctime>

namespace testsupport {

// How many times the CPU bounds written for the plain build are stretched in
// an address or thread sanitizer build, which does the same work some two to
// five times slower: a bound that tells linear from quadratic still does.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kInstrumentedSlowdown = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kInstrumentedSlowdown = 4;
#else
constexpr int kInstrumentedSlowdown = 1;
#endif
#else
constexpr int kInstrumentedSlowdown = 1;
#endif

inline std::chrono::nanoseconds ProcessCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The CPU time of the calling thread alone: work of a server the test runs
// in the same process does not count.
inline std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace testsupport
