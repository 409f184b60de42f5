// The worker base, the running-thread registry and the node job's finish
// work, with jobs that do no LDAP work. The LDAP side is in live/.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

#include "jobs/CLDAPOperationThread.h"
#include "tests/support/HeadlessProgressDlg.h"
#include "tests/jobs/JobTestSupport.h"

using namespace arbldap;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using jobtest::FunctionJob;
using jobtest::JobUi;
using jobtest::LogLines;
using jobtest::NodeJob;
using jobtest::TestNode;

// Log-text fragments that the tests count with LogLines::CountContaining. kGaveUp marks a cancel
// that stopped waiting for a safe point. kUnexpected marks a job that ended on an exception
// outside the LDAP and break types.
const wchar_t kGaveUp[] = L"reached no safe point";
const wchar_t kUnexpected[] = L"unexpected failure";

// Shortens the cancel's wait for a safe point for one test.
class SafePointLimit {
public:
    // Keeps the limit that SetSafePointWaitLimit returns as the one to put back, so the destructor
    // restores it even when an assertion ends the test early.
    explicit SafePointLimit(std::chrono::milliseconds limit) : m_previous(SetSafePointWaitLimit(limit)) {}
    ~SafePointLimit() { SetSafePointWaitLimit(m_previous); }

private:
    std::chrono::milliseconds m_previous;
};

// Manual reset means that once Set is called the event stays signalled, so every later Wait
// returns at once. A gate that is never set keeps a waiting worker parked for as long as needed.
platform::Event MakeGate()
{
    return platform::Event(platform::Event::Mode::ManualReset);
}

// Every test leaves the registry as it found it.
class WorkerTest : public ::testing::Test {
protected:
    // Runs after each fixture test. It waits up to five seconds for every registered worker to
    // leave, then checks that the count is zero. A worker left running by one test therefore fails
    // that test and not the next one.
    void TearDown() override
    {
        EXPECT_TRUE(WaitForAllThreads(5s));
        EXPECT_EQ(GetRunningThreadCount(), 0);
    }
};

