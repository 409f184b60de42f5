/*
 * Runs a loopback TCP listener on its own thread that accepts each connection, counts it and
 * closes it at once. The destructor wakes the thread through a pipe and joins it before closing
 * any descriptor.
 */
#include "tests/support/ClosingListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

ClosingListener::ClosingListener()
{
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port 0 in a zeroed address lets the kernel pick a free port, which getsockname then reads
    // back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(m_fd, 128) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || pipe2(m_wake, O_CLOEXEC) != 0) {
        if (m_fd >= 0)
            close(m_fd);
        throw std::runtime_error("cannot listen");
    }
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Loop(); });
}

ClosingListener::~ClosingListener()
{
    (void)!write(m_wake[1], "x", 1);
    m_thread.join();
    close(m_fd);
    close(m_wake[0]);
    close(m_wake[1]);
}

void ClosingListener::Loop()
{
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (poll(fds, 2, -1) < 0)
            continue;
        // The wake pipe is checked before accepting, so connections still pending at shutdown are
        // not counted.
        if (fds[1].revents)
            return;
        const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_accepted;
        close(fd);
    }
}

} // namespace testsupport
