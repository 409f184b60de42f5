#pragma once
// A busy machine for as long as the object lives: busy loops in child
// processes, as many per core as asked. The children end with the object,
// which waits for each.

#include <algorithm>
#include <csignal>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class BusyCores {
public:
    explicit BusyCores(unsigned perCore = 1)
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores * perCore; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // A test that aborts leaves no busy loop behind.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                // Nothing but the loop in the child: no exit handlers, no toolkit.
                volatile unsigned long spin = 0;
                for (;;)
                    ++spin;
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
    }
    ~BusyCores()
    {
        for (pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (pid_t pid : m_children)
            waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<pid_t> m_children;
};

} // namespace testsupport
