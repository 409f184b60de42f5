// Entries whose names are a megabyte long, in the main window against a
// server of the test's own that sends them (slapd refuses names of more
// than a few kilobytes): each thing a person does with them (the parent
// opened, a click on each, the arrow keys, the context menu, a copy, F5) is
// answered at once, the window shows each name cut to a readable length
// and draws nothing over the tree, and the nodes keep the names whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/timer.h>
#include <wx/uiaction.h>

#include "base/Utf8.h"
#include "model/entries/CLDAPObject.h"
#include "shellwidgets/CBCGPopupMenuEx.h"
#include "tests/support/HostileServer.h"
#include "tests/support/ProcessCpuTime.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/WorkWatch.h"
#include "tests/support/gui/XClipboard.h"
#include "tests/ui/WindowTreeDriver.h"
#include "ui/CArbStatusBar.h"

namespace {

using namespace std::chrono_literals;
using testsupport::HostileServer;

const std::string kBase = "o=hostile";

using uitest::WorkWatch;

template <typename Duration>
long long Ms(Duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// What the window's thread may work at most to answer one action on these
// entries, and at most without a turn of its loop. An action takes some
// 20-250 ms of it in all, in turns of 10-130 ms, on a quiet machine; on one
// busy beyond its cores, up to twice that. Copying and parsing the whole
// names at each turn of the loop took 0.7-1.2 s per turn and 7-12 s per
// click.
constexpr auto kMostWork = 1200ms * testsupport::kInstrumentedSlowdown;
constexpr auto kLongestHold = 500ms * testsupport::kInstrumentedSlowdown;
// A copy puts the whole DN, over 2 MB in the clipboard's two forms, there
// in one turn: 130-390 ms of the thread on a quiet machine, 800 on a busy one.
constexpr auto kCopyHold = 1500ms * testsupport::kInstrumentedSlowdown;

class HugeNamesWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        for (int i = 0; i < HostileServer::kHugeNames; ++i)
            m_names.push_back(std::string(HostileServer::kHugeNameBytes, static_cast<char>('a' + i)));
        SaveAnonymousProfile(L"Huge names", m_server.Port(), kBase);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        m_frame->SetSize(1000, 700);
        PlacedByTheManager();
    }

    static std::string DN(const std::string& name) { return "cn=" + name + "," + kBase; }
    // How a window shows a text of more than 1,024 characters.
    static std::wstring Cut(const std::string& text) { return Utf8ToWideString(text.substr(0, 1024)) + L"\u2026"; }

    // The list row whose first column reads so, or -1.
    long Row(const std::wstring& name)
    {
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            if (m_list->GetItemText(row, 0) == name)
                return row;
        return -1;
    }

    // The list shows the values of the entry of that name.
    bool ListsValuesOf(const std::string& name)
    {
        const long cn = Row(L"cn");
        return cn >= 0 && m_list->GetItemText(cn, 1) == Cut(name);
    }

    // The list shows a row of each entry, its name cut.
    bool ListsChildren()
    {
        for (const std::string& name : m_names) {
            bool listed = false;
            for (long row = 0; row < m_list->GetItemCount() && !listed; ++row)
                listed = m_list->GetItemText(row, 1) == Cut(name);
            if (!listed)
                return false;
        }
        return true;
    }

