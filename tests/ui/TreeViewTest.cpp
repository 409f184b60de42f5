// The main window's tree view and document against the real test server:
// opening, expanding, refreshing, removing a profile, a failed bind, and
// going back and forward.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "base/LogStream.h"
#include "base/NoCase.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "model/profiles/CAppConfig.h"
#include "model/nodes/CErrorObject.h"
#include "model/entries/CRootObject.h"
#include "model/entries/CServerObject.h"
#include "model/nodes/ListViewOperations.h"
#include "model/services/NodeRegistry.h"
#include "model/services/RemovalTimerMap.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/Messages.h"
#include "platform/RegistryKey.h"
#include "schema/SchemaLoadThread.h"
#include "schema/SyntaxCatalogue.h"
#include "shellcore/CNavigationHistory.h"
#include "shellcore/DocumentMenuSource.h"
#include "shellcore/FrameCommands.h"
#include "shellcore/OutputSink.h"
#include "shellcore/RegistryPaths.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ScriptedNodeDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/TempHome.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "tests/ui/ServerRows.h"
#include "ui/CArbDocument.h"
#include "ui/CArbMainFrame.h"
#include "ui/CArbListView.h"
#include "ui/CArbTreeView.h"
#include <wx/dialog.h>
#include <wx/uiaction.h>
#include "ui/CCommandComboBox.h"
#include "ui/NodeMenus.h"
#include "ui/COutputList.h"
#include "ui/WxDispatcher.h"
#include "ui/WxPropertySheet.h"
#include "widgets/WxCommandIds.h"

namespace {

CServerProfile LabProfile(const std::wstring& name, bool anonymous)
{
    CServerProfile profile;
    profile.SetProfileName(name);
    profile.SetHostName(L"127.0.0.1");
    profile.SetPort(live::MainServer().Port());
    profile.SetBaseDN(arbldap::LDAPDN("o=lab"));
    profile.SetAnonymousBind(anonymous ? 1 : 0);
    if (!anonymous)
        profile.SetUserDN(arbldap::LDAPDN(testsupport::kAdminDN));
    return profile;
}

class TreeWindowTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        GetAppConfig().SetDefaults();
        InitSchemaTables();
        InstallSchemaLoadJobStarter();
        CDataObject::InitCommandImages();
        ClearQueuedOutputLines();
        AddOutputSink();
        previousMessageBox = platform::SetMessageBoxPort(messageBox);
        // The program's sheet: properties are offered where it has pages.
        previousSheet = SetPropertySheetPort(std::make_shared<ui::WxPropertySheet>());
    }

    void TearDown() override
    {
        EXPECT_TRUE(WaitIdle()) << "workers still running";
        if (frame) {
            frame->Destroy();
            frametest::Pump();
        }
        EXPECT_TRUE(WaitForAllThreads(std::chrono::seconds(10)));
        platform::SetMessageBoxPort(previousMessageBox);
        SetPropertySheetPort(previousSheet);
        RemoveOutputSink();
        ClearQueuedOutputLines();
        TempHomeTest::TearDown();
    }

    // The window with the root and one server per profile (the list view
    // makes them at its start).
    void MakeWindow(const std::vector<CServerProfile>& profiles)
    {
        for (const CServerProfile& profile : profiles)
            profile.SaveProfile();
        frame = CreateMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->Show();
        frametest::PumpUntil([this] { return frame->IsShownOnScreen(); });
        ASSERT_NE(Document().GetRootObject(), nullptr);
        frametest::Pump();
    }

    CArbDocument& Document() { return *frame->GetDocument(); }
    CArbTreeView& View() { return *frame->GetTreeView(); }
    platform::TreePort& Tree() { return View().GetPort(); }

    bool WaitIdle() { return frametest::PumpUntilNoJobs(); }

    std::vector<CDataObject*> Children(const CDataObject& node)
    {
        std::vector<CDataObject*> nodes;
        for (platform::TreeItem item = Tree().GetChildItem(node.GetTreeItem()); item;
             item = Tree().GetNextSiblingItem(item))
            nodes.push_back(GetTreeItemObject(item));
        return nodes;
    }

    CServerObject* Server(size_t index = 0)
    {
        std::vector<CDataObject*> servers = Children(*Document().GetRootObject());
        return index < servers.size() ? dynamic_cast<CServerObject*>(servers[index]) : nullptr;
    }

    CDataObject* ChildNamed(const CDataObject& node, const std::string& dn)
    {
        for (CDataObject* child : Children(node))
            if (auto* ldap = dynamic_cast<CLDAPObject*>(child); ldap && ldap->GetDN() == arbldap::LDAPDN(dn))
                return child;
        return nullptr;
    }

    // The mouse on that point of the tree (client coordinates), apart from
    // the click before: two quick ones are a double click.
    bool ClickAt(const wxPoint& at)
    {
        uitest::RunFor(kApartMs);
        wxUIActionSimulator mouse;
        mouse.MouseMove(View().ClientToScreen(at));
        frametest::Pump();
        mouse.MouseClick();
        frametest::Pump();
        return true;
    }

    // Where the node's label is, whole in the tree's window; none when it
    // is out of sight (below a closed item, or scrolled away).
    std::optional<wxRect> LabelShown(CDataObject& node)
    {
        wxRect label;
        if (!View().GetBoundingRect(View().GetPort().IdOf(node.GetTreeItem()), label, true))
            return std::nullopt;
        if (label.y < 0 || label.GetBottom() >= View().GetClientSize().y)
            return std::nullopt;
        return label;
    }

    // The middle of the node's label.
    bool ClickLabel(CDataObject& node)
    {
        const std::optional<wxRect> label = LabelShown(node);
        return label && ClickAt(label->GetPosition() + wxPoint(label->width / 2, label->height / 2));
    }

    // The node's expand button, found left of its label.
    bool ClickButton(CDataObject& node)
    {
        const std::optional<wxRect> label = LabelShown(node);
        if (!label)
            return false;
        const int y = label->y + label->height / 2;
        for (int x = label->x; x >= 0; --x) {
            int flags = 0;
            wxTreeItemId hit = View().HitTest(wxPoint(x, y), flags);
            if (hit.IsOk() && (flags & wxTREE_HITTEST_ONITEMBUTTON))
                return ClickAt(wxPoint(x, y));
        }
        return false;
    }

    // A click on the node's label with the mouse, its parent opened by its
    // expand button first when the node is out of sight below it; then the
    // jobs the clicks started.
    void Click(CDataObject& node)
    {
        if (!LabelShown(node)) {
            CDataObject* parent = GetTreeItemObject(Tree().GetParentItem(node.GetTreeItem()));
            ASSERT_TRUE(parent && ClickButton(*parent)) << "the node is out of sight and its parent has no button";
            EXPECT_TRUE(WaitIdle());
            ASSERT_TRUE(frametest::PumpUntil([&] { return LabelShown(node).has_value(); }))
                << "the parent's button did not bring the node into sight";
        }
        ASSERT_TRUE(ClickLabel(node));
        EXPECT_TRUE(WaitIdle());
    }

    static constexpr int kApartMs = 800;

    // The command's item chosen from the menu bar with the keyboard.
    void Command(uint32_t command)
    {
        EXPECT_TRUE(frametest::ChooseMenu(*frame, command)) << "the menu bar offers no " << command;
        frametest::Pump();
    }

    // The filter typed into the toolbar's box and Enter.
    void Filter(const wxString& text)
    {
        CCommandComboBox* box = frame->GetFilterCombo();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(frametest::TypeInto(*box, text)) << box->GetValue();
        frametest::Press(WXK_RETURN);
    }

    // The state the command's items show, as the menus ask for it.
    bool Enabled(uint32_t command)
    {
        wxUpdateUIEvent event(ui::WxId(command));
        frame->GetEventHandler()->ProcessEvent(event);
        return event.GetSetEnabled() ? event.GetEnabled() : true;
    }

    std::shared_ptr<platform::ScriptedMessageBox> messageBox = std::make_shared<platform::ScriptedMessageBox>();
    std::shared_ptr<platform::MessageBoxPort> previousMessageBox;
    std::shared_ptr<PropertySheetPort> previousSheet;
    std::shared_ptr<ui::WxDispatcher> dispatcher = std::make_shared<ui::WxDispatcher>();
    platform::DispatcherScope scope{dispatcher};
    ScriptedNodeDialogsScope dialogs;
    CArbMainFrame* frame = nullptr;
};

