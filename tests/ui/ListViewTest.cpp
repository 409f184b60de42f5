// The attribute list against the real test server: what it shows of an
// entry, sorting by each column, what it keeps across a restart, editing a
// value in place, deleting a value, and the workers' node messages.

#include <gtest/gtest.h>

#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>


#include "base/Utf8.h"
#include "ids/CommandIds.h"
#include "ldap/LDAPEntry.h"
#include "ldap/LDAPAttributeList.h"
#include "dialogcore/certificates/CertificateRows.h"
#include "dialogcore/certificates/CX509Certificate.h"
#include "dialogs/passwords/CPasswordManagerDlg.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "dialogs/certificates/CX509InfoProppage.h"
#include "dialogs/certificates/CX509CertSheet.h"
#include "jobs/CLDAPThread.h"
#include "model/profiles/CAppConfig.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CEntryObject.h"
#include "model/entries/CRootObject.h"
#include "model/entries/CServerObject.h"
#include "model/profiles/CServerProfile.h"
#include "model/nodes/ListViewOperations.h"
#include "model/services/NodeRegistry.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/Messages.h"
#include "platform/RegistryKey.h"
#include "schema/SchemaLoadThread.h"
#include "schema/SyntaxCatalogue.h"
#include "shellcore/ListViewState.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/RecordingDesktopLauncher.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/gui/CutText.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CArbDocument.h"
#include "ui/CArbListView.h"
#include "ui/CArbMainFrame.h"
#include "shellcore/FrameCommands.h"
#include "ui/CArbTreeView.h"
#include "ui/NodeMenus.h"
#include "ui/WxDispatcher.h"
#include "ui/WxListPort.h"
#include "ui/WxShellPorts.h"
#include "ui/WxTreePort.h"
#include "widgets/CInPlaceEdit.h"
#include "widgets/DialogFontScale.h"
#include "widgets/WxCommandIds.h"

namespace {

using namespace std::chrono_literals;

// The entry the read-only tests open; its mail, jpegPhoto, userPassword and sn values are checked
// below.
const char* const kErin = "cn=Erin Values,ou=values,o=lab";

// The main window with its document, tree view and list view.
struct Window {
    // Destroyed by CloseWindow; the other pointers point into this frame and become invalid with
    // it.
    CArbMainFrame* frame = nullptr;
    CArbDocument* document = nullptr;
    CArbListView* list = nullptr;
    // The tree view's port, used to find and select items the way the tree itself does.
    ui::WxTreePort* treePort = nullptr;
};

class ListViewTest : public testsupport::TempHomeTest {
protected:
    // Schema tables and the schema load job starter are set up before any window opens; the
    // message box port is swapped for the scripted one, and the previous port is kept for
    // TearDown.
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        InitSchemaTables();
        InstallSchemaLoadJobStarter();
        GetAppConfig().SetDefaults();
        CDataObject::InitCommandImages();
        m_previousBox = platform::SetMessageBoxPort(m_box);
    }

    // The window closes first, then the loop is pumped until no worker thread runs, and then the
    // test waits up to 5 s for every thread to end. Resetting the configuration keeps a setting
    // changed by a test, such as m_bAutoSortList, from carrying into the next test.
    void TearDown() override
    {
        CloseWindow();
        EXPECT_TRUE(frametest::PumpUntil([] { return GetRunningThreadCount() == 0; }));
        EXPECT_TRUE(WaitForAllThreads(5s));
        platform::SetMessageBoxPort(m_previousBox);
        GetAppConfig().SetDefaults();
        TempHomeTest::TearDown();
    }

    // An administrator's profile binds with the stored administrator DN and saved password; any
    // other profile binds anonymously. The name is always "lab" on the main server's port.
    static CServerProfile Profile(const std::string& baseDN, bool admin)
    {
        CServerProfile profile;
        profile.SetProfileName(L"lab");
        profile.SetHostName(L"127.0.0.1");
        profile.SetPort(live::MainServer().Port());
        profile.SetBaseDN(arbldap::LDAPDN(baseDN));
        profile.SetAnonymousBind(admin ? 0 : 1);
        if (admin) {
            profile.SetUserDN(arbldap::LDAPDN(testsupport::kAdminDN));
            profile.SetSavePassword(1);
            profile.SetPassword(testsupport::kAdminPassword);
        }
        return profile;
    }

    // The tree port pointer reaches into the tree view, so it is valid only while this frame
    // lives.
    void OpenWindow()
    {
        m_window = std::make_unique<Window>();
        Window& w = *m_window;
        w.frame = CreateMainFrame();
        ASSERT_NE(w.frame, nullptr);
        w.frame->Show();
        w.document = w.frame->GetDocument();
        w.list = w.frame->GetListView();
        ASSERT_NE(w.list, nullptr);
        ASSERT_NE(w.frame->GetTreeView(), nullptr);
        w.treePort = &w.frame->GetTreeView()->GetPort();
        // One pump lets the frame finish the work it posted while it was being created.
        frametest::Pump();
    }

    // Does nothing when no window is open, so TearDown can call it after a test that has already
    // closed the window. Threads are waited for before Destroy, and the pump afterwards lets the
    // deferred destruction take place.
    void CloseWindow()
    {
        if (!m_window)
            return;
        frametest::PumpUntil([] { return GetRunningThreadCount() == 0; });
        if (m_window->frame)
            m_window->frame->Destroy();
        frametest::Pump();
        m_window.reset();
    }

    CArbListView& List() { return *m_window->list; }

