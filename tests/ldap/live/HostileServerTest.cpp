// Servers that break the protocol: every request ends, soon, with an error,
// without spinning, without swelling, and without aborting the process.

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ldap/LDAPException.h"
#include "ldap/ReadAhead.h"
#include "tests/support/BusyCores.h"
#include "tests/support/ClosingListener.h"
#include "tests/support/HostileServer.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/ProcessCpuTime.h"

using namespace arbldap;
using testsupport::HostileServer;

namespace live {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const auto kNetworkTimeout = 1s;
// Far above every bound below, far below a wait for ever.
const auto kGuard = 20s;

template <typename Duration>
long long Ms(Duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

struct Outcome {
    int code = 0; // 0: a response; -1: the guard had to cancel
    Clock::duration took{};
    std::chrono::nanoseconds cpu{};
};

// Reads the queue until its final result or an error.
Outcome ReadToTheEnd(LDAPResultQueue& queue, size_t* entries = nullptr)
{
    Outcome outcome;
    const Clock::time_point start = Clock::now();
    // The reading thread's own CPU: the server flooding from this process
    // does not count, a read that spins does.
    const auto cpuStart = testsupport::ThreadCpuTime();
    Watchdog guard(queue, kGuard);
    try {
        while (std::unique_ptr<LDAPResponse> response = queue.GetNextResponse()) {
            if (response->GetMessageType() == kLDAPSearchEntry) {
                if (entries)
                    ++*entries;
                continue;
            }
            if (auto result = dynamic_cast<LDAPResultResponse*>(response.get()))
                outcome.code = result->GetResultCode();
            break;
        }
    } catch (const LDAPException& e) {
        outcome.code = e.GetResultCode();
    } catch (const CBreakException&) {
        outcome.code = -1;
    }
    outcome.took = Clock::now() - start;
    outcome.cpu = testsupport::ThreadCpuTime() - cpuStart;
    return outcome;
}

std::unique_ptr<LDAPResultQueue> SearchUnder(LDAPConnection& connection, const LDAPOperationOptions& options)
{
    return connection.Search("o=hostile", 1, "", StringList(), false, &options);
}

LDAPOperationOptions WithTimeLimit(int seconds)
{
    LDAPOperationOptions options;
    options.SetTimeLimit(seconds);
    return options;
}

// The notice closes the connection under every request waiting on it: each
// ends with "server down", and the next one connects again.
TEST(HostileServer, ANoticeOfDisconnectionEndsEveryRequestOnTheSession)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    HostileServer server(HostileServer::Mode::NoticeOfDisconnection);
    LDAPConnectionPtr connection = Open(server.Port());
    const LDAPOperationOptions options = WithTimeLimit(5);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto first = SearchUnder(*connection, options);
        auto second = SearchUnder(*connection, options);
        for (LDAPResultQueue* queue : {first.get(), second.get()}) {
            const Outcome outcome = ReadToTheEnd(*queue);
            EXPECT_EQ(outcome.code, kLDAPServerDown);
            EXPECT_LT(Ms(outcome.took), Ms(2s));
        }
    }
    // Queues dropped unread after the notice send nothing on the dead session.
    auto unread = SearchUnder(*connection, options);
    auto read = SearchUnder(*connection, options);
    EXPECT_EQ(ReadToTheEnd(*read).code, kLDAPServerDown);
    unread.reset();
    EXPECT_GE(server.FaultsServed(), 3);
}

// What the second reader of a session does while the first reads.
enum class SecondReader { Reads, DropsItsQueue, IsCancelled };

