// Runs every mode of the project's hostile LDAP server for many rounds
// through the session layer: each round sends two one-level searches on one
// session (size limit 1000, no time limit) and reads them on two threads at
// once. Each mode runs in a child process of its own, so that an abort is
// counted, not suffered, and its server in another process again, so that
// the CPU counted is the client's alone (a server flooding its client, or
// making a 50 MB entry, is not the client's work).
//
// Per mode it prints the rounds run, the aborts (the child ended by a
// signal), the spins (a read that outlived its bound and was cancelled, or
// a round whose process CPU exceeded 10 % of its wall time while its reads
// only waited: longer than 200 ms), the process CPU over one second after
// the last round (a read left spinning shows there), the codes the reads
// ended with, and the resident memory before the first and after the last
// round, with the peak, and the longest read.
//
//   bench_hostile_rounds [rounds] [mode...]
//
// rounds defaults to 1000; modes are given by number (the order of
// HostileServer::Mode), all of them by default. The network time-out is
// 100 ms, so that a stalled read ends after it.

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/StringList.h"
#include "ldap/LDAPConnection.h"
#include "ldap/LDAPException.h"
#include "ldap/LDAPResultQueue.h"
#include "platform/BrokenPipe.h"
#include "tests/support/HostileServer.h"
#include "tests/support/ProcessCpuTime.h"

using namespace arbldap;
using testsupport::HostileServer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

const char* const kModeNames[] = {
    "NoticeOfDisconnection", "NoticeToTwoReaders", "StopMidMessage",   "GarbageThenClose",
    "GarbageKeptOpen",       "HugeMessage",        "IgnoresSizeLimit", "IgnoresAbandon",
    "ManyAttributes",        "LargeValue",         "ManyReferences",   "IntermediateFlood"};
static_assert(sizeof kModeNames / sizeof kModeNames[0] ==
                  static_cast<size_t>(HostileServer::Mode::IntermediateFlood) + 1,
              "a name for every mode");
constexpr int kModes = sizeof kModeNames / sizeof kModeNames[0];
// Far above what any mode's read needs when nothing is wrong.
constexpr auto kReadBound = 15s;

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// A hostile server in a process of its own, for as long as this lives (or
// the process that made it).
class ServerProcess {
public:
    explicit ServerProcess(HostileServer::Mode mode)
    {
        int portPipe[2];
        int lifeline[2];
        if (pipe2(portPipe, O_CLOEXEC) != 0 || pipe2(lifeline, O_CLOEXEC) != 0) {
            std::perror("pipe");
            std::exit(2);
        }
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(portPipe[0]);
            close(lifeline[1]);
            HostileServer server(mode);
            const int port = server.Port();
            (void)!write(portPipe[1], &port, sizeof port);
            char end;
            while (read(lifeline[0], &end, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        close(portPipe[1]);
        close(lifeline[0]);
        m_lifeline = lifeline[1];
        if (read(portPipe[0], &m_port, sizeof m_port) != sizeof m_port) {
            std::fprintf(stderr, "the server did not start\n");
            std::exit(2);
        }
        close(portPipe[0]);
    }
    ~ServerProcess()
    {
        close(m_lifeline);
        waitpid(m_pid, nullptr, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    int m_lifeline = -1;
};

struct Read {
    int code = 0; // -1: cancelled at its bound
    bool hung = false;
    Clock::duration took{};
};

Read ReadToTheEnd(LDAPResultQueue& queue)
{
    Read read;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    // Asleep until the read ends or outlives its bound: it adds no CPU.
    std::thread guard([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (!ended.wait_for(hold, kReadBound, [&] { return done; })) {
            read.hung = true;
            queue.Cancel();
        }
    });
    const Clock::time_point start = Clock::now();
    try {
        while (std::unique_ptr<LDAPResponse> response = queue.GetNextResponse()) {
            if (response->GetMessageType() == kLDAPSearchEntry)
                continue;
            if (auto result = dynamic_cast<LDAPResultResponse*>(response.get()))
                read.code = result->GetResultCode();
            break;
        }
    } catch (const LDAPException& e) {
        read.code = e.GetResultCode();
    } catch (const CBreakException&) {
        read.code = -1;
    }
    read.took = Clock::now() - start;
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    ended.notify_one();
    guard.join();
    return read;
}

// The child's work: the rounds of one mode; prints its figures.
int RunMode(int mode, int rounds)
{
    SetLDAPNetworkTimeout(100ms);
    ServerProcess server(static_cast<HostileServer::Mode>(mode));
    LDAPConnectionPtr connection = LDAPConnection::Create("127.0.0.1", server.Port());
    connection->SetProtocolVersion(3);
    LDAPOperationOptions options;
    options.SetSizeLimit(1000);
    const long residentBefore = ResidentKiB();
    std::map<int, int> codes;
    int spins = 0;
    Clock::duration longest{};
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        const auto cpuStart = testsupport::ProcessCpuTime();
        const Clock::time_point roundStart = Clock::now();
        Read reads[2];
        try {
            std::unique_ptr<LDAPResultQueue> first =
                connection->Search("o=hostile", 1, "", StringList(), false, &options);
            std::unique_ptr<LDAPResultQueue> second =
                connection->Search("o=hostile", 1, "", StringList(), false, &options);
            std::thread beside([&] { reads[1] = ReadToTheEnd(*second); });
            reads[0] = ReadToTheEnd(*first);
            beside.join();
        } catch (const LDAPException& e) {
            reads[0].code = reads[1].code = e.GetResultCode(); // not sent
        }
        const auto wall = Clock::now() - roundStart;
        const auto cpu = testsupport::ProcessCpuTime() - cpuStart;
        const bool waited = mode == static_cast<int>(HostileServer::Mode::StopMidMessage) ||
                            mode == static_cast<int>(HostileServer::Mode::GarbageKeptOpen);
        if (reads[0].hung || reads[1].hung || (waited && wall > 200ms && cpu * 10 > wall))
            ++spins;
        longest = std::max({longest, reads[0].took, reads[1].took});
        ++codes[reads[0].code];
        ++codes[reads[1].code];
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto idleCpuStart = testsupport::ProcessCpuTime();
    std::this_thread::sleep_for(1s);
    const double idleCpu = std::chrono::duration<double>(testsupport::ProcessCpuTime() - idleCpuStart).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::string codeText;
    for (const auto& [code, count] : codes)
        codeText += " " + std::to_string(code) + "x" + std::to_string(count);
    std::printf("%-22s rounds %d in %.1f s, spins %d, CPU after %.1f %%, codes%s, RSS %ld -> %ld KiB (peak %ld), "
                "longest read %.2f s\n",
                kModeNames[mode], rounds, seconds, spins, idleCpu * 100, codeText.c_str(), residentBefore,
                ResidentKiB(), usage.ru_maxrss, std::chrono::duration<double>(longest).count());
    std::fflush(stdout);
    return spins == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    platform::IgnoreBrokenPipe();
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::vector<int> modes;
    for (int i = 2; i < argc; ++i)
        modes.push_back(std::atoi(argv[i]));
    if (modes.empty())
        for (int i = 0; i < kModes; ++i)
            modes.push_back(i);
    int aborts = 0;
    for (int mode : modes) {
        if (mode < 0 || mode >= kModes)
            continue;
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0)
            _exit(RunMode(mode, rounds));
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) {
            ++aborts;
            std::printf("%-22s ended by signal %d\n", kModeNames[mode], WTERMSIG(status));
        }
    }
    std::printf("aborts %d\n", aborts);
    return aborts == 0 ? 0 : 1;
}
