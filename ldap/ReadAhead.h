#pragma once
// Sessions read the server's answers through a buffer. Without one, libldap
// reads every message with two system calls (its head, then its body) and
// polls the socket before each; a long search is then bound by system calls,
// not by the network or the server. With it, one read takes in whatever has
// arrived and the messages behind it are handed out from memory.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

typedef struct ldap LDAP;

namespace arbldap {

// The buffered reading of one session's connections. What they take into
// the buffer and what they hand on from it is counted beside the buffer, by
// layers of its own, so that whether anything waits in it can be asked from
// any thread without touching the session (the library changes it under its
// own locks).
class SessionReads {
public:
    SessionReads();
    ~SessionReads();
    SessionReads(const SessionReads&) = delete;
    SessionReads& operator=(const SessionReads&) = delete;

    // Every connection the session makes from now on reads through the
    // buffer. Set once per session, before it connects; this outlives it.
    bool Install(LDAP* session);
    // Whether nothing waits in the buffer; false while that is unknown
    // (no connection, or one read without the buffer).
    bool BufferIsEmpty() const { return m_counted.load(std::memory_order_acquire) && m_in.load() == m_out.load(); }

private:
    friend struct ReadCountLayers;
    struct Callback;
    std::unique_ptr<Callback> m_callback;
    std::atomic<bool> m_counted{false};
    std::atomic<uint64_t> m_in{0};
    std::atomic<uint64_t> m_out{0};
};

// Whether the session's current connection reads through the buffer.
bool SessionReadsAreBuffered(LDAP* session);

// Waits on the session's socket until a buffer's worth of answers has
// arrived there, or at most limit: at once when they are there already. The
// socket wakes no one for less meanwhile, so a server that writes one answer
// at a time is not paced by a reader woken for each.
void WaitForGulp(LDAP* session, std::chrono::microseconds limit);

} // namespace arbldap