// Times a callable on the steady clock, truncated to whole milliseconds. Tests compare the result
// with a lower bound (such as 140ms) and with upper bounds (NoWaitBound, kHangLimit).
template <class F>
std::chrono::milliseconds Timed(F&& f)
{
    Clock::time_point start = Clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Reads a reference count by taking one reference and giving it back. AddRef returns the count
// after the increment, so with 3 references held it returns 4 and CountOf gives 3.
long CountOf(LDAPConnection& connection)
{
    long n = connection.AddRef();
    connection.Release();
    return n - 1;
}

TEST(WorkerCheckResult, MapsResultCodes)
{
    enum Outcome { False, True, Throws, Referral };
    struct Case {
        int code;
        Outcome outcome;
    };
    // The table fixes the mapping: 5 makes CheckResult return false, 6 makes it return true, 10
    // throws a referral, and 0, 32 and 49 throw a plain LDAPException carrying the code and its
    // error text.
    const Case cases[] = {{5, False}, {6, True}, {0, Throws}, {32, Throws}, {49, Throws}, {10, Referral}};
    LDAPUrlList urls;
    urls.Add(LDAPUrl("ldap://elsewhere.example:389/o=lab"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A bare CLDAPThread with no kept response, used only in the referral case to show what an
        // empty kept result yields.
        CLDAPThread job;
        // The referral's URLs come from the kept result.
        class Keeper : public CLDAPThread {
        public:
            using CLDAPThread::KeptResponse;
        } keeper;
        // Each case keeps a search-result response with one referral URL, so the referral case can
        // check that exactly that URL reaches the exception.
        keeper.KeptResponse() = std::make_unique<LDAPResultResponse>(kLDAPSearchResult, c.code, "", "", urls);
        switch (c.outcome) {
        case False: EXPECT_FALSE(keeper.CheckResult(c.code)); break;
        case True: EXPECT_TRUE(keeper.CheckResult(c.code)); break;
        case Throws:
            try {
                keeper.CheckResult(c.code);
                ADD_FAILURE() << "no exception";
            } catch (const LDAPReferralException&) {
                ADD_FAILURE() << "a referral";
            } catch (const LDAPException& e) {
                EXPECT_EQ(e.GetResultCode(), c.code);
                EXPECT_EQ(e.GetResultText(), GetLDAPErrorText(c.code));
            }
            break;
        case Referral:
            try {
                keeper.CheckResult(c.code);
                ADD_FAILURE() << "no exception";
            } catch (const LDAPReferralException& e) {
                EXPECT_EQ(e.GetResultCode(), kLDAPReferral);
                ASSERT_EQ(e.GetReferrals().GetCount(), 1u);
                EXPECT_EQ(e.GetReferrals().begin()->GetURL(), "ldap://elsewhere.example:389/o=lab");
            }
            // Without a kept result the referral names nothing.
            try {
                job.CheckResult(c.code);
            } catch (const LDAPReferralException& e) {
                EXPECT_EQ(e.GetReferrals().GetCount(), 0u);
            }
            break;
        }
    }
}

TEST_F(WorkerTest, AWorkerIsRegisteredFromItsStartUntilItsExitWorkIsDone)
{
    platform::Event gate = MakeGate();
    auto job = std::make_shared<FunctionJob>([&](FunctionJob&) { gate.Wait(); });
    std::weak_ptr<FunctionJob> watch = job;
    EXPECT_EQ(GetRunningThreadCount(), 0);
    EXPECT_FALSE(job->IsStarted());
    // CreateThread returns true and registers the worker before returning, so IsStarted is already
    // true. A job starts at most once, which is why the second call returns false.
    ASSERT_TRUE(job->CreateThread());
    EXPECT_TRUE(job->IsStarted());
    EXPECT_FALSE(job->CreateThread()); // once only
    // Gives the worker time to block in gate.Wait. Finishes stays 0 because the finish work runs
    // only as the worker exits.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(GetRunningThreadCount(), 1);
    EXPECT_EQ(job->finishes, 0);

    gate.Set();
    // Opening the gate lets the work return. The worker then runs the result check and the finish
    // once, signals done and unregisters, all before WaitForAllThreads returns true.
    ASSERT_TRUE(WaitForAllThreads(5s));
    EXPECT_EQ(GetRunningThreadCount(), 0);
    EXPECT_EQ(job->runs, 1);
    EXPECT_EQ(job->finishes, 1);
    EXPECT_TRUE(job->IsFinished());
    EXPECT_TRUE(job->IsDoneSignalled());
    // The base's result check got the code of no kept response.
    EXPECT_EQ(job->lastCheckCode, 0);
    // Its last owner letting go deletes it.
    job.reset();
    // The running thread held its own shared reference. Once it ended, the reset released the last
    // owner and the object was destroyed.
    EXPECT_TRUE(watch.expired());
}

TEST_F(WorkerTest, EveryWayOutOfAJobUnregistersAndFinishesOnce)
{
    LDAPUrlList urls;
    urls.Add(LDAPUrl("ldap://elsewhere.example/o=lab"));
    struct Case {
        const char* name;
        FunctionJob::Work work;
        int errors;
        int lastError;
        int checks;
        bool logged;
    };
    // errors and lastError record the calls to the error hook and the last code it saw (-1 for
    // none). checks counts calls to the result check, which happen only when the work returns
    // normally. logged says whether an unexpected-failure line should appear.
    const Case cases[] = {
        {"returns", [](FunctionJob&) {}, 0, -1, 1, false},
        {"breaks", [](FunctionJob&) { throw CBreakException(); }, 0, -1, 0, false},
        {"fails", [](FunctionJob&) { throw LDAPException(32); }, 1, 32, 0, false},
        // Caught as the base type: the error hook sees code 10.
        {"meets a referral", [&](FunctionJob&) { throw LDAPReferralException(urls); }, 1, 10, 0, false},
        {"fails once cancelled",
         [](FunctionJob& job) {
             // Marking the job cancelled before the throw makes the error hook stay silent for
             // this LDAP error.
             job.RequestCancel();
             throw LDAPException(32);
         },
         0, -1, 0, false},
        {"is cancelled after its last safe point", [](FunctionJob& job) { job.RequestCancel(); }, 0, -1, 0, false},
        {"throws a standard exception", [](FunctionJob&) { throw std::runtime_error("disk on fire"); }, 0, -1, 0, true},
        {"throws anything", [](FunctionJob&) { throw 42; }, 0, -1, 0, true},
    };
    // Each case also checks that the job is destroyed after the reset, so no exit path leaves a
    // reference behind with the worker.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log capture is made fresh for each case, so CountContaining sees only the lines
        // written by this case's job.
        LogLines log;
        auto job = std::make_shared<FunctionJob>(c.work);
        std::weak_ptr<FunctionJob> watch = job;
        ASSERT_TRUE(job->CreateThread());
        ASSERT_TRUE(WaitForAllThreads(5s));
        EXPECT_EQ(GetRunningThreadCount(), 0);
        EXPECT_EQ(job->finishes, 1);
        EXPECT_EQ(job->errors, c.errors);
        EXPECT_EQ(job->lastError, c.lastError);
        EXPECT_EQ(job->checks, c.checks);
        EXPECT_EQ(log.CountContaining(kUnexpected), c.logged ? 1 : 0);
        job.reset();
        EXPECT_TRUE(watch.expired());
    }
}

// Cancel on a job that never started returns well inside NoWaitBound and leaves IsCancelled false.
// No cancel is recorded when no thread is running.
TEST_F(WorkerTest, CancellingAJobThatDoesNotRunReturnsAtOnce)
{
    auto unstarted = std::make_shared<FunctionJob>(nullptr);
    EXPECT_LT(Timed([&] { unstarted->Cancel(); }), jobtest::NoWaitBound());
    EXPECT_FALSE(unstarted->IsCancelled());

    // With null work the thread starts and ends at once. A later Cancel again waits for nothing
    // and records nothing.
    auto finished = std::make_shared<FunctionJob>(nullptr);
    ASSERT_TRUE(finished->CreateThread());
    ASSERT_TRUE(WaitForAllThreads(5s));
    EXPECT_LT(Timed([&] { finished->Cancel(); }), jobtest::NoWaitBound());
    EXPECT_FALSE(finished->IsCancelled());
    EXPECT_EQ(finished->finishes, 1);
}

TEST_F(WorkerTest, ACancelThatCatchesASafePointEndsTheJobQuietly)
{
    platform::Event never = MakeGate();
    std::atomic<bool> wentOn{false};
    auto job = std::make_shared<FunctionJob>([&](FunctionJob& j) {
        j.WaitAtSafePoint(never);
        wentOn = true;
    });
    ASSERT_TRUE(job->CreateThread());
    // Polls until the worker has signalled done inside WaitAtSafePoint. The cancel therefore meets
    // the job parked at its safe point instead of racing its start.
    while (!job->IsDoneSignalled())
        std::this_thread::sleep_for(1ms);
    // Because the worker is already at a safe point, Cancel returns quickly. The job then ends
    // without going past the wait, with no error hook call and no result check.
    EXPECT_LT(Timed([&] { job->Cancel(); }), jobtest::NoWaitBound());
    EXPECT_TRUE(job->IsCancelled());
    ASSERT_TRUE(WaitForAllThreads(5s));
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(job->errors, 0);
    EXPECT_EQ(job->checks, 0);
    EXPECT_EQ(job->finishes, 1);
}

TEST_F(WorkerTest, ACancelThatFindsNoSafePointGivesUpAndTheJobStopsAtItsNextOne)
{
    // With a 150ms limit the Cancel below waits that long before giving up. The 140ms lower bound
    // leaves room for timer slack.
    SafePointLimit limit(150ms);
    LogLines log;
    platform::Event gate = MakeGate();
    std::atomic<bool> wentOn{false};
    auto job = std::make_shared<FunctionJob>([&](FunctionJob& j) {
        gate.Wait(); // like a connect: no safe point while it lasts
        // SignalDone followed by CheckCancelled(nullptr, true) is the job's next safe point. The
        // cancel flag is already set there, so the job ends before wentOn is written.
        j.SignalDone();
        j.CheckCancelled(nullptr, true);
        wentOn = true;
    });
    ASSERT_TRUE(job->CreateThread());
    std::chrono::milliseconds took = Timed([&] { job->Cancel(); });
    EXPECT_GE(took, 140ms);
    EXPECT_LT(took, jobtest::kHangLimit);
    EXPECT_TRUE(job->IsCancelled());
    EXPECT_EQ(log.CountContaining(kGaveUp), 1);
    // The cancel has given up, but the worker is still registered because it is blocked on the
    // gate.
    EXPECT_EQ(GetRunningThreadCount(), 1);

    gate.Set();
    ASSERT_TRUE(WaitForAllThreads(5s));
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(job->errors, 0);
    EXPECT_EQ(job->finishes, 1);
}

TEST_F(WorkerTest, TwoCancelsAtOnceBothReturn)
{
    struct Case {
        const char* name;
        bool safePoint;
    };
    for (const Case& c : {Case{"at a safe point", true}, Case{"with no safe point in time", false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a 200ms limit. In the no-safe-point case both cancels give up after about
        // that long; in the safe-point case they return sooner.
        SafePointLimit limit(200ms);
        LogLines log;
        platform::Event gate = MakeGate();
        std::atomic<bool> wentOn{false};
        auto job = std::make_shared<FunctionJob>([&](FunctionJob& j) {
            if (c.safePoint) {
                j.WaitAtSafePoint(gate);
            } else {
                gate.Wait();
                j.SignalDone();
                j.CheckCancelled(nullptr, true);
            }
            wentOn = true;
        });
        ASSERT_TRUE(job->CreateThread());
        if (c.safePoint)
            while (!job->IsDoneSignalled())
                std::this_thread::sleep_for(1ms);

        // Both cancel threads spin on this flag, so their Cancel calls overlap as closely as
        // possible.
        std::atomic<bool> go{false};
        auto cancel = [&] {
            while (!go)
                std::this_thread::yield();
            job->Cancel();
        };
        std::future<void> first = std::async(std::launch::async, cancel);
        std::future<void> second = std::async(std::launch::async, cancel);
        go = true;
        // Each cancel must return within kHangLimit. A deadlock between the two would leave its
        // future pending.
        EXPECT_EQ(first.wait_for(jobtest::kHangLimit), std::future_status::ready);
        EXPECT_EQ(second.wait_for(jobtest::kHangLimit), std::future_status::ready);
        EXPECT_TRUE(job->IsCancelled());
        // Only the no-safe-point case logs a give-up, and only once even though two cancels were
        // waiting.
        EXPECT_EQ(log.CountContaining(kGaveUp), c.safePoint ? 0 : 1);

        gate.Set();
        ASSERT_TRUE(WaitForAllThreads(5s));
        EXPECT_FALSE(wentOn);
        EXPECT_EQ(job->finishes, 1);
    }
}

TEST_F(WorkerTest, AJobThatCancelsItselfDoesNotWaitForItself)
{
    std::chrono::milliseconds took{0};
    std::atomic<bool> wentOn{false};
    auto job = std::make_shared<FunctionJob>([&](FunctionJob& j) {
        // A Cancel made on the job's own thread returns at once instead of waiting for a safe
        // point that this thread could never reach while blocked inside Cancel. The CheckCancelled
        // that follows then ends the job.
        took = Timed([&] { j.Cancel(); });
        j.SignalDone();
        j.CheckCancelled(nullptr, true);
        wentOn = true;
    });
    ASSERT_TRUE(job->CreateThread());
    ASSERT_TRUE(WaitForAllThreads(5s));
    EXPECT_LT(took, jobtest::NoWaitBound());
    EXPECT_TRUE(job->IsCancelled());
    EXPECT_FALSE(wentOn);
    EXPECT_EQ(job->finishes, 1);
}

TEST_F(WorkerTest, TheUserInterfaceThreadNeverWaitsForAWorker)
{
    // JobUi sets up the tree, list and dispatcher. The Cancel below comes from the test thread
    // while the worker sits on the gate with no safe point, yet it stays under NoWaitBound.
    JobUi ui;
    platform::Event gate = MakeGate();
    auto job = std::make_shared<FunctionJob>([&](FunctionJob& j) {
        gate.Wait();
        j.SignalDone();
        j.CheckCancelled(nullptr, true);
        ADD_FAILURE() << "went past a cancel";
    });
    ASSERT_TRUE(job->CreateThread());
    EXPECT_LT(Timed([&] { job->Cancel(); }), jobtest::NoWaitBound());
    EXPECT_TRUE(job->IsCancelled());
    gate.Set();
    // PumpUntilIdle delivers posted messages until the worker has finished. This proves the job
    // stopped at its CheckCancelled, not past it.
    EXPECT_TRUE(ui.PumpUntilIdle());
    EXPECT_EQ(job->finishes, 1);
}

TEST_F(WorkerTest, WaitingForAllThreadsKeepsToItsLimit)
{
    platform::Event gate = MakeGate();
    auto job = std::make_shared<FunctionJob>([&](FunctionJob&) { gate.Wait(); });
    ASSERT_TRUE(job->CreateThread());
    bool ended = true;
    // WaitForAllThreads returns false on timeout, after at least its limit has passed. The worker
    // is then released so the second wait and TearDown see an empty registry.
    std::chrono::milliseconds took = Timed([&] { ended = WaitForAllThreads(100ms); });
    EXPECT_FALSE(ended);
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, jobtest::kHangLimit);
    gate.Set();
    EXPECT_TRUE(WaitForAllThreads(5s));
}

TEST(WorkerStart, NeedsASharedOwner)
{
    FunctionJob job(nullptr);
    // CreateThread on a stack object throws std::logic_error, because the running thread needs a
    // shared owner to hold. Nothing is registered.
    EXPECT_THROW(job.CreateThread(), std::logic_error);
    EXPECT_FALSE(job.IsStarted());
    EXPECT_EQ(GetRunningThreadCount(), 0);
}

TEST_F(WorkerTest, StopAllAsksEveryWorkerButAbortJobsAndAbortingNodesAndReturnsAtOnce)
{
    JobUi ui;
    platform::Event never = MakeGate();
    platform::Event stuckGate = MakeGate();

    // Three nodes cover three cases: a plain node, a node already aborting, and a node whose job
    // has no safe point until its gate opens.
    TestNode plain(kNodeRoot, nullptr);
    TestNode aborting(kNodeRoot, nullptr);
    TestNode stuck(kNodeRoot, nullptr);
    auto plainJob = jobtest::MakeNodeJob(plain, [&](NodeJob& j) { j.WaitAtSafePoint(never); });
    auto abortingJob = jobtest::MakeNodeJob(aborting, [&](NodeJob& j) { j.WaitAtSafePoint(never); });
    // No safe point until its gate opens, so the abort job for it waits.
    auto stuckJob = jobtest::MakeNodeJob(stuck, [&](NodeJob& j) {
        stuckGate.Wait();
        j.WaitAtSafePoint(never);
    });
    auto freeJob = std::make_shared<FunctionJob>([&](FunctionJob& j) { j.WaitAtSafePoint(never); });
    // Setting the flag before StartJob makes AbortAllThreads skip this node's job.
    aborting.aborting = true;
    plain.StartJob(plainJob);
    aborting.StartJob(abortingJob);
    stuck.StartJob(stuckJob);
    ASSERT_TRUE(freeJob->CreateThread());
    // Abort on the stuck node starts an abort job that waits for the stuck job's safe point. The
    // count of five is the four jobs plus that abort job.
    stuck.Abort();
    std::shared_ptr<CLDAPThread> abortJob = stuck.LastAbortJob();
    ASSERT_NE(abortJob, nullptr);
    // The abort job counts while it runs.
    EXPECT_EQ(GetRunningThreadCount(), 5);

    // AbortAllThreads returns within NoWaitBound. The plain node's job is stopped through an abort
    // job, and the free job is cancelled.
    EXPECT_LT(Timed([] { AbortAllThreads(); }), jobtest::NoWaitBound());
    EXPECT_TRUE(
        ui.PumpUntil([&] { return plainJob->IsFinished() && freeJob->IsFinished() && GetRunningThreadCount() == 3; }));
    EXPECT_EQ(plain.abortJobsStarted, 1);
    EXPECT_EQ(plain.Information(), std::vector<std::wstring>{jobtest::CancelledText()});
    EXPECT_TRUE(freeJob->IsCancelled());
    // Left alone: the aborting node's job, and the abort job (whose node's
    // job has its abort started already).
    EXPECT_FALSE(abortingJob->IsCancelled());
    EXPECT_EQ(aborting.abortJobsStarted, 0);
    EXPECT_FALSE(abortJob->IsCancelled());
    EXPECT_EQ(stuck.abortJobsStarted, 1);

    // Opening the gate lets the stuck job reach its safe point so its abort job can end.
    // ResetAbort clears the flag, so the second AbortAllThreads now reaches the aborting node's
    // job too.
    stuckGate.Set();
    aborting.ResetAbort();
    AbortAllThreads();
    EXPECT_TRUE(ui.PumpUntilIdle());
    for (TestNode* node : {&plain, &aborting, &stuck}) {
        EXPECT_FALSE(node->busy);
        EXPECT_FALSE(node->aborting);
        // Each node ends idle with exactly one information entry, one per stopped job.
        EXPECT_EQ(node->Information().size(), 1u);
    }
    EXPECT_EQ(ui.ListView().Count(platform::WM_WORKER_DONE), 0); // none had a progress window
}

TEST_F(WorkerTest, MakingANodeJobMarksTheNodeBusyAndHoldsItsConnection)
{
    JobUi ui;
    struct Case {
        const char* name;
        int type;
        bool connection;
    };
    for (const Case& c :
         {Case{"root", kNodeRoot, false}, Case{"server", kNodeServer, true}, Case{"entry", kNodeEntry, true}}) {
        SCOPED_TRACE(c.name);
        LDAPConnectionPtr connection = LDAPConnection::Create("127.0.0.1", 1);
        TestNode node(c.type, connection);
        // Reference count before the node job exists, so the job's own reference can be measured.
        const long before = CountOf(*connection);
        node.Insert();
        // Set beforehand to show that making a job clears a stale abort request.
        node.abortRequested = true;
        // Repaint count taken first, so the check below sees exactly one UpdateWindow caused by
        // making the job.
        int repaints = ui.Tree().UpdateWindowCount();

        auto job = jobtest::MakeNodeJob(node, nullptr);
        EXPECT_TRUE(node.busy);
        EXPECT_EQ(node.setBusyCount, 1);
        EXPECT_FALSE(node.abortRequested);
        // Overlay 1 is the busy marker. The node also gains an event that starts unset.
        EXPECT_EQ(ui.Tree().GetItemOverlay(node.GetTreeItem()), 1);
        EXPECT_EQ(ui.Tree().UpdateWindowCount(), repaints + 1);
        ASSERT_NE(node.GetEvent(), nullptr);
        EXPECT_FALSE(node.GetEvent()->IsSet());
        // A root node is never asked for a connection. Server and entry nodes are asked once, and
        // the job holds one extra reference to that connection.
        EXPECT_EQ(node.connectionAsked, c.connection ? 1 : 0);
        EXPECT_EQ(job->GetConnection().get(), c.connection ? connection.get() : nullptr);
        EXPECT_EQ(CountOf(*connection), before + (c.connection ? 1 : 0));

        // FinishUnstarted runs the finish work without a thread. It clears busy and the overlay,
        // and drops the node's event.
        job->FinishUnstarted();
        EXPECT_FALSE(node.busy);
        EXPECT_EQ(ui.Tree().GetItemOverlay(node.GetTreeItem()), 0);
        EXPECT_EQ(node.GetEvent(), nullptr);
        job.reset();
        // By the time the job is destroyed, the connection count is back to its starting value, so
        // the job's reference has been released.
        EXPECT_EQ(CountOf(*connection), before);
    }
}

TEST_F(WorkerTest, AJobOfferedToABlockedNodeNeverRunsButIsFinished)
{
    JobUi ui;
    TestNode node(kNodeEntry, LDAPConnection::Create("127.0.0.1", 1));
    node.Insert();
    // jobBlock makes StartJob refuse the job. The job is finished unstarted instead of being run.
    node.jobBlock = true;
    auto progress = std::make_unique<CHeadlessProgressDlg>();
    progress->ShowStatus(L"Export", L"", 368, &node);
    auto record = progress->GetRecord();
    auto job = jobtest::MakeNodeJob(node, nullptr, std::move(progress));
    node.StartJob(job);
    // One pump delivers the WM_WORKER_DONE posted by that finish. The list view takes back the
    // progress window and deletes it.
    ui.Dispatcher().Pump();

    EXPECT_EQ(job->runs, 0);
    EXPECT_FALSE(job->IsStarted());
    EXPECT_EQ(job->finishes, 1);
    EXPECT_EQ(GetRunningThreadCount(), 0);
    EXPECT_FALSE(node.busy);
    EXPECT_EQ(node.GetEvent(), nullptr);
    EXPECT_EQ(ui.ListView().WindowsHandedBack(), 1);
    EXPECT_TRUE(record->Get().deleted);
    // It cannot be started afterwards.
    EXPECT_FALSE(job->CreateThread());
    EXPECT_EQ(job->runs, 0);
}

// Whether a finish message takes this argument type at all.
template <typename Arg, typename = void>
struct TakesFinishArgument : std::false_type {
};
// Detection idiom: this specialization is chosen only when SetFinishMessage(WM_NODE_LOAD_CHILDREN,
// Arg) is a well-formed call. Otherwise the primary template, which yields false, applies.
template <typename Arg>
struct TakesFinishArgument<Arg, std::void_t<decltype(std::declval<CLDAPOperationThread&>().SetFinishMessage(
                                    platform::WM_NODE_LOAD_CHILDREN, std::declval<Arg>()))>> : std::true_type {
};

TEST_F(WorkerTest, AFinishMessageTakesAnEnumerationAndNeverABareNumberOrFlag)
{
    // Only FinishArg is accepted. Passing an int, an intptr_t or a bool by mistake fails to
    // compile instead of silently posting a wrong lParam.
    EXPECT_TRUE(TakesFinishArgument<jobtest::FinishArg>::value);
    EXPECT_FALSE(TakesFinishArgument<int>::value);
    EXPECT_FALSE(TakesFinishArgument<intptr_t>::value);
    EXPECT_FALSE(TakesFinishArgument<bool>::value);
}

TEST_F(WorkerTest, TheFinishRestoresTheNodeAndPostsItsMessages)
{
    struct Case {
        const char* name;
        platform::MessageId message;
        intptr_t lParam;
        uintptr_t wParam;
        bool childrenLoaded;
    };
    // A zero message means the job posts no finish message. A zero wParam makes the finish use the
    // node's own id: the load case expects node.GetNodeId(), while the expand case gets 0x1234
    // unchanged.
    const Case cases[] = {
        {"no finish message", 0, 0, 0, false},
        {"load, naming the node", platform::WM_NODE_LOAD_CHILDREN, 7, 0, true},
        {"expand, naming another", platform::WM_NODE_EXPAND, 1, 0x1234, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobUi ui;
        TestNode node(kNodeEntry, LDAPConnection::Create("127.0.0.1", 1));
        node.Insert();
        node.childrenLoaded = c.childrenLoaded;
        auto progress = std::make_unique<CHeadlessProgressDlg>();
        progress->ShowStatus(L"Job", L"", 368, &node);
        auto record = progress->GetRecord();
        auto job = jobtest::MakeNodeJob(
            node,
            [&](NodeJob& j) {
                j.SetNodeStatusText(L"working");
                j.SetStatusText(L"step");
                j.SetFinishMessage(c.message, static_cast<jobtest::FinishArg>(c.lParam), c.wParam);
                node.aborting = true; // as if an abort had come too late
            },
            std::move(progress));
        node.StartJob(job);
        // The node points at the job while it is running; the finish clears that pointer again.
        EXPECT_TRUE(node.HasJobPointer());
        ASSERT_TRUE(ui.PumpUntilIdle());

        EXPECT_EQ(job->finishes, 1);
        EXPECT_FALSE(node.busy);
        EXPECT_EQ(node.resetBusyCount, 1);
        EXPECT_FALSE(node.aborting);
        EXPECT_FALSE(node.HasJobPointer());
        EXPECT_EQ(node.GetEvent(), nullptr);
        EXPECT_EQ(ui.Tree().GetItemOverlay(node.GetTreeItem()), 0);
        // The node's status text shows what the job set, then "<idle>" once the finish restores
        // the node.
        EXPECT_EQ(node.StatusTexts(), (std::vector<std::wstring>{L"working", L"<idle>"}));
        // The child indicator is refreshed only when the node's children were already loaded.
        EXPECT_EQ(node.childIndicatorUpdates, c.childrenLoaded ? 1 : 0);
        EXPECT_TRUE(node.Information().empty());

        std::vector<jobtest::Posted> posted = ui.ListView().All();
        // WM_WORKER_DONE, which carries the progress window, is always posted first. The finish
        // message follows only when one was set.
        ASSERT_EQ(posted.size(), c.message ? 2u : 1u);
        EXPECT_EQ(posted[0].id, platform::WM_WORKER_DONE);
        if (c.message) {
            EXPECT_EQ(posted[1].id, c.message);
            EXPECT_EQ(posted[1].wParam, c.wParam ? c.wParam : node.GetNodeId());
            EXPECT_EQ(posted[1].lParam, c.lParam);
        }
        HeadlessProgressView view = record->Get();
        EXPECT_EQ(view.statusTexts, std::vector<std::wstring>{L"step"});
        // The window is destroyed once and the object deleted, both on the UI thread, after the UI
        // handles WM_WORKER_DONE.
        EXPECT_EQ(view.windowDestroyed, 1);
        EXPECT_TRUE(view.destroyedOnUiThread);
        EXPECT_TRUE(view.deleted);
        EXPECT_TRUE(view.deletedOnUiThread);
    }
}

TEST_F(WorkerTest, AJobDetachedFromItsNodeLeavesTheNodeAloneAndPostsNoNodeMessage)
{
    JobUi ui;
    TestNode node(kNodeRoot, nullptr);
    auto job = jobtest::MakeNodeJob(node, nullptr);
    node.SetJob(job);
    job->SetFinishMessage(platform::WM_NODE_EXPAND, jobtest::FinishArg{1});
    // DetachFromNode clears both the job's node and the node's job pointer. It also drops the
    // event reference, which was the only one.
    job->DetachFromNode();
    EXPECT_EQ(job->GetNode(), nullptr);
    EXPECT_FALSE(node.HasJobPointer());
    EXPECT_EQ(node.GetEvent(), nullptr); // its one reference went with it
    job->FinishUnstarted();
    ui.Dispatcher().Pump();
    // Nothing is posted. Without a node there is no finish message, and without a progress window
    // there is no WM_WORKER_DONE.
    EXPECT_TRUE(ui.ListView().All().empty());
    EXPECT_TRUE(node.busy); // no longer the job's to restore
}

TEST_F(WorkerTest, TheFinishRedrawsTheNodesRowWhileTheListShowsIt)
{
    struct Case {
        const char* name;
        bool parentSelected;
        bool rowPresent;
        bool redrawn;
    };
    const Case cases[] = {
        {"shown", true, true, true},
        {"list of another node", false, true, false},
        {"row missing", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobUi ui;
        // The tree gets a parent item for the node. The list gets an "other" row at index 0, and
        // in some cases the node's own row at index 1, matched by its item data.
        platform::TreeInsert parentInsert;
        parentInsert.text = L"parent";
        platform::TreeItem parent = ui.Tree().InsertItem(parentInsert);
        TestNode node(kNodeEntry, LDAPConnection::Create("127.0.0.1", 1));
        node.Insert(parent);
        if (c.parentSelected)
            ui.Tree().SelectItem(parent);
        platform::ListItem other;
        other.text = L"other";
        ui.List().InsertItem(-1, other);
        if (c.rowPresent) {
            platform::ListItem row;
            row.text = L"node";
            row.data = node.GetItemData();
            ui.List().InsertItem(-1, row);
        }
        auto job = jobtest::MakeNodeJob(node, nullptr);
        // Clears the redraws recorded by the inserts, so only those caused by the finish are
        // compared.
        ui.List().ClearRedraws();
        job->FinishUnstarted();
        std::vector<std::pair<int, int>> expected;
        // A redraw happens only when the parent is selected and the row exists. With the node's
        // row at index 1 it redraws the range 1 to 1.
        if (c.redrawn)
            expected.emplace_back(1, 1);
        EXPECT_EQ(ui.List().Redraws(), expected);
    }
}

TEST_F(WorkerTest, JobsOfOneNodeShareItsEventUntilTheLastLetsGo)
{
    JobUi ui;
    TestNode node(kNodeRoot, nullptr);
    auto first = jobtest::MakeNodeJob(node, nullptr);
    CRefCountedEvent* event = node.GetEvent();
    ASSERT_NE(event, nullptr);
    event->Set();
    auto second = jobtest::MakeNodeJob(node, nullptr);
    EXPECT_EQ(node.GetEvent(), event);
    EXPECT_FALSE(event->IsSet()); // each new job resets it
    // Three references: one held by each job plus the one this AddRef takes. The node keeps only a
    // pointer; Release gives the extra one back.
    EXPECT_EQ(event->AddRef(), 3);
    event->Release();

    first->FinishUnstarted();
    EXPECT_EQ(node.GetEvent(), event);
    // After the first job finishes, two references remain: the second job's and this temporary
    // one. The node keeps the event until the last job lets go.
    EXPECT_EQ(event->AddRef(), 2);
    event->Release();
    second->FinishUnstarted();
    EXPECT_EQ(node.GetEvent(), nullptr);
    // A later job gets a new one.
    auto third = jobtest::MakeNodeJob(node, nullptr);
    EXPECT_NE(node.GetEvent(), nullptr);
    third->FinishUnstarted();
    EXPECT_EQ(node.GetEvent(), nullptr);
}

TEST_F(WorkerTest, AnAbortedNodeJobLeavesAnInformationNodeAndIsRestoredAtOnce)
{
    JobUi ui;
    // Pins the exact text, so the log count and the information entry below match it.
    ASSERT_EQ(jobtest::CancelledText(), L"The operation was stopped by the user.");
    LogLines log;
    platform::Event never = MakeGate();
    TestNode node(kNodeRoot, nullptr);
    node.Insert();
    auto progress = std::make_unique<CHeadlessProgressDlg>();
    progress->ShowStatus(L"Job", L"", 368, &node);
    auto record = progress->GetRecord();
    auto job = jobtest::MakeNodeJob(
        node, [&](NodeJob& j) { j.WaitAtSafePoint(never); }, std::move(progress));
    node.StartJob(job);
    ASSERT_TRUE(ui.PumpUntil([&] { return job->IsDoneSignalled(); }));

    node.Abort();
    // A second Abort while the first abort job is pending starts no new abort job.
    node.Abort(); // one abort job per job
    ASSERT_TRUE(ui.PumpUntilIdle());
    EXPECT_EQ(node.abortJobsStarted, 1);
    EXPECT_TRUE(job->IsCancelled());
    EXPECT_EQ(job->finishes, 1);
    EXPECT_EQ(job->errors, 0);
    EXPECT_EQ(node.Information(), std::vector<std::wstring>{jobtest::CancelledText()});
    EXPECT_EQ(log.CountContaining(jobtest::CancelledText()), 1);
    // The abort leaves the node marked as having loaded children, alongside the cancelled-text
    // information entry.
    EXPECT_TRUE(node.childrenLoaded);
    EXPECT_FALSE(node.busy);
    EXPECT_FALSE(node.aborting);
    EXPECT_EQ(ui.Tree().GetItemOverlay(node.GetTreeItem()), 0);
    // A single WM_WORKER_DONE carries the progress window back, and the window is then deleted.
    EXPECT_EQ(ui.ListView().Count(platform::WM_WORKER_DONE), 1);
    EXPECT_TRUE(record->Get().deleted);
}

TEST_F(WorkerTest, AJobWhoseCancelGaveUpRestoresItsNodeItselfWhenItStops)
{
    SafePointLimit limit(100ms);
    JobUi ui;
    LogLines log;
    platform::Event gate = MakeGate();
    TestNode node(kNodeRoot, nullptr);
    auto job = jobtest::MakeNodeJob(node, [&](NodeJob& j) {
        gate.Wait();
        j.SignalDone();
        j.CheckCancelled(nullptr, true);
    });
    node.StartJob(job);
    node.Abort();
    // First wait until the abort job logs that it gave up at the 100ms limit. Then wait until the
    // abort job has gone and only the blocked worker remains.
    ASSERT_TRUE(ui.PumpUntil([&] { return log.CountContaining(kGaveUp) == 1; }));
    ASSERT_TRUE(ui.PumpUntil([] { return GetRunningThreadCount() == 1; }));
    EXPECT_TRUE(node.busy); // not restored behind the worker's back
    EXPECT_TRUE(node.aborting);

    gate.Set();
    ASSERT_TRUE(ui.PumpUntilIdle());
    // Once the gate opens, the worker stops at its next safe point and restores the node itself.
    // It adds the cancelled entry and clears busy and aborting.
    EXPECT_EQ(node.Information(), std::vector<std::wstring>{jobtest::CancelledText()});
    EXPECT_FALSE(node.busy);
    EXPECT_FALSE(node.aborting);
    EXPECT_EQ(job->finishes, 1);
}

TEST(ProgressWindowPosition, BottomRightOfTheDesktop)
{
    struct Case {
        ProgressRect desktop;
        int width, height;
        int x, y;
    };
    // The position is x = right - width and y = bottom - height - 30. For example, 1024x768 with a
    // 300x100 window gives 724 and 638. With left 100 and top 50, only right 1124 and bottom 818
    // matter, giving 824 and 688. A desktop smaller than the window gives negative values, which
    // are not clamped.
    const Case cases[] = {
        {{0, 0, 1024, 768}, 300, 100, 724, 638},
        {{0, 0, 1920, 1080}, 400, 150, 1520, 900},
        {{100, 50, 1124, 818}, 300, 100, 824, 688},
        {{0, 0, 200, 100}, 300, 100, -100, -30},
    };
    for (const Case& c : cases) {
        ProgressPoint p = BottomRightPosition(c.desktop, c.width, c.height);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST_F(WorkerTest, TheProgressWindowShowsWhatItIsGivenAndStopsTheJobOnce)
{
    JobUi ui;
    TestNode node(kNodeRoot, nullptr);
    CHeadlessProgressDlg window;
    auto record = window.GetRecord();
    EXPECT_FALSE(window.IsWindow());
    // ShowStatus creates the window with its caption, main text, animation and node. The animation
    // plays, but the window stays hidden until it is positioned.
    ASSERT_TRUE(window.ShowStatus(L"LDIF export", L"Exporting o=lab", 368, &node));
    EXPECT_TRUE(window.IsWindow());
    EXPECT_EQ(window.GetCaption(), L"LDIF export");
    EXPECT_EQ(window.GetMainText(), L"Exporting o=lab");
    EXPECT_EQ(window.GetNode(), &node);
    HeadlessProgressView view = record->Get();
    EXPECT_EQ(view.title, L"LDIF export");
    EXPECT_EQ(view.openAnimation, 368);
    EXPECT_TRUE(view.playing);
    EXPECT_FALSE(view.visible);

    // The default headless desktop and size give 724,638, matching the first case of the position
    // test.
    window.PositionBottomRight();
    view = record->Get();
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.x, 724);
    EXPECT_EQ(view.y, 638);

    // Texts set from another thread are recorded in order. The join makes them visible before the
    // record is read.
    std::thread worker([&] {
        window.SetMainText(L"main");
        window.SetStatusText(L"first");
        window.SetStatusText(L"second");
        window.StopAnimation();
    });
    worker.join();
    view = record->Get();
    EXPECT_EQ(view.mainTexts, std::vector<std::wstring>{L"main"});
    EXPECT_EQ(view.statusTexts, (std::vector<std::wstring>{L"first", L"second"}));
    EXPECT_EQ(window.GetStatusText(), L"second");
    EXPECT_FALSE(view.playing);
    // Setting a new animation starts it playing again.
    window.SetAnimation(392);
    EXPECT_EQ(window.GetAnimation(), 392);
    EXPECT_TRUE(record->Get().playing);

    window.OnHide();
    EXPECT_FALSE(record->Get().visible);
    EXPECT_TRUE(window.IsWindow()); // hidden, not gone

    // The first Stop disables the button and starts one abort job for the node. The second Stop
    // starts nothing more, and pumping lets that abort job end.
    window.OnStop();
    window.OnStop();
    EXPECT_FALSE(window.IsStopEnabled());
    EXPECT_FALSE(record->Get().stopEnabled);
    EXPECT_EQ(node.abortJobsStarted, 1);
    EXPECT_TRUE(ui.PumpUntilIdle());
}

TEST_F(WorkerTest, TheListViewDestroysTheWindowAndDeletesIt)
{
    struct Case {
        const char* name;
        bool created;
        bool destroyedBefore;
        int destroyed;
    };
    const Case cases[] = {
        {"open window", true, false, 1},
        {"window destroyed already", true, true, 1},
        {"window never made", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor takes the desktop, the window size and whether creation succeeds. When
        // creation fails, ShowStatus returns false.
        auto window = std::make_unique<CHeadlessProgressDlg>(ProgressRect{0, 0, 1024, 768}, 300, 100, c.created);
        EXPECT_EQ(window->ShowStatus(L"Job", L"", 368, nullptr), c.created);
        if (c.destroyedBefore)
            window->DestroyWindow();
        auto record = window->GetRecord();
        // HandleWorkerDone takes ownership and always deletes the object. It destroys the window
        // only if it still exists: an earlier destroy keeps the count at 1, and a window never
        // made keeps it at 0.
        HandleWorkerDone(std::move(window));
        HeadlessProgressView view = record->Get();
        EXPECT_EQ(view.windowDestroyed, c.destroyed);
        EXPECT_TRUE(view.deleted);
    }
    // Other payloads are just freed.
    HandleWorkerDone(platform::MakeValuePayload(std::wstring(L"line")));
}

TEST_F(WorkerTest, AProgressWindowPostedToAListViewThatHasGoneIsFreedAndItsWindowDestroyed)
{
    JobUi ui;
    TestNode node(kNodeRoot, nullptr);
    auto progress = std::make_unique<CHeadlessProgressDlg>();
    progress->ShowStatus(L"Job", L"", 368, &node);
    auto record = progress->GetRecord();
    auto job = jobtest::MakeNodeJob(
        node, [](NodeJob& j) { j.SetStatusText(L"done"); }, std::move(progress));
    // Closing the list view first means the WM_WORKER_DONE posted by the finish has nowhere to go.
    ui.CloseListView();
    node.StartJob(job);
    ASSERT_TRUE(ui.PumpUntilIdle());

    HeadlessProgressView view = record->Get();
    EXPECT_TRUE(view.deleted);
    EXPECT_FALSE(view.deletedOnUiThread); // freed where it was posted
    // The window is still destroyed on the UI thread even though the object was freed elsewhere.
    EXPECT_EQ(view.windowDestroyed, 1);
    EXPECT_TRUE(view.destroyedOnUiThread);
    EXPECT_EQ(view.statusTexts, std::vector<std::wstring>{L"done"});
    EXPECT_FALSE(node.busy);
}

} // namespace
