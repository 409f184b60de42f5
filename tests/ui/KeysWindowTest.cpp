// The main window as a person works it with the keyboard and the mouse,
// under a window manager, against a server of its own: the filter box,
// the properties of several rows, the keys on a value row (Delete, F2,
// Enter and a double click on a password), the naming value that cannot be
// deleted from any road, a tree item chosen by typing its name, the places
// Back and Forward return to, and a server deleted through its message box.
// What the server holds is read back through plain libldap.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/bookctrl.h>
#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/modalhook.h>
#include <wx/propdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "dialogs/nodes/CMultiTypeProppage.h"
#include "dialogs/passwords/CPasswordManagerDlg.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "model/entries/CLDAPObject.h"
#include "model/nodes/CDataObject.h"
#include "shellcore/FrameCommands.h"
#include "tests/support/PlainLdapSearch.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/XClipboard.h"
#include "tests/ui/WindowTreeDriver.h"
#include "ui/CCommandComboBox.h"
#include "shellwidgets/CBCGPopupMenuEx.h"
#include "widgets/CInPlaceEdit.h"
#include "shellwidgets/UiResources.h"

namespace {

using namespace std::chrono_literals;

const char* const kSuffix = "o=keys";
const char* const kAdmin = "cn=admin,o=keys";
const char* const kPassword = "secret";
// The entry is named with a capital, its value is stored in small letters.
const char* const kAda = "uid=Ada,ou=people,o=keys";

std::string Ldif()
{
    std::string ldif = "dn: o=keys\nobjectClass: organization\no: keys\n\n"
                       "dn: ou=people,o=keys\nobjectClass: organizationalUnit\nou: people\n\n"
                       "dn: UID=Ada,ou=people,o=keys\nobjectClass: inetOrgPerson\nuid: ada\ncn: Ada Lovelace\n"
                       "sn: Lovelace\ndescription: one\ndescription: two\ndescription: three\n"
                       "userPassword: plain\n\n";
    for (const char* uid : {"alan", "grace", "phil"})
        ldif += "dn: uid=" + std::string(uid) + ",ou=people,o=keys\nobjectClass: inetOrgPerson\nuid: " + uid +
                "\ncn: " + uid + "\nsn: " + uid + "\n\n";
    return ldif;
}

// What the modal dialogs were, answered as a person would: the message
// boxes with the answer set for them, every other dialog with Cancel.
class Dialogs : public wxModalDialogHook {
public:
    struct Seen {
        std::string what;           // as a person tells it: kind and title or text
        std::string message;        // a message box's text
        bool sheet = false;         // a property sheet
        bool selectionPage = false; // the sheet's page for several rows
        bool passwordManager = false;
    };

    // Whether a message box is answered here or shown, to be answered with
    // the keyboard.
    enum class MessageBoxes { Answered, Shown };
    // Whether a property sheet is cancelled here or shown.
    enum class Sheets { Cancelled, Shown };

    Dialogs() { Register(); }
    ~Dialogs() override { Unregister(); }

    std::vector<Seen> seen;
    int messageAnswer = wxID_YES;
    MessageBoxes messageBoxes = MessageBoxes::Answered;
    wxMessageDialog* shownBox = nullptr; // the message box up now
    Sheets sheets = Sheets::Cancelled;
    wxPropertySheetDialog* shownSheet = nullptr; // the sheet up now

protected:
    int Enter(wxDialog* dialog) override
    {
        Seen what;
        what.what = (dialog->GetClassInfo()->GetClassName() + wxString(" ") + dialog->GetTitle()).utf8_string();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            what.message = box->GetMessage().utf8_string();
            what.what = "message " + what.message;
            seen.push_back(what);
            if (messageBoxes == MessageBoxes::Shown) {
                shownBox = box;
                return wxID_NONE;
            }
            return box->GetMessageDialogStyle() & wxYES_NO ? messageAnswer : wxID_OK;
        }
        if (auto* sheet = dynamic_cast<wxPropertySheetDialog*>(dialog)) {
            what.sheet = true;
            wxBookCtrlBase* book = sheet->GetBookCtrl();
            for (size_t i = 0; book && i < book->GetPageCount(); ++i)
                if (dynamic_cast<CMultiTypeProppage*>(book->GetPage(i)))
                    what.selectionPage = true;
            what.what = std::string("sheet ") + (what.selectionPage ? "of several rows" : "of one node");
            if (sheets == Sheets::Shown) {
                seen.push_back(what);
                shownSheet = sheet;
                return wxID_NONE;
            }
        }
        what.passwordManager = dynamic_cast<CPasswordManagerDlg*>(dialog) != nullptr;
        seen.push_back(what);
        return wxID_CANCEL;
    }

    void Exit(wxDialog* dialog) override
    {
        if (dialog == shownBox)
            shownBox = nullptr;
        if (dialog == shownSheet)
            shownSheet = nullptr;
    }
};