TEST_F(TreeWindowTest, OpensAServerAndExpandsLevelByLevelDownToALeaf)
{
    // Clicks that expand, as the option gives them.
    GetAppConfig().m_bExpandOnClick.store(1);
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    // No schema viewer for a server that is not connected.
    Tree().SelectItem(server->GetTreeItem());
    View().SetFocus();
    Document().SetLastFocusedView(true);
    EXPECT_FALSE(Enabled(ids::kCmdSchemaViewer));
    Click(*server);
    ASSERT_TRUE(server->IsChildrenLoaded());
    EXPECT_EQ(frame->GetTitle(), wxString(server->GetFullName()));
    EXPECT_TRUE(frametest::PumpUntil([&] { return Enabled(ids::kCmdSchemaViewer); }))
        << "the server's schema is loaded";
    EXPECT_TRUE(Enabled(ids::kCmdProperties));
    // The viewer opens modally on the server's schema.
    wxString shown;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && shown.empty()) {
                shown = dialog->GetTitle();
                dialog->EndModal(wxID_CANCEL);
            }
    });
    watch.Start(100);
    Command(ids::kCmdSchemaViewer);
    frametest::PumpUntil([&] { return !shown.empty(); }, std::chrono::seconds(10));
    watch.Stop();
    EXPECT_FALSE(shown.empty()) << "the schema viewer was shown";
    EXPECT_TRUE(View().IsExpanded(View().GetPort().IdOf(server->GetTreeItem())));

    CDataObject* people = ChildNamed(*server, "ou=people,o=lab");
    ASSERT_NE(people, nullptr);
    Click(*people);
    ASSERT_TRUE(people->IsChildrenLoaded());
    EXPECT_EQ(frame->GetTitle(), wxString(people->GetFullName()));
    CDataObject* alice = ChildNamed(*people, "cn=Alice Example,ou=people,o=lab");
    ASSERT_NE(alice, nullptr);
    Click(*alice);
    EXPECT_TRUE(alice->IsChildrenLoaded());
    EXPECT_EQ(alice->CountChildItems(nullptr), 0) << "a leaf";
    EXPECT_GT(frame->GetListCtrl()->GetItemCount(), 0) << "the leaf's values in the list";

    // The node menu in the menu bar follows the selected node's kind.
    frametest::Pump();
    EXPECT_EQ(Document().GetNodeMenuClass(), alice->GetRuntimeClassName());
    EXPECT_GE(ui::FindTopMenuItem(frame->GetMenuBar(), ui::ResourceString(ids::kStrNodeMenu)), 0);

    // Left on the leaf goes up to its parent (the click gave the tree the
    // keyboard).
    ASSERT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == &View(); })) << "the tree has no keyboard";
    uitest::PressKey(WXK_LEFT);
    EXPECT_TRUE(frametest::PumpUntil([&] { return GetSelectedTreeObject() == people; }));

    // Up one level through the command route.
    View().SetFocus();
    Document().SetLastFocusedView(true);
    Command(ids::kCmdUpOneLevel);
    EXPECT_EQ(GetSelectedTreeObject(), server);

    Click(*people);
    frame->SetSize(900, 600);
    std::string shot = frametest::ScreenCapture(frame, "tree_server_expanded");
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(frametest::DistinctColours(shot), 20u);
}

