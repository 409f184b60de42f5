// Every road that reaches a node in the main window, against the
// demonstration directory under a window manager: a click, the arrow keys,
// Go to DN, a DN value double-clicked, a favourite, Back, and a name typed
// into the tree. Each road starts in a fresh window; where it ends, the list
// holds the node's children and values as the server holds them, and so
// does every node on its way once it is clicked, and the toolkit had nothing
// to complain about on the way.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "dialogs/search/CSearchDlg.h"
#include "dialogs/search/CSearchResultList.h"
#include "ids/CommandIds.h"
#include "jobs/CLDAPThread.h"
#include "jobs/HelperThreads.h"
#include "model/entries/CLDAPObject.h"
#include "model/profiles/CServerProfile.h"
#include "tests/support/DemoServer.h"
#include "tests/support/StandardErrorCapture.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "tests/ui/ServerRows.h"
#include "tests/ui/WindowTreeDriver.h"
#include "ui/CArbListView.h"
#include "ui/CArbMainFrame.h"
#include "ui/CArbTreeView.h"
#include "widgets/WxCommandIds.h"

namespace {

using namespace std::chrono_literals;

std::string Suffix()
{
    return testsupport::DemoServer::Suffix();
}

std::string Groups()
{
    return "ou=groups," + Suffix();
}

std::string People()
{
    return "ou=people," + Suffix();
}

std::string Admins()
{
    return "cn=admins," + Groups();
}

class NavigationWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        m_demo = std::make_unique<testsupport::DemoServer>();
        CServerProfile profile = LocalProfile(L"Demo", m_demo->Port(), Suffix());
        profile.SetAnonymousBind(1);
        profile.AddFavorite(CFavorite("Admins", Admins()));
        ASSERT_TRUE(profile.SaveProfile());
    }

    void TearDown() override
    {
        CloseWindow();
        m_demo.reset();
        MainWindowTest::TearDown();
    }

    ui::WxTreePort& Tree() { return m_tree->GetPort(); }

    // A fresh window, its server opened by a click and expanded by the key.
    void OpenServer()
    {
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        ASSERT_TRUE(PlacedByTheManager());
        m_server = m_driver->ServerItem(L"Demo");
        ASSERT_TRUE(m_server);
        Click(m_server);
        m_driver->Settle([&] { return m_driver->NodeOf(m_server)->IsChildrenLoaded() && m_list->GetItemCount() > 0; });
        Press(WXK_RIGHT);
        ASSERT_TRUE(frametest::PumpUntil([&] { return m_tree->IsExpanded(m_tree->GetPort().IdOf(m_server)); }, 5s));
    }

    // A click on the item's label, apart from any click before.
    void Click(platform::TreeItem item)
    {
        uitest::RunFor(kApartMs);
        m_driver->Click(item);
    }

    void Press(int key, int modifiers = wxMOD_NONE) { frametest::Press(key, modifiers); }

    // The tree's item of dn, or none.
    platform::TreeItem ItemOf(const std::string& dn)
    {
        std::function<platform::TreeItem(platform::TreeItem)> find = [&](platform::TreeItem parent) {
            for (platform::TreeItem item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item)) {
                auto* node = dynamic_cast<CLDAPObject*>(m_driver->NodeOf(item));
                if (node && node->GetType() == kNodeEntry && SameDNValue(node->GetDN(), arbldap::LDAPDN(dn)))
                    return item;
                if (platform::TreeItem below = find(item))
                    return below;
            }
            return platform::TreeItem();
        };
        return find(platform::kTreeRoot);
    }

    std::string SelectedDN()
    {
        auto* node = dynamic_cast<CLDAPObject*>(m_driver->NodeOf(Tree().GetSelectedItem()));
        return node ? node->GetDN().GetText() : std::string();
    }

    // Until dn is selected, its rows are the server's and no work is left.
    void ExpectShown(const std::string& dn)
    {
        const frametest::NodeRows expected = frametest::ServerRows(m_demo->Port(), dn);
        frametest::PumpUntil(
            [&] {
                return SameDNValue(arbldap::LDAPDN(SelectedDN()), arbldap::LDAPDN(dn)) &&
                       frametest::ListedRows(*m_list) == expected && GetRunningThreadCount() == 0 &&
                       GetRunningHelperThreadCount() == 0;
            },
            20s);
        EXPECT_EQ(SelectedDN(), dn) << m_driver->Dump();
        EXPECT_EQ(frametest::ListedRows(*m_list), expected) << dn;
    }

    // A row of the list whose Name reads so and whose Value holds part.
    long Row(const std::wstring& name, const std::wstring& part)
    {
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            if (m_list->GetItemText(row, 0) == name && m_list->GetItemText(row, 1).Contains(part))
                return row;
        return -1;
    }

    void DoubleClickRow(long row)
    {
        wxRect rect;
        ASSERT_TRUE(m_list->GetItemRect(row, rect, wxLIST_RECT_LABEL));
        wxUIActionSimulator input;
        input.MouseMove(m_list->ClientToScreen(rect.GetLeftTop() + wxPoint(5, rect.height / 2)));
        uitest::RunFor(kApartMs);
        input.MouseDblClick();
        frametest::Pump();
    }

    void ClickTool(uint32_t command, bool onArrow = false)
    {
        frametest::ClickTool(*m_frame->GetMainToolBar(), command,
                             onArrow ? frametest::ToolPart::Arrow : frametest::ToolPart::Button);
    }

    // Go to DN: Ctrl+G, the filter typed, Enter, and a click on the first row.
    // The dialog is modal, so the steps run from a timer inside its loop; a
    // step that fails closes the dialog, so that the test ends.
    void GoToByFilter(const std::string& filter)
    {
        bool chosen = false;
        bool acting = false;
        wxTimer watch;
        int stage = 0;
        const auto giveUp = std::chrono::steady_clock::now() + 40s;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            auto* dialog = dynamic_cast<CSearchDlg*>(uitest::FindDialog("dialog242"));
            if (!dialog || !dialog->IsShownOnScreen() || chosen || acting)
                return;
            // Each step pumps the events itself: no second step meanwhile.
            acting = true;
            bool failed = std::chrono::steady_clock::now() > giveUp;
            if (failed) {
                ADD_FAILURE() << "Go to DN still open at stage " << stage;
            } else if (stage == 0) {
                failed = !uitest::TypeInto(*dialog->GetFilterCombo(), filter);
                if (!failed) {
                    uitest::PressKey(WXK_RETURN);
                    stage = 1;
                }
            } else if (stage == 1 && !dialog->IsSearching() && dialog->GetResultList()->GetRowCount() > 0) {
                failed = !uitest::ClickListRow(*dialog->GetResultList(), 0);
                chosen = !failed;
            }
            if (failed && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            acting = false;
        });
        watch.Start(300);
        Press('g', wxMOD_CONTROL);
        EXPECT_TRUE(frametest::PumpUntil([&] { return chosen && !uitest::FindDialog("dialog242"); }, 30s))
            << "the search chose no row, stage " << stage;
        watch.Stop();
    }

    std::unique_ptr<testsupport::DemoServer> m_demo;
    platform::TreeItem m_server;
    static constexpr int kApartMs = 800;
};

