// A main window closed over a node of many children, with the window
// manager's Alt+F4 as a person closes it: the window goes at once, the nodes
// of its tree after it, a slice at a time, while the event loop keeps its
// turns; in the end every one of them is freed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <wx/timer.h>
#include <wx/uiaction.h>

#include "jobs/CLDAPThread.h"
#include "model/entries/CServerObject.h"
#include "model/nodes/CDataObject.h"
#include "model/nodes/RemovedNodes.h"
#include "model/services/NodeRegistry.h"
#include "tests/support/ProcessCpuTime.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/support/gui/WorkWatch.h"
#include "tests/ui/ChildrenWindowTest.h"
#include "ui/CArbListView.h"
#include "ui/CArbMainFrame.h"

namespace {

constexpr size_t kChildren = 200000;

// The nodes freed at each beat of a timer on the event loop: the most
// between two beats is what one turn of the loop freed.
class FreedWatch : public wxTimer {
public:
    FreedWatch() : m_last(CountFreedTakenNodes()) {}
    void Notify() override
    {
        const size_t freed = CountFreedTakenNodes();
        most = std::max(most, freed - m_last);
        m_last = freed;
    }
    size_t most = 0;

private:
    size_t m_last;
};

class ClosedWindowNodesTest : public ChildrenWindowTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        OpenChildrenWindow(L"close", kChildren);
    }

    platform::TreeItem ServerItem()
    {
        platform::TreePort& tree = m_tree->GetPort();
        platform::TreeItem root = tree.GetChildItem(platform::kTreeRoot);
        for (platform::TreeItem item = tree.GetChildItem(root); item; item = tree.GetNextSiblingItem(item))
            if (dynamic_cast<CServerObject*>(static_cast<CDataObject*>(tree.GetItemData(item))))
                return item;
        return platform::TreeItem();
    }
};

TEST_F(ClosedWindowNodesTest, TheNodesGoASliceAtATimeAfterTheWindowClosesAndNoneIsLeft)
{
    const platform::TreeItem server = ServerItem();
    ASSERT_TRUE(server);
    auto* node = static_cast<CDataObject*>(m_tree->GetPort().GetItemData(server));
    CArbListView* list = m_session->Frame()->GetListView();
    m_tree->ClickItem(server, false);
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            return static_cast<size_t>(list->GetItemCount()) >= kChildren && GetRunningThreadCount() == 0 &&
                   !node->IsBusy();
        },
        300000))
        << "the children never came";
    uitest::RunFor(100);
    const size_t nodes = NodeRegistry::Count();
    ASSERT_GE(nodes, kChildren);
    const size_t freedBefore = CountFreedTakenNodes();

    CArbMainFrame* frame = m_session->Frame();
    ASSERT_TRUE(frametest::PumpUntil([frame] { return frame->IsActive(); })) << "the window never had the focus";
    // Gone once the tree's window was destroyed: the loop's next turn comes
    // after the whole window went.
    bool treeGone = false;
    CArbTreeView* view = m_tree;
    view->Bind(wxEVT_DESTROY, [&treeGone, view](wxWindowDestroyEvent& event) {
        treeGone = treeGone || event.GetEventObject() == view;
        event.Skip();
    });
    m_tree = nullptr;
    auto gone = [&treeGone] { return treeGone; };
    FreedWatch freed;
    freed.Start(10);
    uitest::WorkWatch watch;
    bool waitedAfterTheWindow = false;
    const uitest::WorkWatch::Work work = watch.Measure([&] {
        // A press the manager took before it had the window is pressed again.
        for (int press = 0; press < 3 && !gone(); ++press) {
            wxUIActionSimulator().Char(WXK_F4, wxMOD_ALT);
            frametest::PumpUntil(gone, std::chrono::seconds(5));
        }
        waitedAfterTheWindow = AreTakenNodesWaiting();
        uitest::RunUntil([] { return !AreTakenNodesWaiting(); }, 120000);
    });
    freed.Stop();
    ASSERT_TRUE(gone()) << "Alt+F4 did not close the window";

    EXPECT_TRUE(waitedAfterTheWindow) << "the nodes went with the window, in one piece";
    EXPECT_LT(freed.most, kChildren / 2) << "one turn of the event loop freed most of the nodes";
    const auto longestMs = std::chrono::duration_cast<std::chrono::milliseconds>(work.longest).count();
    EXPECT_LT(longestMs, 100 * testsupport::kInstrumentedSlowdown)
        << "the window's thread held for " << longestMs << " ms of processor time";
    EXPECT_FALSE(AreTakenNodesWaiting());
    EXPECT_GE(CountFreedTakenNodes() - freedBefore, kChildren);
    EXPECT_LT(NodeRegistry::Count(), nodes - kChildren) << "nodes of the closed window are left";
}

} // namespace