// Rounds of two searches on one session whose server meets them with its
// fault, the first read here and the second beside it as each case says,
// on a busy machine. A read ends with one of the codes given, within the
// bound; the second one cancelled ends with -1, dropped unread with 0.
void ExpectTwoReadersEndEachRound(HostileServer::Mode mode, int timeLimit, std::set<int> codes, Clock::duration bound,
                                  int rounds = 300)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    HostileServer server(mode);
    LDAPConnectionPtr connection = Open(server.Port());
    const LDAPOperationOptions options = WithTimeLimit(timeLimit);
    testsupport::BusyCores busy;
    for (SecondReader second : {SecondReader::Reads, SecondReader::DropsItsQueue, SecondReader::IsCancelled}) {
        SCOPED_TRACE(static_cast<int>(second));
        int failures = 0;
        for (int round = 0; round < rounds && failures < 5; ++round) {
            std::unique_ptr<LDAPResultQueue> queues[2];
            try {
                queues[0] = SearchUnder(*connection, options);
                queues[1] = SearchUnder(*connection, options);
            } catch (const LDAPException& e) {
                ADD_FAILURE() << "round " << round << ": the search was not sent: " << e.GetResultCode();
                ++failures;
                continue;
            }
            Outcome outcomes[2];
            std::thread reader([&] {
                if (second == SecondReader::DropsItsQueue) {
                    queues[1].reset();
                    return;
                }
                if (second == SecondReader::IsCancelled)
                    queues[1]->Cancel();
                outcomes[1] = ReadToTheEnd(*queues[1]);
            });
            outcomes[0] = ReadToTheEnd(*queues[0]);
            reader.join();
            std::set<int> wanted[2] = {codes, second == SecondReader::Reads         ? codes
                                              : second == SecondReader::IsCancelled ? std::set<int>{-1}
                                                                                    : std::set<int>{0}};
            for (int i = 0; i < 2; ++i) {
                // A wait costs next to nothing: a read that spins shows here.
                const bool spun = outcomes[i].cpu >= outcomes[i].took / 10 + 100ms;
                if (!wanted[i].count(outcomes[i].code) || outcomes[i].took >= bound || spun) {
                    ADD_FAILURE() << "round " << round << ": reader " << i << " ended with " << outcomes[i].code
                                  << " after " << Ms(outcomes[i].took) << " ms, " << Ms(outcomes[i].cpu)
                                  << " ms of CPU";
                    ++failures;
                }
            }
        }
    }
    EXPECT_GE(server.FaultsServed(), 3 * rounds);
}

// Two readers of one session meet the notice at once: whichever learns of
// it first, both requests end with "server down", and nothing touches the
// connection the library let go of (the library aborts the process then).
TEST(HostileServer, ANoticeMetByTwoReadersEndsBothEveryRound)
{
    ExpectTwoReadersEndEachRound(HostileServer::Mode::NoticeToTwoReaders, 5, {kLDAPServerDown}, 2s);
}

// Bytes that cannot be decoded on a connection the server keeps open, with
// no time limit: both requests end at once and the connection is closed,
// where a reader used to spin on it without end. A spin shows in each read's
// processor time against its short wait; summed over hundreds of rounds the
// server's own work and the reconnects weigh as much under load.
TEST(HostileServer, GarbageOnAnOpenConnectionEndsBothReadersAtOnce)
{
    ExpectTwoReadersEndEachRound(HostileServer::Mode::GarbageKeptOpen, 0, {kLDAPServerDown, kLDAPDecodingError}, 1s);
}

// A message that stops half way: the time limit and one network time-out
// end it, and without a time limit the network time-out alone.
TEST(HostileServer, AServerThatStopsMidMessageTimesOut)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    HostileServer server(HostileServer::Mode::StopMidMessage);
    struct Case {
        int timeLimit;
        Clock::duration bound;
    };
    for (const Case& c : {Case{1, 1s + kNetworkTimeout}, Case{0, kNetworkTimeout}}) {
        SCOPED_TRACE(c.timeLimit);
        LDAPConnectionPtr connection = Open(server.Port());
        auto queue = SearchUnder(*connection, WithTimeLimit(c.timeLimit));
        const Outcome outcome = ReadToTheEnd(*queue);
        EXPECT_EQ(outcome.code, kLDAPTimeout);
        EXPECT_LT(Ms(outcome.took), Ms(c.bound + 1500ms));
        EXPECT_LT(Ms(outcome.cpu), Ms(1s));
    }
}