    // The first child of the tree's root item, or nullptr when it is not a CRootObject.
    CRootObject* Root()
    {
        platform::TreeItem item = m_window->treePort->GetChildItem(platform::kTreeRoot);
        return dynamic_cast<CRootObject*>(GetTreeItemObject(item));
    }

    // Returns whether idleness came within PumpUntil's limit. With a node given, it also waits
    // until that node is no longer busy. The last pump handles what a thread posted as it ended.
    bool WaitIdle(CDataObject* node = nullptr)
    {
        bool idle = frametest::PumpUntil([node] { return GetRunningThreadCount() == 0 && (!node || !node->IsBusy()); });
        frametest::Pump();
        return idle;
    }

    // Selects the node in the tree and shows it, as a click in the tree does.
    void Open(CDataObject& node)
    {
        // Selection and ShowContents are the two steps a click in the tree causes; the wait lets
        // the node's own load finish.
        m_window->treePort->SelectItem(node.GetTreeItem());
        node.ShowContents(ShowContentsArg::Open);
        EXPECT_TRUE(WaitIdle(&node));
    }

    // The server of the one stored profile, opened, and the entry below it.
    CEntryObject* OpenEntry(const std::string& dn)
    {
        // Takes the root's first child as the server, which holds only while a single profile is
        // stored.
        CRootObject* root = Root();
        EXPECT_NE(root, nullptr);
        if (!root)
            return nullptr;
        platform::TreeItem serverItem = m_window->treePort->GetChildItem(root->GetTreeItem());
        auto* server = dynamic_cast<CServerObject*>(GetTreeItemObject(serverItem));
        EXPECT_NE(server, nullptr);
        if (!server)
            return nullptr;
        Open(*server);
        CEntryObject* entry = nullptr;
        // The fetch of the children follows the bind by a posted message.
        frametest::PumpUntil([&] {
            // Checks every child of the server against the DN and polls until one matches and the
            // server is no longer busy.
            for (platform::TreeItem child = m_window->treePort->GetChildItem(serverItem); child;
                 child = m_window->treePort->GetNextSiblingItem(child)) {
                auto* node = dynamic_cast<CEntryObject*>(GetTreeItemObject(child));
                if (node && node->GetDN() == arbldap::LDAPDN(dn))
                    entry = node;
            }
            return entry != nullptr && !server->IsBusy();
        });
        if (entry) {
            Open(*entry);
            // The entry counts as open once its objectClass row is listed and it is no longer
            // busy.
            EXPECT_TRUE(frametest::PumpUntil([&] { return RowNamed(L"objectClass") >= 0 && !entry->IsBusy(); }))
                << "the entry's values are listed";
            return entry;
        }
        ADD_FAILURE() << "no entry " << dn;
        return nullptr;
    }

    std::wstring Cell(int row, int column) { return List().GetItemText(row, column).ToStdWstring(); }

    // The first row whose name is name (ignoring case), or -1.
    int RowNamed(const std::wstring& name)
    {
        // Both sides are folded with FoldListText, so "objectclass" finds the objectClass row.
        for (int row = 0; row < List().GetItemCount(); ++row)
            if (FoldListText(Cell(row, 0)) == FoldListText(name))
                return row;
        return -1;
    }

    // A click on the column's title, until the list is sorted anew.
    void ClickColumn(int column)
    {
        // The sort column and its direction are recorded before the click; the wait ends when
        // either changes, so a click that only flips the direction of the same column also counts.
        // The limit is 5 s.
        const int before = List().GetSortIndicator();
        const bool ascending = List().IsAscendingSortIndicator();
        frametest::ClickColumnTitle(List(), column);
        frametest::PumpUntil(
            [&] { return List().GetSortIndicator() != before || List().IsAscendingSortIndicator() != ascending; },
            std::chrono::seconds(5));
    }