TEST_F(NavigationWindowTest, EveryRoadToANodeListsAllItsChildrenAndValues)
{
    struct Road {
        const char* name;
        std::string target;
        std::vector<std::string> onTheWay; // nodes passed, clicked afterwards
        std::function<void()> take;
    };
    const std::vector<Road> roads = {
        {"a click", Groups(), {}, [&] { Click(ItemOf(Groups())); }},
        {"the arrow keys",
         People(),
         {},
         [&] {
             Press(WXK_DOWN);
             m_driver->Settle([&] { return SelectedDN() == Groups(); });
             Press(WXK_DOWN);
         }},
        {"a name typed into the tree",
         People(),
         {},
         [&] {
             wxUIActionSimulator keys;
             keys.Text("ou=p");
         }},
        {"Go to DN", Admins(), {Groups()}, [&] { GoToByFilter("(cn=admins)"); }},
        {"a DN value",
         "uid=grace," + People(),
         {People()},
         [&] {
             // The group's values shown, its member's DN double-clicked.
             GoToByFilter("(cn=admins)");
             ExpectShown(Admins());
             const long row = Row(L"member", L"uid=grace");
             ASSERT_GE(row, 0);
             DoubleClickRow(row);
         }},
        {"a favourite",
         Admins(),
         {Groups()},
         [&] {
             frametest::KeysInMenu([&] { ClickTool(ids::kCmdFavorites, true); }, {WXK_DOWN, WXK_RETURN});
         }},
        {"Back",
         Admins(),
         {Groups()},
         [&] {
             // The group clicked, then the server read again from the start.
             Click(ItemOf(Groups()));
             m_driver->Settle([&] { return SelectedDN() == Groups() && m_list->GetItemCount() > 0; });
             Press(WXK_RIGHT);
             ASSERT_TRUE(ItemOf(Admins()));
             Click(ItemOf(Admins()));
             ExpectShown(Admins());
             Click(m_server);
             m_driver->Settle([&] { return Tree().GetSelectedItem() == m_server; });
             Press(WXK_F5);
             m_driver->Settle([&] { return m_driver->NodeOf(m_server)->IsChildrenLoaded() && !ItemOf(Admins()); });
             ClickTool(ids::kCmdBack);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(OpenServer());
        const testsupport::StandardErrorCapture errors;
        road.take();
        ExpectShown(road.target);
        for (const std::string& dn : road.onTheWay) {
            SCOPED_TRACE("then " + dn);
            const platform::TreeItem item = ItemOf(dn);
            ASSERT_TRUE(item) << m_driver->Dump();
            Click(item);
            ExpectShown(dn);
        }
        frametest::ScreenCapture(m_frame, std::string("navigation-") + road.name);
        // The windows on the road (Go to DN's among them) lay out without the toolkit complaining.
        EXPECT_EQ(errors.FirstComplaint(), "");
        CloseWindow();
    }
}

} // namespace