// Holds the scripted reads that come through it (on the backend's thread)
// until the test lets them go.
class ReadGate {
public:
    void Hold()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        ++m_held;
        m_changed.notify_all();
        m_changed.wait_for(hold, std::chrono::seconds(60), [this] { return m_released; });
    }

    // Whether a held read has come, events going on.
    bool ReadCame()
    {
        return frametest::PumpUntil([this] {
            std::lock_guard<std::mutex> hold(m_lock);
            return m_held > 0;
        });
    }

    void Release()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_held = 0;
    bool m_released = false;
};

// Behind "ou=scripted,o=lab": one child, "ou=held", whose children (three)
// are read only once the test lets them go; every other read is answered at
// once.
class HeldChildren {
public:
    static constexpr const char* kBase = "ou=scripted,o=lab";
    static constexpr const char* kHeld = "ou=held,ou=scripted,o=lab";

    HeldChildren()
        : m_backend([this](const testsupport::ScriptedBackend::Request& request) {
              const std::string base = request.count("base") ? request.at("base") : std::string();
              const bool oneLevel = request.count("scope") && request.at("scope") == "1";
              if (!oneLevel) {
                  if (EqualNoCase(base, kBase))
                      return testsupport::ScriptedEntry(kBase, {"objectClass: organizationalUnit", "ou: scripted"}) +
                             testsupport::ScriptedResult(0);
                  if (EqualNoCase(base, kHeld))
                      return testsupport::ScriptedEntry(kHeld, {"objectClass: organizationalUnit", "ou: held"}) +
                             testsupport::ScriptedResult(0);
                  return testsupport::ScriptedResult(32);
              }
              if (EqualNoCase(base, kBase))
                  return testsupport::ScriptedEntry(kHeld, {"objectClass: organizationalUnit", "ou: held"}) +
                         testsupport::ScriptedResult(0);
              if (!EqualNoCase(base, kHeld))
                  return testsupport::ScriptedResult(0);
              m_gate.Hold();
              std::string children;
              for (const char* name : {"one", "two", "three"})
                  children +=
                      testsupport::ScriptedEntry(std::string("ou=") + name + "," + kHeld,
                                                 {"objectClass: organizationalUnit", std::string("ou: ") + name});
              return children + testsupport::ScriptedResult(0);
          })
    {
    }
    ~HeldChildren() { Release(); }

    // Whether a read of the held node's children has come, events going on.
    bool ReadCame() { return m_gate.ReadCame(); }
    void Release() { m_gate.Release(); }

private:
    ReadGate m_gate;
    testsupport::ScriptedBackend m_backend;
};

TEST_F(TreeWindowTest, ARefreshWhileTheFetchRunsWaitsForIt)
{
    HeldChildren backend;
    CServerProfile profile = LabProfile(L"Scripted", true);
    profile.SetBaseDN(arbldap::LDAPDN(HeldChildren::kBase));
    MakeWindow({profile});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    Click(*server);
    CDataObject* held = ChildNamed(*server, HeldChildren::kHeld);
    ASSERT_NE(held, nullptr);
    if (!LabelShown(*held)) {
        ASSERT_TRUE(ClickButton(*server));
        ASSERT_TRUE(frametest::PumpUntil([&] { return LabelShown(*held).has_value(); }));
    }

    // The fetch starts with the click and waits at the server; the refresh
    // is refused while it runs.
    ASSERT_TRUE(ClickLabel(*held));
    ASSERT_TRUE(backend.ReadCame()) << "the click started no read of the node's children";
    ASSERT_TRUE(held->IsBusy());
    EXPECT_FALSE(Enabled(ids::kCmdRefresh));
    // Sent all the same, though no key or click reaches a greyed item.
    wxCommandEvent refresh(wxEVT_MENU, ui::WxId(ids::kCmdRefresh));
    frame->GetEventHandler()->ProcessEvent(refresh);
    backend.Release();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(held->IsChildrenLoaded());
    const size_t count = Children(*held).size();
    EXPECT_EQ(count, 3u);

    // Idle again: the refresh reloads the same children.
    EXPECT_TRUE(Enabled(ids::kCmdRefresh));
    Command(ids::kCmdRefresh);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Children(*held).size(), count);
    EXPECT_FALSE(held->IsBusy());
}