TEST(HostileServer, ACancelEndsAReadStuckMidMessageAtOnce)
{
    NetworkTimeoutScope longTimeout(30s);
    HostileServer server(HostileServer::Mode::StopMidMessage);
    LDAPConnectionPtr connection = Open(server.Port());
    auto queue = SearchUnder(*connection, LDAPOperationOptions());
    Clock::time_point cancelled;
    std::thread canceller([&] {
        while (server.FaultsServed() == 0)
            std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(500ms);
        cancelled = Clock::now();
        queue->Cancel();
    });
    const Outcome outcome = ReadToTheEnd(*queue);
    canceller.join();
    EXPECT_EQ(outcome.code, -1);
    EXPECT_LT(Ms(Clock::now() - cancelled), Ms(1s));
}

// Bytes that cannot be decoded, then a close: an error at once, no spinning.
TEST(HostileServer, GarbageAndACloseEndTheRequestAtOnce)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    HostileServer server(HostileServer::Mode::GarbageThenClose);
    for (int timeLimit : {0, 5}) {
        SCOPED_TRACE(timeLimit);
        LDAPConnectionPtr connection = Open(server.Port());
        auto first = SearchUnder(*connection, WithTimeLimit(timeLimit));
        // The server may have closed before the second request goes out:
        // refused at once then, as the server being gone.
        std::unique_ptr<LDAPResultQueue> second;
        try {
            second = SearchUnder(*connection, WithTimeLimit(timeLimit));
        } catch (const LDAPException& refused) {
            EXPECT_TRUE(refused.GetResultCode() == kLDAPServerDown || refused.GetResultCode() == kLDAPDecodingError)
                << refused.GetResultCode();
        }
        for (LDAPResultQueue* queue : {first.get(), second.get()}) {
            if (!queue)
                continue;
            const Outcome outcome = ReadToTheEnd(*queue);
            EXPECT_TRUE(outcome.code == kLDAPServerDown || outcome.code == kLDAPDecodingError) << outcome.code;
            EXPECT_LT(Ms(outcome.took), Ms(1s));
            EXPECT_LT(Ms(outcome.cpu), Ms(500ms));
        }
    }
}

// A message longer than a session takes is refused as soon as its length is
// read, not read into memory.
TEST(HostileServer, AMessageClaiming2GiBIsRefusedUnread)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    HostileServer server(HostileServer::Mode::HugeMessage);
    LDAPConnectionPtr connection = Open(server.Port());
    auto queue = SearchUnder(*connection, LDAPOperationOptions());
    const Outcome outcome = ReadToTheEnd(*queue);
    EXPECT_NE(outcome.code, kLDAPTimeout);
    EXPECT_NE(outcome.code, -1);
    EXPECT_NE(outcome.code, 0);
    EXPECT_LT(server.BytesSent(), kLDAPMaxIncomingBytes);
}

// The bound stays far above a value a person keeps in a directory.
TEST(HostileServer, AnEntryWithA50MBValueStillOpens)
{
    HostileServer server(HostileServer::Mode::LargeValue);
    LDAPConnectionPtr connection = Open(server.Port());
    auto queue = SearchUnder(*connection, LDAPOperationOptions());
    const std::vector<LDAPEntry> entries = Entries(*queue);
    ASSERT_EQ(entries.size(), 1u);
    const LDAPAttributeList& attributes = entries.front().GetAttributes();
    ASSERT_EQ(attributes.GetCount(), 1u);
    const LDAPAttribute& photo = *attributes.begin();
    EXPECT_EQ(photo.GetName(), "jpegPhoto");
    ASSERT_EQ(photo.GetValues().GetCount(), 1u);
    EXPECT_EQ((*photo.GetValues().begin()).size(), HostileServer::kLargeValueBytes);
}

