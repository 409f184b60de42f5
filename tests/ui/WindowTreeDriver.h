#pragma once
// Drives the main window's tree as a person does, for the window tests
// against real servers: items found by their text or profile, clicked with
// the mouse, and the work they start waited for.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include <wx/uiaction.h>

#include "jobs/CLDAPThread.h"
#include "model/nodes/CDataObject.h"
#include "model/entries/CServerObject.h"
#include "model/profiles/CServerProfile.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ProgramSession.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CArbListView.h"
#include "ui/CArbMainFrame.h"
#include "ui/CArbTreeView.h"
#include "ui/COutputList.h"
#include "widgets/WxCommandIds.h"

namespace frametest {

class WindowTreeDriver {
public:
    WindowTreeDriver(CArbMainFrame& frame, CArbTreeView& tree) : m_frame(frame), m_tree(tree) {}

    CDataObject* NodeOf(platform::TreeItem item)
    {
        return static_cast<CDataObject*>(m_tree.GetPort().GetItemData(item));
    }

    // The child item of parent whose text is text.
    platform::TreeItem Child(platform::TreeItem parent, const std::wstring& text)
    {
        platform::TreePort& tree = m_tree.GetPort();
        for (platform::TreeItem item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == text)
                return item;
        return platform::TreeItem();
    }

    platform::TreeItem ServerItem(const std::wstring& profileName)
    {
        platform::TreePort& tree = m_tree.GetPort();
        platform::TreeItem root = tree.GetChildItem(platform::kTreeRoot);
        for (platform::TreeItem item = tree.GetChildItem(root); item; item = tree.GetNextSiblingItem(item))
            if (auto* server = dynamic_cast<CServerObject*>(NodeOf(item)))
                if (server->GetProfileName() == profileName)
                    return item;
        return platform::TreeItem();
    }

    // A click on the item as the mouse gives it, then the work it starts;
    // its parents opened first where they are closed. A press that never
    // reaches the tree (the pointer held elsewhere) and a press that leaves
    // another item selected fail here, each with its own message.
    void Click(platform::TreeItem item)
    {
        ASSERT_NO_FATAL_FAILURE(Reveal(item));
        const std::string text = wxString(m_tree.GetPort().GetItemText(item)).utf8_string();
        wxRect rect;
        ASSERT_TRUE(m_tree.GetBoundingRect(m_tree.GetPort().IdOf(item), rect, true));
        const wxPoint at = m_tree.ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        int presses = 0;
        const auto counted = [&presses](wxMouseEvent& event) {
            ++presses;
            event.Skip();
        };
        // The second of two quick presses comes as a double click.
        m_tree.Bind(wxEVT_LEFT_DOWN, counted);
        m_tree.Bind(wxEVT_LEFT_DCLICK, counted);
        auto tap = std::make_unique<uitest::PressTap>();
        wxUIActionSimulator mouse;
        mouse.MouseMove(at);
        uitest::RunFor(30);
        mouse.MouseClick();
        std::string lost;
        if (!PumpUntil([&] { return presses > 0; }, std::chrono::seconds(5))) {
            // Held elsewhere: said, and the press given again as a person
            // clicks again, unless this program holds the pointer.
            lost = uitest::PointerState() + "; " + tap->Seen();
            std::cout << "a press on " << text << " was lost: " << lost << std::endl;
            if (lost.find("widget grab set") == std::string::npos) {
                mouse.MouseMove(at + wxPoint(0, rect.height * 3));
                uitest::RunFor(100);
                mouse.MouseMove(at);
                uitest::RunFor(30);
                mouse.MouseClick();
            }
            if (!PumpUntil([&] { return presses > 0; }, std::chrono::seconds(5))) {
                // Given again past the toolkit's own connection to the display.
                lost += "; again lost; " + tap->Seen();
                std::cout << "the press given again on " << text << " was lost too" << std::endl;
                uitest::ClickThroughOwnConnection(at);
                if (PumpUntil([&] { return presses > 0; }, std::chrono::seconds(5)))
                    std::cout << "a press through a connection of its own reached the tree" << std::endl;
                else
                    lost += "; a press through a connection of its own was lost too; " + tap->Seen();
            }
            PumpUntil([&] { return presses > 0; }, std::chrono::seconds(15));
        }
        const std::string seen = tap->Seen();
        tap.reset();
        m_tree.Unbind(wxEVT_LEFT_DOWN, counted);
        m_tree.Unbind(wxEVT_LEFT_DCLICK, counted);
        ASSERT_GT(presses, 0) << "no press reached the tree at " << at.x << "," << at.y << " on " << text << "; "
                              << lost << "; now " << uitest::PointerState() << "; " << seen << "\n"
                              << Dump();
        Settle([&] { return m_tree.GetPort().GetSelectedItem() == item; });
        ASSERT_EQ(m_tree.GetPort().GetSelectedItem(), item) << "a click on " << text << " left it unselected";
    }