    // The window on the screen, and the row clicked with the mouse, which
    // selects it and gives the list the keyboard.
    void ClickRow(int row)
    {
        // A real mouse click lands only once the window is on the screen.
        ASSERT_TRUE(frametest::PumpUntil([&] { return m_window->frame->IsShownOnScreen(); }));
        ASSERT_GE(row, 0);
        ASSERT_TRUE(uitest::ClickListRow(List(), row));
        // Passes only when exactly this row is selected and the list holds the keyboard; the
        // failure message reports what happened instead.
        ASSERT_TRUE(frametest::PumpUntil([&] {
            return List().GetSelectedItemCount() == 1 &&
                   List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == row && ListHasKeyboard();
        })) << "the click on row "
            << row << " did not select it alone and give the list the keyboard: " << List().GetSelectedItemCount()
            << " selected, the first " << List().GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)
            << ", the keyboard in "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"nothing");
    }

    // Whether the keyboard is in the list (the control or its rows' window).
    bool ListHasKeyboard()
    {
        // Either the list control or its inner rows window may hold the focus, and both count as
        // the list.
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == &List() || focus == List().GetListWindow());
    }

    // The time two clicks make a double click in.
    static int DoubleClickMs()
    {
        // Falls back to 500 ms when the system reports no double-click time, that is zero or less.
        const int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        return ms > 0 ? ms : 500;
    }

    // The value of the row clicked once, and again on its value after a
    // double click's time: the second click starts the edit in place once no
    // double click can follow. True when the click came and no editor was
    // open as it was handled.
    bool SecondClickOnValue(int row)
    {
        // After the first click the test waits the double-click time plus 300 ms, so the second
        // click cannot join it to make a double click.
        ClickRow(row);
        uitest::RunFor(DoubleClickMs() + 300);
        wxRect cell;
        if (!List().GetSubItemRect(row, CArbListView::kValueColumn, cell))
            return false;
        wxWindow* rows = List().GetListWindow();
        bool came = false;
        // Starts as true, so that only a click that is actually seen can show there was no editor.
        bool editorAtClick = true;
        // The handler is bound to the rows window and skips the event, so the view's own handler
        // still runs after it. It records whether an editor was already open when the click came.
        auto watch = [&](wxMouseEvent& event) {
            event.Skip();
            came = true;
            editorAtClick = List().GetValueEditor() != nullptr;
        };
        rows->Bind(wxEVT_LEFT_DOWN, watch);
        wxUIActionSimulator mouse;
        // Aims 5 px inside the value cell's left edge and halfway down it.
        mouse.MouseMove(List().ClientToScreen(cell.GetPosition() + wxPoint(5, cell.height / 2)));
        uitest::RunFor(50);
        mouse.MouseClick();
        frametest::PumpUntil([&] { return came; }, 5s);
        // The editor's timer starts in the view's own handler, after this one.
        const bool openAtOnce = List().GetValueEditor() != nullptr;
        // The handler is removed before returning, so the lambda that captures these locals is
        // never called afterwards.
        rows->Unbind(wxEVT_LEFT_DOWN, watch);
        // For example, when the click came, no editor was open at the click and none opened at
        // once, the result is true; any other case gives false.
        return came && !editorAtClick && !openAtOnce;
    }

    // The value edited in place as a person does: two clicks, then the text
    // typed over the old one.
    CInPlaceEdit* EditInPlace(int row, const wxString& text)
    {
        // With empty text the old value is left in the editor so the caller can check it. Returns
        // the editor, or nullptr when none opened within 5 s.
        EXPECT_TRUE(SecondClickOnValue(row)) << "the second click came, no editor open yet";
        EXPECT_TRUE(frametest::PumpUntil([&] { return List().GetValueEditor() != nullptr; }, 5s));
        CInPlaceEdit* editor = List().GetValueEditor();
        if (editor && !text.empty()) {
            EXPECT_TRUE(uitest::TypeInto(*editor, text));
        }
        return editor;
    }

    std::unique_ptr<Window> m_window;
    // Answers message boxes as a test scripts them and records each one asked in asked, which the
    // delete test counts.
    std::shared_ptr<platform::ScriptedMessageBox> m_box = std::make_shared<platform::ScriptedMessageBox>();
    std::shared_ptr<platform::MessageBoxPort> m_previousBox;
    // Installs the wx dispatcher for the fixture's whole life.
    platform::DispatcherScope m_dispatcher{std::make_shared<ui::WxDispatcher>()};
};

TEST_F(ListViewTest, AFreshStartHasTheDefaultColumnsAndTheServersUnsorted)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    OpenWindow();
    ASSERT_EQ(List().GetColumnCount(), 4);
    const wchar_t* titles[] = {L"Name", L"Value", L"Type", L"Size"};
    // Default widths are given in dialog units; each column must be at least its width scaled with
    // ScaleFromDialogFont, and Value must be exactly 310 scaled.
    const int widths[] = {75, 310, 50, 60};
    for (int column = 0; column < 4; ++column) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(List().GetColumn(column, item));
        EXPECT_EQ(item.GetText().ToStdWstring(), titles[column]);
        // As wide in the desktop's font as in the dialog font they were
        // drawn for; wider where the column's usual texts need it.
        EXPECT_GE(List().GetColumnWidth(column), ScaleFromDialogFont(widths[column]));
    }
    EXPECT_EQ(List().GetColumnWidth(1), ScaleFromDialogFont(310));
    EXPECT_TRUE(List().IsReportStyle());
    // A value of -1 means no column is sorted.
    EXPECT_EQ(List().GetSortIndicator(), -1);
    // The root made at the start shows its one server.
    CRootObject* root = Root();
    // With one stored profile, the root is selected and lists a single row, which is a server.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(m_window->document->GetRootObject(), root);
    EXPECT_EQ(m_window->treePort->GetSelectedItem(), root->GetTreeItem());
    ASSERT_EQ(List().GetItemCount(), 1);
    EXPECT_EQ(List().GetRowObject(0)->GetType(), kNodeServer);
}

TEST_F(ListViewTest, AnEntrysValuesAreListedWithBinaryValuesInHexAndPasswordsMasked)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    OpenWindow();
    ASSERT_NE(OpenEntry(kErin), nullptr);

    int mail = RowNamed(L"mail");
    ASSERT_GE(mail, 0);
    EXPECT_EQ(Cell(mail, 1), L"erin@example.org");
    EXPECT_EQ(Cell(mail, 3), L"16");

    int photo = RowNamed(L"jpegPhoto");
    ASSERT_GE(photo, 0);
    EXPECT_EQ(Cell(photo, 1).rfind(L"FF  D8  FF  E0", 0), 0u) << WideToUtf8Text(Cell(photo, 1));
    EXPECT_EQ(Cell(photo, 3), L"17");

    int password = RowNamed(L"userPassword");
    ASSERT_GE(password, 0);
    // The stored hash must not appear in the cell, while the cell still shows something in its
    // place.
    EXPECT_EQ(Cell(password, 1).find(L"ItwDYMDktMQji6MGjAX3dQ9ar7S"), std::wstring::npos) << "masked";
    EXPECT_FALSE(Cell(password, 1).empty());

    // Neither a binary value nor a password is edited as text in place; the
    // photo is still one that may be replaced from a file.
    auto* photoNode = dynamic_cast<CAttrObject*>(List().GetRowObject(photo));
    // The photo row can still be renamed in the list, yet none of the three checks below lets it
    // be edited as text.
    ASSERT_NE(photoNode, nullptr);
    EXPECT_TRUE(photoNode->CanRenameInList());
    EXPECT_FALSE(List().CanBeginValueEdit(photo));
    EXPECT_FALSE(List().CanBeginValueEdit(password));
    EXPECT_TRUE(List().CanBeginValueEdit(mail));

    std::string shot = frametest::ScreenCapture(m_window->frame, "list-view-entry");
    EXPECT_FALSE(shot.empty());
}

