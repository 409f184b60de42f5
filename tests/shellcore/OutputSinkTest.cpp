/*
 * Tests the output sink that carries logged lines to the output list's window, and the bookmark
 * set of that list. Each sink test installs a manual dispatcher for its scope, so posted messages
 * reach a receiver only when the test calls Pump. SetUp empties the line queue and adds the sink.
 * TearDown removes the sink, unnames the output-list window and empties the queue again, so no
 * test sees another's lines. LineReceiver plays the window and keeps the text of each output-line
 * message it is handed. The tests check queuing before a window exists, keeping lines once it is
 * gone, and whole, ordered delivery from concurrent writers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/LogStream.h"
#include "platform/Dispatcher.h"
#include "shellcore/COutputBookmarks.h"
#include "shellcore/OutputSink.h"
#include "tests/support/ManualDispatcher.h"

namespace {

// Stands in for the output list's window.
class LineReceiver : public platform::MessageReceiver {
public:
    // Only output-line messages whose payload is a wide string are recorded. Any other message id,
    // or a payload that is not a string, is ignored, so the vector holds exactly the texts
    // delivered.
    void OnMessage(platform::MessageId id, uintptr_t, intptr_t,
                   std::unique_ptr<platform::MessagePayload> payload) override
    {
        if (id != platform::WM_OUTPUT_LINE)
            return;
        if (auto* line = platform::PayloadValue<std::wstring>(payload))
            lines.push_back(*line);
    }
    // Delivered texts in arrival order, which the tests compare with what they logged.
    std::vector<std::wstring> lines;
};

class OutputSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing before the sink is added keeps lines queued by an earlier test out of this
        // test's expectations.
        ClearQueuedOutputLines();
        AddOutputSink();
    }
    void TearDown() override
    {
        RemoveOutputSink();
        // Unnaming the window stops later lines from being posted to a receiver that this test no
        // longer has registered.
        platform::SetAppWindow(platform::AppWindow::OutputList, platform::kNoReceiver);
        ClearQueuedOutputLines();
    }

    // Declared before m_scope because members are initialised in declaration order and the scope
    // is built from this dispatcher. Calling Pump on it is what delivers posted messages.
    std::shared_ptr<platform::ManualDispatcher> m_dispatcher = std::make_shared<platform::ManualDispatcher>();
    platform::DispatcherScope m_scope{m_dispatcher};
};

TEST_F(OutputSinkTest, LinesBeforeTheWindowWaitAndArriveInOrderAheadOfTheNextLine)
{
    // No output window is named yet, so both lines are expected to wait in the queue rather than
    // be posted.
    LogLine(std::wstring(L"one"));
    LogLine(std::wstring(L"two"));
    EXPECT_EQ(GetQueuedOutputLines(), (std::vector<std::wstring>{L"one", L"two"}));

    LineReceiver list;
    platform::ReceiverRegistration reg(list);
    platform::SetAppWindow(platform::AppWindow::OutputList, reg.Id());
    // Naming the window is expected to flush nothing by itself: after this pump the list is still
    // empty.
    m_dispatcher->Pump();
    EXPECT_TRUE(list.lines.empty()) << "the queue goes with the next line";

    LogLine(std::wstring(L"three"));
    // Logging the third line sends the two queued ones first and then itself, so one pump delivers
    // all three in write order and leaves the queue empty.
    m_dispatcher->Pump();
    EXPECT_EQ(list.lines, (std::vector<std::wstring>{L"one", L"two", L"three"}));
    EXPECT_TRUE(GetQueuedOutputLines().empty());
}

TEST_F(OutputSinkTest, AfterTheWindowWentLinesAreKeptNotPostedToIt)
{
    auto list = std::make_unique<LineReceiver>();
    auto reg = std::make_unique<platform::ReceiverRegistration>(*list);
    platform::SetAppWindow(platform::AppWindow::OutputList, reg->Id());
    LogLine(std::wstring(L"shown"));
    m_dispatcher->Pump();
    EXPECT_EQ(list->lines, (std::vector<std::wstring>{L"shown"}));

    // The window goes while its id is still named: nothing may be lost or posted to it.
    reg.reset();
    // The registration is dropped before the receiver, so the id is still named while nothing
    // answers it.
    list.reset();
    LogLine(std::wstring(L"later"));
    // With no receiver behind the named id, the line is expected back in the queue instead of
    // being lost.
    EXPECT_EQ(GetQueuedOutputLines(), (std::vector<std::wstring>{L"later"}));
}

TEST_F(OutputSinkTest, ARemovedSinkReceivesNothing)
{
    // SetUp added the sink; removing it here means a logged line reaches neither the window nor
    // the queue.
    RemoveOutputSink();
    LogLine(std::wstring(L"not for the window"));
    EXPECT_TRUE(GetQueuedOutputLines().empty());
}

TEST_F(OutputSinkTest, LinesFromManyThreadsAllArriveWhole)
{
    LineReceiver list;
    platform::ReceiverRegistration reg(list);
    platform::SetAppWindow(platform::AppWindow::OutputList, reg.Id());
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    // Writers spin until go is set, so the four start together and their LogLine calls overlap as
    // much as possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t, &go] {
            while (!go.load())
                std::this_thread::yield();
            // Long lines: a torn one shows as a mangled text.
            for (int i = 0; i < kLines; ++i)
                LogLine(L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i) + L" " +
                        std::wstring(200, static_cast<wchar_t>(L'a' + t)));
        });
    go = true;
    for (auto& w : writers)
        w.join();
    // Every writer is joined before this single pump, so all posted lines are waiting and are
    // delivered at once.
    m_dispatcher->Pump();

    // Every line once, each exactly as written.
    std::set<std::wstring> expected;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i)
            expected.insert(L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i) + L" " +
                            std::wstring(200, static_cast<wchar_t>(L'a' + t)));
    // Size and contents are both compared: the set alone would hide a duplicate, and the size
    // alone a wrong text. Four threads of 200 lines give 800 entries.
    EXPECT_EQ(list.lines.size(), expected.size());
    EXPECT_EQ(std::set<std::wstring>(list.lines.begin(), list.lines.end()), expected);
    // Each thread's lines in the order it wrote them.
    std::vector<int> next(kThreads, 0);
    for (const std::wstring& line : list.lines) {
        int t = 0, i = 0;
        // Each line starts with its thread and index, so parsing those two numbers recovers the
        // writer and its sequence. A line that does not parse is a mangled one.
        ASSERT_EQ(swscanf(line.c_str(), L"thread %d line %d", &t, &i), 2) << std::string(line.begin(), line.end());
        ASSERT_TRUE(t >= 0 && t < kThreads);
        // next[t] counts the lines seen from thread t, so its lines must carry 0, 1, 2 and so on
        // in turn. Lines of different threads may interleave freely.
        EXPECT_EQ(i, next[t]++) << "thread " << t;
    }
}

TEST_F(OutputSinkTest, TheSinkTakenAwayAndBackAmidWritersLosesOnlyTheLinesWrittenWhileAway)
{
    LineReceiver list;
    platform::ReceiverRegistration reg(list);
    platform::SetAppWindow(platform::AppWindow::OutputList, reg.Id());
    std::atomic<bool> back{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t, &back] {
            for (int i = 0; i < 50; ++i)
                LogLine(L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i));
            // Each writer logs its first 50 lines while the main thread toggles the sink, then
            // waits until the sink is back for good.
            while (!back.load())
                std::this_thread::yield();
            for (int i = 0; i < 10; ++i)
                LogLine(L"thread " + std::to_wstring(t) + L" after " + std::to_wstring(i));
        });
    // Removing and adding the sink meanwhile takes the log lock like the writers.
    for (int i = 0; i < 20; ++i) {
        // Twenty remove/add pairs race the writers' first phase. Lines logged while the sink is
        // removed may vanish.
        RemoveOutputSink();
        AddOutputSink();
    }
    // Set only after the last AddOutputSink, so every after-line is logged with the sink in place.
    back = true;
    for (auto& w : writers)
        w.join();
    m_dispatcher->Pump();

    std::set<std::wstring> seen;
    int after = 0;
    for (const std::wstring& line : list.lines) {
        // A line may be lost, but never delivered twice.
        EXPECT_TRUE(seen.insert(line).second) << "twice: " << std::string(line.begin(), line.end());
        int t = 0, i = 0;
        wchar_t word[8] = {};
        // The 7 in %7ls leaves room for the terminator in the 8-wide buffer, so reading "line" or
        // "after" cannot overflow it.
        ASSERT_EQ(swscanf(line.c_str(), L"thread %d %7ls %d", &t, word, &i), 3)
            << std::string(line.begin(), line.end());
        // Four writers with 10 after-lines each make the 40 that must all arrive.
        if (std::wstring(word) == L"after")
            ++after;
    }
    // Once the sink is back for good, nothing is lost.
    EXPECT_EQ(after, 40);
}

// Next and Prev move one shared position among the bookmarked indices and wrap at both ends. With
// no bookmarks, both return -1.
TEST(OutputBookmarks, NextAndPreviousWrapAround)
{
    COutputBookmarks marks;
    EXPECT_EQ(marks.Next(), -1);
    EXPECT_EQ(marks.Prev(), -1);
    marks.Toggle(3);
    marks.Toggle(7);
    EXPECT_EQ(marks.Next(), 3) << "from no position: the smallest";
    EXPECT_EQ(marks.Next(), 7);
    EXPECT_EQ(marks.Next(), 3) << "past the greatest: the smallest";
    EXPECT_EQ(marks.Next(), 7);
    EXPECT_EQ(marks.Prev(), 3) << "from 7 back to 3";
    EXPECT_EQ(marks.Prev(), 7) << "before the smallest: the greatest";
    EXPECT_EQ(marks.Next(), 3) << "position 7: next wraps to 3";
}

TEST(OutputBookmarks, ToggleTwiceRemovesAndClearForgetsThePosition)
{
    COutputBookmarks marks;
    marks.Toggle(4);
    EXPECT_TRUE(marks.IsBookmarked(4));
    marks.Toggle(4);
    EXPECT_FALSE(marks.IsBookmarked(4));
    EXPECT_TRUE(marks.IsEmpty());
    marks.Toggle(1);
    marks.Toggle(9);
    marks.Next();
    // Next had moved the position to 1, the smallest mark; Clear must drop both the marks and that
    // position.
    marks.Clear();
    EXPECT_TRUE(marks.IsEmpty());
    EXPECT_EQ(marks.GetPosition(), -1);
}

} // namespace
