#pragma once
// A TCP port on 127.0.0.1 that accepts every connection and closes it at
// once, counting them: it witnesses how often a client tried to connect,
// and each try fails fast, as at a server that goes away.

#include <atomic>
#include <thread>

namespace testsupport {

class ClosingListener {
public:
    // Throws std::runtime_error when it cannot listen.
    ClosingListener();
    ~ClosingListener();
    ClosingListener(const ClosingListener&) = delete;
    ClosingListener& operator=(const ClosingListener&) = delete;

    int Port() const { return m_port; }
    int Accepted() const { return m_accepted.load(); }

private:
    void Loop();

    int m_fd = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

} // namespace testsupport
