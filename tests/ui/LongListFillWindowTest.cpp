// A node with ten thousand children opened in the main window: the list
// gets its rows while the event loop keeps running (a timer on the loop sees
// the list part filled, or never waits long), and in the end holds each child once. A refill
// started meanwhile drops what the first fill had not yet added. The node's
// views shown again while the list holds its rows (read, checked and
// appended a slice at a time) leave the same rows in the same order and
// place, also when a child goes and another comes meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "jobs/CLDAPThread.h"
#include "model/entries/CEntryObject.h"
#include "model/nodes/ListSorting.h"
#include "model/nodes/ListViewOperations.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/ControlPorts.h"
#include "model/nodes/CDataObject.h"
#include "model/entries/CServerObject.h"
#include "tests/support/ChildrenDirectory.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/ui/ChildrenWindowTest.h"
#include "ui/CArbListView.h"
#include "ui/CArbTreeView.h"

namespace {

using testsupport::ChildName;
constexpr size_t kChildren = 10000;

// The row counts the list shows at each tick of a timer on the event loop,
// and the longest wait between two ticks.
class RowWatch : public wxTimer {
public:
    explicit RowWatch(CArbListView& list) : m_list(list) {}
    void Notify() override
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_last != std::chrono::steady_clock::time_point())
            longestGap = std::max(longestGap, now - m_last);
        m_last = now;
        counts.insert(static_cast<size_t>(m_list.GetItemCount()));
    }
    std::set<size_t> counts;
    std::chrono::steady_clock::duration longestGap{};

private:
    CArbListView& m_list;
    std::chrono::steady_clock::time_point m_last;
};

class LongListFillWindowTest : public ChildrenWindowTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        OpenChildrenWindow(L"fill", kChildren);
        if (HasFatalFailure())
            return;
        m_list = m_session->Frame()->GetListView();
        ASSERT_NE(m_list, nullptr);
        platform::TreePort& tree = m_tree->GetPort();
        platform::TreeItem root = tree.GetChildItem(platform::kTreeRoot);
        for (platform::TreeItem item = tree.GetChildItem(root); item && !m_serverItem;
             item = tree.GetNextSiblingItem(item))
            if (dynamic_cast<CServerObject*>(static_cast<CDataObject*>(tree.GetItemData(item))))
                m_serverItem = item;
        ASSERT_TRUE(m_serverItem);
        m_serverNode = static_cast<CDataObject*>(tree.GetItemData(m_serverItem));
    }

    bool AllRowsIn()
    {
        return static_cast<size_t>(m_list->GetItemCount()) >= kChildren && GetRunningThreadCount() == 0 &&
               !m_serverNode->IsBusy();
    }

    // The children's rows, each name once; false when one is missing or doubled.
    bool EachChildOnce()
    {
        std::set<std::wstring> names;
        size_t children = 0;
        for (int row = 0; row < m_list->GetItemCount(); ++row) {
            // A child's row: its naming attribute and value.
            const std::wstring name = m_list->GetItemText(row, 1).ToStdWstring();
            if (m_list->GetItemText(row, 0) != "cn" || name.rfind(L"child", 0) != 0)
                continue;
            ++children;
            names.insert(name);
        }
        return children == kChildren && names.size() == kChildren;
    }

    // Every row's first two columns, in the list's order.
    std::vector<std::wstring> RowTexts()
    {
        std::vector<std::wstring> rows;
        for (int row = 0; row < m_list->GetItemCount(); ++row)
            rows.push_back(m_list->GetItemText(row, 0).ToStdWstring() + L"=" +
                           m_list->GetItemText(row, 1).ToStdWstring());
        return rows;
    }

    CArbListView* m_list = nullptr;
    platform::TreeItem m_serverItem;
    CDataObject* m_serverNode = nullptr;
};

TEST_F(LongListFillWindowTest, TheEventLoopRunsWhileTheRowsFillAndEachChildGetsOneRow)
{
    RowWatch watch(*m_list);
    watch.Start(5);
    m_tree->ClickItem(m_serverItem, false);
    ASSERT_TRUE(uitest::RunUntil([&] { return AllRowsIn(); }, 120000));
    uitest::RunFor(100);
    watch.Stop();

    // Some tick came between the first rows and the last.
    size_t partial = 0;
    for (size_t count : watch.counts)
        if (count > 0 && count < kChildren)
            ++partial;
    // A fill shorter than a slice of the loop is seen whole; a longer one in parts.
    EXPECT_TRUE(partial > 0 || watch.longestGap < std::chrono::milliseconds(500))
        << "the list filled in one step of the event loop";
    EXPECT_TRUE(EachChildOnce());
}