class KeysWindowTest : public frametest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frametest::Prepare();
        ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        m_server = testsupport::SlapdServer::Fresh(kSuffix, Ldif());
        SaveBoundProfile(L"Keys", m_server->Port(), kSuffix, kAdmin, kPassword);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        PlacedByTheManager();
    }

    void TearDown() override
    {
        CloseWindow();
        m_server.reset();
        MainWindowTest::TearDown();
    }

    platform::TreePort& Tree() { return m_tree->GetPort(); }

    // The item clicked, until its children are in.
    void Open(platform::TreeItem item)
    {
        m_driver->Click(item);
        m_driver->Settle([&] { return m_driver->NodeOf(item) && m_driver->NodeOf(item)->IsChildrenLoaded(); });
    }

    platform::TreeItem OpenPeople()
    {
        const platform::TreeItem server = m_driver->ServerItem(L"Keys");
        EXPECT_TRUE(server);
        Open(server);
        const platform::TreeItem people = m_driver->Child(server, L"ou=people");
        EXPECT_TRUE(people);
        if (people)
            Open(people);
        return people;
    }

    // The entry clicked in the tree, its values in the list.
    platform::TreeItem OpenAda()
    {
        const platform::TreeItem people = OpenPeople();
        const platform::TreeItem ada = people ? m_driver->Child(people, L"uid=Ada") : platform::TreeItem();
        EXPECT_TRUE(ada) << m_driver->Dump();
        if (ada) {
            m_driver->Click(ada);
            m_driver->Settle([&] { return Row(L"sn") >= 0; });
        }
        return ada;
    }

    // The list row whose Name and Value read so (any value: empty).
    long Row(const std::wstring& name, const std::wstring& value = std::wstring())
    {
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            if (m_list->GetItemText(row, 0) == name && (value.empty() || m_list->GetItemText(row, 1) == value))
                return row;
        return -1;
    }

    wxPoint RowPoint(long row)
    {
        wxRect rect;
        EXPECT_TRUE(m_list->GetItemRect(row, rect, wxLIST_RECT_LABEL));
        return m_list->ClientToScreen(rect.GetLeftTop() + wxPoint(5, rect.height / 2));
    }

    // A click on the row, with the modifier keys held.
    void ClickRow(long row, int modifiers = wxMOD_NONE, wxMouseButton button = wxMOUSE_BTN_LEFT)
    {
        ASSERT_GE(row, 0);
        wxUIActionSimulator input;
        input.MouseMove(RowPoint(row));
        uitest::RunFor(60);
        if (modifiers & wxMOD_CONTROL)
            input.KeyDown(WXK_CONTROL);
        input.MouseClick(button);
        if (modifiers & wxMOD_CONTROL)
            input.KeyUp(WXK_CONTROL);
        frametest::Pump();
        uitest::RunFor(100);
    }

    // Every row, as Name=Value.
    std::vector<std::wstring> Rows()
    {
        std::vector<std::wstring> rows;
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            rows.push_back(m_list->GetItemText(row, 0).ToStdWstring() + L"=" +
                           m_list->GetItemText(row, 1).ToStdWstring());
        return rows;
    }

    // The keyboard in the list, by a click below its rows.
    void FocusList()
    {
        wxWindow* window = m_list->GetListWindow();
        const wxSize size = window->GetClientSize();
        wxUIActionSimulator mouse;
        mouse.MouseMove(window->ClientToScreen(wxPoint(size.x / 2, size.y - 10)));
        uitest::RunFor(60);
        mouse.MouseClick();
        EXPECT_TRUE(frametest::PumpUntil([&] { return ListHasFocus(); }, 5s)) << "the list never had the keyboard";
    }

    // The rows of child entries, as Name=Value.
    std::vector<std::wstring> EntryRows()
    {
        std::vector<std::wstring> rows;
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            if (CDataObject* node = m_list->GetRowObject(row); node && node->GetType() == kNodeEntry)
                rows.push_back(m_list->GetItemText(row, 0).ToStdWstring() + L"=" +
                               m_list->GetItemText(row, 1).ToStdWstring());
        return rows;
    }

    void DoubleClickRow(long row)
    {
        wxUIActionSimulator input;
        input.MouseMove(RowPoint(row));
        uitest::RunFor(60);
        input.MouseDblClick();
        frametest::Pump();
    }

    // A value row alone selected by a click, the list with the focus.
    void SelectRow(long row)
    {
        // A click on a row already selected would edit it.
        if (m_list->GetItemState(row, wxLIST_STATE_SELECTED))
            ClickRow(row == 0 ? 1 : 0);
        ClickRow(row);
        EXPECT_TRUE(frametest::PumpUntil(
            [&] {
                return m_list->GetSelectedItemCount() == 1 && m_list->GetItemState(row, wxLIST_STATE_SELECTED) &&
                       ListHasFocus();
            },
            5s))
            << "selected " << m_list->GetSelectedItemCount();
        // A second click on the selected row would edit it: the timer that
        // waits for a double click passes first.
        uitest::RunFor(700);
    }

    void Press(int key, int modifiers = wxMOD_NONE) { frametest::Press(key, modifiers); }

    bool ChooseMenu(uint32_t command) { return frametest::ChooseMenu(*m_frame, command); }

    void ClickTool(wxAuiToolBar* bar, uint32_t command) { frametest::ClickTool(*bar, command); }

    bool ToolEnabled(wxAuiToolBar* bar, uint32_t command)
    {
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return bar->GetToolEnabled(ui::WxId(command));
    }

    // Right-click on the row, then the keys in the menu once it is up.
    void ContextMenuKeys(long row, const std::vector<int>& keys)
    {
        ContextMenuKeys([this, row] { ClickRow(row, wxMOD_NONE, wxMOUSE_BTN_RIGHT); }, keys);
    }

    // The right-click given, then the keys in the menu once it is up.
    void ContextMenuKeys(const std::function<void()>& rightClick, const std::vector<int>& keys)
    {
        bool done = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            CBCGPopupMenuEx* popup = CBCGPopupMenuEx::GetActiveMenu();
            wxWindow* focus = wxWindow::FindFocus();
            if (done || !popup || !popup->IsShownOnScreen() || !focus || wxGetTopLevelParent(focus) != popup)
                return;
            done = true;
            wxUIActionSimulator input;
            for (int key : keys)
                input.Char(key);
        });
        timer.Start(100);
        rightClick();
        EXPECT_TRUE(frametest::PumpUntil([&] { return done; }, 10s)) << "the context menu never had the keyboard";
        timer.Stop();
        frametest::Pump();
    }

    // The message box that open() brings up, shown, and the key pressed in
    // it once the window manager has given it the keyboard; false when it
    // did not come or did not go.
    bool AnswerMessageBox(const std::function<void()>& open, int key, int modifiers = wxMOD_NONE)
    {
        m_dialogs.messageBoxes = Dialogs::MessageBoxes::Shown;
        bool pressed = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxMessageDialog* box = m_dialogs.shownBox;
            if (pressed || !box || !uitest::IsUp(*box) || !uitest::HasKeyboard(*box))
                return;
            pressed = true;
            wxUIActionSimulator keys;
            keys.Char(key, modifiers);
        });
        timer.Start(100);
        open();
        const bool answered = frametest::PumpUntil([&] { return pressed && !m_dialogs.shownBox; }, 10s);
        timer.Stop();
        m_dialogs.messageBoxes = Dialogs::MessageBoxes::Answered;
        return answered;
    }

    // Until n dialogs were seen and the work they started is done.
    bool DialogsSeen(size_t n)
    {
        return frametest::PumpUntil([&] { return m_dialogs.seen.size() >= n && GetRunningThreadCount() == 0; }, 10s);
    }

    std::vector<std::string> ServerValues(const std::string& attribute)
    {
        std::vector<testsupport::PlainEntry> entries =
            testsupport::PlainLdapSearch(m_server->Port(), kAda, 0, "(objectClass=*)", {attribute});
        if (entries.empty())
            return {};
        for (const auto& [name, values] : entries.front().values)
            if (wxString(name).IsSameAs(wxString(attribute), false))
                return values;
        return {};
    }

    std::unique_ptr<testsupport::SlapdServer> m_server;
    Dialogs m_dialogs;
};

