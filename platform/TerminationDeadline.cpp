/*
 * Wraps the given termination signals so the first one starts an alarm of the given seconds and
 * then runs what that signal did before. A second wrapped signal, or the alarm, ends the process
 * at once with the shell's exit code for that signal.
 */
#include "platform/TerminationDeadline.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace platform {
namespace {

// What each wrapped signal did before; written before the wrapper is set.
struct sigaction g_previous[NSIG];
std::atomic<int> g_firstSignal{0};
std::atomic<unsigned> g_seconds{0};

// The exit code a shell gives a process a signal ended.
[[noreturn]] void EndAtOnce(int signal)
{
    _exit(128 + signal);
}

void OnDeadline(int)
{
    EndAtOnce(g_firstSignal.load());
}

// Only async-signal-safe calls in here.
void OnTerminationSignal(int signal, siginfo_t* info, void* context)
{
    int none = 0;
    // Only the first signal is recorded; any later one ends at once, e.g. SIGTERM (15) gives exit
    // code 143.
    if (!g_firstSignal.compare_exchange_strong(none, signal))
        EndAtOnce(signal);
    struct sigaction deadline = {};
    deadline.sa_handler = OnDeadline;
    sigemptyset(&deadline.sa_mask);
    sigaction(SIGALRM, &deadline, nullptr);
    // With seconds 0, alarm only cancels a pending alarm, so no deadline is set.
    alarm(g_seconds.load());
    const struct sigaction& previous = g_previous[signal];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
        EndAtOnce(signal);
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    }
}

} // namespace

void ArmTerminationDeadline(std::initializer_list<int> signals, unsigned seconds)
{
    g_seconds = seconds;
    for (int signal : signals) {
        if (signal <= 0 || signal >= NSIG)
            continue;
        struct sigaction wrapper = {};
        wrapper.sa_sigaction = OnTerminationSignal;
        wrapper.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&wrapper.sa_mask);
        struct sigaction previous = {};
        // A signal already wrapped is skipped, so arming twice never saves the wrapper as its own
        // previous action.
        if (sigaction(signal, nullptr, &previous) != 0 ||
            ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction == OnTerminationSignal))
            continue;
        g_previous[signal] = previous;
        sigaction(signal, &wrapper, nullptr);
    }
}

} // namespace platform