    // The child item of parent whose text starts so.
    platform::TreeItem ChildStarting(platform::TreeItem parent, const std::string& start)
    {
        platform::TreePort& tree = m_tree->GetPort();
        const std::wstring wide = Utf8ToWideString(start);
        for (platform::TreeItem item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item).rfind(wide, 0) == 0)
                return item;
        return platform::TreeItem();
    }
    platform::TreeItem ItemOf(platform::TreeItem server, const std::string& name)
    {
        return ChildStarting(server, "cn=" + name.substr(0, 8));
    }

    // Where the start of the item's label is on the screen; the label runs
    // far beyond the window's edge.
    wxPoint LabelStart(platform::TreeItem item)
    {
        wxRect rect;
        EXPECT_TRUE(m_tree->GetBoundingRect(m_tree->GetPort().IdOf(item), rect, true));
        return m_tree->ClientToScreen(wxPoint(rect.x + 30, rect.y + rect.height / 2));
    }

    // The action on the entries, measured, and its figures printed; it
    // takes at most kMostWork of the window's thread and never holds it
    // longer than longestHold.
    void ExpectAnsweredAtOnce(const std::string& what, const std::function<void()>& action,
                              std::chrono::nanoseconds longestHold = kLongestHold)
    {
        SCOPED_TRACE(what);
        const WorkWatch::Work work = m_watch->Measure(action);
        std::printf("%-28s %5lld ms of the window's processor time, %4lld ms at most without a turn of its loop "
                    "(%5lld ms of wall clock)\n",
                    what.c_str(), Ms(work.all), Ms(work.longest), Ms(work.wall));
        EXPECT_LT(work.all, kMostWork);
        EXPECT_LT(work.longest, longestHold);
    }

    // The node ids of the item's children.
    std::set<NodeId> ChildIds(platform::TreeItem parent)
    {
        std::set<NodeId> ids;
        platform::TreePort& tree = m_tree->GetPort();
        for (platform::TreeItem item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            if (CDataObject* node = m_driver->NodeOf(item))
                ids.insert(node->GetNodeId());
        return ids;
    }

    // The tree's client area below its last item shows no ink: nothing of a
    // label is drawn outside its row.
    void ExpectNothingDrawnBelowTheItems(platform::TreeItem last, const std::string& shot)
    {
        frametest::ScreenCapture(m_frame, shot);
        wxRect row;
        ASSERT_TRUE(m_tree->GetBoundingRect(m_tree->GetPort().IdOf(last), row, false));
        const wxSize client = m_tree->GetClientSize();
        const wxRect below(0, row.GetBottom() + 2, client.x, client.y - row.GetBottom() - 2);
        ASSERT_GT(below.height, 100) << "the window is too small to look below the items";
        const wxRect screen(m_tree->ClientToScreen(below.GetPosition()), below.GetSize());
        EXPECT_EQ(uitest::DarkPixels(uitest::ScreenPixels(screen)), 0) << "ink below the tree's items: see " << shot;
    }

    HostileServer m_server{HostileServer::Mode::HugeNames};
    std::vector<std::string> m_names;
    std::unique_ptr<WorkWatch> m_watch = std::make_unique<WorkWatch>();
};