TEST_F(KeysWindowTest, TheFilterBoxTakesAClickAndWhatIsTypedAndFiltersTheList)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    CDataObject* node = m_driver->NodeOf(people);
    const std::wstring filterBefore = dynamic_cast<CLDAPObject*>(node)->GetFilterText();
    CCommandComboBox* box = m_frame->GetFilterCombo();
    ASSERT_NE(box, nullptr);
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(box->IsEnabled()) << "the filter box is greyed on an entry";
    EXPECT_TRUE(IsMenuEnabled(ids::kCmdApplyFilter)) << "Tools > Apply Filter is greyed on an entry";

    // A click puts the keyboard there; what is typed goes into the box.
    wxUIActionSimulator input;
    input.MouseMove(box->GetScreenRect().GetLeftTop() + wxPoint(20, box->GetSize().y / 2));
    uitest::RunFor(60);
    input.MouseClick();
    EXPECT_TRUE(frametest::PumpUntil(
        [&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && (focus == box || focus->GetParent() == box);
        },
        5s));
    Press('a', wxMOD_CONTROL);
    input.Text("(uid=a*)");
    frametest::PumpUntil([&] { return box->GetValue() == "(uid=a*)"; }, 5s);
    EXPECT_EQ(box->GetValue(), "(uid=a*)");
    Press(WXK_RETURN);
    std::vector<std::wstring> rows;
    frametest::PumpUntil(
        [&] {
            rows = EntryRows();
            return GetRunningThreadCount() == 0 && rows == std::vector<std::wstring>{L"uid=Ada", L"uid=alan"};
        },
        20s);
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"uid=Ada", L"uid=alan"}));
    EXPECT_EQ(dynamic_cast<CLDAPObject*>(m_driver->NodeOf(people))->GetFilterText(), L"(uid=a*)");

    // An emptied box applies nothing.
    ASSERT_TRUE(frametest::ClickInto(*box)) << "the second click left the keyboard elsewhere";
    Press('a', wxMOD_CONTROL);
    Press(WXK_DELETE);
    frametest::PumpUntil([&] { return box->GetValue().empty(); }, 5s);
    EXPECT_TRUE(box->GetValue().empty());
    Press(WXK_RETURN);
    frametest::PumpUntil([] { return GetRunningThreadCount() == 0; }, 10s);
    uitest::RunFor(300);
    EXPECT_EQ(dynamic_cast<CLDAPObject*>(m_driver->NodeOf(people))->GetFilterText(), L"(uid=a*)");
    EXPECT_EQ(EntryRows(), (std::vector<std::wstring>{L"uid=Ada", L"uid=alan"}));
    EXPECT_NE(filterBefore, L"(uid=a*)");
}

TEST_F(KeysWindowTest, PropertiesOfSeveralRowsShowTheMultipleSelectionPageFromEveryRoad)
{
    const platform::TreeItem ada = OpenAda();
    ASSERT_TRUE(ada);
    const long first = Row(L"description", L"one");
    SelectRow(first);
    ClickRow(Row(L"description", L"two"), wxMOD_CONTROL);
    ClickRow(Row(L"sn"), wxMOD_CONTROL);
    ASSERT_TRUE(frametest::PumpUntil([&] { return m_list->GetSelectedItemCount() == 3; }, 5s));

    struct Road {
        const char* name;
        std::function<void()> take;
    };
    const Road roads[] = {
        {"Edit > Properties", [&] { EXPECT_TRUE(ChooseMenu(ids::kCmdProperties)); }},
        {"the toolbar", [&] { ClickTool(m_frame->GetMainToolBar(), ids::kCmdProperties); }},
        {"the context menu",
         [&] {
             ContextMenuKeys(first, {WXK_END, WXK_RETURN});
         }},
        {"Alt+Return", [&] { Press(WXK_RETURN, wxMOD_ALT); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const size_t before = m_dialogs.seen.size();
        road.take();
        ASSERT_TRUE(DialogsSeen(before + 1)) << "no sheet";
        uitest::RunFor(300);
        ASSERT_EQ(m_dialogs.seen.size(), before + 1) << "more than one dialog";
        EXPECT_TRUE(m_dialogs.seen.back().sheet);
        EXPECT_TRUE(m_dialogs.seen.back().selectionPage);
        EXPECT_EQ(m_list->GetSelectedItemCount(), 3);
    }

    // From the tree, Alt+Return shows the entry's own sheet.
    m_driver->Click(ada);
    ASSERT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == m_tree; }, 5s));
    const size_t before = m_dialogs.seen.size();
    Press(WXK_RETURN, wxMOD_ALT);
    ASSERT_TRUE(DialogsSeen(before + 1)) << "Alt+Return in the tree showed nothing";
    uitest::RunFor(300);
    ASSERT_EQ(m_dialogs.seen.size(), before + 1);
    EXPECT_TRUE(m_dialogs.seen.back().sheet);
    EXPECT_FALSE(m_dialogs.seen.back().selectionPage);
}

TEST_F(KeysWindowTest, DeleteOnAValueRowAsksAndDeletesIt)
{
    ASSERT_TRUE(OpenAda());
    SelectRow(Row(L"description", L"two"));
    Press(WXK_DELETE);
    ASSERT_TRUE(DialogsSeen(1)) << "Delete asked nothing";
    EXPECT_EQ(m_dialogs.seen[0].message, "Do you really want to delete this value?");
    EXPECT_TRUE(frametest::PumpUntil(
        [&] {
            return ServerValues("description") == std::vector<std::string>{"one", "three"};
        },
        10s));
    EXPECT_TRUE(
        frametest::PumpUntil([&] { return Row(L"description", L"two") < 0 && Row(L"description", L"one") >= 0; }, 10s));

    // Answered No, the value stays.
    m_dialogs.messageAnswer = wxID_NO;
    SelectRow(Row(L"description", L"three"));
    Press(WXK_DELETE);
    ASSERT_TRUE(DialogsSeen(2));
    uitest::RunFor(300);
    EXPECT_EQ(ServerValues("description"), (std::vector<std::string>{"one", "three"}));
}

