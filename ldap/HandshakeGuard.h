#pragma once
// Bounds the TLS handshake libldap makes on a session's new connection.
// libldap (2.5, GnuTLS) spins in the handshake while the session has a
// network time-out, and without one it waits for ever on a server that never
// answers. The guard lets the TCP connect keep the time-out, makes the
// handshake after it a plain blocking wait, and ends that wait when its
// limit is spent or a cancel comes, by shutting the socket down.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

typedef struct ldap LDAP;

namespace arbldap {

class HandshakeGuard {
public:
    HandshakeGuard();
    ~HandshakeGuard();
    HandshakeGuard(const HandshakeGuard&) = delete;
    HandshakeGuard& operator=(const HandshakeGuard&) = delete;

    // Watches every connection the session makes. Set once, before it
    // connects; the guard outlives the session.
    bool Install(LDAP* session);

    enum class End { Finished, TimedOut, Cancelled };
    // Runs connect (a connect of the installed session) for at most limit,
    // or until *cancelled is set (looked at every few milliseconds); says
    // how it ended. The session's network time-out is what it was after.
    End Run(LDAP* session, std::chrono::steady_clock::duration limit, const std::atomic<bool>* cancelled,
            const std::function<void()>& connect);

    // From the session's connect callback: the socket is connected and the
    // handshake comes next.
    void OnConnected(LDAP* session, int fd);

private:
    struct Callback;
    // From the watcher, under m_lock: shuts the connection down once.
    void StopLocked();

    std::unique_ptr<Callback> m_callback;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_guarding = false;
    bool m_connectDone = false;
    End m_end = End::Finished;
    int m_socket = -1; // a duplicate of the connection's socket, ours to close
};

} // namespace arbldap
