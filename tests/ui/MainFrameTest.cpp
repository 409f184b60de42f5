/*
 * Tests for the main window of the program, each building a real frame on the screen and checking
 * its menus, toolbars, status panes, output window, progress messages, filter box, drop-down
 * lists, view commands and kept layout. The fixture runs every test in a temporary home and swaps
 * the recent-texts factory for one backed by the in-memory vector m_recent. It also installs a
 * ManualDispatcher through a DispatcherScope, so posted log lines and progress messages reach the
 * frame only when a test calls m_dispatcher->Pump(). Tests make the frame with MakeFrame, which
 * records it so TearDown can destroy it. TearDown then detaches the output sink and restores the
 * previous factory.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/display.h>
#include <wx/menu.h>

#include "base/LogStream.h"
#include "shellcore/MainFrameLayout.h"
#include "widgetcore/CResizableStateModel.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/Dispatcher.h"
#include "platform/ResourceLibrary.h"
#include "schema/SchemaLoadThread.h"
#include "shellcore/FrameCommands.h"
#include "shellcore/OutputSink.h"
#include "shellcore/RecentTexts.h"
#include "tests/support/ManualDispatcher.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CArbDocument.h"
#include "ui/CArbMainFrame.h"
#include "ui/CArbStatusBar.h"
#include "ui/CCommandComboBox.h"
#include "ui/COutputList.h"
#include "ui/CProgressBar.h"
#include "ui/NodeMenus.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WxCommandIds.h"

namespace {

// Fetches the same resource string the interface loads, so expectations compare against that text
// rather than a copy written into the test.
std::wstring Resource(unsigned id)
{
    return ui::ResourceString(id).ToStdWstring();
}

// Recent filters kept in memory, for the filter box.
class MemoryRecentTexts : public CRecentTexts {
public:
    // Keeps a pointer to a vector it does not own; the fixture's m_recent must outlive every
    // instance the factory hands out.
    explicit MemoryRecentTexts(std::vector<std::wstring>* texts) : m_texts(texts) {}
    void AddString(const std::wstring& text) override
    {
        // Empty texts are dropped and the newest goes to the front, with no check for duplicates,
        // so a repeated text is stored twice.
        if (!text.empty())
            m_texts->insert(m_texts->begin(), text);
    }
    std::vector<std::wstring> GetRecentStrings(int count) override
    {
        // A negative count returns everything; otherwise the count is clamped to what is stored,
        // e.g. a count of 5 with 2 texts stored yields those 2.
        size_t n = count < 0 ? m_texts->size() : std::min<size_t>(count, m_texts->size());
        return std::vector<std::wstring>(m_texts->begin(), m_texts->begin() + n);
    }

private:
    std::vector<std::wstring>* m_texts;
};

// Each test gets a fresh temporary home, frame preparation, in-memory recent filters and an
// attached output sink, undone in reverse order in TearDown.
class MainFrameTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        // The lambda ignores the name it is given, so every recent list the frame asks for shares
        // m_recent; the factory in place before is kept for TearDown to put back.
        m_previousFactory = SetRecentTextsFactory(
            [this](const std::wstring&) { return std::make_unique<MemoryRecentTexts>(&m_recent); });
        // Lines queued by earlier tests are dropped before the sink is attached, so a test's line
        // counts start from its own lines.
        ClearQueuedOutputLines();
        AddOutputSink();
    }
    void TearDown() override
    {
        // The separate filter box window is destroyed first, because its box was built with
        // m_frame as the receiver of its commands.
        if (m_boxWindow)
            m_boxWindow->Destroy();
        if (m_frame) {
            m_frame->Destroy();
            // A top-level window's Destroy only schedules its deletion; pumping lets that deletion
            // run before the sink is removed and the home torn down.
            frametest::Pump();
        }
        RemoveOutputSink();
        ClearQueuedOutputLines();
        SetRecentTextsFactory(m_previousFactory);
        TempHomeTest::TearDown();
    }

    // Stores the new frame in m_frame so TearDown destroys it even when an assertion ends the test
    // early.
    CArbMainFrame* MakeFrame() { return m_frame = frametest::ShowNewMainFrame(); }

    // A filter box sending to the main window, in a window of its own on
    // the screen.
    CCommandComboBox* OwnFilterBox()
    {
        // Needs MakeFrame to have run first, since the box below is given m_frame as the window
        // its commands go to.
        m_boxWindow = new wxFrame(nullptr, wxID_ANY, "filter box");
        auto* box = new CCommandComboBox(m_boxWindow, m_frame, ids::kCmdApplyFilter, 250);
        frametest::ShowOnScreen(m_boxWindow);
        // Waits for the display to show the new window, so simulated typing and clicks land in it.
        uitest::SyncWithDisplay();
        return box;
    }

    // The one starting entry is why a fresh frame's combo holds two items: the root's filter, then
    // this text.
    std::vector<std::wstring> m_recent{L"(cn=older)"};
    RecentTextsFactory m_previousFactory;
    // Declared before m_scope so it exists when the scope is built; while the scope lives, posted
    // messages wait in this dispatcher until a test pumps it.
    std::shared_ptr<platform::ManualDispatcher> m_dispatcher = std::make_shared<platform::ManualDispatcher>();
    platform::DispatcherScope m_scope{m_dispatcher};
    CArbMainFrame* m_frame = nullptr;
    wxFrame* m_boxWindow = nullptr;
};

TEST_F(MainFrameTest, ShowsItsMenusToolbarsPanesAndOutputWindow)
{
    ASSERT_NE(MakeFrame(), nullptr);
    LogLine(std::wstring(L"Arbolite started"));
    LogLine(std::wstring(L"[ERROR 49] Invalid credentials"));
    // The two log lines are only queued until this pump delivers them to the output list.
    m_dispatcher->Pump();
    m_frame->ShowOutputBar();
    m_frame->SetPaneText1(L"cn=admin,dc=example,dc=com");
    m_frame->SetPaneText2(L"Schema loaded");
    m_frame->SetPaneValue(1);
    frametest::Pump();

    // Menus: the five of the bar and the node menu of the root node the
    // list view made at the start, About named by its string, the toolbar
    // list filled in.
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMenuCount(), 6u);
    EXPECT_GE(ui::FindTopMenuItem(bar, ui::ResourceString(ids::kStrNodeMenu)), 0);
    wxMenuItem* about = bar->FindItem(ui::WxId(ids::kCmdAppAbout));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GetItemLabel().ToStdWstring(), Resource(ids::kStrAbout));
    // The toolbar-list command must be absent from the menu bar, while the two toolbar toggles
    // below must be present.
    EXPECT_EQ(bar->FindItem(ui::WxId(ids::kCmdToolbarList)), nullptr);
    EXPECT_NE(bar->FindItem(ui::WxId(ids::kCmdViewToolbar)), nullptr);
    EXPECT_NE(bar->FindItem(ui::WxId(ids::kCmdSecondToolbarToggle)), nullptr);
    for (uint32_t hidden : HiddenMenuCommands())
        EXPECT_EQ(bar->FindItem(ui::WxId(hidden)), nullptr) << hidden;

    // Toolbars: the menu buttons, the filter box in place of its button, no hidden buttons.
    wxAuiToolBar* main = m_frame->GetMainToolBar();
    wxAuiToolBar* second = m_frame->GetSecondToolBar();
    ASSERT_TRUE(main && second);
    for (uint32_t id : {ids::kCmdFavorites, ids::kCmdBack, ids::kCmdForward}) {
        ASSERT_NE(main->FindTool(ui::WxId(id)), nullptr) << id;
        // Favorites, Back and Forward are each expected to carry a drop-down arrow.
        EXPECT_TRUE(main->GetToolDropDown(ui::WxId(id))) << id;
    }
    for (uint32_t hidden : HiddenToolbarCommands())
        EXPECT_EQ(second->FindTool(ui::WxId(hidden)), nullptr) << hidden;
    wxAuiToolBarItem* filter = second->FindTool(ui::WxId(ids::kCmdApplyFilter));
    ASSERT_NE(filter, nullptr);
    // The filter tool holds the combo as its window rather than being a plain button.
    EXPECT_EQ(filter->GetWindow(), static_cast<wxWindow*>(m_frame->GetFilterCombo()));
    ASSERT_NE(m_frame->GetFilterCombo(), nullptr);
    EXPECT_EQ(m_frame->GetFilterCombo()->GetCount(), 2u) << "the selected root's filter, then the recent filter";
    EXPECT_EQ(second->GetId(), ui::WxId(kSecondToolbarWindowId));

    // Status panes and the output window.
    CArbStatusBar* status = m_frame->GetArbStatusBar();
    ASSERT_NE(status, nullptr);
    // Four status fields, among them the server and schema panes filled above.
    EXPECT_EQ(status->GetFieldsCount(), 4);
    EXPECT_NE(status->GetStatusText(CArbStatusBar::kServer).Find("cn=admin"), wxNOT_FOUND);
    EXPECT_EQ(status->GetStatusText(CArbStatusBar::kSchema), "Schema loaded");
    EXPECT_TRUE(m_frame->IsPaneShown("output"));
    ASSERT_NE(m_frame->GetOutputList(), nullptr);
    // Exactly the two lines logged at the start of the test.
    EXPECT_EQ(m_frame->GetOutputList()->GetLineCount(), 2u);

    std::string shot = frametest::ScreenCapture(m_frame, "main-frame");
    ASSERT_FALSE(shot.empty());
    // More than 20 distinct colours is the check that the captured image shows a drawn window
    // rather than a blank one.
    EXPECT_GT(frametest::DistinctColours(shot), 20u) << shot << " looks blank";
}

TEST_F(MainFrameTest, TheOutputWindowShowsLogLinesAndTheirBookmarks)
{
    LogLine(std::wstring(L"before the window"));
    ASSERT_NE(MakeFrame(), nullptr);
    COutputList* list = m_frame->GetOutputList();
    ASSERT_NE(list, nullptr);
    // The worker is joined before the pump, so its line is queued ahead of the next one and the
    // three lines arrive in the order they were logged.
    std::thread worker([] { LogLine(std::wstring(L"from a worker")); });
    worker.join();
    // The narrow-string overload is expected to read its bytes as UTF-8, as the comparison with
    // wxString::FromUTF8 below shows.
    LogLine(std::string("UTF-8 line: \xc3\xa9t\xc3\xa9"));
    m_dispatcher->Pump();
    ASSERT_EQ(list->GetLineCount(), 3u);
    EXPECT_EQ(list->GetLine(0), "before the window");
    EXPECT_EQ(list->GetLine(1), "from a worker");
    EXPECT_EQ(list->GetLine(2), wxString::FromUTF8("UTF-8 line: \xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(list->GetSelection(), 2) << "the last line is shown";

    list->SetSelection(1);
    std::unique_ptr<wxMenu> menu(list->BuildContextMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->FindItem(ui::WxId(ids::kCmdToggleBookmark))->GetItemLabel().ToStdWstring(),
              Resource(ids::kStrSetBookmark));
    list->ToggleBookmark();
    EXPECT_TRUE(list->IsBookmarked(1));
    menu.reset(list->BuildContextMenu());
    EXPECT_EQ(menu->FindItem(ui::WxId(ids::kCmdToggleBookmark))->GetItemLabel().ToStdWstring(),
              Resource(ids::kStrRemoveBookmark));

    // The window's own context menu, opened with the right button on its
    // first line and worked with the keyboard.
    m_frame->ShowOutputBar();
    // The right click below needs the list's real screen position, so the test waits until it is
    // shown.
    ASSERT_TRUE(frametest::PumpUntil([&] { return list->IsShownOnScreen(); }));
    auto fromContextMenu = [&](uint32_t command) {
        std::unique_ptr<wxMenu> items(list->BuildContextMenu());
        // KeysToItem works out the key presses that reach the command's item in a freshly built
        // menu; an empty result means the menu lacks that command.
        const std::vector<int> keys = frametest::KeysToItem(*items, *list->GetEventHandler(), command);
        ASSERT_FALSE(keys.empty()) << "the menu offers no " << command;
        frametest::KeysInMenu(
            [&] {
                wxUIActionSimulator mouse;
                // The point is 20 pixels in and half a character height plus 2 pixels down, inside
                // the first line; with a character height of 14 that is 9 pixels down.
                mouse.MouseMove(list->GetScreenPosition() + wxPoint(20, list->GetCharHeight() / 2 + 2));
                uitest::RunFor(60);
                mouse.MouseClick(wxMOUSE_BTN_RIGHT);
            },
            keys);
    };
    // Clear lines clears the bookmarks.
    fromContextMenu(ids::kCmdEditClear);
    EXPECT_EQ(list->GetLineCount(), 0u);
    // Clearing the lines must also empty the bookmark set, not just the visible list.
    EXPECT_TRUE(list->Bookmarks().IsEmpty());

    // Hiding from its menu hides the pane.
    fromContextMenu(ids::kCmdHideOutput);
    // Hiding goes through the pane manager, so the test waits up to 5 seconds for the pane to
    // report hidden.
    EXPECT_TRUE(frametest::PumpUntil([&] { return !m_frame->IsPaneShown("output"); }, std::chrono::seconds(5)));

    // When the window goes, the sink goes first: later lines are neither posted nor kept.
    m_frame->Destroy();
    m_frame = nullptr;
    frametest::Pump();
    LogLine(std::wstring(L"after the window"));
    // After the frame is destroyed, a new log line leaves nothing queued, and no output list is
    // registered as an app window.
    EXPECT_TRUE(GetQueuedOutputLines().empty());
    EXPECT_EQ(platform::GetAppWindow(platform::AppWindow::OutputList), platform::kNoReceiver);
}

// A new message shows in its pane; the panes around it stay as drawn.
TEST_F(MainFrameTest, ANewMessageRedrawsItsPaneAndLeavesTheOthers)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CArbStatusBar* status = m_frame->GetArbStatusBar();
    ASSERT_NE(status, nullptr);
    status->SetStatusText("Schema loaded", CArbStatusBar::kSchema);
    // Each grab forces a repaint, lets 50 ms of events run, then reads the pixels of the pane's
    // field rectangle.
    auto grab = [&](int pane) {
        status->Update();
        uitest::RunFor(50);
        wxRect r;
        EXPECT_TRUE(status->GetFieldRect(pane, r));
        return uitest::Pixels(*status, r);
    };
    auto same = [](const wxImage& a, const wxImage& b) {
        // Sizes are compared first so std::equal never reads past b; a 100 by 20 field compares
        // 6000 RGB bytes.
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    };
    status->SetStatusText("", CArbStatusBar::kMessage);
    const wxImage emptyMessage = grab(CArbStatusBar::kMessage);
    const wxImage schema = grab(CArbStatusBar::kSchema);
    // Dark pixels in the schema pane show its text was drawn; this baseline is compared again
    // after the message pane changes.
    EXPECT_GT(uitest::DarkPixels(schema), 0);

    status->SetStatusText("Searching the children...", CArbStatusBar::kMessage);
    const wxImage message = grab(CArbStatusBar::kMessage);
    EXPECT_FALSE(same(message, emptyMessage)) << "the new message is drawn";
    // Text in the message pane adds dark pixels compared with the empty pane.
    EXPECT_GT(uitest::DarkPixels(message), uitest::DarkPixels(emptyMessage));
    EXPECT_TRUE(same(grab(CArbStatusBar::kSchema), schema)) << "the schema pane keeps its text";

    status->SetStatusText("", CArbStatusBar::kMessage);
    // Emptying the message pane must bring back exactly the pixels of the empty pane grabbed
    // earlier.
    EXPECT_TRUE(same(grab(CArbStatusBar::kMessage), emptyMessage)) << "an emptied pane is cleared";
}

// A schema read ends on a worker and asks for the selected server's texts:
// the document redraws them on the user-interface thread.
TEST_F(MainFrameTest, AnEndedSchemaReadRedrawsTheSelectedNodesPanes)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CArbDocument* document = m_frame->GetDocument();
    ASSERT_NE(document, nullptr);
    m_dispatcher->Pump();
    // The pump above lets the start-up selection of the root happen before the server info is
    // refreshed.
    ASSERT_NE(GetSelectedTreeObject(), nullptr) << "the root is selected";
    document->SetPaneText2(L"stale");
    // The refresh is started on a worker and the pane is expected to clear on this thread as it
    // pumps; the join comes after, since the redraw only happens while this thread pumps the
    // dispatcher.
    std::thread worker([] { RefreshSelectedServerInfo(); });
    EXPECT_TRUE(m_dispatcher->PumpUntil([&] { return document->GetPaneText2().empty(); }, 10000));
    worker.join();
}

TEST_F(MainFrameTest, ProgressMessagesShowTheInsertionInTheStatusBar)
{
    ASSERT_NE(MakeFrame(), nullptr);
    // Progress messages are posted to the main frame's receiver id, which must be registered once
    // the frame exists.
    platform::ReceiverId frame = platform::GetAppWindow(platform::AppWindow::MainFrame);
    ASSERT_NE(frame, platform::kNoReceiver);
    CArbStatusBar* status = m_frame->GetArbStatusBar();

    // Steps and ends without a bar change nothing.
    platform::Post(frame, platform::WM_PROGRESS_STEP, 1, 10);
    platform::Post(frame, platform::WM_PROGRESS_END, 0, 0);
    m_dispatcher->Pump();
    EXPECT_EQ(m_frame->GetProgressBar(), nullptr);

    // A start makes the bar and shows the start text; the gauge range follows the second number,
    // 10 here.
    platform::Post(frame, platform::WM_PROGRESS_START, 40, 10);
    m_dispatcher->Pump();
    CProgressBar* bar = m_frame->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(status->GetStatusText(0).ToStdWstring(), Resource(ids::kStrProgressStart));
    EXPECT_EQ(bar->GetGauge()->GetRange(), 10);

    platform::Post(frame, platform::WM_PROGRESS_START, 40, 99);
    m_dispatcher->Pump();
    EXPECT_EQ(m_frame->GetProgressBar(), bar) << "a second start is ignored";
    EXPECT_EQ(bar->GetGauge()->GetRange(), 10);

    // The text takes its percentage from the step's two numbers, 5 of 10 giving 50%, while the
    // gauge moves one per step, as the value 1 after this first step shows.
    platform::Post(frame, platform::WM_PROGRESS_STEP, 5, 10);
    m_dispatcher->Pump();
    EXPECT_EQ(status->GetStatusText(0), "Inserting items: 50%");
    EXPECT_EQ(bar->GetGauge()->GetValue(), 1);
    // The bar sits right of the text and takes 40% of what is left of the pane.
    wxRect pane;
    ASSERT_TRUE(status->GetFieldRect(0, pane));
    wxRect gauge = bar->GetGauge()->GetRect();
    EXPECT_GT(gauge.x, pane.x);
    EXPECT_LT(gauge.GetRight(), pane.GetRight());

    // A total of 0 must show 0% rather than divide by zero.
    platform::Post(frame, platform::WM_PROGRESS_STEP, 3, 0); // a total of 0
    m_dispatcher->Pump();
    EXPECT_EQ(status->GetStatusText(0), "Inserting items: 0%");

    platform::Post(frame, platform::WM_PROGRESS_END, 0, 0);
    m_dispatcher->Pump();
    EXPECT_EQ(m_frame->GetProgressBar(), nullptr);
    // An end removes the bar and puts the Ready text back in pane 0.
    EXPECT_EQ(status->GetStatusText(0).ToStdWstring(), Resource(ids::kStrReady));

    // A start with a total of 0 still makes a usable bar.
    platform::Post(frame, platform::WM_PROGRESS_START, 40, 0);
    platform::Post(frame, platform::WM_PROGRESS_STEP, 1, 0);
    m_dispatcher->Pump();
    ASSERT_NE(m_frame->GetProgressBar(), nullptr);
    EXPECT_EQ(m_frame->GetProgressBar()->GetGauge()->GetRange(), 1);
}

// The bar's colours as the status bar shows them: the bar's up to the
// value, the background's beyond it.
TEST_F(MainFrameTest, TheProgressBarShowsTheColoursItIsGiven)
{
    ASSERT_NE(MakeFrame(), nullptr);
    platform::ReceiverId frame = platform::GetAppWindow(platform::AppWindow::MainFrame);
    // A total of 4 and two steps leave the gauge at value 2, so about the left half shows the bar
    // colour and the right half the background.
    platform::Post(frame, platform::WM_PROGRESS_START, 40, 4);
    platform::Post(frame, platform::WM_PROGRESS_STEP, 1, 4);
    platform::Post(frame, platform::WM_PROGRESS_STEP, 2, 4);
    m_dispatcher->Pump();
    CProgressBar* bar = m_frame->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetGauge()->GetValue(), 2);
    bar->SetBarColour(wxColour(200, 0, 0));
    bar->SetBkColour(wxColour(0, 0, 200));
    frametest::Pump();

    CProgressCtrl& gauge = *bar->GetGauge();
    gauge.Update();
    const wxSize size = gauge.GetClientSize();
    // The sizes guarantee the sample points x=3 and size.x-4 lie inside the gauge and on its
    // middle row.
    ASSERT_GT(size.x, 20);
    ASSERT_GT(size.y, 4);
    wxImage pixels;
    auto colourAt = [&](int x) {
        return wxColour(pixels.GetRed(x, size.y / 2), pixels.GetGreen(x, size.y / 2), pixels.GetBlue(x, size.y / 2));
    };
    // The gauge is captured again and again for up to 5000 until its left edge shows the bar
    // colour, since repainting is not immediate.
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            pixels = uitest::Pixels(gauge, wxRect(wxPoint(0, 0), size));
            return colourAt(3) == wxColour(200, 0, 0);
        },
        5000))
        << "the bar's start shows " << colourAt(3).GetAsString(wxC2S_HTML_SYNTAX);
    EXPECT_EQ(colourAt(size.x - 4), wxColour(0, 0, 200)) << "past the value the background shows";
    frametest::ScreenCapture(m_frame, "progress-colours");

    // Back to the defaults: neither colour stays.
    bar->SetBarColour(wxNullColour);
    bar->SetBkColour(wxNullColour);
    gauge.Update();
    pixels = uitest::Pixels(gauge, wxRect(wxPoint(0, 0), size));
    EXPECT_NE(colourAt(3), wxColour(200, 0, 0));
    EXPECT_NE(colourAt(size.x - 4), wxColour(0, 0, 200));
}

// Counts the filter commands on their way to the document.
struct FilterCommandCounter : wxEventFilter {
    // Installed as a global wxEventFilter, it sees every event before any handler, counts menu
    // events carrying the apply-filter id, and returns Event_Skip so processing continues
    // unchanged.
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MENU && event.GetId() == ui::WxId(ids::kCmdApplyFilter))
            ++sent;
        return Event_Skip;
    }
    int sent = 0;
};

// The main window greys its own filter box on Root, which takes no filter,
// and this window has no server: the box that is typed into stands in a
// window of its own, and sends its command to the main window as the main
// window's box does.
TEST_F(MainFrameTest, TheFilterBoxLeavesItsTextAndSendsItsCommand)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CCommandComboBox* box = OwnFilterBox();
    // The command takes the route to the document: count it on its way.
    FilterCommandCounter counter;
    // The counter lives on the stack, so it must be removed from the global filters before the
    // test ends; this is why removal comes before any assertion that could return early.
    wxEvtHandler::AddFilter(&counter);
    int& sent = counter.sent;
    // The padding around the text checks that the command and the recent list get it trimmed while
    // the box keeps it as typed.
    const bool typed = frametest::TypeInto(*box, "  (objectClass=person)  ");
    frametest::Press(WXK_RETURN);
    frametest::PumpUntil([&] { return sent > 0; }, std::chrono::seconds(5));
    wxEvtHandler::RemoveFilter(&counter);
    ASSERT_TRUE(typed) << box->GetValue();
    EXPECT_EQ(sent, 1);
    std::wstring text;
    // LookupCommandText returns the text the frame stored for the last apply-filter command.
    ASSERT_TRUE(m_frame->LookupCommandText(ids::kCmdApplyFilter, text));
    EXPECT_EQ(text, L"(objectClass=person)");
    ASSERT_FALSE(m_recent.empty());
    EXPECT_EQ(m_recent.front(), L"(objectClass=person)") << "stored trimmed";
    EXPECT_EQ(box->GetValue(), "  (objectClass=person)  ") << "the box keeps what was typed";

    // The main window's box shows the selected node's filter.
    CCommandComboBox* combo = m_frame->GetFilterCombo();
    ASSERT_NE(combo, nullptr);
    // SetFilterText puts the node's filter first and the recent filters after it, and selects it.
    m_frame->SetFilterText("(cn=new)");
    EXPECT_EQ(combo->GetString(0), "(cn=new)");
    EXPECT_EQ(combo->GetCount(), 1u + m_recent.size());
    EXPECT_EQ(combo->GetSelection(), 0);

    // The same items again: what the user typed meanwhile goes all the same
    // (set here: on Root the box is greyed).
    combo->SetValue("typed");
    m_frame->SetFilterText("(cn=new)");
    EXPECT_EQ(combo->GetValue(), "(cn=new)");
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_EQ(combo->GetCount(), 1u + m_recent.size());
    m_frame->SetFilterText("(cn=other)");
    EXPECT_EQ(combo->GetValue(), "(cn=other)");
    // After the node's filter, index 1 holds the newest recent filter.
    EXPECT_EQ(combo->GetString(1), wxString(m_recent.front()));
}

// The keys of the box, typed into a box of its own window as above.
TEST_F(MainFrameTest, TheFilterBoxsKeys)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CCommandComboBox* box = OwnFilterBox();
    FilterCommandCounter counter;
    wxEvtHandler::AddFilter(&counter);
    struct Case {
        const char* what;
        int key;
        int modifiers;
        int sent;      // commands sent
        bool recorded; // the text went to the recent filters
    };
    // The list is closed in all of these (the open list's keys are the
    // rules' table in shellcore).
    const Case cases[] = {
        {"Enter applies", WXK_RETURN, wxMOD_NONE, 1, true},
        {"Down on a closed list does nothing", WXK_DOWN, wxMOD_NONE, 0, false},
        {"Up on a closed list does nothing", WXK_UP, wxMOD_NONE, 0, false},
        {"Page Down on a closed list does nothing", WXK_PAGEDOWN, wxMOD_NONE, 0, false},
        {"Home moves the caret only", WXK_HOME, wxMOD_NONE, 0, false},
        {"Alt+Enter does not apply", WXK_RETURN, wxMOD_ALT, 0, false},
    };
    // Each case retypes the text and resets the recent list and counter, so cases do not see each
    // other's results.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(frametest::TypeInto(*box, "  (cn=typed)  ")) << box->GetValue();
        m_recent.clear();
        counter.sent = 0;
        frametest::Press(c.key, c.modifiers);
        // For cases expecting no command, the wait ends at once since 0 >= 0; the 200 ms run below
        // then gives any unexpected command time to arrive.
        frametest::PumpUntil([&] { return counter.sent >= c.sent; }, std::chrono::seconds(5));
        uitest::RunFor(200);
        EXPECT_EQ(counter.sent, c.sent);
        EXPECT_EQ(!m_recent.empty(), c.recorded);
        if (c.recorded) {
            EXPECT_EQ(m_recent.front(), L"(cn=typed)");
        }
        // In every case the box must still hold the padded text as typed.
        EXPECT_EQ(box->GetValue(), "  (cn=typed)  ");
    }

    // A choice from the list is applied and recorded as well: the list
    // dropped down with the mouse, its first item taken with the keyboard.
    m_recent.clear();
    counter.sent = 0;
    ASSERT_GT(box->GetCount(), 0u);
    const wxString first = box->GetString(0);
    frametest::KeysInMenu(
        [&] {
            wxUIActionSimulator mouse;
            const wxRect area = box->GetScreenRect();
            // The click is 8 pixels in from the box's right edge, where the drop-down arrow sits,
            // and Home then Return take the first item.
            mouse.MouseMove(wxPoint(area.GetRight() - 8, area.y + area.height / 2));
            uitest::RunFor(60);
            mouse.MouseClick();
        },
        {WXK_HOME, WXK_RETURN});
    frametest::PumpUntil([&] { return counter.sent > 0; }, std::chrono::seconds(5));
    EXPECT_EQ(counter.sent, 1);
    ASSERT_FALSE(m_recent.empty());
    EXPECT_EQ(m_recent.front(), first.ToStdWstring());

    // Escape gives the main window the focus.
    ASSERT_TRUE(frametest::ClickInto(*box));
    frametest::Press(WXK_ESCAPE);
    frametest::PumpUntil([&] { return !frametest::HoldsKeyboard(*box); }, std::chrono::seconds(5));
    wxWindow* focus = wxWindow::FindFocus();
    // Focus must end in a window whose top-level parent is the main frame, not in the separate box
    // window.
    EXPECT_TRUE(focus && wxGetTopLevelParent(focus) == m_frame) << "the box kept the focus";
    wxEvtHandler::RemoveFilter(&counter);
}

// The drop-down lists' contents, from a source with known entries.
class ListSource : public CFrameMenuSource {
public:
    // Copies the configured favorites out and reports the configured availability, so a test can
    // drive the empty, over-full and unavailable cases.
    Availability GetFavorites(std::vector<std::wstring>& texts) override
    {
        texts = favorites;
        return availability;
    }
    void OpenFavorite(size_t index) override { opened.push_back(index); }
    void GetTemplates(std::vector<std::wstring>& server, std::vector<std::wstring>& global) override
    {
        server = {L"person"};
        global = {L"group", L"unit"};
    }
    void CreateFromTemplate(bool global, size_t index) override { templates.push_back({global, index}); }
    std::vector<std::wstring> GetHistoryTexts(bool back) override
    {
        // Back has two entries and Forward none, so only the back list may be shown.
        return back ? std::vector<std::wstring>{L"ou=People", L"RootDSE"} : std::vector<std::wstring>{};
    }
    void MoveInHistory(bool back, size_t steps) override { moves.push_back({back, steps}); }

    Availability availability = Availability::List;
    std::vector<std::wstring> favorites;
    std::vector<size_t> opened;
    std::vector<std::pair<bool, size_t>> templates, moves;
};

TEST_F(MainFrameTest, DropDownListsAreFilledWhenTheyOpenAndNameTheirItemsByRange)
{
    ASSERT_NE(MakeFrame(), nullptr);
    auto source = std::make_shared<ListSource>();
    m_frame->SetMenuSource(source);

    std::unique_ptr<wxMenu> favorites(ui::LoadPopupMenuResource(304));
    ASSERT_TRUE(m_frame->PreparePopupMenu(favorites.get()));
    ASSERT_EQ(favorites->GetMenuItemCount(), 1u);
    // With no favorites, the list holds one item, identified by the no-favorites string id and
    // labelled with that string.
    EXPECT_EQ(favorites->FindItemByPosition(0)->GetId(), ids::kStrNoFavorites);
    EXPECT_EQ(favorites->FindItemByPosition(0)->GetItemLabel().ToStdWstring(), Resource(ids::kStrNoFavorites));

    // 600 entries exceed the list's range, so the menu is cut to the range's capacity and ends at
    // its last command.
    for (int i = 0; i < 600; ++i)
        source->favorites.push_back(L"fav " + std::to_wstring(i));
    favorites.reset(ui::LoadPopupMenuResource(304));
    ASSERT_TRUE(m_frame->PreparePopupMenu(favorites.get()));
    EXPECT_EQ(favorites->GetMenuItemCount(), kFavoriteCommands.Capacity());
    EXPECT_EQ(favorites->FindItemByPosition(favorites->GetMenuItemCount() - 1)->GetId(),
              static_cast<int>(kFavoriteCommands.last));

    // With NoList, PreparePopupMenu returns false and the list is not shown.
    source->availability = CFrameMenuSource::Availability::NoList;
    favorites.reset(ui::LoadPopupMenuResource(304));
    EXPECT_FALSE(m_frame->PreparePopupMenu(favorites.get()));

    std::unique_ptr<wxMenu> templates(ui::LoadPopupMenuResource(340));
    ASSERT_TRUE(m_frame->PreparePopupMenu(templates.get()));
    // One server template and two global ones give three items, with the global ones after the
    // server one.
    ASSERT_EQ(templates->GetMenuItemCount(), 3u);
    EXPECT_EQ(templates->FindItemByPosition(2)->GetItemLabel(), "unit");

    std::unique_ptr<wxMenu> back(ui::LoadPopupMenuResource(457));
    ASSERT_TRUE(m_frame->PreparePopupMenu(back.get()));
    EXPECT_EQ(back->GetMenuItemCount(), 2u);
    std::unique_ptr<wxMenu> forward(ui::LoadPopupMenuResource(458));
    EXPECT_FALSE(m_frame->PreparePopupMenu(forward.get())) << "an empty history list is not shown";

    // The ranges' commands reach the source as the lists send them. The
    // lists' buttons are greyed in this window (Favorites and Back ask the
    // document, which has neither; the templates' button is hidden): the
    // roads through them are the navigation tests'.
    for (int id : {3585, 4097, 4609}) {
        wxCommandEvent e(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(e);
    }
    EXPECT_EQ(source->opened, std::vector<size_t>{1});
    ASSERT_EQ(source->templates.size(), 1u);
    EXPECT_TRUE(source->templates[0].first);
    EXPECT_EQ(source->templates[0].second, 0u);
    ASSERT_EQ(source->moves.size(), 1u);
    EXPECT_EQ(source->moves[0], std::make_pair(true, size_t(1)));
}

TEST_F(MainFrameTest, ViewCommandsShowAndHideTheBars)
{
    ASSERT_NE(MakeFrame(), nullptr);
    // A new frame starts with the output pane hidden.
    EXPECT_FALSE(m_frame->IsPaneShown("output"));
    // Chosen from the menu bar with the keyboard.
    for (uint32_t id : {ids::kCmdOutputBar, ids::kCmdSecondToolbarToggle}) {
        EXPECT_TRUE(frametest::ChooseMenu(*m_frame, id)) << id;
        frametest::Pump();
    }
    EXPECT_TRUE(frametest::PumpUntil([&] { return m_frame->IsPaneShown("output"); }, std::chrono::seconds(5)));
    EXPECT_TRUE(frametest::PumpUntil([&] { return !m_frame->IsPaneShown("filter"); }, std::chrono::seconds(5)));
    // The list view command switches the list control to wxLC_LIST style.
    EXPECT_TRUE(frametest::ChooseMenu(*m_frame, ids::kCmdViewList));
    EXPECT_TRUE(
        frametest::PumpUntil([&] { return m_frame->GetListCtrl()->HasFlag(wxLC_LIST); }, std::chrono::seconds(5)));
}

TEST_F(MainFrameTest, ItsPlaceSplitterAndOutputBarComeBackInTheNextWindow)
{
    struct Layout {
        wxRect place;
        int splitter;
        bool outputBar;
    };
    // One layout shows the output bar and one hides it, so both states must survive a new window.
    const Layout layouts[] = {{wxRect(60, 50, 900, 640), 333, true}, {wxRect(200, 120, 760, 560), 180, false}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.splitter);
        ASSERT_NE(MakeFrame(), nullptr);
        m_frame->SetSize(layout.place);
        m_frame->GetSplitter()->SetSashPosition(layout.splitter);
        m_frame->ShowPane("output", layout.outputBar);
        // Waits for the window manager to apply the requested place before the frame is destroyed.
        EXPECT_TRUE(frametest::PumpUntil([&] { return m_frame->GetRect() == layout.place; }, std::chrono::seconds(5)));
        m_frame->Destroy();
        m_frame = nullptr;
        // The pump lets the deferred destruction run before the next frame is made.
        frametest::Pump();

        ASSERT_NE(MakeFrame(), nullptr);
        frametest::Pump();
        EXPECT_EQ(m_frame->GetRect(), layout.place);
        EXPECT_EQ(m_frame->GetSplitter()->GetSashPosition(), layout.splitter);
        EXPECT_EQ(m_frame->IsPaneShown("output"), layout.outputBar);
        m_frame->Destroy();
        m_frame = nullptr;
        frametest::Pump();
    }
}

TEST_F(MainFrameTest, AKeptPlaceOnNoScreenIsIgnored)
{
    // Kept on a second screen that is gone now.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    ASSERT_TRUE(WriteWindowPlacementText(kMainFrameSection, L"5000,5000,5900,5640,1,0"));
    ASSERT_EQ(wxDisplay::GetFromPoint(wxPoint(5000, 5000)), wxNOT_FOUND);
    ASSERT_NE(MakeFrame(), nullptr);
    frametest::Pump();
    const wxRect place = m_frame->GetRect();
    // Both top corners must lie on the first display, so the window was moved back onto a screen.
    EXPECT_TRUE(screen.Contains(place.GetTopLeft())) << place.x << "," << place.y;
    EXPECT_TRUE(screen.Contains(place.GetTopRight())) << place.GetRight();
}

TEST_F(MainFrameTest, AMissingToolbarFailsTheWindowsCreation)
{
    // A resource library like the real one but without the second toolbar.
    std::string folder = m_home + "/arbresource";
    // The whole current resource library is copied into the temporary home so only the one toolbar
    // file differs.
    std::filesystem::copy(platform::ResourceLibrary::Current().GetFolder(), folder,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder + "/toolbar/222.xrc");
    std::string previous = platform::ResourceLibrary::Current().GetFolder();
    ASSERT_TRUE(platform::ResourceLibrary::Current().Load(folder));
    // With the toolbar resource gone, creation must fail and return null.
    CArbMainFrame* frame = CreateMainFrame();
    EXPECT_EQ(frame, nullptr);
    // A frame made despite the failure is destroyed so it does not leak into later tests.
    if (frame)
        frame->Destroy();
    frametest::Pump();
    // The previous library is loaded back before the last check, so later tests find the full
    // resources.
    ASSERT_TRUE(platform::ResourceLibrary::Current().Load(previous));
    // A failed creation must leave no main frame registered as an app window.
    EXPECT_EQ(platform::GetAppWindow(platform::AppWindow::MainFrame), platform::kNoReceiver);
}

} // namespace
