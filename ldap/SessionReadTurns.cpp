#include "ldap/SessionReadTurns.h"

#include <poll.h>

#include <climits>

namespace arbldap {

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
    m_turnChanged.notify_all();
}

void SessionReadTurns::Moved()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_moves;
    }
    m_news.notify_all();
}

uint64_t SessionReadTurns::Moves() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_moves;
}

void SessionReadTurns::WaitForNews(int socket, uint64_t seen, std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> hold(m_lock);
    while (m_moves == seen) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return;
        if (socket >= 0 && !m_socketWatched) {
            m_socketWatched = true;
            hold.unlock();
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            pollfd watched{socket, POLLIN, 0};
            poll(&watched, 1, static_cast<int>(std::min<decltype(left)>(left, INT_MAX)));
            hold.lock();
            m_socketWatched = false;
            // Whoever waits for news may watch the socket now, or read what came.
            m_news.notify_all();
            return;
        }
        m_news.wait_until(hold, deadline);
    }
}

} // namespace arbldap
