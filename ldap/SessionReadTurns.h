#pragma once
// The readers of one session take turns at the library, in the order they
// ask. While several requests share the session, a turn is one look that
// does not wait inside the library: it hands out a message, or reads in one
// of what has come, for whichever request it answers. A reader left with
// nothing waits outside the library, for its socket or for another reader's
// turn that moved something.
//
// A reader that waited inside the library held every other reader of the
// session off for its whole wait, reading their answers in for them all
// the while: on a session a server floods, the other reader got one answer
// per wait, and the answers it had not taken piled up in memory.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace arbldap {

class SessionReadTurns {
public:
    SessionReadTurns();
    ~SessionReadTurns();
    SessionReadTurns(const SessionReadTurns&) = delete;
    SessionReadTurns& operator=(const SessionReadTurns&) = delete;

    // A turn, in the order asked (for std::lock_guard). Not recursive.
    void lock();
    void unlock();
    // Whether a reader waits for a turn now.
    bool OthersWaiting() const;

    // Said during a turn that read something in or handed something out;
    // wakes the readers waiting for news.
    void Moved();
    // How many turns have moved something; read during a turn, it is what
    // WaitForNews compares with.
    uint64_t Moves() const;

    enum class Woken { News, Socket, Deadline };
    // Outside a turn: waits until a turn has moved something since seen,
    // socket (when not negative) has something to read, or deadline. One
    // reader at a time watches the socket; the others wait for its news.
    Woken WaitForNews(int socket, uint64_t seen, std::chrono::steady_clock::time_point deadline);

private:
    mutable std::mutex m_lock;
    std::condition_variable m_turnChanged;
    uint64_t m_nextTicket = 0;
    uint64_t m_serving = 0;
    std::condition_variable m_news;
    uint64_t m_moves = 0;
    bool m_socketWatched = false;
    // Wakes the reader that watches the socket when news comes meanwhile.
    int m_newsEvent = -1;
};

} // namespace arbldap