TEST_F(KeysWindowTest, TheNamingValueIsRefusedFromTheKeyTheMenuAndTheToolbarAndNothingIsSent)
{
    ASSERT_TRUE(OpenAda());
    const std::vector<std::string> uidBefore = ServerValues("uid");
    ASSERT_EQ(uidBefore, std::vector<std::string>{"ada"});
    struct Road {
        const char* name;
        std::function<void()> take;
        const char* prompt;
    };
    const Road roads[] = {
        {"the Delete key", [&] { Press(WXK_DELETE); }, "Do you really want to delete this value?"},
        {"Edit > Delete Selected", [&] { EXPECT_TRUE(ChooseMenu(ids::kCmdDeleteSelected)); },
         "Do you really want to delete the selected items?"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        SelectRow(Row(L"uid"));
        const size_t before = m_dialogs.seen.size();
        road.take();
        ASSERT_TRUE(DialogsSeen(before + 2)) << "asked, then refused";
        uitest::RunFor(300);
        ASSERT_EQ(m_dialogs.seen.size(), before + 2);
        EXPECT_EQ(m_dialogs.seen[before].message, road.prompt);
        EXPECT_NE(m_dialogs.seen[before + 1].message.find("This value names the entry and cannot be deleted."),
                  std::string::npos)
            << m_dialogs.seen[before + 1].message;
        EXPECT_EQ(ServerValues("uid"), uidBefore);
        EXPECT_GE(Row(L"uid"), 0);
    }
    // Several rows, the naming value among them: none goes.
    SelectRow(Row(L"description", L"one"));
    ClickRow(Row(L"uid"), wxMOD_CONTROL);
    const size_t before = m_dialogs.seen.size();
    Press(WXK_DELETE);
    ASSERT_TRUE(DialogsSeen(before + 2));
    EXPECT_EQ(ServerValues("uid"), uidBefore);
    EXPECT_EQ(ServerValues("description"), (std::vector<std::string>{"one", "two", "three"}));

    // The toolbar's Delete is not offered on a value.
    SelectRow(Row(L"uid"));
    EXPECT_FALSE(ToolEnabled(m_frame->GetMainToolBar(), ids::kCmdDelete));
    const size_t seen = m_dialogs.seen.size();
    ClickTool(m_frame->GetMainToolBar(), ids::kCmdDelete);
    uitest::RunFor(300);
    EXPECT_EQ(m_dialogs.seen.size(), seen);
    EXPECT_EQ(ServerValues("uid"), uidBefore);
}

TEST_F(KeysWindowTest, F2AndEditRenameEditAValueAndThePasswordOpensItsManager)
{
    ASSERT_TRUE(OpenAda());
    struct Road {
        const char* name;
        std::function<void()> take;
        const char* from;
        const char* to;
    };
    const Road roads[] = {
        {"F2", [&] { Press(WXK_F2); }, "one", "uno"},
        {"Edit > Rename", [&] { EXPECT_TRUE(ChooseMenu(ids::kCmdRename)) << "greyed on a value"; }, "two", "dos"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        SelectRow(Row(L"description", wxString(road.from).ToStdWstring()));
        road.take();
        ASSERT_TRUE(frametest::PumpUntil([&] { return m_list->GetValueEditor() != nullptr; }, 5s)) << "no editor";
        ASSERT_TRUE(frametest::PumpUntil(
            [&] {
                wxWindow* focus = wxWindow::FindFocus();
                return focus && (focus == m_list->GetValueEditor() || focus->GetParent() == m_list->GetValueEditor());
            },
            5s));
        wxUIActionSimulator keys;
        keys.Char('a', wxMOD_CONTROL);
        keys.Text(road.to);
        keys.Char(WXK_RETURN);
        EXPECT_TRUE(frametest::PumpUntil(
            [&] {
                std::vector<std::string> values = ServerValues("description");
                return std::find(values.begin(), values.end(), road.to) != values.end();
            },
            10s));
        frametest::PumpUntil([] { return GetRunningThreadCount() == 0; }, 10s);
        frametest::PumpUntil([&] { return Row(L"description", wxString(road.to).ToStdWstring()) >= 0; }, 10s);
    }

    // Enter and a double click on the password open the password manager.
    const long password = Row(L"userPassword");
    SelectRow(password);
    Press(WXK_RETURN);
    ASSERT_TRUE(DialogsSeen(1)) << "Enter on the password opened nothing";
    EXPECT_TRUE(m_dialogs.seen.back().passwordManager);
    DoubleClickRow(Row(L"userPassword"));
    ASSERT_TRUE(DialogsSeen(2)) << "a double click on the password opened nothing";
    EXPECT_TRUE(m_dialogs.seen.back().passwordManager);
    EXPECT_EQ(ServerValues("userPassword"), std::vector<std::string>{"plain"});
}

TEST_F(KeysWindowTest, ANodeChosenByTypingItsNameFillsTheList)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    m_driver->Click(people);
    ASSERT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == m_tree; }, 5s));
    // Its children shown in the tree, as the arrow key opens them.
    Press(WXK_RIGHT);
    ASSERT_TRUE(frametest::PumpUntil([&] { return m_tree->IsExpanded(m_tree->GetPort().IdOf(people)); }, 5s));
    for (const char* name : {"uid=al", "uid=g"}) {
        SCOPED_TRACE(name);
        wxUIActionSimulator keys;
        keys.Text(name);
        const std::wstring expected = std::string(name) == "uid=al" ? L"uid=alan" : L"uid=grace";
        EXPECT_TRUE(frametest::PumpUntil([&] { return Tree().GetItemText(Tree().GetSelectedItem()) == expected; }, 5s));
        EXPECT_TRUE(frametest::PumpUntil([&] { return Row(L"sn") >= 0 && GetRunningThreadCount() == 0; }, 10s))
            << "the list shows " << m_list->GetItemCount() << " rows";
        const std::wstring uid = expected.substr(4);
        EXPECT_GE(Row(L"uid", uid), 0) << "the list shows another entry's values";
        // The typed name is forgotten after a pause.
        uitest::RunFor(1500);
    }
}