// A server that sends children past the size limit asked for: the queue
// hands out that many and ends with the size-limit result.
TEST(HostileServer, ChildrenPastTheSizeLimitAreNotRead)
{
    HostileServer server(HostileServer::Mode::IgnoresSizeLimit);
    for (int limit : {1000, 1}) {
        SCOPED_TRACE(limit);
        LDAPConnectionPtr connection = Open(server.Port());
        LDAPOperationOptions options;
        options.SetSizeLimit(limit);
        auto queue = SearchUnder(*connection, options);
        size_t entries = 0;
        const Outcome outcome = ReadToTheEnd(*queue, &entries);
        EXPECT_EQ(outcome.code, kLDAPSizeLimitExceeded);
        EXPECT_EQ(entries, static_cast<size_t>(limit));
        EXPECT_LT(Ms(outcome.took), Ms(5s));
    }
}

// Two searches on one session whose server sends children without end
// until each is abandoned, round after round on a busy machine: each reader
// takes its thousand within moments, and the server sees both abandons
// after a few megabytes. A reader waiting for its own answers could hold
// the session for as long as the other search's children kept coming,
// reading them all in: the other reader got a child now and then, and its
// abandon came after hundreds of megabytes the client had to read and keep.
TEST(HostileServer, TwoReadersOfAFloodedSessionEachTakeTheirShareAtOnce)
{
    constexpr int kRounds = 200;
    // Far above the socket buffers a flood may fill before an abandon
    // arrives, far below what a starved reader lets in.
    constexpr uint64_t kMostBytesARound = 64ull << 20;
    HostileServer server(HostileServer::Mode::IgnoresSizeLimit);
    LDAPConnectionPtr connection = Open(server.Port());
    LDAPOperationOptions options;
    options.SetSizeLimit(1000);
    testsupport::BusyCores busy;
    const auto cpuStart = testsupport::ProcessCpuTime();
    int failures = 0;
    for (int round = 0; round < kRounds && failures < 5; ++round) {
        const uint64_t sentBefore = server.BytesSent();
        auto first = SearchUnder(*connection, options);
        auto second = SearchUnder(*connection, options);
        Outcome outcomes[2];
        size_t entries[2] = {0, 0};
        std::thread beside([&] { outcomes[1] = ReadToTheEnd(*second, &entries[1]); });
        outcomes[0] = ReadToTheEnd(*first, &entries[0]);
        beside.join();
        const uint64_t sent = server.BytesSent() - sentBefore;
        for (int i = 0; i < 2; ++i) {
            if (outcomes[i].code != kLDAPSizeLimitExceeded || entries[i] != 1000 || outcomes[i].took >= 10s ||
                sent >= kMostBytesARound) {
                ADD_FAILURE() << "round " << round << ": reader " << i << " ended with " << outcomes[i].code
                              << " after " << entries[i] << " children and " << Ms(outcomes[i].took) << " ms; "
                              << (sent >> 20) << " MB sent";
                ++failures;
            }
        }
    }
    // The in-process server's sending counts here too; a reader spinning
    // while it waits for its turn would add its whole wait.
    EXPECT_LT(Ms(testsupport::ProcessCpuTime() - cpuStart), Ms(kRounds * 150ms * testsupport::kInstrumentedSlowdown));
}

// A search dropped unread while another reader of its session reads its
// children in: its abandon reaches the server, which stops the flood and
// answers the other search.
TEST(HostileServer, ASearchDroppedBesideAReaderStopsItsFlood)
{
    HostileServer server(HostileServer::Mode::IgnoresSizeLimit);
    LDAPConnectionPtr connection = Open(server.Port());
    LDAPOperationOptions options;
    options.SetSizeLimit(1000);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        auto dropped = SearchUnder(*connection, options);
        auto read = SearchUnder(*connection, options);
        Outcome outcome;
        size_t entries = 0;
        std::thread reader([&] { outcome = ReadToTheEnd(*read, &entries); });
        // The reader reads the first search's children in while it waits.
        std::this_thread::sleep_for(100ms);
        dropped.reset();
        reader.join();
        EXPECT_EQ(outcome.code, kLDAPSizeLimitExceeded);
        EXPECT_EQ(entries, 1000u);
        EXPECT_LT(Ms(outcome.took), Ms(5s));
    }
}

