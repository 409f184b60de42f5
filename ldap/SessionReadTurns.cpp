/*
 * Serves readers in ticket order and tells waiting readers when a turn moved something. lock takes
 * the next ticket and sleeps until m_serving reaches it; unlock advances m_serving. Moved bumps
 * m_moves and wakes both kinds of waiter: m_news for those on the condition variable, the eventfd
 * for the one reader whose ppoll watches the socket.
 */
#include "ldap/SessionReadTurns.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace arbldap {

// Non-blocking, so the drain in WaitForNews returns at once when nothing was written; if creation
// fails it stays -1 and the watcher polls the socket alone.
SessionReadTurns::SessionReadTurns() : m_newsEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SessionReadTurns::~SessionReadTurns()
{
    if (m_newsEvent >= 0)
        close(m_newsEvent);
}

void SessionReadTurns::lock()
{
    std::unique_lock<std::mutex> hold(m_lock);
    const uint64_t ticket = m_nextTicket++;
    m_turnChanged.wait(hold, [&] { return m_serving == ticket; });
}

void SessionReadTurns::unlock()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_serving;
    }
    // All are woken because each waits for its own ticket; one woken alone might not hold the
    // next.
    m_turnChanged.notify_all();
}

bool SessionReadTurns::OthersWaiting() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The holder's ticket counts as one: serving 3 and next 5 leave ticket 4 waiting.
    return m_nextTicket - m_serving > 1;
}

void SessionReadTurns::Moved()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_moves;
        // Written under the lock, so no count arrives after the watcher has cleared the flag and
        // drained the event.
        if (m_socketWatched && m_newsEvent >= 0) {
            const uint64_t one = 1;
            (void)!write(m_newsEvent, &one, sizeof one);
        }
    }
    m_news.notify_all();
}

uint64_t SessionReadTurns::Moves() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_moves;
}

SessionReadTurns::Woken SessionReadTurns::WaitForNews(int socket, uint64_t seen,
                                                      std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        if (m_moves != seen)
            return Woken::News;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return Woken::Deadline;
        if (socket < 0 || m_socketWatched) {
            // The watcher's news, or its end, wakes this one.
            m_news.wait_until(hold, deadline);
            continue;
        }
        m_socketWatched = true;
        hold.unlock();
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
        const timespec limit{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        pollfd watched[2] = {{socket, POLLIN, 0}, {m_newsEvent, POLLIN, 0}};
        const int ready = ppoll(watched, m_newsEvent >= 0 ? 2 : 1, &limit, nullptr);
        hold.lock();
        // Cleared and drained together under the lock, so a later watcher never takes an old count
        // for news.
        m_socketWatched = false;
        uint64_t drained = 0;
        if (m_newsEvent >= 0)
            (void)!read(m_newsEvent, &drained, sizeof drained);
        hold.unlock();
        // Whoever waits for news may watch the socket now, or read what came.
        m_news.notify_all();
        if (ready > 0 && watched[0].revents)
            return Woken::Socket;
        hold.lock();
    }
}

} // namespace arbldap