TEST_F(TreeWindowTest, RemovesAServerProfileOnlyAfterConfirmation)
{
    CServerProfile profile = LabProfile(L"Doomed", true);
    MakeWindow({LabProfile(L"Kept", true), profile});
    ASSERT_EQ(Children(*Document().GetRootObject()).size(), 2u);
    CServerObject* doomed = nullptr;
    for (CDataObject* node : Children(*Document().GetRootObject()))
        if (auto* server = dynamic_cast<CServerObject*>(node); server && server->GetProfileName() == L"Doomed")
            doomed = server;
    ASSERT_NE(doomed, nullptr);
    // The profile chosen with the mouse, which gives the tree the keyboard
    // (a server that cannot be reached leaves its error beside it).
    Click(*doomed);
    ASSERT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == &View(); })) << "the tree has no keyboard";
    ASSERT_EQ(GetSelectedTreeObject(), doomed);

    messageBox->Answer(platform::kIdNo);
    uitest::PressKey(WXK_DELETE);
    frametest::Pump();
    EXPECT_EQ(messageBox->asked.size(), 1u);
    EXPECT_EQ(Children(*Document().GetRootObject()).size(), 2u);

    messageBox->Answer(platform::kIdYes);
    uitest::PressKey(WXK_DELETE);
    ASSERT_TRUE(WaitIdle());
    frametest::PumpUntil([this] { return Children(*Document().GetRootObject()).size() == 1; });
    ASSERT_EQ(Children(*Document().GetRootObject()).size(), 1u);
    EXPECT_EQ(static_cast<CServerObject*>(Children(*Document().GetRootObject())[0])->GetProfileName(), L"Kept");
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    EXPECT_FALSE(key.KeyExists(profile.GetKeyPath(true)));
}

TEST_F(TreeWindowTest, AWrongPasswordLeavesAnErrorNodeAndItsLogLine)
{
    MakeWindow({LabProfile(L"Guarded", false)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    frame->ShowOutputBar();
    dialogs.Dialogs().passwords.push_back({true, L"not the password", false});
    Click(*server);
    frametest::PumpUntil([&] { return !Children(*server).empty(); });
    std::vector<CDataObject*> children = Children(*server);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->GetType(), kNodeError);
    EXPECT_NE(children[0]->GetCaption().find(L"49"), std::wstring::npos)
        << std::string(wxString(children[0]->GetCaption()).utf8_str());
    EXPECT_FALSE(server->IsBound());
    // A click on the unbound server tries again.
    EXPECT_TRUE(View().IsOpenOnClick());

    COutputList* output = frame->GetOutputList();
    ASSERT_NE(output, nullptr);
    bool found = frametest::PumpUntil([&] {
        for (size_t i = 0; i < output->GetLineCount(); ++i)
            if (output->GetLine(i).StartsWith("[ERROR 49]"))
                return true;
        return false;
    });
    EXPECT_TRUE(found) << "the bind's error line in the output window";

    // The error node is selectable but not recorded, and it can be removed.
    Tree().SelectItem(children[0]->GetTreeItem());
    View().SetFocus();
    Document().SetLastFocusedView(true);
    EXPECT_TRUE(Enabled(ids::kCmdRemoveMessage));
    Command(ids::kCmdRemoveMessage);
    frametest::Pump();
    EXPECT_TRUE(Children(*server).empty());
}

TEST_F(TreeWindowTest, BackAndForwardReturnToThePlacesSelectedBefore)
{
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    Click(*server);
    CDataObject* people = ChildNamed(*server, "ou=people,o=lab");
    CDataObject* devices = ChildNamed(*server, "ou=devices,o=lab");
    ASSERT_TRUE(people && devices);
    Click(*people);
    Click(*devices);
    CNavigationHistory& history = Document().GetHistory();
    const size_t recorded = history.GetEntries().size();
    ASSERT_GE(recorded, 4u); // root, server, people, devices
    View().SetFocus();
    Document().SetLastFocusedView(true);

    EXPECT_TRUE(Enabled(ids::kCmdBack));
    EXPECT_FALSE(Enabled(ids::kCmdForward));
    std::vector<std::wstring> backTexts = CDocumentMenuSource(Document().GetCommands(), history).GetHistoryTexts(true);
    ASSERT_GE(backTexts.size(), 3u);
    EXPECT_EQ(backTexts[0], L"ou=people");
    EXPECT_EQ(backTexts[1], L"o=lab (Laboratory)");

    Command(ids::kCmdBack);
    ASSERT_TRUE(WaitIdle());
    frametest::PumpUntil([&] { return GetSelectedTreeObject() == people; });
    EXPECT_EQ(GetSelectedTreeObject(), people);
    EXPECT_EQ(history.GetEntries().size(), recorded) << "the move is not recorded";
    EXPECT_TRUE(Enabled(ids::kCmdForward));

    Command(ids::kCmdForward);
    ASSERT_TRUE(WaitIdle());
    frametest::PumpUntil([&] { return GetSelectedTreeObject() == devices; });
    EXPECT_EQ(GetSelectedTreeObject(), devices);
    EXPECT_EQ(history.GetEntries().size(), recorded);

    // Two steps back at once: the second place of the list Back's arrow drops down.
    frametest::KeysInMenu(
        [&] { frametest::ClickTool(*frame->GetMainToolBar(), ids::kCmdBack, frametest::ToolPart::Arrow); },
        {WXK_HOME, WXK_DOWN, WXK_RETURN});
    ASSERT_TRUE(WaitIdle());
    frametest::PumpUntil([&] { return GetSelectedTreeObject() == server; });
    EXPECT_EQ(GetSelectedTreeObject(), server);
    EXPECT_EQ(history.GetEntries().size(), recorded);
    EXPECT_EQ(history.GetForwardEntries().size(), 2u);

    // The user's own selection afterwards is recorded and ends the forward places.
    Click(*people);
    EXPECT_EQ(history.GetForwardEntries().size(), 0u);
    EXPECT_EQ(history.GetEntries().back().dn, "ou=people,o=lab");
}

TEST_F(TreeWindowTest, AServerTakesANewNameInTheTreeAndAnEntryDoesNot)
{
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    wxTreeItemId id = View().GetPort().IdOf(server->GetTreeItem());
    // The server chosen with the mouse; each rename from the keyboard: F2,
    // the name typed over the old one, Return.
    Click(*server);
    ASSERT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == &View(); })) << "the tree has no keyboard";
    auto rename = [&](const wxString& text) {
        uitest::PressKey(WXK_F2);
        if (!frametest::PumpUntil([&] { return View().GetEditControl() != nullptr; }))
            return false;
        if (!uitest::TypeInto(*View().GetEditControl(), text))
            return false;
        uitest::PressKey(WXK_RETURN);
        return frametest::PumpUntil([&] { return View().GetEditControl() == nullptr; });
    };
    for (const wxString& unchanged : {wxString(), wxString("Laboratory")}) {
        ASSERT_TRUE(rename(unchanged));
        EXPECT_EQ(server->GetProfileName(), L"Laboratory");
        EXPECT_EQ(View().GetItemText(id), "Laboratory");
    }
    ASSERT_TRUE(rename("Lab two"));
    EXPECT_EQ(server->GetProfileName(), L"Lab two");
    EXPECT_EQ(View().GetItemText(id), "Lab two");
    CServerProfile stored;
    stored.SetIdFromString(server->GetKeyPath(false));
    ASSERT_TRUE(stored.LoadProfile());
    EXPECT_EQ(stored.GetProfileName(), L"Lab two");

    CDataObject* people = ChildNamed(*server, "ou=people,o=lab");
    ASSERT_NE(people, nullptr);
    Click(*people);
    ASSERT_EQ(GetSelectedTreeObject(), people);
    uitest::PressKey(WXK_F2);
    uitest::RunFor(500);
    EXPECT_EQ(View().GetEditControl(), nullptr) << "an entry's label is not edited";
}