// A node chosen with the right button shows its contents once its menu is
// left, as one chosen with the left button or the keys does.
TEST_F(KeysWindowTest, ANodeChosenWithTheRightButtonFillsTheListOnceItsMenuIsLeft)
{
    const platform::TreeItem people = OpenPeople();
    ASSERT_TRUE(people);
    Press(WXK_RIGHT);
    ASSERT_TRUE(frametest::PumpUntil([&] { return m_tree->IsExpanded(m_tree->GetPort().IdOf(people)); }, 5s));
    const platform::TreeItem grace = m_driver->Child(people, L"uid=grace");
    ASSERT_TRUE(grace) << m_driver->Dump();
    wxRect label;
    ASSERT_TRUE(m_tree->GetBoundingRect(m_tree->GetPort().IdOf(grace), label, true));
    const wxPoint at = m_tree->ClientToScreen(label.GetPosition() + wxPoint(label.width / 2, label.height / 2));
    ContextMenuKeys(
        [&] {
            wxUIActionSimulator mouse;
            mouse.MouseMove(at);
            uitest::RunFor(60);
            mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        },
        {WXK_ESCAPE});
    EXPECT_EQ(Tree().GetSelectedItem(), grace);
    EXPECT_TRUE(frametest::PumpUntil([&] { return Row(L"uid", L"grace") >= 0 && GetRunningThreadCount() == 0; }, 10s))
        << "the list shows " << m_list->GetItemCount() << " rows";
}

// A place reached by Back or Forward shows in the list what a click on it
// showed, whether the toolbar's buttons take the person there or the keys
// pressed in the list (in the tree the arrow's own key shows the node).
TEST_F(KeysWindowTest, BackAndForwardFillTheListAsAClickOnThePlaceDoes)
{
    const platform::TreeItem root = Tree().GetChildItem(platform::kTreeRoot);
    const platform::TreeItem server = m_driver->ServerItem(L"Keys");
    ASSERT_TRUE(server);
    Open(server);
    const platform::TreeItem people = m_driver->Child(server, L"ou=people");
    ASSERT_TRUE(people) << m_driver->Dump();
    Open(people);

    // What a click on each place shows.
    struct Place {
        const char* name;
        platform::TreeItem item;
        std::vector<std::wstring> rows;
    };
    Place places[] = {{"root", root, {}}, {"server", server, {}}, {"people", people, {}}};
    for (Place& place : places) {
        m_driver->Click(place.item);
        ASSERT_TRUE(
            frametest::PumpUntil([&] { return m_list->GetItemCount() > 0 && GetRunningThreadCount() == 0; }, 10s))
            << place.name << " showed nothing";
        uitest::RunFor(300);
        place.rows = Rows();
    }
    Place& atRoot = places[0];
    Place& atServer = places[1];
    Place& atPeople = places[2];

    struct Road {
        const char* name;
        std::function<void(uint32_t)> take;
    };
    const Road roads[] = {
        {"the toolbar", [&](uint32_t command) { ClickTool(m_frame->GetMainToolBar(), command); }},
        {"the keys in the list",
         [&](uint32_t command) {
             FocusList();
             Press(command == ids::kCmdBack ? WXK_LEFT : WXK_RIGHT, wxMOD_ALT);
         }},
    };
    struct Step {
        uint32_t command;
        const Place& to;
    };
    // From the people: back to the root, back to the server (each from
    // outside the place's server), then forward the same way.
    const Step steps[] = {
        {ids::kCmdBack, atRoot}, {ids::kCmdBack, atServer}, {ids::kCmdForward, atRoot}, {ids::kCmdForward, atPeople}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        for (const Place* place : {&atServer, &atRoot, &atPeople})
            m_driver->Click(place->item);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.command == ids::kCmdBack ? "back to " : "forward to ") + step.to.name);
            road.take(step.command);
            frametest::PumpUntil(
                [&] {
                    return Tree().GetSelectedItem() == step.to.item && Rows() == step.to.rows &&
                           GetRunningThreadCount() == 0;
                },
                10s);
            uitest::RunFor(300);
            EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), Tree().GetItemText(step.to.item));
            EXPECT_EQ(Rows(), step.to.rows);
        }
    }
}

// The server's sheet, opened from the window with Alt+Return, shows every
// tab's name and stands over the middle of the main window.
TEST_F(KeysWindowTest, TheServersSheetShowsEveryTabOverTheMiddleOfTheWindow)
{
    const platform::TreeItem server = m_driver->ServerItem(L"Keys");
    ASSERT_TRUE(server);
    Open(server);
    m_dialogs.sheets = Dialogs::Sheets::Shown;
    bool looked = false;
    bool allTabs = false;
    wxRect sheet;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxPropertySheetDialog* shown = m_dialogs.shownSheet;
        if (looked || !shown || !uitest::HasKeyboard(*shown))
            return;
        looked = true;
        frametest::PumpUntilStill(*shown);
        allTabs = uitest::AllTabsShown(*shown->GetBookCtrl());
        sheet = uitest::ManagerFrameOnScreen(*shown);
        uitest::Screenshot(*m_frame, "keys-server-sheet");
        Press(WXK_ESCAPE);
    });
    timer.Start(100);
    Press(WXK_RETURN, wxMOD_ALT);
    EXPECT_TRUE(frametest::PumpUntil([&] { return looked && !m_dialogs.shownSheet; }, 20s)) << "no sheet, or it stayed";
    timer.Stop();
    EXPECT_TRUE(allTabs) << "scroll arrows hide a tab";
    const wxRect frame = uitest::ManagerFrameOnScreen(*m_frame);
    const wxPoint offset = (sheet.GetPosition() + sheet.GetSize() / 2) - (frame.GetPosition() + frame.GetSize() / 2);
    EXPECT_LE(std::abs(offset.x), 12) << "sheet at " << sheet.x << "," << sheet.y;
    EXPECT_LE(std::abs(offset.y), 12) << "sheet at " << sheet.x << "," << sheet.y;
}