// Files of /dev/null, closed at the end.
struct NullFiles {
    std::vector<int> fds;
    ~NullFiles()
    {
        for (int fd : fds)
            close(fd);
    }
    // Opens one on the number fd (free, and the lowest free one but for
    // numbers taken on the way and given back): whether it got it.
    bool Take(int fd)
    {
        std::vector<int> below;
        int got = -1;
        while ((got = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0 && got < fd)
            below.push_back(got);
        for (int other : below)
            close(other);
        if (got >= 0)
            fds.push_back(got);
        return got == fd;
    }
};

// Each read stalls mid-entry and times out, which closes its connection;
// the number of its socket is then taken by a file that is always ready, so
// that the next connection gets another. The library kept watching the
// closed connection's number: every wait woke at once for the file, found
// nothing on its own connection and failed, and the next read ended with
// "server down" instead of waiting for its answer.
TEST(HostileServer, AConnectionOnAnotherSocketNumberWaitsForItsAnswer)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    HostileServer server(HostileServer::Mode::StopMidMessage);
    LDAPConnectionPtr connection = Open(server.Port());
    NullFiles taken;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto queue = SearchUnder(*connection, LDAPOperationOptions());
        const int socket = SessionSocket(*connection);
        ASSERT_GE(socket, 0);
        const Outcome outcome = ReadToTheEnd(*queue);
        EXPECT_EQ(outcome.code, kLDAPTimeout);
        EXPECT_GE(Ms(outcome.took), Ms(kNetworkTimeout));
        EXPECT_LT(Ms(outcome.cpu), Ms(200ms));
        ASSERT_TRUE(taken.Take(socket)) << socket;
    }
}

// A result with a hundred thousand continuation references: a few are
// followed (each a connection to a server that closes at once, so each
// fails and is told), the rest are told in one line, and the search ends
// with its own result.
TEST(HostileServer, AHundredThousandReferencesAreNotAllFollowed)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    testsupport::ClosingListener referred;
    HostileServer server(HostileServer::Mode::ManyReferences);
    server.SetReferencePort(referred.Port());
    LDAPConnectionPtr connection = Open(server.Port());
    LDAPOperationOptions options;
    options.SetChaseReferrals(true);
    LogCapture log;
    auto queue = SearchUnder(*connection, options);
    int references = 0;
    int code = 0;
    const Clock::time_point start = Clock::now();
    {
        Watchdog guard(*queue, kGuard);
        try {
            while (std::unique_ptr<LDAPResponse> response = queue->GetNextResponse()) {
                if (response->GetMessageType() == kLDAPSearchReference) {
                    ++references;
                    continue;
                }
                if (auto result = dynamic_cast<LDAPResultResponse*>(response.get()))
                    code = result->GetResultCode();
                break;
            }
        } catch (const LDAPException& e) {
            code = e.GetResultCode();
        } catch (const CBreakException&) {
            code = -1;
        }
    }
    const auto took = Clock::now() - start;
    EXPECT_EQ(code, 0);
    EXPECT_LT(Ms(took), Ms(10s));
    const int tried = referred.Accepted();
    EXPECT_GT(tried, 0);
    EXPECT_LE(tried, 100);
    // Each one followed failed and came back, with its line in the log.
    EXPECT_EQ(references, tried);
    const std::vector<std::wstring> lines = log.Lines();
    EXPECT_LE(lines.size(), static_cast<size_t>(tried) + 1);
    EXPECT_TRUE(
        log.Contains(std::to_wstring(HostileServer::kManyReferences - tried) + L" more references were not followed"))
        << (lines.empty() ? std::wstring() : lines.back());
}