TEST_F(TreeWindowTest, InformationNodesGoWhenTheirTimerEndsAndAGoneOneIsSkipped)
{
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    Click(*server);
    ASSERT_TRUE(server->IsChildrenLoaded());
    GetAppConfig().m_nInfoTimeoutSec = 1;
    const size_t before = Children(*server).size();
    server->ReportInformation(L"stays until its timer", L"");
    server->ReportInformation(L"removed by hand", L"");
    std::vector<CDataObject*> children = Children(*server);
    ASSERT_EQ(children.size(), before + 2);
    CDataObject* byHand = children.back();
    ASSERT_EQ(byHand->GetType(), kNodeInformation);
    const NodeId gone = byHand->GetNodeId();
    EXPECT_EQ(CRemovalTimerMap::Instance().GetRunningCount(), 2u);
    Tree().SelectItem(byHand->GetTreeItem());
    Document().SetLastFocusedView(true);
    View().SetFocus();
    Command(ids::kCmdRemoveMessage);
    frametest::Pump();
    EXPECT_EQ(NodeRegistry::Find(gone), nullptr);
    EXPECT_TRUE(frametest::PumpUntil([&] { return Children(*server).size() == before; }));
    EXPECT_TRUE(frametest::PumpUntil([] { return CRemovalTimerMap::Instance().GetRunningCount() == 0; }));
}

TEST_F(TreeWindowTest, CommandsGoToTheActiveViewThenTheDocumentThenTheFrameThenTheApplication)
{
    MakeWindow({LabProfile(L"Laboratory", true)});
    View().SetFocus();
    Document().SetLastFocusedView(true);
    frametest::Pump();

    // The tree view takes clear before the document, which would disable
    // it; copy goes on to the document (the root, the caret, is nothing to
    // copy).
    EXPECT_TRUE(Enabled(ids::kCmdEditClear));
    EXPECT_FALSE(Document().GetCommands().IsEnabled(ids::kCmdEditClear));
    EXPECT_FALSE(Enabled(ids::kCmdEditCopy));
    // The document answers for its commands: the options always, refresh
    // for the caret.
    EXPECT_TRUE(Enabled(ids::kCmdOptions));
    EXPECT_TRUE(Enabled(ids::kCmdRefresh));
    // The frame's own commands stay the frame's.
    EXPECT_FALSE(frame->IsPaneShown("output"));
    Command(ids::kCmdOutputBar);
    EXPECT_TRUE(frame->IsPaneShown("output"));
    // What nobody before takes reaches the application.
    int reached = 0;
    auto atApplication = [&](wxCommandEvent&) { ++reached; };
    wxTheApp->Bind(wxEVT_MENU, atApplication, ui::WxId(ids::kCmdWebSite));
    Command(ids::kCmdWebSite);
    wxTheApp->Unbind(wxEVT_MENU, atApplication, ui::WxId(ids::kCmdWebSite));
    EXPECT_EQ(reached, 1);

    // Tab moves to the list, selecting its first row when none is.
    ASSERT_GT(frame->GetListCtrl()->GetItemCount(), 0);
    ASSERT_EQ(frame->GetListCtrl()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
    Click(*Document().GetRootObject());
    ASSERT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == &View(); })) << "the tree has no keyboard";
    uitest::PressKey(WXK_TAB);
    EXPECT_TRUE(frametest::PumpUntil(
        [&] { return frame->GetListCtrl()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == 0; }));
    EXPECT_TRUE(frametest::PumpUntil([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == frame->GetListCtrl() || focus->GetParent() == frame->GetListCtrl());
    })) << "the list has no keyboard";
}