    // The item's closed parents opened as a person opens them (a click on
    // the label may leave a node closed): by their expand buttons.
    void Reveal(platform::TreeItem item)
    {
        ui::WxTreePort& port = m_tree.GetPort();
        const platform::TreeItem parent = port.GetParentItem(item);
        if (!parent)
            return;
        const wxTreeItemId id = port.IdOf(parent);
        if (!id.IsOk() || m_tree.IsExpanded(id))
            return;
        ASSERT_NO_FATAL_FAILURE(Reveal(parent));
        wxRect label;
        ASSERT_TRUE(m_tree.GetBoundingRect(id, label, true));
        const int y = label.y + label.height / 2;
        int x = label.x;
        for (int flags = 0; x >= 0; --x) {
            const wxTreeItemId hit = m_tree.HitTest(wxPoint(x, y), flags);
            if (hit.IsOk() && (flags & wxTREE_HITTEST_ONITEMBUTTON))
                break;
        }
        ASSERT_GE(x, 0) << "no expand button beside " << wxString(port.GetItemText(parent)).utf8_string();
        // Apart from a click before: two quick ones are a double click.
        uitest::RunFor(kApartMs);
        wxUIActionSimulator mouse;
        mouse.MouseMove(m_tree.ClientToScreen(wxPoint(x, y)));
        uitest::RunFor(30);
        mouse.MouseClick();
        Settle([&] { return m_tree.IsExpanded(id); });
    }

    // Until the condition holds and no worker is left.
    void Settle(const std::function<bool()>& done)
    {
        EXPECT_TRUE(PumpUntil([&] { return done() && GetRunningThreadCount() == 0; }, std::chrono::seconds(30)))
            << Dump();
        Pump();
    }

    // The tree's texts and the output window's lines.
    std::string Dump()
    {
        std::string out = "threads " + std::to_string(GetRunningThreadCount()) + "; tree enabled " +
                          std::to_string(m_tree.IsEnabled()) + ", shown " + std::to_string(m_tree.IsShownOnScreen()) +
                          ", window enabled " + std::to_string(m_frame.IsEnabled()) + ", busy cursor " +
                          std::to_string(wxIsBusy()) + "; tree on screen at " +
                          std::to_string(m_tree.GetScreenRect().x) + "," + std::to_string(m_tree.GetScreenRect().y) +
                          " " + std::to_string(m_tree.GetScreenRect().width) + "x" +
                          std::to_string(m_tree.GetScreenRect().height) + "\n";
        std::function<void(platform::TreeItem, int)> walk = [&](platform::TreeItem parent, int depth) {
            platform::TreePort& tree = m_tree.GetPort();
            for (platform::TreeItem item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) {
                out += std::string(depth * 2, ' ') + wxString(tree.GetItemText(item)).utf8_string() + "\n";
                walk(item, depth + 1);
            }
        };
        walk(platform::kTreeRoot, 0);
        if (COutputList* output = m_frame.GetOutputList())
            for (size_t i = 0; i < output->GetLineCount(); ++i)
                out += "log: " + output->GetLine(i).utf8_string() + "\n";
        return out;
    }

private:
    static constexpr int kApartMs = 600;
    CArbMainFrame& m_frame;
    CArbTreeView& m_tree;
};

// The program's main window in fresh settings, for the tests that drive it
// against real servers; the window goes once no worker runs.
class MainWindowTest : public testsupport::TempHomeTest {
protected:
    // A profile bound as userDN; with a password it is saved, without one
    // the program asks.
    static void SaveBoundProfile(const wchar_t* name, int port, const std::string& base, const std::string& userDN,
                                 const char* savedPassword)
    {
        CServerProfile profile = LocalProfile(name, port, base);
        profile.SetAnonymousBind(0);
        profile.SetUserDN(arbldap::LDAPDN(userDN));
        profile.SetSavePassword(savedPassword ? 1 : 0);
        if (savedPassword)
            profile.SetPassword(savedPassword);
        ASSERT_TRUE(profile.SaveProfile());
    }

