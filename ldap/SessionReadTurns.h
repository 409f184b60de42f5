#pragma once
// The readers of one session take turns at the library. A turn is one look
// that never waits inside the library: a message handed out, or what has
// come read in for the requests it answers. Turns are granted in the order
// they were asked for. A reader with nothing to do waits outside the library, for its
// socket or for another reader's turn that read something in.
//
// A reader that waited inside the library held every other reader of the
// session for its whole wait, reading their answers in for them all the
// while: on a session a server floods, a second reader got one answer per
// wait, and the answers it did not get piled up in memory.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace arbldap {

class SessionReadTurns {
public:
    SessionReadTurns() = default;
    SessionReadTurns(const SessionReadTurns&) = delete;
    SessionReadTurns& operator=(const SessionReadTurns&) = delete;

    // A turn, in the order asked (for std::lock_guard). Not recursive.
    void lock();
    void unlock();

    // Said during a turn that read something in or handed something out;
    // wakes the readers waiting for news.
    void Moved();
    // How many turns have moved something; read during a turn, it is what
    // WaitForNews compares with.
    uint64_t Moves() const;

    // Outside a turn: waits until a turn has moved something since seen, or
    // socket (when not negative) has something to read, or until deadline.
    // One reader at a time waits on the socket; the others wait for its news.
    void WaitForNews(int socket, uint64_t seen, std::chrono::steady_clock::time_point deadline);

private:
    mutable std::mutex m_lock;
    std::condition_variable m_turnChanged;
    uint64_t m_nextTicket = 0;
    uint64_t m_serving = 0;
    std::condition_variable m_news;
    uint64_t m_moves = 0;
    bool m_socketWatched = false;
};

} // namespace arbldap