TEST_F(TreeWindowTest, TheFilterBoxsTextSelectsAnEntrysChildrenUntilTheFilterIsRemoved)
{
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    Click(*server);
    CDataObject* people = ChildNamed(*server, "ou=people,o=lab");
    ASSERT_NE(people, nullptr);
    Click(*people);
    ASSERT_EQ(Children(*people).size(), 3u);
    View().SetFocus();
    Document().SetLastFocusedView(true);
    auto* ldap = static_cast<CLDAPObject*>(people);

    // Blanks change nothing.
    Filter("   ");
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(ldap->HasCustomFilter());
    EXPECT_FALSE(Enabled(ids::kCmdRemoveFilter));

    Filter("  (cn=Alice*)  ");
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(ldap->HasCustomFilter());
    EXPECT_EQ(ldap->GetCustomFilter(), "(cn=Alice*)");
    frametest::PumpUntil([&] { return Children(*people).size() == 1; });
    ASSERT_EQ(Children(*people).size(), 1u);
    EXPECT_EQ(frame->GetFilterCombo()->GetString(0), "(cn=Alice*)");

    Tree().SelectItem(people->GetTreeItem());
    EXPECT_TRUE(Enabled(ids::kCmdRemoveFilter));
    Command(ids::kCmdRemoveFilter);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(ldap->HasCustomFilter());
    frametest::PumpUntil([&] { return Children(*people).size() == 3; });
    EXPECT_EQ(Children(*people).size(), 3u);
    EXPECT_EQ(frame->GetFilterCombo()->GetString(0), wxString(server->GetFilter()));
}

TEST_F(TreeWindowTest, AMouseClickOnALabelOpensItsNodeOnce)
{
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    frame->Raise();
    frametest::Pump();
    wxUIActionSimulator mouse;
    auto click = [&](CDataObject& node) {
        wxRect label;
        if (!View().GetBoundingRect(View().GetPort().IdOf(node.GetTreeItem()), label, true))
            return false;
        mouse.MouseMove(View().ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2)));
        frametest::Pump();
        mouse.MouseClick();
        return true;
    };
    ASSERT_TRUE(click(*server));
    ASSERT_TRUE(frametest::PumpUntil([&] { return server->IsChildrenLoaded(); }, std::chrono::seconds(10)))
        << "a click on the server's label did not open it";
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(GetSelectedTreeObject(), server);
    // A server that was not yet open when clicked is tried again on the next click.
    EXPECT_TRUE(View().IsOpenOnClick());
    // The click left it closed: the arrow key opens it.
    wxUIActionSimulator().Char(WXK_RIGHT);
    ASSERT_TRUE(frametest::PumpUntil([&] { return View().IsExpanded(View().GetPort().IdOf(server->GetTreeItem())); }));

    CDataObject* people = ChildNamed(*server, "ou=people,o=lab");
    ASSERT_NE(people, nullptr);
    ASSERT_TRUE(click(*people));
    ASSERT_TRUE(frametest::PumpUntil([&] { return people->IsChildrenLoaded(); }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(GetSelectedTreeObject(), people);
    // An entry is shown once; selecting another item re-arms the click.
    EXPECT_FALSE(View().IsOpenOnClick());
    Tree().SelectItem(server->GetTreeItem());
    EXPECT_TRUE(View().IsOpenOnClick());
}

// The click option, both ways, with the mouse: the first click on a label
// reads the node whole (the list holds the server's children and values) and
// expands its item only with the option on; a second click expands nothing
// more with it off; a click on the expand button opens the item either way;
// another item selected and back shows the node again.
class TreeClickOptionTest : public TreeWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    bool ExpandOnClick() const { return GetParam(); }

    bool Expanded(CDataObject& node) { return View().IsExpanded(View().GetPort().IdOf(node.GetTreeItem())); }

    // The list's rows as the server holds the node.
    void ExpectListShows(const std::string& dn)
    {
        EXPECT_EQ(frametest::ListedRows(*frame->GetListView()), frametest::ServerRows(live::MainServer().Port(), dn))
            << dn;
    }
};

TEST_P(TreeClickOptionTest, FirstAndSecondClicksFollowTheOption)
{
    GetAppConfig().m_bExpandOnClick.store(ExpandOnClick() ? 1 : 0);
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    frame->Raise();
    frametest::Pump();
    SCOPED_TRACE(ExpandOnClick() ? "a click expands" : "a click selects without expanding");

    // The server: read whole; expanded only with the option on.
    ASSERT_TRUE(ClickLabel(*server));
    ASSERT_TRUE(frametest::PumpUntil([&] { return server->IsBound(); }, std::chrono::seconds(10)))
        << "a click on the server's label did not open it";
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(GetSelectedTreeObject(), server);
    EXPECT_TRUE(server->IsChildrenLoaded());
    ExpectListShows("o=lab");
    EXPECT_EQ(Expanded(*server), ExpandOnClick());
    // The second click: expanded as before.
    ASSERT_TRUE(ClickLabel(*server));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Expanded(*server), ExpandOnClick());
    ExpectListShows("o=lab");
    // Its button opens the item either way.
    if (!Expanded(*server)) {
        ASSERT_TRUE(ClickButton(*server)) << "no expand button beside the server";
        ASSERT_TRUE(WaitIdle());
    }
    ASSERT_TRUE(frametest::PumpUntil([&] { return Expanded(*server); }));

    // An entry not read yet: the same, and a second click changes nothing.
    CDataObject* people = ChildNamed(*server, "ou=people,o=lab");
    ASSERT_NE(people, nullptr);
    ASSERT_FALSE(people->IsChildrenLoaded());
    ASSERT_TRUE(ClickLabel(*people));
    ASSERT_TRUE(frametest::PumpUntil([&] { return people->IsChildrenLoaded(); }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(GetSelectedTreeObject(), people);
    ExpectListShows("ou=people,o=lab");
    EXPECT_EQ(Expanded(*people), ExpandOnClick());
    EXPECT_EQ(View().IsOpenOnClick(), ExpandOnClick());
    ASSERT_TRUE(ClickLabel(*people));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Expanded(*people), ExpandOnClick());
    ExpectListShows("ou=people,o=lab");

    // Another item and back: shown again, the item as it was.
    ASSERT_TRUE(ClickLabel(*server));
    ASSERT_TRUE(WaitIdle());
    ExpectListShows("o=lab");
    ASSERT_TRUE(ClickLabel(*people));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(GetSelectedTreeObject(), people);
    ExpectListShows("ou=people,o=lab");
    EXPECT_EQ(Expanded(*people), ExpandOnClick());
}