// Intermediate responses without end and never a result, which no request
// of ours asks for: the request ends at once with a protocol error, and not
// as its final result. The connection is closed, which ends the flood and
// the request beside it (server down), and the session's next request
// connects again.
TEST(HostileServer, AFloodOfIntermediateResponsesEndsTheRequestWithoutSpinning)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    HostileServer server(HostileServer::Mode::IntermediateFlood);
    LDAPConnectionPtr connection = Open(server.Port());
    for (int timeLimit : {0, 5}) {
        SCOPED_TRACE(timeLimit);
        auto first = SearchUnder(*connection, WithTimeLimit(timeLimit));
        auto second = SearchUnder(*connection, WithTimeLimit(timeLimit));
        // The server answers one request at a time: the first meets the flood.
        for (auto [queue, code] : {std::pair{first.get(), 2}, std::pair{second.get(), kLDAPServerDown}}) {
            const Outcome outcome = ReadToTheEnd(*queue);
            EXPECT_EQ(outcome.code, code);
            EXPECT_LT(Ms(outcome.took), Ms(1s));
            EXPECT_LT(Ms(outcome.cpu), Ms(200ms));
            EXPECT_EQ(queue->GetNextResponse(), nullptr);
        }
    }
    const auto cpuStart = testsupport::ProcessCpuTime();
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Drain(*connection->Search("", 0, "", StringList(), false)),
              (std::vector<std::string>{"entry ", "result 0"}));
    EXPECT_LT(Ms(Clock::now() - start), Ms(1s));
    EXPECT_LT(Ms(testsupport::ProcessCpuTime() - cpuStart), Ms(200ms));
    const uint64_t sent = server.BytesSent();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server.BytesSent(), sent);
    EXPECT_EQ(server.FaultsServed(), 2);
}

// Rounds of two readers on a session whose server floods each search with
// intermediate responses: both end at once every round. A server that
// stops at an abandon may still stop for good on a connection it has
// flooded long enough (this one does past kMostBytesSent); a session that
// kept the connection after the protocol error waited there for ever once
// it fell silent.
TEST(HostileServer, IntermediateResponsesMetByTwoReadersEndBothEveryRound)
{
    ExpectTwoReadersEndEachRound(HostileServer::Mode::IntermediateFlood, 0, {2, kLDAPServerDown}, 2s, 150);
}

// Two readers of a session whose server sends a 50 MB entry, with a network
// time-out so short that a read stalls mid-entry and times out: the session's
// next request connects again and is answered. The library used to keep the
// closed connection, reading the rest of the entry nobody asked for any
// more, and every later request failed with "server down".
TEST(HostileServer, ARequestAfterAReadTimedOutMidEntryConnectsAgain)
{
    HostileServer server(HostileServer::Mode::LargeValue);
    LDAPConnectionPtr connection = Open(server.Port());
    // A busy machine stalls a read for longer than the time-out while the
    // rest of the entry is still coming.
    testsupport::BusyCores busy;
    NetworkTimeoutScope stallsAtOnce(1ms);
    int timedOut = 0;
    for (int round = 0; round < 40 && timedOut == 0; ++round) {
        SCOPED_TRACE(round);
        Outcome outcomes[2];
        {
            auto first = SearchUnder(*connection, LDAPOperationOptions());
            auto second = SearchUnder(*connection, LDAPOperationOptions());
            std::thread beside([&] { outcomes[1] = ReadToTheEnd(*second); });
            outcomes[0] = ReadToTheEnd(*first);
            beside.join();
        }
        for (const Outcome& outcome : outcomes)
            EXPECT_TRUE(outcome.code == 0 || outcome.code == kLDAPTimeout || outcome.code == kLDAPServerDown)
                << outcome.code;
        if (outcomes[0].code != kLDAPTimeout && outcomes[1].code != kLDAPTimeout)
            continue;
        ++timedOut;
        const Clock::time_point start = Clock::now();
        try {
            EXPECT_EQ(Drain(*connection->Search("", 0, "", StringList(), false)),
                      (std::vector<std::string>{"entry ", "result 0"}));
        } catch (const LDAPException& e) {
            ADD_FAILURE() << "the request after the time-out was not sent: " << e.GetResultCode();
        }
        EXPECT_LT(Ms(Clock::now() - start), Ms(2s));
    }
    if (timedOut == 0)
        GTEST_SKIP() << "no read stalled on this machine in 40 rounds";
}