TEST_F(ListViewTest, EachColumnSortsBothWaysWithItsArrow)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    OpenWindow();
    ASSERT_NE(OpenEntry(kErin), nullptr);
    ASSERT_GT(List().GetItemCount(), 5);

    // Four columns times two directions give eight sorts; for each column the first click sorts
    // descending and the next one ascending.
    for (int column = 0; column < 4; ++column) {
        for (bool ascending : {false, true}) {
            SCOPED_TRACE(testing::Message() << "column " << column << (ascending ? " ascending" : " descending"));
            ClickColumn(column); // the first click sorts descending, the next ascending
            EXPECT_EQ(List().GetSortIndicator(), column);
            EXPECT_EQ(List().IsAscendingSortIndicator(), ascending);
            for (int row = 0; row + 1 < List().GetItemCount(); ++row) {
                int order;
                // Size is compared as numbers, so a row of size 9 comes before a row of size 16 in
                // ascending order. The other columns are compared as folded text.
                if (column == 3)
                    order = std::stoi(Cell(row, 3)) - std::stoi(Cell(row + 1, 3));
                else
                    order = FoldListText(Cell(row, column)).compare(FoldListText(Cell(row + 1, column)));
                EXPECT_TRUE(ascending ? order <= 0 : order >= 0)
                    << WideToUtf8Text(Cell(row, column)) << " / " << WideToUtf8Text(Cell(row + 1, column));
            }
        }
    }
    EXPECT_FALSE(frametest::ScreenCapture(m_window->frame, "list-view-sorted").empty());
}

TEST_F(ListViewTest, WithoutAutomaticSortingARefilledListKeepsItsOrderUntilAColumnIsClicked)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    // Set before the window opens, so the view starts with automatic sorting off.
    GetAppConfig().m_bAutoSortList = 0;
    OpenWindow();
    CEntryObject* entry = OpenEntry(kErin);
    ASSERT_NE(entry, nullptr);
    ClickColumn(0);
    EXPECT_EQ(List().GetSortIndicator(), 0);
    // A descending sort by name does not put objectClass first.
    EXPECT_NE(Cell(0, 0), L"objectClass") << "sorted by name, descending";

    // Reopening refills the list: with automatic sorting off the sort indicator clears and the
    // server's order returns, which puts objectClass first.
    Open(*entry);
    EXPECT_TRUE(frametest::PumpUntil([&] { return RowNamed(L"objectClass") >= 0; }));
    EXPECT_EQ(List().GetSortIndicator(), -1);
    EXPECT_EQ(Cell(0, 0), L"objectClass") << "the entry's own order";
    // With automatic sorting back on, the next refill is sorted by the column that was clicked
    // last.
    GetAppConfig().m_bAutoSortList = 1;
    Open(*entry);
    EXPECT_TRUE(frametest::PumpUntil([&] { return RowNamed(L"objectClass") >= 0; }));
    EXPECT_EQ(List().GetSortIndicator(), 0) << "kept sorted by the column clicked last";
    EXPECT_NE(Cell(0, 0), L"objectClass");
}

TEST_F(ListViewTest, ColumnsSortAndStyleSurviveARestart)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    OpenWindow();
    ASSERT_NE(OpenEntry(kErin), nullptr);
    // Column 0 is set directly, while the Type column is narrowed by dragging its border 30 px to
    // the left with the mouse.
    List().SetColumnWidth(0, 140);
    frametest::Pump();
    // The Type column's border dragged to the left by the mouse.
    ASSERT_NE(frametest::ListHeader(List()), nullptr);
    const int typeBefore = List().GetColumnWidth(2);
    uitest::DragMouse(frametest::ColumnOnScreen(List(), 2, frametest::ColumnPart::Border), wxPoint(-30, 0));
    ASSERT_TRUE(frametest::PumpUntil([&] { return List().GetColumnWidth(2) < typeBefore; }, std::chrono::seconds(5)))
        << "the drag left the column as it was";
    const int typeDragged = List().GetColumnWidth(2);
    // Two clicks: the first sorts Value descending, the second ascending.
    ClickColumn(1);
    ClickColumn(1); // Value, ascending
    CloseWindow();

    OpenWindow();
    EXPECT_EQ(List().GetColumnWidth(0), 140);
    // The Value column was never resized, so it comes back at its scaled default.
    EXPECT_EQ(List().GetColumnWidth(1), ScaleFromDialogFont(310)) << "stored as it was shown";
    EXPECT_EQ(List().GetColumnWidth(2), typeDragged);
    EXPECT_EQ(List().GetSortState().GetSortColumn(), 1);
    EXPECT_TRUE(List().GetSortState().IsAscending());
    ASSERT_NE(OpenEntry(kErin), nullptr);
    EXPECT_EQ(List().GetSortIndicator(), 1) << "the refilled list is sorted as it was left";
    EXPECT_TRUE(List().IsAscendingSortIndicator());
    for (int row = 0; row + 1 < List().GetItemCount(); ++row)
        EXPECT_LE(FoldListText(Cell(row, 1)).compare(FoldListText(Cell(row + 1, 1))), 0);

    // The view style is written when the view goes.
    List().SetViewStyle(CListViewState::kSmallIcon);
    // The style is only written when the view goes, so it must be closed here for the restart to
    // see kSmallIcon.
    CloseWindow();
    OpenWindow();
    EXPECT_EQ(List().GetViewStyle(), static_cast<uint32_t>(CListViewState::kSmallIcon));
}