// A click on the expand button of a node near the bottom of the tree, whose
// children are not read yet: once they come, they are scrolled into view,
// as any new child of the selected item is, whichever way the option is;
// and so are a server's, opened by its label or its button.
TEST_P(TreeClickOptionTest, TheExpandButtonBringsANodesNewChildrenIntoView)
{
    GetAppConfig().m_bExpandOnClick.store(ExpandOnClick() ? 1 : 0);
    ASSERT_EQ(GetAppConfig().m_bEnsureVisible.load(), 1);
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    // A short tree: the server's children do not fit below it.
    frame->SetSize(700, 300);
    frame->Raise();
    ASSERT_TRUE(frametest::PumpUntil([&] { return frame->GetSize() == wxSize(700, 300); }));
    const int rows = View().GetClientSize().y / View().GetLineHeight();
    ASSERT_GT(rows, 2);
    // Root, the server and its ten children do not fit.
    ASSERT_LT(rows, 12) << "the tree shows every row: nothing to scroll";
    // Whole within the tree's window.
    auto inView = [&](CDataObject& node) {
        wxRect row;
        return View().GetBoundingRect(View().GetPort().IdOf(node.GetTreeItem()), row, true) && row.y >= 0 &&
               row.GetBottom() < View().GetClientSize().y;
    };

    // The server, its item at the top, opened by its label where a click
    // there expands, else by its button: its last child comes into view.
    if (ExpandOnClick())
        ASSERT_TRUE(ClickLabel(*server));
    else
        ASSERT_TRUE(ClickButton(*server)) << "no expand button beside the server";
    ASSERT_TRUE(frametest::PumpUntil([&] { return server->IsBound(); }, std::chrono::seconds(30)))
        << "a click on the server's " << (ExpandOnClick() ? "label" : "expand button") << " did not open it";
    ASSERT_TRUE(WaitIdle());
    frametest::Pump();
    EXPECT_EQ(GetSelectedTreeObject(), server);
    EXPECT_TRUE(Expanded(*server));
    CDataObject* values = ChildNamed(*server, "ou=values,o=lab");
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(Tree().GetNextSiblingItem(values->GetTreeItem()), platform::TreeItem()) << "not the last child";
    EXPECT_TRUE(inView(*values)) << "the server's last child is out of view";
    ASSERT_TRUE(inView(*values));

    // Its last child, now on the last row shown, not read yet: its child
    // comes into view below it.
    ASSERT_FALSE(values->IsChildrenLoaded());
    ASSERT_TRUE(ClickButton(*values)) << "no expand button beside ou=values";
    ASSERT_TRUE(frametest::PumpUntil([&] { return values->IsChildrenLoaded(); }));
    ASSERT_TRUE(WaitIdle());
    frametest::Pump();
    EXPECT_EQ(GetSelectedTreeObject(), values);
    EXPECT_TRUE(Expanded(*values));
    CDataObject* erin = ChildNamed(*values, "cn=Erin Values,ou=values,o=lab");
    ASSERT_NE(erin, nullptr);
    EXPECT_TRUE(inView(*erin)) << "the new child is out of view";
    frametest::ScreenCapture(frame, ExpandOnClick() ? "tree_expander_expand_on_click" : "tree_expander_select_only");
}

INSTANTIATE_TEST_SUITE_P(TreeClickOptions, TreeClickOptionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ExpandOnClick") : std::string("SelectOnly");
                         });

TEST_F(TreeWindowTest, ANodesMenuCommandKeepsItsMenusMeaning)
{
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    Click(*server);
    CDataObject* people = ChildNamed(*server, "ou=people,o=lab");
    ASSERT_NE(people, nullptr);
    Click(*people);
    View().SetFocus();
    Document().SetLastFocusedView(true);

    // In an entry's menu Reconnect's id adds the entry to its server's favourites
    // (in the main menu the same id reconnects).
    dialogs.Dialogs().favoriteAnswers.push_back(true);
    ui::RunNodeMenuCommand(View(), *people, ids::kCmdReconnect);
    ASSERT_EQ(dialogs.Dialogs().favoriteRequests.size(), 1u);
    EXPECT_EQ(dialogs.Dialogs().favoriteRequests[0].value, "ou=people,o=lab");
    EXPECT_EQ(server->GetFavorites().GetCount(), 1u);
    EXPECT_TRUE(server->IsBound()) << "not reconnected";

    // Other commands take the route: refresh reaches the document.
    ui::RunNodeMenuCommand(View(), *people, ids::kCmdRefresh);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Children(*people).size(), 3u);
}