TEST_F(LongListFillWindowTest, AShowStartedDuringAFillLeavesEachChildOnce)
{
    m_tree->ClickItem(m_serverItem, false);
    // Once the fill is under way, the node shows its contents again.
    ASSERT_TRUE(uitest::RunUntil(
        [&] { return m_list->GetItemCount() > 0 && GetRunningThreadCount() == 0 && !m_serverNode->IsBusy(); }, 120000));
    m_serverNode->ShowContents(ShowContentsArg::Open);
    ASSERT_TRUE(uitest::RunUntil([&] { return AllRowsIn(); }, 120000));
    uitest::RunFor(300);
    EXPECT_TRUE(EachChildOnce());
}

TEST_F(LongListFillWindowTest, ShowingTheFilledNodeAgainKeepsItsRowsInOrderAndPlace)
{
    m_tree->ClickItem(m_serverItem, false);
    ASSERT_TRUE(uitest::RunUntil([&] { return AllRowsIn(); }, 120000));
    uitest::RunFor(200);
    ASSERT_TRUE(uitest::ClickListRow(*m_list, 2));
    uitest::RunFor(100);
    ASSERT_EQ(m_list->GetSelectedItemCount(), 1);
    const std::vector<std::wstring> before = RowTexts();
    const long top = m_list->GetTopItem();
    ASSERT_GT(before.size(), kChildren);

    // As a change of its values shows it again: the children's rows are
    // kept, the values' rows after them made anew.
    static_cast<CServerObject*>(m_serverNode)->UpdateViews();
    ASSERT_TRUE(uitest::RunUntil([&] { return RowTexts() == before; }, 60000));
    uitest::RunFor(300);
    EXPECT_TRUE(RowTexts() == before);
    EXPECT_TRUE(EachChildOnce());
    EXPECT_EQ(m_list->GetTopItem(), top);
    // The kept rows are left unselected, as any refill leaves them.
    EXPECT_EQ(m_list->GetSelectedItemCount(), 0);
}

TEST_F(LongListFillWindowTest, AChildGoneAndAnotherComeWhileTheNodeIsShownAgainLeaveTheTreesChildren)
{
    m_tree->ClickItem(m_serverItem, false);
    ASSERT_TRUE(uitest::RunUntil([&] { return AllRowsIn(); }, 120000));
    uitest::RunFor(200);
    const size_t rows = static_cast<size_t>(m_list->GetItemCount());
    platform::TreePort& tree = m_tree->GetPort();

    static_cast<CServerObject*>(m_serverNode)->UpdateViews();
    // Before the loop turns, between two parts of the children read: one
    // child leaves the tree as a removal takes it (its row with it), and a
    // new one comes as a navigation to an entry inserts it (no row) and
    // sorts the children. The count stays, and so does the last child read.
    platform::TreeItem gone = tree.GetChildItem(m_serverItem);
    for (int i = 0; i < 100; ++i)
        gone = tree.GetNextSiblingItem(gone);
    auto* goneNode = static_cast<CDataObject*>(tree.GetItemData(gone));
    ASSERT_NE(goneNode, nullptr);
    const int goneRow = FindObjectRow(*goneNode);
    ASSERT_GE(goneRow, 0);
    platform::GetListControl()->DeleteItem(goneRow);
    DeleteChildItems(gone);
    tree.DeleteItem(gone);
    delete goneNode;
    auto come = std::make_unique<CEntryObject>(
        m_serverNode->GetConnection(), arbldap::LDAPDN("cn=child-come," + std::string(testsupport::kChildrenBase)),
        m_serverNode->GetServerLink(), false, false);
    ASSERT_TRUE(InsertObjectItem(*come, m_serverItem));
    CEntryObject* comeNode = come.release();
    // Sorted in by its name, before the others: the last child read stays
    // where it was.
    ASSERT_TRUE(SortTreeChildren(m_serverItem));

    // The rows end as the tree's children, in its order, the values after them.
    ASSERT_TRUE(uitest::RunUntil([&] { return static_cast<size_t>(m_list->GetItemCount()) == rows; }, 60000));
    uitest::RunFor(300);
    const std::vector<void*> children = tree.GetChildrenData(m_serverItem);
    ASSERT_EQ(children.size(), kChildren);
    EXPECT_EQ(children.front(), comeNode);
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    ASSERT_EQ(static_cast<size_t>(list->GetItemCount()), rows);
    size_t differ = 0;
    for (size_t row = 0; row < children.size(); ++row)
        differ += list->GetItemData(static_cast<int>(row)) != children[row];
    EXPECT_EQ(differ, 0u) << "rows that do not show the tree's child at their place";
    EXPECT_EQ(m_list->GetItemText(0, 1), "child-come");
}

} // namespace