TEST_F(ListViewTest, TheValueColumnsComeBackAfterAnotherViewStyle)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    OpenWindow();
    ASSERT_NE(OpenEntry(kErin), nullptr);
    const int mail = RowNamed(L"mail");
    ASSERT_GE(mail, 0);
    // Each style other than report hides the value columns; text written to the Size column while
    // they are hidden must still be there on the switch back.
    for (uint32_t style : {CListViewState::kIcon, CListViewState::kSmallIcon, CListViewState::kList}) {
        List().SetViewStyle(style);
        EXPECT_FALSE(List().IsReportStyle());
        // A node writing its row meanwhile is kept too.
        List().GetListPort().SetItemText(mail, 3, L"99");
        List().SetViewStyle(CListViewState::kReport);
        EXPECT_EQ(Cell(mail, 1), L"erin@example.org") << style;
        EXPECT_EQ(Cell(mail, 3), L"99") << style;
    }
    // Rows filled while another style is shown keep their value columns too.
    List().SetViewStyle(CListViewState::kList);
    // The entry is reopened while the list style is shown, so its rows are filled without any
    // value columns on screen.
    ASSERT_NE(OpenEntry(kErin), nullptr);
    const int refilled = RowNamed(L"mail");
    ASSERT_GE(refilled, 0);
    // The row selected before the switch to report style must stay the only one selected.
    List().SelectSingleItem(refilled, true);
    List().SetViewStyle(CListViewState::kReport);
    EXPECT_EQ(Cell(refilled, 1), L"erin@example.org");
    EXPECT_EQ(List().GetListPort().GetSelectedRows(), std::vector<int>{refilled}) << "the selection stays";
}

TEST_F(ListViewTest, WithTheSortColumnForgottenARestartStartsUnsortedButTheDirectionIsStillStored)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    // Set before the window opens: the sort column is then not stored, but the direction still is.
    GetAppConfig().m_bForgetSortColumn = 1;
    OpenWindow();
    ClickColumn(0);
    // Reads the stored list state. The initial values 0 and 9 ensure the reads must overwrite
    // them: after one click the column reads -1 and the order 0 (descending), and after the second
    // click the order reads 1.
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    int32_t column = 0, order = 9;
    ASSERT_TRUE(key.Open(kListStateKey) && key.Read(L"SortCol", column) && key.Read(L"SortOrder", order));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(order, 0);
    ClickColumn(0);
    ASSERT_TRUE(key.Read(L"SortOrder", order));
    EXPECT_EQ(order, 1);
    CloseWindow();
    OpenWindow();
    EXPECT_EQ(List().GetSortState().GetSortColumn(), -1);
}

TEST_F(ListViewTest, TheLoadingAnimationRunsUntilTheFirstRowArrives)
{
    // No profile is stored here, so the root is selected with no server under it.
    OpenWindow();
    CRootObject* root = Root();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(m_window->treePort->GetSelectedItem(), root->GetTreeItem());
    // A node that starts loading sets the view's timer; it fires the
    // selected node's animation.
    const platform::ReceiverId view = platform::GetAppWindow(platform::AppWindow::ListView);
    // Sets the list view's progress timer to 30 ms, as a node that starts loading does.
    ASSERT_TRUE(platform::SetTimer(view, platform::kListProgressTimer, 30));
    EXPECT_TRUE(frametest::PumpUntil([&] { return List().GetListViewPort().IsAnimationShown(); }));
    // The first row that arrives ends it, and the timer with it.
    List().InsertObjectRow(*root, -1);
    EXPECT_FALSE(List().GetListViewPort().IsAnimationShown());
    // KillTimer reports false because the arriving row has already stopped the timer.
    EXPECT_FALSE(platform::KillTimer(view, platform::kListProgressTimer)) << "the timer was stopped";
}

TEST_F(ListViewTest, EnterOpensAValueAndTabGoesToTheTree)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    // Records what the program asks the desktop to open instead of opening it.
    testsupport::RecordingDesktopLauncherScope launcher;
    OpenWindow();
    ASSERT_NE(OpenEntry(kErin), nullptr);
    ClickRow(RowNamed(L"mail"));
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(frametest::PumpUntil([&] { return !launcher.Launcher().Get().empty(); })) << "Return opened nothing";
    // Waits another 200 ms, so a second launch would show up before the count of exactly one is
    // checked.
    uitest::RunFor(200);
    std::vector<testsupport::RecordingDesktopLauncher::Opened> opened = launcher.Launcher().Get();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, "mailto:erin@example.org");

    // Tab hands the keyboard to the tree.
    ASSERT_TRUE(ListHasKeyboard()) << "the list lost the keyboard";
    uitest::PressKey(WXK_TAB);
    EXPECT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == m_window->frame->GetTreeView(); }))
        << "Tab left the keyboard elsewhere";
}