TEST_F(TreeWindowTest, ReconnectingFromAnEntryOpensTheServerAgainAndReturnsToIt)
{
    MakeWindow({LabProfile(L"Laboratory", true)});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    View().SetFocus();
    Document().SetLastFocusedView(true);
    Click(*server);
    // Not offered on the server itself.
    EXPECT_FALSE(Enabled(ids::kCmdReconnect));
    CDataObject* people = ChildNamed(*server, "ou=people,o=lab");
    ASSERT_NE(people, nullptr);
    Click(*people);
    EXPECT_TRUE(Enabled(ids::kCmdReconnect));

    Command(ids::kCmdReconnect);
    ASSERT_TRUE(WaitIdle());
    bool back = frametest::PumpUntil([&] {
        auto* node = dynamic_cast<CLDAPObject*>(GetSelectedTreeObject());
        return node && node->GetDN() == arbldap::LDAPDN("ou=people,o=lab") && GetRunningThreadCount() == 0;
    });
    EXPECT_TRUE(back) << "the tree walked back to the entry";
    EXPECT_TRUE(server->IsBound());
    EXPECT_FALSE(Document().GetCommands().IsReturnPending());
}

// Behind "ou=scripted,o=lab": "ou=held" with three children; once armed,
// a look-up of its child "ou=one" on its own waits until the test lets it go.
class HeldLookup {
public:
    static constexpr const char* kBase = "ou=scripted,o=lab";
    static constexpr const char* kHeld = "ou=held,ou=scripted,o=lab";
    static constexpr const char* kOne = "ou=one,ou=held,ou=scripted,o=lab";

    HeldLookup()
        : m_backend([this](const testsupport::ScriptedBackend::Request& request) {
              const std::string base = request.count("base") ? request.at("base") : std::string();
              const bool oneLevel = request.count("scope") && request.at("scope") == "1";
              const auto entry = [](const std::string& dn, const std::string& ou) {
                  return testsupport::ScriptedEntry(dn, {"objectClass: organizationalUnit", "ou: " + ou});
              };
              if (oneLevel) {
                  if (EqualNoCase(base, kBase))
                      return entry(kHeld, "held") + testsupport::ScriptedResult(0);
                  if (!EqualNoCase(base, kHeld))
                      return testsupport::ScriptedResult(0);
                  std::string children;
                  for (const char* name : {"one", "two", "three"})
                      children += entry(std::string("ou=") + name + "," + kHeld, name);
                  return children + testsupport::ScriptedResult(0);
              }
              if (EqualNoCase(base, kBase))
                  return entry(kBase, "scripted") + testsupport::ScriptedResult(0);
              if (EqualNoCase(base, kHeld))
                  return entry(kHeld, "held") + testsupport::ScriptedResult(0);
              if (!EqualNoCase(base, kOne))
                  return testsupport::ScriptedResult(32);
              if (m_armed)
                  m_gate.Hold();
              return entry(kOne, "one") + testsupport::ScriptedResult(0);
          })
    {
    }
    ~HeldLookup() { Release(); }

    void Arm() { m_armed = true; }
    // Whether a held look-up has come, events going on.
    bool ReadCame() { return m_gate.ReadCame(); }
    void Release() { m_gate.Release(); }

private:
    std::atomic<bool> m_armed{false};
    ReadGate m_gate;
    testsupport::ScriptedBackend m_backend;
};

// After Reconnect the tree walks back to the entry the user was on; a node
// on the way that the user clicks while the walk holds it shows its
// contents once the walk ends, as the click asked.
TEST_F(TreeWindowTest, ANodeClickedWhileTheWalkBackHeldItShowsItsContentsWhenTheWalkEnds)
{
    HeldLookup backend;
    CServerProfile profile = LabProfile(L"Scripted", true);
    profile.SetBaseDN(arbldap::LDAPDN(HeldLookup::kBase));
    MakeWindow({profile});
    CServerObject* server = Server();
    ASSERT_NE(server, nullptr);
    View().SetFocus();
    Document().SetLastFocusedView(true);
    Click(*server);
    CDataObject* held = ChildNamed(*server, HeldLookup::kHeld);
    ASSERT_NE(held, nullptr);
    Click(*held);
    CDataObject* one = ChildNamed(*held, HeldLookup::kOne);
    ASSERT_NE(one, nullptr);
    Click(*one);
    ASSERT_EQ(GetSelectedTreeObject(), one);

    backend.Arm();
    Command(ids::kCmdReconnect);
    ASSERT_TRUE(backend.ReadCame()) << "the walk back never looked for the entry";
    held = ChildNamed(*server, HeldLookup::kHeld);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(held->IsBusy()) << "the walk does not hold the node on its way";
    ASSERT_TRUE(frametest::PumpUntil([&] { return LabelShown(*held).has_value(); }));
    ASSERT_TRUE(ClickLabel(*held));
    ASSERT_TRUE(frametest::PumpUntil([&] { return GetSelectedTreeObject() == held; })) << "the click chose nothing";
    frametest::Pump();
    backend.Release();
    ASSERT_TRUE(WaitIdle());
    // The list shows the node's children (and its values after them).
    const auto childRows = [&] {
        std::set<std::string> dns;
        for (long row = 0; row < frame->GetListView()->GetItemCount(); ++row)
            if (auto* node = dynamic_cast<CLDAPObject*>(frame->GetListView()->GetRowObject(row));
                node && node->GetParentNode() == held && node->GetType() == kNodeEntry)
                dns.insert(node->GetDN().GetText());
        return dns;
    };
    const std::set<std::string> three = {std::string("ou=one,") + HeldLookup::kHeld,
                                         std::string("ou=two,") + HeldLookup::kHeld,
                                         std::string("ou=three,") + HeldLookup::kHeld};
    ASSERT_TRUE(frametest::PumpUntil([&] { return childRows() == three; }))
        << "the clicked node's list shows " << childRows().size() << " of its children";
    EXPECT_EQ(GetSelectedTreeObject(), held);
    EXPECT_TRUE(held->IsChildrenLoaded());
    EXPECT_EQ(Children(*held).size(), 3u);
}

} // namespace