// A selected node that goes leaves the next item selected, as the
// desktop's tree does: the next sibling, else the parent. A message node
// removed with Delete leaves its server selected; a deleted server leaves
// the next server selected with its own texts and nothing of the deleted one.
TEST_F(KeysWindowTest, ADeletedSelectedNodeLeavesTheNextItemSelectedWithItsTexts)
{
    // A second server, on a port where nothing listens: its click leaves an error node.
    CloseWindow();
    SaveAnonymousProfile(L"Nowhere", 1, "o=nowhere");
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    PlacedByTheManager();
    const platform::TreeItem nowhere = m_driver->ServerItem(L"Nowhere");
    ASSERT_TRUE(nowhere);
    m_driver->Click(nowhere);
    m_driver->Settle([&] { return static_cast<bool>(Tree().GetChildItem(nowhere)); });
    const platform::TreeItem error = Tree().GetChildItem(nowhere);
    ASSERT_TRUE(error) << m_driver->Dump();
    ASSERT_TRUE(m_driver->NodeOf(error));
    ASSERT_EQ(m_driver->NodeOf(error)->GetType(), kNodeError);
    // Delete on anything else would take the server away. Reached by the
    // keys, as a person walks down to it: the pointer is not what this
    // case is about.
    ASSERT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == m_tree; }, 5s));
    if (!m_tree->IsExpanded(m_tree->GetPort().IdOf(nowhere))) {
        Press(WXK_RIGHT);
        ASSERT_TRUE(frametest::PumpUntil([&] { return m_tree->IsExpanded(m_tree->GetPort().IdOf(nowhere)); }, 5s));
    }
    Press(WXK_DOWN);
    ASSERT_TRUE(frametest::PumpUntil([&] { return Tree().GetSelectedItem() == error; }, 5s));
    ASSERT_EQ(Tree().GetSelectedItem(), error) << "the error node lost the selection before Delete";
    Press(WXK_DELETE);
    ASSERT_TRUE(frametest::PumpUntil([&] { return !Tree().GetChildItem(nowhere); }, 10s)) << m_driver->Dump();
    frametest::Pump();
    EXPECT_EQ(Tree().GetSelectedItem(), nowhere) << "the removed message node's server is not selected";
    ASSERT_TRUE(m_driver->NodeOf(nowhere)) << "the server went with its message node\n" << m_driver->Dump();
    EXPECT_EQ(m_frame->GetTitle(), wxString(m_driver->NodeOf(nowhere)->GetFullName()));

    const platform::TreeItem server = m_driver->ServerItem(L"Keys");
    ASSERT_TRUE(server);
    // Profiles come in the order of their keys: the next one, or Root.
    platform::TreeItem next = Tree().GetNextSiblingItem(server);
    if (!next)
        next = Tree().GetParentItem(server);
    ASSERT_TRUE(next);
    m_driver->Click(server);
    ASSERT_TRUE(frametest::PumpUntil(
        [&] { return wxWindow::FindFocus() == m_tree && m_list->GetItemCount() > 0 && GetRunningThreadCount() == 0; },
        10s));
    ASSERT_NE(m_frame->GetTitle(), ui::ResourceString(ids::kStrCaption));
    wxStatusBar* status = m_frame->GetStatusBar();
    ASSERT_TRUE(frametest::PumpUntil([&] { return !status->GetStatusText(1).empty(); }, 5s))
        << "the server pane never showed the server";
    const wxString deletedTitle = m_frame->GetTitle();

    // Enter takes the box's default button, Yes.
    ASSERT_TRUE(AnswerMessageBox([&] { Press(WXK_DELETE); }, WXK_RETURN)) << "no box took the key";
    ASSERT_TRUE(DialogsSeen(1)) << "Delete asked nothing";
    ASSERT_TRUE(frametest::PumpUntil([&] { return !m_driver->ServerItem(L"Keys"); }, 10s)) << m_driver->Dump();
    frametest::Pump();
    uitest::RunFor(300);

    EXPECT_EQ(Tree().GetSelectedItem(), next) << "the next item is not selected";
    EXPECT_NE(m_frame->GetTitle(), deletedTitle);
    ASSERT_TRUE(m_driver->NodeOf(next)) << m_driver->Dump();
    EXPECT_EQ(m_frame->GetTitle(), wxString(m_driver->NodeOf(next)->GetFullName()));
    uitest::Screenshot(*m_frame, "keys-deleted-server-next-selected");
}

// The node that takes the selection from a deleted profile shows its
// contents, as one chosen by a click or the keys does: the next server its
// entries, and Root, after the last server went, the profiles left.
TEST_F(KeysWindowTest, TheNodeThatTakesADeletedProfilesSelectionShowsItsContents)
{
    CloseWindow();
    SaveBoundProfile(L"Keys again", m_server->Port(), kSuffix, kAdmin, kPassword);
    SaveBoundProfile(L"Keys once more", m_server->Port(), kSuffix, kAdmin, kPassword);
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    PlacedByTheManager();
    const platform::TreeItem root = Tree().GetChildItem(platform::kTreeRoot);
    std::vector<platform::TreeItem> servers;
    for (platform::TreeItem item = Tree().GetChildItem(root); item; item = Tree().GetNextSiblingItem(item))
        servers.push_back(item);
    ASSERT_EQ(servers.size(), 3u) << m_driver->Dump();

    // Deleted by its key and Yes; the item that takes the selection.
    auto deleteSelected = [&](platform::TreeItem server) {
        const std::wstring name = dynamic_cast<CServerObject*>(m_driver->NodeOf(server))->GetProfileName();
        m_driver->Click(server);
        EXPECT_TRUE(frametest::PumpUntil(
            [&] {
                return wxWindow::FindFocus() == m_tree && m_list->GetItemCount() > 0 && GetRunningThreadCount() == 0;
            },
            10s));
        EXPECT_TRUE(AnswerMessageBox([&] { Press(WXK_DELETE); }, WXK_RETURN)) << "no box took the key";
        EXPECT_TRUE(frametest::PumpUntil([&] { return !m_driver->ServerItem(name); }, 10s)) << m_driver->Dump();
    };
    // The list as a click on the item shows it, after a click elsewhere
    // (a second click on the selected item reads nothing again).
    auto shownByAClick = [&](platform::TreeItem item, platform::TreeItem elsewhere) {
        m_driver->Click(elsewhere);
        m_driver->Settle([&] { return Tree().GetSelectedItem() == elsewhere && m_list->GetItemCount() > 0; });
        m_driver->Click(item);
        m_driver->Settle([&] { return Tree().GetSelectedItem() == item && m_list->GetItemCount() > 0; });
        uitest::RunFor(300);
        return Rows();
    };

    struct Case {
        const char* what;
        platform::TreeItem deleted, next;
    };
    for (const Case& c : {Case{"the first server: the next one", servers[0], servers[1]},
                          Case{"the last server: Root", servers[2], root}}) {
        SCOPED_TRACE(c.what);
        deleteSelected(c.deleted);
        ASSERT_EQ(Tree().GetSelectedItem(), c.next) << m_driver->Dump();
        EXPECT_TRUE(
            frametest::PumpUntil([&] { return m_list->GetItemCount() > 0 && GetRunningThreadCount() == 0; }, 10s))
            << "the list stays empty";
        uitest::RunFor(300);
        const std::vector<std::wstring> shown = Rows();
        uitest::Screenshot(*m_frame,
                           std::string("keys-deleted-profile-next-shown-") + (c.next == root ? "root" : "server"));
        EXPECT_EQ(shown, shownByAClick(c.next, c.next == root ? servers[1] : root)) << "not what a click shows";
    }
}