// The password manager and the certificate viewer from the window, on a
// scratch entry: the new password is the one the server binds with.
TEST_F(ListViewTest, APasswordChangedInTheManagerIsTheOneTheServerBindsWithAndTheCertificateShows)
{
    RefPtr<arbldap::LDAPSyncConnection> admin = live::OpenAdmin();
    // The process id in the cn keeps entries from different runs apart.
    const std::string cn = "keys" + std::to_string(getpid());
    const std::string dn = "cn=" + cn + "," + live::kScratch;
    testsupport::TempFolder folder;
    // The server's CA certificate is turned from PEM into DER in a temporary folder and stored as
    // the entry's binary certificate.
    const std::string certificate =
        testsupport::PemFileToDer(live::MainServer().CertFolder() + "cacerts.pem", folder.Path());
    ASSERT_FALSE(certificate.empty());
    auto* attributes = new arbldap::LDAPAttributeList;
    attributes->AddValue("objectClass", "inetOrgPerson");
    attributes->AddValue("cn", cn);
    attributes->AddValue("sn", "keys");
    attributes->AddValue("userPassword", "{SHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=");
    attributes->AddValue("userCertificate;binary", certificate);
    admin->Add(arbldap::LDAPEntry(dn, attributes));
    auto bindCode = [&dn](const std::string& password) { return live::BindResultCode(dn, password); };
    // Before any change, the entry binds with "password".
    ASSERT_EQ(bindCode("password"), 0);

    // The program's own dialogs.
    struct DialogsScope {
        // Puts the program's real node dialogs in place for this test and restores the previous
        // port when the scope ends.
        std::shared_ptr<NodeDialogPort> previous = SetNodeDialogPort(std::make_shared<WxNodeDialogs>());
        ~DialogsScope() { SetNodeDialogPort(previous); }
    } dialogs;
    ASSERT_TRUE(Profile(live::kScratch, true).SaveProfile());
    OpenWindow();
    CEntryObject* entry = OpenEntry(dn);
    ASSERT_NE(entry, nullptr);

    // Each value's open command, as its row's context menu gives it.
    auto openValue = [&](const std::string& name) {
        // Finds the value's node by name, selects its row, checks that its context menu offers the
        // open command, and runs the command as that menu would.
        for (CAttrObject* node : entry->GetAttributeNodes(false))
            if (node->GetName() == name) {
                List().SelectSingleItem(RowNamed(Utf8ToWideString(name)), true);
                ASSERT_NE(node->BuildContextMenu()->FindCommand(ids::kCmdOpenValue), nullptr) << name;
                ui::RunNodeMenuCommand(List(), *node, ids::kCmdOpenValue);
                return;
            }
        ADD_FAILURE() << "no value " << name;
    };

    // The certificate value opens in the viewer.
    std::wstring serialRow;
    // Registered before the value is opened. It reads the second row of the first page, takes a
    // screenshot, and closes the viewer with Cancel.
    uitest::WhenShown<CX509CertSheet>([&](CX509CertSheet& sheet) {
        auto* page = dynamic_cast<CX509InfoProppage*>(sheet.GetPageWindow(0));
        if (page) {
            serialRow = page->GetList()->GetItemText(1, 1).ToStdWstring();
            uitest::Screenshot(sheet, "window-certificate-viewer");
        }
        sheet.EndModal(wxID_CANCEL);
    });
    openValue("userCertificate;binary");
    frametest::Pump();
    // The same certificate is loaded with upper case and a space separator, so its row text is
    // formatted as the viewer shows it.
    CX509Certificate reference;
    ASSERT_EQ(reference.Load(certificate), 0);
    reference.SetUpperCase(true);
    reference.SetSeparator(L' ');
    // Cut to its column with an ellipsis where the column is narrower.
    EXPECT_TRUE(uitest::ShowsPartOf(serialRow, MakeCertificateRows(reference)[1].text));

    // A new password typed twice, {SSHA}, OK.
    uitest::WhenShown<CPasswordManagerDlg>([](CPasswordManagerDlg& dialog) {
        // The dialog starts from the hash stored on the entry.
        EXPECT_EQ(dialog.GetHashedValue(), L"{SHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=");
        for (wxTextCtrl* field : {dialog.GetPasswordControl(), dialog.GetConfirmControl()})
            EXPECT_TRUE(frametest::TypeInto(*field, "n3w secret")) << field->GetValue();
        wxRadioButton* ssha = dialog.GetSchemeControl(1);
        frametest::ClickOn(*ssha);
        // The hash is computed anew after the scheme button is clicked, so the test polls up to 5
        // s for the {SSHA} prefix.
        frametest::PumpUntil([&] { return dialog.GetHashedValue().rfind(L"{SSHA}", 0) == 0; }, std::chrono::seconds(5));
        EXPECT_TRUE(ssha->GetValue());
        EXPECT_EQ(dialog.GetHashedValue().rfind(L"{SSHA}", 0), 0u);
        uitest::Screenshot(dialog, "window-password-manager");
        frametest::ClickOn(*dialog.FindWindow(wxID_OK));
    });
    openValue("userPassword");
    EXPECT_TRUE(WaitIdle(entry));
    StringList stored;
    // Polls the server until the entry holds exactly one password and it starts with {SSHA}.
    EXPECT_TRUE(frametest::PumpUntil([&] {
        stored = live::ReadValues(*admin, dn, "(objectClass=*)", "userPassword");
        return stored.GetCount() == 1 && stored.begin()->rfind("{SSHA}", 0) == 0;
    }));
    EXPECT_EQ(bindCode("n3w secret"), 0);
    // The old password is now refused with a nonzero result.
    EXPECT_EQ(bindCode("password"), 49);
    CloseWindow();
    // The scratch entry is deleted only after the window has closed.
    admin->Delete(dn);
}