    // A profile that binds anonymously, saved.
    static void SaveAnonymousProfile(const wchar_t* name, int port, const std::string& base)
    {
        CServerProfile profile = LocalProfile(name, port, base);
        profile.SetAnonymousBind(1);
        ASSERT_TRUE(profile.SaveProfile());
    }

    // A version 3 profile of a server on this machine.
    static CServerProfile LocalProfile(const wchar_t* name, int port, const std::string& base)
    {
        CServerProfile profile;
        profile.SetProfileName(name);
        profile.SetHostName(L"127.0.0.1");
        profile.SetPort(port);
        profile.SetVersion(3);
        profile.SetBaseDN(arbldap::LDAPDN(base));
        return profile;
    }

    // The window with the stored profiles, shown.
    void OpenWindow()
    {
        m_session = std::make_unique<uitest::ProgramSession>();
        m_frame = m_session->OpenFrame();
        ASSERT_NE(m_frame, nullptr);
        m_tree = m_frame->GetTreeView();
        m_list = m_frame->GetListView();
        ASSERT_TRUE(m_tree && m_list);
        m_driver = std::make_unique<WindowTreeDriver>(*m_frame, *m_tree);
    }

    // The manager shows, places and frames the window some time after it is
    // made: the window raised, until it has the focus and stands still, so
    // that clicks find its items. False when it never came on the screen.
    bool PlacedByTheManager()
    {
        using namespace std::chrono_literals;
        if (!PumpUntil([this] { return m_frame->IsShownOnScreen(); }, 10s))
            return false;
        m_frame->Raise();
        PumpUntilStill(
            *m_frame, [this] { return m_frame->IsActive(); }, 10s);
        return true;
    }

    void CloseWindow()
    {
        PumpUntil([] { return GetRunningThreadCount() == 0; }, std::chrono::seconds(30));
        m_driver.reset();
        m_session.reset();
    }

    void TearDown() override
    {
        CloseWindow();
        TempHomeTest::TearDown();
    }

    // Whether the list, or its rows' window, has the keyboard.
    bool ListHasFocus() const
    {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == m_list || focus == m_list->GetListWindow());
    }

    // As the menu bar asks before it shows the item.
    bool IsMenuEnabled(uint32_t command)
    {
        wxUpdateUIEvent event(ui::WxId(command));
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        return event.GetSetEnabled() && event.GetEnabled();
    }

    // The menu bar's item chosen with the keyboard; the test fails when the
    // bar offers no such item or greys it.
    void Choose(uint32_t command)
    {
        EXPECT_TRUE(ChooseMenu(*m_frame, command)) << "the menu bar offers no " << command;
    }

    std::unique_ptr<uitest::ProgramSession> m_session;
    CArbMainFrame* m_frame = nullptr;
    CArbTreeView* m_tree = nullptr;
    CArbListView* m_list = nullptr;
    std::unique_ptr<WindowTreeDriver> m_driver;
};

} // namespace frametest