TEST_F(HugeNamesWindowTest, EachActionOnEntriesWithMegabyteNamesIsAnsweredAtOnceAndShowsTheNamesCut)
{
    const platform::TreeItem server = m_driver->ServerItem(L"Huge names");
    ASSERT_TRUE(server);
    const auto childrenIn = [&] {
        return m_driver->NodeOf(server)->IsChildrenLoaded() &&
               ChildIds(server).size() == static_cast<size_t>(HostileServer::kHugeNames);
    };
    ExpectAnsweredAtOnce("the server clicked", [&] {
        m_driver->Click(server);
        m_driver->Settle(childrenIn);
    });
    ExpectAnsweredAtOnce("its expand button clicked", [&] { m_driver->Reveal(ItemOf(server, m_names[0])); });

    // The tree and the list show each name cut; the nodes hold them whole.
    std::vector<platform::TreeItem> items;
    for (const std::string& name : m_names) {
        items.push_back(ItemOf(server, name));
        ASSERT_TRUE(items.back()) << "no item for " << name.substr(0, 8);
        EXPECT_TRUE(m_tree->GetPort().GetItemText(items.back()) == Cut("cn=" + name)) << name.substr(0, 8);
        auto* node = dynamic_cast<CLDAPObject*>(m_driver->NodeOf(items.back()));
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->GetDN().GetText() == DN(name));
    }
    EXPECT_TRUE(ListsChildren()) << "the list does not show each name cut";
    ExpectNothingDrawnBelowTheItems(items.back(), "huge_names_listed");

    // A click on each: its values in the list, its DN cut in the caption.
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& name = m_names[i];
        const wxPoint at = LabelStart(items[i]);
        // Apart from the click before: two quick ones are a double click.
        uitest::RunFor(600);
        ExpectAnsweredAtOnce(name.substr(0, 8) + "... clicked", [&] {
            wxUIActionSimulator mouse;
            mouse.MouseMove(at);
            uitest::RunFor(30);
            mouse.MouseClick();
            m_driver->Settle([&] { return m_tree->GetPort().GetSelectedItem() == items[i] && ListsValuesOf(name); });
        });
        EXPECT_TRUE(m_frame->GetTitle().ToStdWstring() == Cut(DN(name)))
            << m_frame->GetTitle().size() << " characters in the caption";
        EXPECT_LE(m_frame->GetStatusBar()->GetStatusText(CArbStatusBar::kMessage).size(), 1025u);
    }
    ExpectNothingDrawnBelowTheItems(items.back(), "huge_names_selected");

    // The arrow keys move between them.
    ExpectAnsweredAtOnce("key Up", [&] {
        uitest::PressKey(WXK_UP);
        m_driver->Settle([&] { return m_tree->GetPort().GetSelectedItem() == items[1] && ListsValuesOf(m_names[1]); });
    });
    ExpectAnsweredAtOnce("key Down", [&] {
        uitest::PressKey(WXK_DOWN);
        m_driver->Settle([&] { return m_tree->GetPort().GetSelectedItem() == items[2] && ListsValuesOf(m_names[2]); });
    });

    // The context menu of one comes up; Escape, pressed once it has the
    // keyboard, closes it (the menu runs a loop of its own meanwhile).
    bool shown = false;
    wxTimer menuWatch;
    menuWatch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CBCGPopupMenuEx* popup = CBCGPopupMenuEx::GetActiveMenu();
        wxWindow* focus = wxWindow::FindFocus();
        if (!shown && popup && popup->IsShownOnScreen() && !popup->IsClosed() && focus &&
            wxGetTopLevelParent(focus) == popup) {
            shown = true;
            wxUIActionSimulator().Char(WXK_ESCAPE);
        }
    });
    menuWatch.Start(20);
    const wxPoint at = LabelStart(items[1]);
    uitest::RunFor(600);
    ExpectAnsweredAtOnce("right click, Escape", [&] {
        wxUIActionSimulator mouse;
        mouse.MouseMove(at);
        uitest::RunFor(30);
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        EXPECT_TRUE(uitest::RunUntil([&] { return shown && !CBCGPopupMenuEx::GetActiveMenu(); }, 10000))
            << "the context menu never came up or stayed";
    });
    menuWatch.Stop();
    m_driver->Settle([&] { return m_tree->GetPort().GetSelectedItem() == items[1] && ListsValuesOf(m_names[1]); });

    // A copy puts the whole DN on the clipboard.
    ExpectAnsweredAtOnce(
        "Ctrl+C", [&] { uitest::PressKey('C', wxMOD_CONTROL); }, kCopyHold);
    EXPECT_TRUE(uitest::ReadXClipboard("UTF8_STRING").bytes == DN(m_names[1]) + "\n")
        << "the clipboard does not hold the whole DN";

    // F5 on the entry reads it again; on the server, its children.
    ExpectAnsweredAtOnce("F5 on an entry", [&] {
        uitest::PressKey(WXK_F5);
        m_driver->Settle([&] { return ListsValuesOf(m_names[1]); });
    });
    uitest::RunFor(600);
    ExpectAnsweredAtOnce("the server clicked again", [&] {
        m_driver->Click(server);
        m_driver->Settle([&] { return ListsChildren(); });
    });
    const std::set<NodeId> before = ChildIds(server);
    ExpectAnsweredAtOnce("F5 on the server", [&] {
        uitest::PressKey(WXK_F5);
        m_driver->Settle([&] {
            const std::set<NodeId> now = ChildIds(server);
            return childrenIn() && std::none_of(now.begin(), now.end(), [&](NodeId id) { return before.count(id); });
        });
    });
    ExpectNothingDrawnBelowTheItems(ItemOf(server, m_names.back()), "huge_names_refreshed");
}

} // namespace
