/*
 * Puts a time and cancel limit on a session's connect by watching from a second thread and
 * shutting the connection's socket down. Install registers a connect callback whose record carries
 * the guard; when libldap connects, OnConnected switches the network time-out off for the
 * handshake and keeps a duplicate of the socket. Run resets the shared state, starts the watcher,
 * runs connect on the calling thread, then marks it done, closes the duplicate, joins the watcher
 * and restores the saved time-out. m_lock guards every field the two threads share.
 */
#include <ldap.h>

#include "ldap/HandshakeGuard.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <thread>

namespace arbldap {

namespace {

// How often the watcher looks at a cancel flag, which nothing signals.
constexpr std::chrono::milliseconds kCancelLook{20};

int ConnectionMade(LDAP* session, Sockbuf* sb, LDAPURLDesc*, struct sockaddr*, struct ldap_conncb* callback)
{
    ber_socket_t fd = -1;
    ber_sockbuf_ctrl(sb, LBER_SB_OPT_GET_FD, &fd);
    static_cast<HandshakeGuard*>(callback->lc_arg)->OnConnected(session, fd);
    return 0;
}

void ConnectionClosed(LDAP*, Sockbuf*, struct ldap_conncb*) {}

} // namespace

// libldap keeps a pointer to it for the session's life.
struct HandshakeGuard::Callback {
    ldap_conncb record;
};

HandshakeGuard::HandshakeGuard()
    : m_callback(std::make_unique<Callback>(Callback{ldap_conncb{ConnectionMade, ConnectionClosed, this}}))
{
}

HandshakeGuard::~HandshakeGuard() = default;

bool HandshakeGuard::Install(LDAP* session)
{
    return session && ldap_set_option(session, LDAP_OPT_CONNECT_CB, &m_callback->record) == LDAP_OPT_SUCCESS;
}

void HandshakeGuard::OnConnected(LDAP* session, int fd)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_guarding || fd < 0)
        return;
    // The handshake waits in the socket's reads, which a shutdown ends.
    timeval forever{-1, 0};
    ldap_set_option(session, LDAP_OPT_NETWORK_TIMEOUT, &forever);
    if (m_socket < 0)
        m_socket = dup(fd);
    // The watcher may already have decided to stop before the socket existed; stopping here makes
    // that decision reach the connection.
    if (m_end != End::Finished)
        StopLocked();
}

void HandshakeGuard::StopLocked()
{
    if (m_socket >= 0)
        shutdown(m_socket, SHUT_RDWR);
}

HandshakeGuard::End HandshakeGuard::Run(LDAP* session, std::chrono::steady_clock::duration limit,
                                        const std::atomic<bool>* cancelled, const std::function<void()>& connect)
{
    using Clock = std::chrono::steady_clock;
    timeval* saved = nullptr;
    ldap_get_option(session, LDAP_OPT_NETWORK_TIMEOUT, &saved);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_guarding = true;
        m_connectDone = false;
        m_end = End::Finished;
        m_socket = -1;
    }
    const Clock::time_point start = Clock::now();
    // Saturates instead of overflowing, so a limit such as duration::max() means no deadline.
    const Clock::time_point deadline =
        limit >= Clock::time_point::max() - start ? Clock::time_point::max() : start + limit;
    std::thread watcher([this, deadline, cancelled] {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_connectDone) {
            if (m_end == End::Finished) {
                if (cancelled && cancelled->load())
                    m_end = End::Cancelled;
                else if (Clock::now() >= deadline)
                    m_end = End::TimedOut;
                if (m_end != End::Finished)
                    StopLocked();
            }
            Clock::time_point wake = Clock::now() + kCancelLook;
            // Without a cancel flag there is nothing to look at before the deadline.
            if (!cancelled)
                wake = deadline;
            m_changed.wait_until(lock, std::min(wake, deadline), [this] { return m_connectDone; });
            // Once an end is decided the socket is shut, so only the return of connect is awaited.
            if (m_end != End::Finished && !m_connectDone)
                m_changed.wait(lock, [this] { return m_connectDone; });
        }
    });
    std::exception_ptr failure;
    try {
        // An exception is held until the watcher is joined, since destroying a joinable
        // std::thread terminates the process.
        connect();
    } catch (...) {
        failure = std::current_exception();
    }
    End end;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_connectDone = true;
        m_guarding = false;
        end = m_end;
        if (m_socket >= 0)
            close(m_socket);
        m_socket = -1;
    }
    m_changed.notify_all();
    watcher.join();
    // Puts back the time-out read at the start and frees the copy ldap_get_option returned.
    if (saved) {
        ldap_set_option(session, LDAP_OPT_NETWORK_TIMEOUT, saved);
        ldap_memfree(saved);
    }
    if (failure)
        std::rethrow_exception(failure);
    return end;
}

} // namespace arbldap