// A server that ignores the size limit and then the abandon as well, and
// sends the children on for ever, answering nothing behind them: the next
// read on the session starts clean, on a new connection. The children are
// read without a time limit, so their pace is no matter; the next read has
// one, which only a read left behind the children would meet.
TEST(HostileServer, AReadAfterAnIgnoredAbandonStartsClean)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    HostileServer server(HostileServer::Mode::IgnoresAbandonForever);
    LDAPConnectionPtr connection = Open(server.Port());
    LDAPOperationOptions options;
    options.SetSizeLimit(1000);
    const LDAPOperationOptions next = WithTimeLimit(5);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto children = SearchUnder(*connection, options);
        size_t entries = 0;
        EXPECT_EQ(ReadToTheEnd(*children, &entries).code, kLDAPSizeLimitExceeded);
        EXPECT_EQ(entries, 1000u);
        auto entry = connection->Search("o=hostile", 0, "", StringList(), false, &next);
        EXPECT_EQ(ReadToTheEnd(*entry, &entries).code, 0);
        EXPECT_EQ(entries, 1001u);
        EXPECT_EQ(server.RequestsLeftBehind(), 0);
    }
}

// A read sent behind such children, on the same connection, would wait
// there for ever: once the children meet the size limit, it goes out again
// on a new connection and is answered, whether its reader waits meanwhile
// or comes to it afterwards. Its time limit is only met without that.
TEST(HostileServer, AReadWaitingBehindChildrenWhoseAbandonIsIgnoredIsAnsweredOnANewConnection)
{
    NetworkTimeoutScope shortTimeout(kNetworkTimeout);
    enum class Reader { AfterTheChildren, BesideThem };
    for (Reader reader : {Reader::AfterTheChildren, Reader::BesideThem}) {
        SCOPED_TRACE(reader == Reader::BesideThem ? "a reader beside the children" : "a reader after them");
        // The server sees the read behind the children unless its first
        // sends filled the connection before the read came: then again.
        bool wentBehind = false;
        for (int attempt = 0; attempt < 5 && !wentBehind; ++attempt) {
            HostileServer server(HostileServer::Mode::IgnoresAbandonForever);
            LDAPConnectionPtr connection = Open(server.Port());
            LDAPOperationOptions options;
            options.SetSizeLimit(1000);
            const LDAPOperationOptions behindOptions = WithTimeLimit(10);
            auto children = SearchUnder(*connection, options);
            auto behind = connection->Search("o=hostile", 0, "", StringList(), false, &behindOptions);
            Outcome behindOutcome;
            size_t behindEntries = 0;
            std::thread beside;
            if (reader == Reader::BesideThem)
                beside = std::thread([&] { behindOutcome = ReadToTheEnd(*behind, &behindEntries); });
            size_t entries = 0;
            EXPECT_EQ(ReadToTheEnd(*children, &entries).code, kLDAPSizeLimitExceeded);
            EXPECT_EQ(entries, 1000u);
            if (beside.joinable())
                beside.join();
            else
                behindOutcome = ReadToTheEnd(*behind, &behindEntries);
            wentBehind = server.RequestsLeftBehind() == 1;
            EXPECT_EQ(behindOutcome.code, 0);
            EXPECT_EQ(behindEntries, 1u);
            EXPECT_LT(Ms(behindOutcome.took), Ms(5s));
            // And the session goes on there.
            auto next = connection->Search("o=hostile", 0, "", StringList(), false, &behindOptions);
            EXPECT_EQ(ReadToTheEnd(*next).code, 0);
            EXPECT_EQ(connection->GetWaitingRequests(), 0);
        }
        EXPECT_TRUE(wentBehind) << "the read never went out behind the children";
    }
}

} // namespace
} // namespace live
