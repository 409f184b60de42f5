#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/gui/UiTestSupport.h"
#include "platform/Messages.h"
#include "ui/WxDispatcher.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

using namespace platform;

namespace {

struct Recorder : MessageReceiver {
    void OnMessage(MessageId id, uintptr_t wParam, intptr_t, std::unique_ptr<MessagePayload> payload) override
    {
        ids.push_back(id);
        params.push_back(wParam);
        if (auto* text = PayloadValue<std::wstring>(payload))
            texts.push_back(*text);
    }
    std::vector<MessageId> ids;
    std::vector<uintptr_t> params;
    std::vector<std::wstring> texts;
};

// Counts the payloads alive, to see that undelivered ones are freed.
struct Counted : MessagePayload {
    explicit Counted(std::atomic<int>& live) : live(live) { ++live; }
    ~Counted() override { --live; }
    std::atomic<int>& live;
};

TEST(WxDispatcher, PostsFromWorkersArriveInOrderOnTheEventLoop)
{
    auto d = std::make_shared<ui::WxDispatcher>();
    Recorder r;
    ReceiverId id = d->Register(r);
    std::thread worker([&] {
        EXPECT_FALSE(d->IsUiThread());
        for (int i = 0; i < 100; ++i)
            d->Post(id, platform::WM_OUTPUT_LINE, i, 0, MakeValuePayload(std::wstring(L"line")));
    });
    worker.join();
    EXPECT_TRUE(r.ids.empty()); // nothing runs until the loop does
    ASSERT_TRUE(uitest::RunUntil([&] { return r.ids.size() == 100; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(r.params[i], uintptr_t(i));
    EXPECT_EQ(r.texts.size(), 100u);
}

// Messages that each take a while do not hold the loop in one turn: a
// timer on it ticks between them, and they still arrive in order.
TEST(WxDispatcher, ALongRunOfSlowMessagesLetsTheLoopTurnInBetween)
{
    auto d = std::make_shared<ui::WxDispatcher>();
    struct Slow : MessageReceiver {
        void OnMessage(MessageId, uintptr_t wParam, intptr_t, std::unique_ptr<MessagePayload>) override
        {
            params.push_back(wParam);
            ticksSeen.push_back(ticks);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        std::vector<uintptr_t> params;
        std::vector<int> ticksSeen;
        int ticks = 0;
    } slow;
    ReceiverId id = d->Register(slow);
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++slow.ticks; });
    timer.Start(1);
    constexpr int kMessages = 12;
    for (int i = 0; i < kMessages; ++i)
        d->Post(id, platform::WM_OUTPUT_LINE, i, 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return slow.params.size() == kMessages; }));
    timer.Stop();
    for (int i = 0; i < kMessages; ++i)
        EXPECT_EQ(slow.params[i], uintptr_t(i));
    EXPECT_GT(slow.ticksSeen.back(), slow.ticksSeen.front()) << "the loop ran no timer between the messages";
}

// A worker that posts its next message as soon as the last one runs (each
// a while long) does not keep the loop from turning: whatever the toolkit
// runs of the posted calls in one go, the messages stop for a tick of a
// timer about once a turn's time.
TEST(WxDispatcher, AWorkerPostingAsEachMessageRunsLetsTheLoopTurn)
{
    auto d = std::make_shared<ui::WxDispatcher>();
    constexpr int kMessages = 30;
    wxGUIEventLoop loop;
    std::atomic<int> wanted{0}; // the messages the worker is asked for
    std::atomic<int> posted{0};
    struct Chain : MessageReceiver {
        void OnMessage(MessageId, uintptr_t wParam, intptr_t, std::unique_ptr<MessagePayload>) override
        {
            ticksSeen.push_back(ticks);
            if (wParam + 1 == uintptr_t(kMessages)) {
                loop->Exit();
                return;
            }
            // The next message is queued while this one still runs.
            *wanted = static_cast<int>(wParam) + 2;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (posted->load() < *wanted && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        std::vector<int> ticksSeen;
        int ticks = 0;
        wxGUIEventLoop* loop = nullptr;
        std::atomic<int>* wanted = nullptr;
        std::atomic<int>* posted = nullptr;
    } chain;
    chain.loop = &loop;
    chain.wanted = &wanted;
    chain.posted = &posted;
    ReceiverId id = d->Register(chain);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; i < kMessages && !stop; ++i) {
            while (wanted.load() <= i && !stop)
                std::this_thread::yield();
            d->Post(id, platform::WM_OUTPUT_LINE, i, 0);
            ++posted;
        }
    });
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++chain.ticks; });
    timer.Start(1);
    wxTimer giveUp;
    giveUp.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    giveUp.StartOnce(20000);
    wanted = 1;
    loop.Run();
    stop = true;
    worker.join();
    timer.Stop();
    giveUp.Stop();
    ASSERT_EQ(chain.ticksSeen.size(), size_t(kMessages));
    // The longest run of messages with no tick between them: about 20 ms
    // of 8 ms messages, not the whole chain.
    size_t longest = 1;
    size_t run = 1;
    for (size_t i = 1; i < chain.ticksSeen.size(); ++i) {
        run = chain.ticksSeen[i] == chain.ticksSeen[i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 5u) << "the loop ran no timer during " << longest << " messages in a row";
    d->Unregister(id);
}

