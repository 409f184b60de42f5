/*
 * Checks the timers of ManualDispatcher, whose clock moves only when a test calls Advance. Each
 * test registers a TimerLog as a receiver, sets timers with SetTimer, moves the clock, and
 * compares the logged firings. Several tests wrap a log's hook in a further lambda so that a
 * handler can kill timers or post messages while a timer is being delivered. The dispatcher must
 * be declared before the log, because the hook keeps a reference to it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "DispatcherTestSupport.h"
#include "tests/support/ManualDispatcher.h"

using arbtest::Recorder;
using platform::ManualDispatcher;
using platform::MessagePayload;
using platform::ReceiverId;

namespace {

// (clock time, timer id) of every WM_TIMER a receiver got.
struct TimerLog : Recorder {
    explicit TimerLog(ManualDispatcher& d)
    {
        // The hook reads the clock during delivery, so each entry holds the instant the timer
        // fired, not the instant Advance was called.
        hook = [this, &d](const arbtest::Delivery& del, std::unique_ptr<MessagePayload>&) {
            if (del.id == platform::WM_TIMER)
                fired.emplace_back(d.NowMs(), static_cast<uint32_t>(del.wParam));
        };
    }
    // One pair per WM_TIMER, in delivery order; the second member is the wParam, which carries the
    // timer id.
    std::vector<std::pair<uint64_t, uint32_t>> fired;
};

// Same type as TimerLog::fired, so expected lists compare directly with EXPECT_EQ.
typedef std::vector<std::pair<uint64_t, uint32_t>> Firings;

} // namespace

TEST(ManualTimers, FireAtTheirDueTimesUntilKilled)
{
    ManualDispatcher d;
    TimerLog r(d);
    ReceiverId id = d.Register(r);
    ASSERT_TRUE(d.SetTimer(id, platform::kListProgressTimer, 4000));
    d.Advance(3999);
    EXPECT_TRUE(r.fired.empty());
    // The clock reaches 4000 here and the first firing comes due.
    d.Advance(1);
    // This takes the clock from 4000 to 12500, so the timer fires at 8000 and 12000, and 500 ms
    // are left over.
    d.Advance(8500);
    EXPECT_EQ(r.fired, (Firings{{4000, 61440}, {8000, 61440}, {12000, 61440}}));
    EXPECT_EQ(d.NowMs(), 12500u);
    EXPECT_TRUE(d.KillTimer(id, platform::kListProgressTimer));
    EXPECT_FALSE(d.HasTimer(id, platform::kListProgressTimer));
    d.Advance(20000);
    EXPECT_EQ(r.fired.size(), 3u);
    EXPECT_FALSE(d.KillTimer(id, platform::kListProgressTimer)) << "killing twice";
}

TEST(ManualTimers, SeveralTimersInterleaveInTimeOrder)
{
    ManualDispatcher d;
    TimerLog a(d), b(d);
    ReceiverId ia = d.Register(a), ib = d.Register(b);
    d.SetTimer(ia, 1, 100);
    // Timer id 1 is used twice, but each receiver gets its own timer: a fires every 100 ms and b
    // every 250 ms.
    d.SetTimer(ib, 1, 250); // same timer id, other receiver: a timer of its own
    std::vector<std::pair<char, uint64_t>> all;
    auto track = [&](TimerLog& log, char who) {
        auto inner = log.hook;
        // The earlier hook is copied by value, so the TimerLog still records its firings, and the
        // shared list keeps the order across both receivers.
        log.hook = [&all, inner, who, &d](const arbtest::Delivery& del, std::unique_ptr<MessagePayload>& p) {
            inner(del, p);
            all.emplace_back(who, d.NowMs());
        };
    };
    track(a, 'a');
    track(b, 'b');
    d.Advance(500);
    // At 500 both timers fall due, and a's firing is expected before b's.
    const std::vector<std::pair<char, uint64_t>> want = {{'a', 100}, {'a', 200}, {'b', 250}, {'a', 300},
                                                         {'a', 400}, {'a', 500}, {'b', 500}};
    EXPECT_EQ(all, want);
}

TEST(ManualTimers, SetAgainRestartsAndShortPeriodsAreRaised)
{
    struct Case {
        uint32_t firstPeriod;
        // When resetAt is set, the case also requires advance to be at least resetAt, because the
        // remaining time is advance minus resetAt.
        uint64_t resetAt; // 0: no second SetTimer
        uint32_t secondPeriod;
        uint64_t advance;
        Firings want;
    };
    const Case cases[] = {
        {100, 0, 0, 350, {{100, 5}, {200, 5}, {300, 5}}},
        {100, 150, 100, 400, {{100, 5}, {250, 5}, {350, 5}}}, // restarted at 150
        {100, 50, 300, 400, {{350, 5}}},                      // replaced before it ever fired
        {0, 0, 0, 35, {{10, 5}, {20, 5}, {30, 5}}},           // 0 ms counts as 10 ms
        {3, 0, 0, 20, {{10, 5}, {20, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.firstPeriod << " reset at " << c.resetAt);
        ManualDispatcher d;
        TimerLog r(d);
        ReceiverId id = d.Register(r);
        d.SetTimer(id, 5, c.firstPeriod);
        if (c.resetAt) {
            d.Advance(c.resetAt);
            d.SetTimer(id, 5, c.secondPeriod);
            // For the second case: the first firing is at 100, SetTimer at 150 restarts the
            // period, so the next firings are at 250 and 350.
            d.Advance(c.advance - c.resetAt);
        } else {
            d.Advance(c.advance);
        }
        EXPECT_EQ(r.fired, c.want);
    }
}

TEST(ManualTimers, HandlerKillingItsTimerFiresOnce)
{
    // As the information nodes' removal timers do.
    ManualDispatcher d;
    TimerLog r(d);
    ReceiverId id = d.Register(r);
    auto inner = r.hook;
    r.hook = [&](const arbtest::Delivery& del, std::unique_ptr<MessagePayload>& p) {
        inner(del, p);
        // The timer is killed inside its own delivery, so the remaining 90000 ms produce no second
        // firing.
        d.KillTimer(id, static_cast<uint32_t>(del.wParam));
    };
    d.SetTimer(id, platform::kFirstRemovalTimer, 30000);
    d.Advance(120000);
    EXPECT_EQ(r.fired, (Firings{{30000, platform::kFirstRemovalTimer}}));
}

TEST(ManualTimers, KilledBeforeDeliveryIsNotDelivered)
{
    // Two timers fall due at the same instant; the first handler kills the second.
    ManualDispatcher d;
    TimerLog r(d);
    ReceiverId id = d.Register(r);
    auto inner = r.hook;
    r.hook = [&](const arbtest::Delivery& del, std::unique_ptr<MessagePayload>& p) {
        inner(del, p);
        // Both timers fall due at 100 and timer 1 is delivered first, so killing timer 2 here
        // keeps timer 2 from ever firing.
        if (del.wParam == 1)
            d.KillTimer(id, 2);
    };
    d.SetTimer(id, 1, 100);
    d.SetTimer(id, 2, 100);
    d.Advance(250);
    EXPECT_EQ(r.fired, (Firings{{100, 1}, {200, 1}}));
}

TEST(ManualTimers, TimersBelongToRegisteredReceivers)
{
    ManualDispatcher d;
    TimerLog r(d);
    // A receiver id that was never registered cannot take a timer.
    EXPECT_FALSE(d.SetTimer(999, 1, 100)) << "no such receiver";
    ReceiverId id = d.Register(r);
    d.SetTimer(id, 1, 100);
    d.SetTimer(id, 2, 100);
    // Unregistering also drops every timer of the receiver.
    d.Unregister(id);
    EXPECT_FALSE(d.HasTimer(id, 1));
    EXPECT_FALSE(d.HasTimer(id, 2));
    d.Advance(1000);
    EXPECT_TRUE(r.fired.empty());
}

TEST(ManualTimers, SetFromAWorkerThread)
{
    // Information nodes start their removal timer from the job's thread.
    ManualDispatcher d;
    TimerLog r(d);
    ReceiverId id = d.Register(r);
    std::thread worker([&] { EXPECT_TRUE(d.SetTimer(id, platform::kFirstRemovalTimer + 3, 30000)); });
    // The join makes sure the timer is in place before Advance is called on this thread.
    worker.join();
    d.Advance(30000);
    EXPECT_EQ(r.fired, (Firings{{30000, platform::kFirstRemovalTimer + 3}}));
}

TEST(ManualTimers, MessagesPostedByATimerHandlerArriveWithinTheSameAdvance)
{
    ManualDispatcher d;
    Recorder other;
    ReceiverId io = d.Register(other);
    TimerLog r(d);
    ReceiverId id = d.Register(r);
    auto inner = r.hook;
    uint64_t postedAt = 0;
    other.hook = [&](const arbtest::Delivery&, std::unique_ptr<MessagePayload>&) { postedAt = d.NowMs(); };
    r.hook = [&](const arbtest::Delivery& del, std::unique_ptr<MessagePayload>& p) {
        inner(del, p);
        d.Post(io, platform::WM_PROGRESS_END, 0, 0);
        // The kill limits the test to one firing, so exactly one message is posted.
        d.KillTimer(id, 1);
    };
    d.SetTimer(id, 1, 100);
    d.Advance(1000);
    ASSERT_EQ(other.deliveries.size(), 1u);
    EXPECT_EQ(postedAt, 100u) << "delivered at the timer's instant, before the clock moved on";
}
