/*
 * Tests that the global tree and list controls returned by the platform getters are forwarders
 * over the headless controls a HeadlessUi installs. They also test that calls made through those
 * forwarders from worker threads are carried onto the UI thread by the dispatcher. Each test
 * builds a HeadlessUi on the test's own thread, which therefore is the UI thread. Workers call the
 * forwarders while the test pumps with PumpUntil, then the test joins them and checks the headless
 * controls directly. The headless controls throw std::logic_error when touched from another
 * thread. Exceptions thrown on the UI thread, and a dispatcher closing under a blocked caller,
 * both reach the worker as exceptions.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HeadlessControls.h"

using platform::HeadlessUi;
using platform::kTreeRoot;
using platform::TreeInsert;
using platform::TreeItem;

namespace {
// Millisecond limit given to PumpUntil; when it runs out PumpUntil returns false and the
// surrounding EXPECT_TRUE records the failure.
constexpr uint32_t kPumpTimeoutMs = 10000;
}

TEST(ControlPorts, GlobalsAreForwardersOverTheInstalledControls)
{
    HeadlessUi ui;
    auto tree = platform::GetTreeControl();
    auto list = platform::GetListControl();
    ASSERT_TRUE(tree && list);
    // The getter hands back a wrapper rather than the headless control itself, so the pointers
    // differ although calls reach the same tree.
    EXPECT_NE(static_cast<platform::TreePort*>(&ui.Tree()), tree.get());
    TreeInsert ins;
    ins.text = L"root";
    TreeItem root = tree->InsertItem(ins); // on the UI thread: straight through
    EXPECT_EQ(ui.Tree().GetItemText(root), L"root");
    // The list starts empty, so appending at -1 lands at index 0 and the count becomes 1.
    EXPECT_EQ(list->InsertItem(-1, platform::ListItem()), 0);
    EXPECT_EQ(ui.List().GetItemCount(), 1);

    // Putting the forwarder back does not wrap it again.
    auto previous = platform::SetTreeControl(tree);
    // SetTreeControl returns what it replaced, which here is the very forwarder being installed.
    EXPECT_EQ(previous, tree);
    EXPECT_EQ(platform::GetTreeControl(), tree);
}

TEST(ControlPorts, ScopeRestoresWhatWasInstalled)
{
    // Nothing is installed before a HeadlessUi exists; the checks after the block compare against
    // this state.
    EXPECT_EQ(platform::GetDispatcher(), nullptr);
    EXPECT_EQ(platform::GetTreeControl(), nullptr);
    {
        HeadlessUi ui;
        EXPECT_NE(platform::GetDispatcher(), nullptr);
        EXPECT_NE(platform::GetListControl(), nullptr);
    }
    // Destroying the HeadlessUi puts the dispatcher and both controls back to null.
    EXPECT_EQ(platform::GetDispatcher(), nullptr);
    EXPECT_EQ(platform::GetTreeControl(), nullptr);
    EXPECT_EQ(platform::GetListControl(), nullptr);
}

TEST(ControlPorts, HeadlessControlsRefuseOtherThreads)
{
    HeadlessUi ui;
    // This thread did not build the HeadlessUi, so every direct call on the headless controls
    // throws, reads and writes alike.
    std::thread worker([&] {
        EXPECT_THROW(ui.Tree().GetSelectedItem(), std::logic_error);
        EXPECT_THROW(ui.Tree().InsertItem(TreeInsert()), std::logic_error);
        EXPECT_THROW(ui.List().GetItemCount(), std::logic_error);
        EXPECT_THROW(ui.List().DeleteAllItems(), std::logic_error);
    });
    worker.join();
    // The refused InsertItem left the tree empty.
    EXPECT_EQ(ui.Tree().GetCount(), 0u);
}

TEST(ControlPorts, WorkerCallsRunOnTheUiThreadWhileTheWorkerWaits)
{
    HeadlessUi ui;
    // The addresses of these ints serve only as distinct item data pointers to check afterwards.
    int serverNode = 0, childNodes[3] = {};
    TreeInsert ins;
    ins.text = L"server";
    ins.data = &serverNode;
    TreeItem server = ui.Tree().InsertItem(ins);
    // Selecting server here makes the worker's GetSelectedItem comparison true, so the worker
    // fills the list.
    ui.Tree().SelectItem(server);

    std::atomic<bool> done{false};
    std::string failure;
    std::vector<TreeItem> made;
    std::thread job([&] {
        try {
            // The forwarders are fetched on the worker; each call through them waits until the UI
            // thread, pumping below, runs it.
            auto tree = platform::GetTreeControl();
            auto list = platform::GetListControl();
            // What a child fetch does: insert child items while it reads, mark
            // the parent, and fill the list when the parent is selected.
            for (int i = 0; i < 3; ++i) {
                TreeInsert child;
                child.parent = server;
                child.text = L"cn=" + std::to_wstring(i);
                child.data = &childNodes[i];
                made.push_back(tree->InsertItem(child));
            }
            tree->SetChildIndicator(server, 1);
            tree->SetItemOverlay(server, 1);
            tree->UpdateWindow();
            if (tree->GetSelectedItem() == server) {
                // The update lock is taken through the forwarder; the later check that its depth
                // is back to 0 shows it is released when this scope ends.
                platform::ScopedUpdateLock lock(*list);
                // Walks the server's children in insertion order, giving rows for cn=0, cn=1 and
                // cn=2.
                for (TreeItem c = tree->GetChildItem(server); c; c = tree->GetNextSiblingItem(c)) {
                    platform::ListItem row;
                    row.text = tree->GetItemText(c);
                    row.data = tree->GetItemData(c);
                    list->InsertItem(-1, row);
                }
            }
            list->RedrawItems(0, 0);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        done = true;
    });
    // The test thread pumps until done is set; this is what runs the worker's queued calls.
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return done.load(); }, kPumpTimeoutMs));
    job.join();
    EXPECT_EQ(failure, "");
    // The server line reflects the child indicator, overlay and selection the worker and test set,
    // with its three children indented beneath it.
    EXPECT_EQ(ui.Tree().Dump(), L"server (1) <1> *\n  cn=0\n  cn=1\n  cn=2\n");
    // The single UpdateWindow made through the forwarder is counted once.
    EXPECT_EQ(ui.Tree().UpdateWindowCount(), 1);
    ASSERT_EQ(ui.List().GetItemCount(), 3);
    // Row 2 is the third child, cn=2, so its data is &childNodes[2].
    EXPECT_EQ(ui.List().GetItemData(2), &childNodes[2]);
    EXPECT_EQ(ui.List().UpdateLockDepth(), 0);
    EXPECT_EQ(made.size(), 3u);
    // Handles returned to the worker are real tree items, usable directly on the UI thread.
    EXPECT_EQ(ui.Tree().GetItemData(made[1]), &childNodes[1]);
}

TEST(ControlPorts, ManyWorkersAtOnce)
{
    HeadlessUi ui;
    constexpr int kWorkers = 4;
    // 4 workers of 200 rows each give the 800 rows checked at the end.
    constexpr int kRows = 200;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            auto list = platform::GetListControl();
            for (int i = 0; i < kRows; ++i) {
                platform::ListItem row;
                row.text = std::to_wstring(w) + L":" + std::to_wstring(i);
                // The data value is w*kRows+i+1, unique per row and never null; for example,
                // worker 1 row 0 gets 201, and the +1 keeps worker 0 row 0 from being a null
                // pointer.
                row.data = reinterpret_cast<void*>(static_cast<uintptr_t>(w * kRows + i + 1));
                // InsertItem returns the index the row landed at.
                int at = list->InsertItem(-1, row);
                // The row is found where it was put, as nobody deletes rows here.
                if (list->GetItemData(at) != row.data)
                    ADD_FAILURE() << "row " << at << " changed under worker " << w;
            }
            ++finished;
        });
    // Pumps until all four workers have counted themselves finished.
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return finished.load() == kWorkers; }, kPumpTimeoutMs));
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(ui.List().GetItemCount(), kWorkers * kRows);
    // For each worker, its rows must have increasing indexes, so calls from one thread keep their
    // order while interleaved with the other workers' calls.
    for (int w = 0; w < kWorkers; ++w) {
        int last = -1;
        for (int i = 0; i < kRows; ++i) {
            int at = ui.List().FindItemByData(reinterpret_cast<void*>(static_cast<uintptr_t>(w * kRows + i + 1)));
            EXPECT_GT(at, last) << "worker " << w << " rows out of order";
            last = at;
        }
    }
}

TEST(ControlPorts, FailuresOnTheUiThreadReachTheWorker)
{
    HeadlessUi ui;
    std::atomic<bool> done{false};
    bool threw = false;
    std::thread job([&] {
        auto tree = platform::GetTreeControl();
        // A comparator that throws, run by the UI thread inside the sort.
        TreeInsert a;
        a.text = L"a";
        // Two items at the root give the sort a pair to compare.
        tree->InsertItem(a);
        tree->InsertItem(a);
        try {
            // The comparator runs on the UI thread; its runtime_error is carried back and rethrown
            // here on the worker.
            tree->SortChildren(kTreeRoot, [](void*, void*) -> int { throw std::runtime_error("compare"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        done = true;
    });
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([&] { return done.load(); }, kPumpTimeoutMs));
    job.join();
    EXPECT_TRUE(threw);
    // The failed sort leaves both items in the tree.
    EXPECT_EQ(ui.Tree().GetCount(), 2u);
}

TEST(ControlPorts, WorkerBlockedOnAClosingUiIsReleased)
{
    std::atomic<bool> closedSeen{false};
    // Declared outside the block so the thread can be joined after the HeadlessUi is gone.
    std::thread job;
    {
        HeadlessUi ui;
        auto tree = platform::GetTreeControl();
        // tree is captured by value so the forwarder stays alive after ui's scope ends.
        job = std::thread([&, tree] {
            try {
                tree->GetRootItem();
            } catch (const platform::DispatcherClosed&) {
                closedSeen = true;
            }
        });
        // Spins until the worker's GetRootItem is queued, so the HeadlessUi closes while the call
        // is waiting.
        while (ui.Dispatcher().PendingCount() == 0)
            std::this_thread::yield();
    }
    // Destroying the HeadlessUi released the waiting call with DispatcherClosed.
    job.join();
    EXPECT_TRUE(closedSeen.load());
}
