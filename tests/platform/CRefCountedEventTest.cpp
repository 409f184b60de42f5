/*
 * Checks the reference counting and signalling of CRefCountedEvent. An event starts with one
 * reference, AddRef and Release return the new count, and the Release that reaches zero deletes
 * it. A subclass with a counting destructor records each deletion in a shared atomic, so tests can
 * see when, and how often, that happens.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/CRefCountedEvent.h"

namespace {

std::atomic<int> g_destroyed{0};

class CountedEvent : public CRefCountedEvent {
public:
    using CRefCountedEvent::CRefCountedEvent;

protected:
    // Runs when the final Release deletes the object, and counts that deletion.
    ~CountedEvent() override { ++g_destroyed; }
};

} // namespace

TEST(CRefCountedEvent, CountsAndDeletesAtZero)
{
    g_destroyed = 0;
    CRefCountedEvent* e = new CountedEvent();
    EXPECT_TRUE(e->IsReferenced());
    EXPECT_EQ(e->AddRef(), 2);
    EXPECT_EQ(e->AddRef(), 3);
    EXPECT_EQ(e->Release(), 2);
    EXPECT_EQ(e->Release(), 1);
    EXPECT_EQ(g_destroyed.load(), 0);
    EXPECT_EQ(e->Release(), 0);
    EXPECT_EQ(g_destroyed.load(), 1);
}

TEST(CRefCountedEvent, IsAnEventOfTheAskedKind)
{
    struct Case {
        bool initiallySet;
        bool manualReset;
        bool first, second;
    };
    // An auto-reset event is cleared by the wait that sees it set, so only a manual-reset one is
    // still set for the second wait and after Set.
    const Case cases[] = {{false, false, false, false},
                          {true, false, true, false},
                          {true, true, true, true},
                          {false, true, false, false}};
    for (const Case& c : cases) {
        CRefCountedEvent* e = new CRefCountedEvent(c.initiallySet, c.manualReset);
        EXPECT_EQ(e->Wait(0), c.first);
        EXPECT_EQ(e->Wait(0), c.second);
        e->Set();
        EXPECT_TRUE(e->Wait(0));
        EXPECT_EQ(e->IsSet(), c.manualReset);
        e->Release();
    }
}

TEST(CRefCountedEvent, DeletedExactlyOnceUnderConcurrentUse)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 1000;
    for (int trial = 0; trial < 20; ++trial) {
        g_destroyed = 0;
        CRefCountedEvent* e = new CountedEvent();
        std::vector<std::thread> jobs;
        for (int t = 0; t < kThreads; ++t) {
            // Taking the reference here keeps the count above zero even if the creator's release
            // below runs before any job starts.
            e->AddRef(); // each job gets its reference before it starts, as a node's jobs do
            jobs.emplace_back([e] {
                for (int i = 0; i < kRounds; ++i) {
                    e->AddRef();
                    e->Set();
                    e->Wait(0);
                    e->Release();
                }
                e->Release();
            });
        }
        // Whichever thread drops the last reference does the deletion; a count of exactly one
        // shows it happened once.
        e->Release(); // the creator lets go while the jobs still run
        for (std::thread& j : jobs)
            j.join();
        ASSERT_EQ(g_destroyed.load(), 1) << "trial " << trial;
    }
}