// A label edit left with Escape leaves the tree as it was: not scrolled
// sideways, the expand buttons of the items where they were. Two more
// servers: the longer name makes the tree scroll sideways, the other one's
// editor fits the pane but reaches past its edge.
TEST_F(KeysWindowTest, ACancelledLabelEditLeavesTheExpandButtonsInView)
{
    CloseWindow();
    SaveAnonymousProfile(L"Demo directory", 1, "o=nowhere");
    SaveAnonymousProfile(L"Demo directory (administrator)", 1, "o=nowhere");
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    PlacedByTheManager();
    const platform::TreeItem server = m_driver->ServerItem(L"Demo directory");
    ASSERT_TRUE(server);
    const platform::TreeItem root = Tree().GetChildItem(platform::kTreeRoot);
    ASSERT_TRUE(root);
    m_driver->Click(server);
    m_driver->Settle([] { return true; });
    ASSERT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == m_tree; }, 5s));
    auto placeOf = [&](platform::TreeItem item) {
        wxRect rect;
        EXPECT_TRUE(m_tree->GetBoundingRect(m_tree->GetPort().IdOf(item), rect, false));
        return rect.x;
    };
    const int rootBefore = placeOf(root);
    const int serverBefore = placeOf(server);
    ASSERT_GE(rootBefore, 0);
    Press(WXK_F2);
    ASSERT_TRUE(frametest::PumpUntil([&] { return m_tree->GetEditControl() != nullptr; }, 5s)) << "F2 edited nothing";
    uitest::RunFor(200);
    const int rootWhileEditing = placeOf(root);
    Press(WXK_ESCAPE);
    ASSERT_TRUE(frametest::PumpUntil([&] { return m_tree->GetEditControl() == nullptr; }, 5s))
        << "Escape left the edit";
    frametest::Pump();
    uitest::RunFor(200);
    uitest::Screenshot(*m_frame, "keys-label-edit-cancelled");
    EXPECT_EQ(rootWhileEditing, rootBefore) << "the tree scrolled sideways while editing";
    EXPECT_EQ(placeOf(root), rootBefore) << "the tree stays scrolled sideways";
    EXPECT_EQ(placeOf(server), serverBefore);
    EXPECT_EQ(Tree().GetItemText(server), L"Demo directory");
}

// What a person can tell after a key, a click or a menu item: the dialogs
// it opened, where the tree and the list stand, an edit, work sent to the
// server, and the clipboard.
struct Outcome {
    std::vector<std::string> dialogs;
    std::string selected;
    std::vector<std::string> rows;
    bool editing = false;
    bool work = false;
    std::string clipboard;

    bool operator==(const Outcome& o) const
    {
        return dialogs == o.dialogs && selected == o.selected && rows == o.rows && editing == o.editing &&
               work == o.work && clipboard == o.clipboard;
    }
    std::string Describe() const
    {
        std::string out = "selected " + selected + (editing ? ", editing" : "") + (work ? ", work" : "") +
                          ", clipboard [" + clipboard + "]\n";
        for (const std::string& dialog : dialogs)
            out += "  dialog: " + dialog + "\n";
        for (const std::string& row : rows)
            out += "  row: " + row + "\n";
        return out;
    }
};

class KeysTableWindowTest : public KeysWindowTest {
protected:
    enum class Place { Root, Server, Entry, Value };

    // The place, reached with the mouse as a person reaches it.
    void Enter(Place place)
    {
        EndEdits();
        // A refresh may have taken the items below the server away.
        const platform::TreeItem server = m_driver->ServerItem(L"Keys");
        platform::TreeItem people = m_driver->Child(server, L"ou=people");
        if (!people && place != Place::Root) {
            Open(server);
            people = m_driver->Child(server, L"ou=people");
        }
        platform::TreeItem ada = people ? m_driver->Child(people, L"uid=Ada") : platform::TreeItem();
        if (people && !ada && (place == Place::Entry || place == Place::Value)) {
            Open(people);
            ada = m_driver->Child(people, L"uid=Ada");
        }
        // A click on the selected item would edit its name: another first.
        const platform::TreeItem root = Tree().GetChildItem(platform::kTreeRoot);
        const platform::TreeItem target = place == Place::Root ? root : place == Place::Server ? server : ada;
        if (target && Tree().GetSelectedItem() == target)
            m_driver->Click(target == root ? server : root);
        switch (place) {
        case Place::Root: m_driver->Click(Tree().GetChildItem(platform::kTreeRoot)); break;
        case Place::Server: m_driver->Click(server); break;
        case Place::Entry:
        case Place::Value:
            ASSERT_TRUE(ada);
            m_driver->Click(ada);
            m_driver->Settle([&] { return Row(L"sn") >= 0; });
            break;
        }
        frametest::PumpUntil([&] { return GetRunningThreadCount() == 0; }, 10s);
        if (place == Place::Value) {
            ClickRow(Row(L"sn"));
            SelectRow(Row(L"description", L"one"));
        } else {
            ASSERT_TRUE(frametest::PumpUntil([&] { return wxWindow::FindFocus() == m_tree; }, 5s));
        }
        EndEdits();
    }