TEST_F(ListViewTest, OneRowShowsItsNodesMenuSeveralTheDocumentsAndTheNodeMenuFollowsTheSelection)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    OpenWindow();
    ASSERT_NE(OpenEntry(kErin), nullptr);
    const int mail = RowNamed(L"mail");
    ASSERT_GE(mail, 0);
    List().SelectSingleItem(mail, true);
    frametest::Pump();
    // With one row selected, the document's node menu class follows that row's node.
    EXPECT_EQ(m_window->document->GetNodeMenuClass(), List().GetRowObject(mail)->GetRuntimeClassName());

    std::unique_ptr<wxMenu> menu = List().BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    std::unique_ptr<platform::PopupMenu> expected = List().GetRowObject(mail)->BuildContextMenu();
    ASSERT_NE(expected, nullptr);
    // For a single row, the list's menu has as many items as the node's own context menu.
    EXPECT_EQ(menu->GetMenuItemCount(), expected->Items().size());

    // Selecting sn keeps mail selected, so two rows are selected and the list builds the
    // document's menu: properties and refresh, but no delete selected.
    List().SetItemState(RowNamed(L"sn"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ASSERT_EQ(List().GetSelectedObjects().size(), 2u);
    menu = List().BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->FindItem(ui::WxId(ids::kCmdProperties)), nullptr) << "properties";
    EXPECT_NE(menu->FindItem(ui::WxId(ids::kCmdRefresh)), nullptr) << "refresh";
    EXPECT_EQ(menu->FindItem(ui::WxId(ids::kCmdDeleteSelected)), nullptr)
        << "delete selected only with the root selected";
}

TEST_F(ListViewTest, ASecondClickOnASelectedValueStartsItsEditOnceNoDoubleClickFollows)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    OpenWindow();
    ASSERT_NE(OpenEntry(kErin), nullptr);
    const int sn = RowNamed(L"sn");
    EXPECT_TRUE(SecondClickOnValue(sn)) << "not before a double click could have come";
    EXPECT_TRUE(frametest::PumpUntil([&] { return List().GetValueEditor() != nullptr; }, 5s));
    ASSERT_NE(List().GetValueEditor(), nullptr);
    // The editor opens on sn's value, "Values", and Escape closes it.
    EXPECT_EQ(List().GetValueEditor()->GetValue(), "Values");
    uitest::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(frametest::PumpUntil([&] { return List().GetValueEditor() == nullptr; }));
}

// A scratch entry with two descriptions, written through an administrator's
// profile.
class ListViewWriteTest : public ListViewTest {
protected:
    // The entry exists before the profile is saved and the window opens, so the first read finds
    // its two description values.
    void SetUp() override
    {
        ListViewTest::SetUp();
        m_admin = live::OpenAdmin();
        m_dn = "cn=listview" + std::to_string(getpid()) + "," + live::kScratch;
        auto* attributes = new arbldap::LDAPAttributeList;
        attributes->AddValue("objectClass", "device");
        attributes->AddValue("cn", "listview" + std::to_string(getpid()));
        attributes->AddValue("description", "first");
        attributes->AddValue("description", "second");
        m_admin->Add(arbldap::LDAPEntry(m_dn, attributes));
        ASSERT_TRUE(Profile(live::kScratch, true).SaveProfile());
        OpenWindow();
    }
    void TearDown() override
    {
        // The window closes before the entry is deleted, so no open node reads an entry that is
        // gone.
        ListViewTest::TearDown();
        m_admin->Delete(m_dn);
    }

    // Sorted, so comparisons do not depend on the order the server returns values in.
    std::vector<std::string> Descriptions()
    {
        std::vector<std::string> values;
        for (const std::string& value : live::ReadValues(*m_admin, m_dn, "(objectClass=*)", "description"))
            values.push_back(value);
        std::sort(values.begin(), values.end());
        return values;
    }

    // Two description rows share one name, so the value, compared exactly, tells them apart; the
    // name is folded.
    int RowOfValue(const std::wstring& name, const std::wstring& value)
    {
        for (int row = 0; row < List().GetItemCount(); ++row)
            if (FoldListText(Cell(row, 0)) == FoldListText(name) && Cell(row, 1) == value)
                return row;
        return -1;
    }

    std::string m_dn;
    RefPtr<arbldap::LDAPSyncConnection> m_admin;
};

TEST_F(ListViewWriteTest, AValueEditedInPlaceIsChangedOnTheServer)
{
    CEntryObject* entry = OpenEntry(m_dn);
    ASSERT_NE(entry, nullptr);
    int row = RowOfValue(L"description", L"first");
    ASSERT_GE(row, 0);
    // Empty text leaves "first" in the editor, so the test can check what the edit started from.
    CInPlaceEdit* editor = EditInPlace(row, "");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue(), "first");
    EXPECT_EQ(List().GetEditedValueText(), L"first");
    uitest::Screenshot(*m_window->frame, "list-view-edit");
    ASSERT_TRUE(uitest::TypeInto(*editor, "edited in place"));
    // Typing did not end the edit; Return is what commits it.
    ASSERT_EQ(List().GetValueEditor(), editor) << "the edit is still open";
    uitest::PressKey(WXK_RETURN);
    EXPECT_TRUE(frametest::PumpUntil([&] { return List().GetValueEditor() == nullptr; }));
    EXPECT_TRUE(WaitIdle(entry));

    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"edited in place", "second"}));
    // The list reads the entry again, so the new value appears as a row and the old one is gone.
    EXPECT_TRUE(frametest::PumpUntil([&] { return RowOfValue(L"description", L"edited in place") >= 0; }))
        << "the entry read its values again";
    EXPECT_LT(RowOfValue(L"description", L"first"), 0);
}