TEST(WxDispatcher, SendRunsOnTheUserInterfaceThreadAndWaits)
{
    auto d = std::make_shared<ui::WxDispatcher>();
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        result = d->Send([&] {
            EXPECT_TRUE(d->IsUiThread());
            return 42;
        });
        done = true;
    });
    ASSERT_TRUE(uitest::RunUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(d->Send([] { return 7; }), 7); // inline on the UI thread
}

TEST(WxDispatcher, TimersRepeatUntilKilled)
{
    auto d = std::make_shared<ui::WxDispatcher>();
    Recorder r;
    ReceiverId id = d->Register(r);
    ASSERT_TRUE(d->SetTimer(id, 61441, 20));
    ASSERT_TRUE(uitest::RunUntil([&] { return r.ids.size() >= 3; }));
    EXPECT_EQ(r.ids[0], WM_TIMER);
    EXPECT_EQ(r.params[0], 61441u);
    EXPECT_TRUE(d->KillTimer(id, 61441));
    EXPECT_FALSE(d->KillTimer(id, 61441));
    const size_t seen = r.ids.size();
    uitest::RunFor(150);
    EXPECT_EQ(r.ids.size(), seen);

    // Set from a worker, it starts on the loop.
    std::thread([&] { EXPECT_TRUE(d->SetTimer(id, 7, 10)); }).join();
    ASSERT_TRUE(uitest::RunUntil([&] { return r.ids.size() > seen; }));
    d->Unregister(id);
    const size_t after = r.ids.size();
    uitest::RunFor(100);
    EXPECT_EQ(r.ids.size(), after);
    EXPECT_FALSE(d->SetTimer(id, 7, 10));
}

TEST(WxDispatcher, UndeliveredPayloadsAreFreed)
{
    std::atomic<int> live{0};
    auto d = std::make_shared<ui::WxDispatcher>();
    Recorder r;
    ReceiverId id = d->Register(r);
    EXPECT_FALSE(d->Post(id + 100, 1, 0, 0, std::make_unique<Counted>(live)));
    EXPECT_EQ(live.load(), 0);
    for (int i = 0; i < 5; ++i)
        d->Post(id, 1, 0, 0, std::make_unique<Counted>(live));
    EXPECT_EQ(live.load(), 5);
    std::thread([&] { d->Unregister(id); }).join();
    EXPECT_EQ(live.load(), 0);
    uitest::RunFor(50);
    EXPECT_TRUE(r.ids.empty());
}

TEST(WxDispatcher, CloseLetsWaitingSendersGo)
{
    std::atomic<int> live{0};
    auto d = std::make_shared<ui::WxDispatcher>();
    Recorder r;
    ReceiverId id = d->Register(r);
    d->Post(id, 1, 0, 0, std::make_unique<Counted>(live));
    std::atomic<bool> closedSeen{false};
    std::thread worker([&] {
        try {
            d->Send([] { return 1; });
        } catch (const DispatcherClosed&) {
            closedSeen = true;
        }
    });
    // The sender is queued behind the post; close before the loop runs it.
    while (d->IsRegistered(id) && !closedSeen) {
        d->Close();
    }
    worker.join();
    EXPECT_TRUE(closedSeen.load());
    EXPECT_EQ(live.load(), 0);
    EXPECT_FALSE(d->Post(id, 1, 0, 0));
    bool refused = false;
    std::thread([&] {
        try {
            d->Send([] { return 1; });
        } catch (const DispatcherClosed&) {
            refused = true;
        }
    }).join();
    EXPECT_TRUE(refused);
}

} // namespace