    void EndEdits()
    {
        if (m_tree->GetEditControl() || m_list->GetValueEditor()) {
            Press(WXK_ESCAPE);
            frametest::PumpUntil([&] { return !m_tree->GetEditControl() && !m_list->GetValueEditor(); }, 5s);
        }
    }

    Outcome Look(size_t dialogsBefore, uint64_t jobsBefore, bool clipboard)
    {
        frametest::PumpUntil([] { return GetRunningThreadCount() == 0; }, 20s);
        uitest::RunFor(300);
        Outcome outcome;
        for (size_t i = dialogsBefore; i < m_dialogs.seen.size(); ++i)
            outcome.dialogs.push_back(m_dialogs.seen[i].what);
        outcome.selected = wxString(Tree().GetItemText(Tree().GetSelectedItem())).utf8_string();
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            outcome.rows.push_back((m_list->GetItemText(row, 0) + "=" + m_list->GetItemText(row, 1)).utf8_string() +
                                   (m_list->GetItemState(row, wxLIST_STATE_SELECTED) ? " [selected]" : ""));
        outcome.editing = m_tree->GetEditControl() != nullptr || m_list->GetValueEditor() != nullptr;
        outcome.work = GetStartedThreadCount() != jobsBefore;
        if (clipboard)
            outcome.clipboard = uitest::ReadXClipboard("UTF8_STRING").bytes;
        return outcome;
    }

    // What doing it in the place changes.
    Outcome Run(Place place, const std::function<void()>& act, bool clipboard)
    {
        Enter(place);
        if (clipboard && wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        const size_t dialogs = m_dialogs.seen.size();
        const uint64_t jobs = GetStartedThreadCount();
        act();
        return Look(dialogs, jobs, clipboard);
    }
};

TEST_F(KeysTableWindowTest, EveryAcceleratorAndToolbarButtonDoesWhatItsMenuItemDoes)
{
    ASSERT_TRUE(OpenAda());
    // Deletes are asked and answered No: the places stay as they are.
    m_dialogs.messageAnswer = wxID_NO;
    struct Accelerator {
        const char* name;
        int key;
        int modifiers;
        uint32_t command;
    };
    const Accelerator accelerators[] = {
        {"Alt+Return", WXK_RETURN, wxMOD_ALT, ids::kCmdProperties},
        {"Delete", WXK_DELETE, wxMOD_NONE, ids::kCmdDeleteSelected},
        {"F2", WXK_F2, wxMOD_NONE, ids::kCmdRename},
        {"F5", WXK_F5, wxMOD_NONE, ids::kCmdRefresh},
        {"Ctrl+C", 'c', wxMOD_CONTROL, ids::kCmdEditCopy},
        {"Ctrl+V", 'v', wxMOD_CONTROL, ids::kCmdEditPaste},
        {"Ctrl+G", 'g', wxMOD_CONTROL, ids::kCmdGoToDN},
        {"Alt+Left", WXK_LEFT, wxMOD_ALT, ids::kCmdBack},
        {"Alt+Right", WXK_RIGHT, wxMOD_ALT, ids::kCmdForward},
    };
    struct Where {
        const char* name;
        Place place;
    };
    const Where places[] = {
        {"Root", Place::Root}, {"server", Place::Server}, {"entry", Place::Entry}, {"value", Place::Value}};
    std::vector<std::string> failures;
    for (const Where& where : places) {
        for (const Accelerator& accelerator : accelerators) {
            // In the tree Delete asks the node itself (a server's Edit >
            // Delete, an entry's node menu item); on values it is Delete
            // Selected's.
            uint32_t command = accelerator.command;
            if (command == ids::kCmdDeleteSelected && where.place != Place::Value)
                command = ids::kCmdDelete;
            const bool clipboard = command == ids::kCmdEditCopy;
            const Outcome key = Run(
                where.place, [&] { Press(accelerator.key, accelerator.modifiers); }, clipboard);
            bool offered = true;
            const Outcome menu = Run(
                where.place, [&] { offered = ChooseMenu(command); }, clipboard);
            // A greyed item does nothing; the tree's Delete still asks to
            // delete the entry, as the entry's own menu does.
            if (!offered && command == ids::kCmdDelete && where.place == Place::Entry)
                continue;
            // F2 renames a server's profile in the tree, as its label's
            // edit does; the menu's Rename names entries and values.
            if (!offered && command == ids::kCmdRename && where.place == Place::Server)
                continue;
            // One value's Delete asks for that value, Delete Selected for
            // the rows (both answered in the tests above).
            if (command == ids::kCmdDeleteSelected && key.dialogs.size() == 1 && menu.dialogs.size() == 1 &&
                key.rows == menu.rows && key.selected == menu.selected)
                continue;
            if (!(key == menu))
                failures.push_back(std::string(where.name) + " / " + accelerator.name + (offered ? "" : " (greyed)") +
                                   ":\nkey:\n" + key.Describe() + "menu:\n" + menu.Describe());
        }
        for (wxAuiToolBar* bar : {m_frame->GetMainToolBar(), m_frame->GetSecondToolBar()}) {
            for (size_t i = 0; i < bar->GetToolCount(); ++i) {
                wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
                if (!tool || tool->GetKind() == wxITEM_SEPARATOR || tool->GetWindow() || tool->GetId() < 0)
                    continue;
                const uint32_t command = ui::CommandOf(tool->GetId());
                if (!m_frame->GetMenuBar()->FindItem(tool->GetId()))
                    continue;
                Enter(where.place);
                const bool enabled = ToolEnabled(bar, command);
                const bool clipboard = command == ids::kCmdEditCopy;
                const Outcome click = Run(
                    where.place, [&] { ClickTool(bar, command); }, clipboard);
                bool offered = true;
                const Outcome menu = Run(
                    where.place, [&] { offered = ChooseMenu(command); }, clipboard);
                if (enabled != offered || !(click == menu))
                    failures.push_back(std::string(where.name) + " / toolbar " + tool->GetShortHelp().utf8_string() +
                                       (enabled ? "" : " (greyed)") + (offered ? "" : ", menu greyed") + ":\nclick:\n" +
                                       click.Describe() + "menu:\n" + menu.Describe());
            }
        }
    }
    std::string all;
    for (const std::string& failure : failures)
        all += failure + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " differ:\n" << all;
}

} // namespace