TEST_F(ListViewWriteTest, EscapeAndUneditableValuesChangeNothing)
{
    CEntryObject* entry = OpenEntry(m_dn);
    ASSERT_NE(entry, nullptr);
    int row = RowOfValue(L"description", L"second");
    ASSERT_GE(row, 0);
    // The text is typed and then discarded with Escape, so the server still holds both values.
    ASSERT_NE(EditInPlace(row, "never written"), nullptr);
    uitest::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(frametest::PumpUntil([&] { return List().GetValueEditor() == nullptr; }));
    EXPECT_TRUE(WaitIdle(entry));
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"first", "second"}));

    // What the document's edit command is offered for.
    EXPECT_TRUE(List().CanBeginValueEdit(RowNamed(L"objectClass")));
    // entryDN is not editable in place, and -1 (no row) is refused as well.
    EXPECT_FALSE(List().CanBeginValueEdit(RowNamed(L"entryDN")));
    EXPECT_FALSE(List().CanBeginValueEdit(-1));

    // Operational values are not edited in place.
    for (int r = 0; r < List().GetItemCount(); ++r) {
        auto* attribute = dynamic_cast<CAttrObject*>(List().GetRowObject(r));
        if (!attribute || !attribute->IsOperational())
            continue;
        // BeginValueEdit is called directly, bypassing CanBeginValueEdit; for an operational value
        // no editor may open.
        List().BeginValueEdit(r);
        EXPECT_EQ(List().GetValueEditor(), nullptr) << attribute->GetName();
    }
}

TEST_F(ListViewWriteTest, AValueDeletedAfterConfirmationIsGoneFromTheServer)
{
    CEntryObject* entry = OpenEntry(m_dn);
    ASSERT_NE(entry, nullptr);
    int row = RowOfValue(L"description", L"second");
    ASSERT_GE(row, 0);
    // The value clicked, Delete Selected chosen from the menu bar with the keyboard.
    ClickRow(row);

    // No: nothing goes.
    m_box->Answer(platform::kIdNo);
    // Chosen through the menu bar; asked counts the prompts, so after a No answer there is one and
    // nothing has been deleted.
    ASSERT_TRUE(frametest::ChooseMenu(*m_window->frame, ids::kCmdDeleteSelected)) << "not offered";
    EXPECT_TRUE(frametest::PumpUntil([&] { return m_box->asked.size() == 1; })) << "not asked";
    EXPECT_TRUE(WaitIdle(entry));
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"first", "second"}));

    // Yes removes "second", and a prompt is asked again each time, which makes two in all.
    m_box->Answer(platform::kIdYes);
    ASSERT_TRUE(frametest::ChooseMenu(*m_window->frame, ids::kCmdDeleteSelected)) << "not offered";
    EXPECT_TRUE(frametest::PumpUntil([&] { return m_box->asked.size() == 2; })) << "not asked";
    EXPECT_TRUE(WaitIdle(entry));
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"first"}));
    EXPECT_TRUE(frametest::PumpUntil([&] { return RowOfValue(L"description", L"second") < 0; }));
    EXPECT_EQ(m_box->asked.size(), 2u);
}

TEST_F(ListViewTest, NodeMessagesReachTheirNodeAndSkipOneThatIsGone)
{
    ASSERT_TRUE(Profile("ou=values,o=lab", false).SaveProfile());
    OpenWindow();
    CRootObject* root = Root();
    ASSERT_NE(root, nullptr);
    platform::TreeItem serverItem = m_window->treePort->GetChildItem(root->GetTreeItem());
    auto* server = dynamic_cast<CServerObject*>(GetTreeItemObject(serverItem));
    ASSERT_NE(server, nullptr);
    // The id is kept so it can be looked up after the server's node has gone.
    const NodeId id = server->GetNodeId();
    const platform::ReceiverId view = platform::GetAppWindow(platform::AppWindow::ListView);
    ASSERT_NE(view, platform::kNoReceiver);

    // Expand, as a worker asks it, reaches its node.
    m_window->treePort->Expand(root->GetTreeItem(), platform::TreeExpand::Collapse);
    // Collapsed first, so an expansion caused by the message can be seen.
    ASSERT_FALSE(m_window->treePort->IsExpanded(root->GetTreeItem()));
    // Posted with the root's node id, as a worker would post it.
    ASSERT_TRUE(platform::Post(view, platform::WM_NODE_EXPAND, root->GetNodeId(), 0));
    frametest::Pump();
    EXPECT_TRUE(m_window->treePort->IsExpanded(root->GetTreeItem()));

    // The server goes (a refresh of the root reloads them); a message still
    // naming it finds nothing and does nothing.
    DeleteChildItems(root->GetTreeItem());
    // The registry no longer finds the id once the server's item has been deleted.
    ASSERT_EQ(NodeRegistry::Find(id), nullptr);
    for (platform::MessageId message :
         {platform::WM_NODE_EXPAND, platform::WM_NODE_LOAD_CHILDREN, platform::WM_NODE_REFRESH})
        EXPECT_TRUE(platform::Post(view, message, id, 0));
    frametest::Pump();
    // None of the three messages brings back a child or starts a thread.
    EXPECT_EQ(m_window->treePort->GetChildItem(root->GetTreeItem()), platform::TreeItem());
    EXPECT_EQ(GetRunningThreadCount(), 0);
}

} // namespace
