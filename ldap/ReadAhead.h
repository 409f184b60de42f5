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

// The longest message a session reads: a longer one is refused as soon as
// its length is read. Far above the largest value a person keeps in a
// directory (a photo, a document of some 50 MB).
constexpr long kLDAPMaxIncomingBytes = 64L << 20;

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
    // buffer, refuses a message longer than kLDAPMaxIncomingBytes, and never
    // blocks in a read for long (the library waits on the socket instead,
    // within its caller's time-out). Set once per session, before it
    // connects; this outlives it.
    bool Install(LDAP* session);
    // Whether nothing waits in the buffer; false while that is unknown
    // (no connection, or one read without the buffer).
    bool BufferIsEmpty() const { return m_counted.load(std::memory_order_acquire) && m_in.load() == m_out.load(); }
    // Changes each time the session's connection opens or closes: a request
    // sent under another number was sent on a connection that is gone.
    uint64_t Generation() const { return m_generation.load(); }
    // How long nothing has arrived while the library holds part of a
    // message (zero when it holds none).
    std::chrono::steady_clock::duration StalledMidMessage() const;
    // The bytes the library has taken from the session's connections so
    // far: it changes whenever a read took something in.
    uint64_t Delivered() const { return m_delivered.load(); }
    // Lets the session take in at most one read of its socket until
    // ReadsUnbounded: past it, the library finds nothing more there. The
    // library goes on reading while its buffer holds part of a message,
    // however long the server keeps sending; a reader that asks for another
    // request's answers would otherwise read the whole stream in one call.
    void ReadOnceMore() { m_socketReadsLeft = 1; }
    void ReadsUnbounded() { m_socketReadsLeft = -1; }

private:
    friend struct ReadCountLayers;
    struct Callback;
    std::unique_ptr<Callback> m_callback;
    std::atomic<bool> m_counted{false};
    std::atomic<uint64_t> m_in{0};
    std::atomic<uint64_t> m_out{0};
    std::atomic<uint64_t> m_generation{0};
    std::atomic<uint64_t> m_delivered{0};
    std::atomic<int> m_socketReadsLeft{-1}; // negative: no bound
    // Steady-clock ticks of the last bytes read; 0 while no message is part read.
    std::atomic<int64_t> m_midMessageSince{0};
    struct Framing;
    std::unique_ptr<Framing> m_framing;
};


// Whether the session's current connection reads through the buffer.
bool SessionReadsAreBuffered(LDAP* session);

// Waits on the session's socket until a buffer's worth of answers has
// arrived there, or at most limit: at once when they are there already. The
// socket wakes no one for less meanwhile, so a server that writes one answer
// at a time is not paced by a reader woken for each.
void WaitForGulp(LDAP* session, std::chrono::microseconds limit);

} // namespace arbldap
