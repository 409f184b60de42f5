/*
 * Drives the program's help through its real windows: "What's This?" popups from the mouse and
 * Shift+F1, F1 and Help-button pages from dialogs, sheets and the main window, where the help
 * window lands on screen, and how the HTML help loader treats its book. Each fixture test runs in
 * a temporary home with a manual dispatcher installed for its whole life, and TearDown closes the
 * program's help before destroying any main frame. Popup text is checked against the topic read
 * straight from the help book zip beside the tests. Modal cases are driven by a repeating timer
 * that walks a small state machine inside ShowModal's own loop, and its deadline ends whichever
 * modal window is up so ShowModal always returns.
 */
#include <gtest/gtest.h>

#include <wx/display.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/panel.h>
#include <wx/frame.h>
#include <wx/filesys.h>
#include <wx/sstream.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "dialogs/options/CCheckForUpdatesDlg.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/servers/CControlEditorDlg.h"
#include "dialogs/export/CLdifExportDlg.h"
#include "dialogs/options/OptionsSheet.h"
#include "ids/CommandIds.h"
#include "model/profiles/CAppConfig.h"
#include "platform/Dispatcher.h"
#include "platform/Folders.h"
#include "platform/ResourceLibrary.h"
#include "shellcore/CNavigationHistory.h"
#include "shellcore/FrameCommands.h"
#include "shellcore/HelpTables.h"
#include "tests/support/ManualDispatcher.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/UiTestSupport.h"
#include "tests/support/gui/WindowsWithoutHelpPage.h"
#include "tests/ui/FrameInput.h"
#include "tests/ui/FrameTestSupport.h"
#include "ui/CArbMainFrame.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/HelpFunctions.h"
#include "widgets/HelpPopup.h"
#include "shellwidgets/HtmlHelpProxy.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WxCommandIds.h"

namespace {

std::string BookPath()
{
    // The book name is appended directly, so the program folder must already end in a separator
    // for the path to resolve.
    return platform::GetProgramFolder() + help::kHelpBookName;
}

// A popup topic as the book holds it, read from the zip beside the tests.
std::string TopicOfBook(const char* file, uint32_t topic)
{
    wxFileSystem fs;
    // The "#zip:" location reads the popup file from inside the book archive, the same source the
    // help system itself uses.
    std::unique_ptr<wxFSFile> f(fs.OpenFile(wxString::FromUTF8(BookPath()) + "#zip:popups/" + file));
    // An empty result makes callers fail on their emptiness assertion instead of comparing against
    // popup text that might also be empty.
    if (!f || !f->GetStream())
        return std::string();
    // Gathers the whole file as one string, decoded as UTF-8, so FindPopupTopic can search all of
    // it for the numbered topic.
    wxStringOutputStream text(nullptr, wxConvUTF8);
    f->GetStream()->Read(text);
    return help::FindPopupTopic(text.GetString().utf8_string(), topic);
}

// A timer that runs a function.
class CallbackTimer : public wxTimer {
public:
    // Notify runs the function on every tick for as long as the timer runs, so the callers use it
    // to poll.
    explicit CallbackTimer(std::function<void()> f) : m_f(std::move(f)) {}
    void Notify() override { m_f(); }

private:
    std::function<void()> m_f;
};

// Runs an event loop of its own until done or the time is up: "What's
// This?" dispatches the display's events only inside a running loop.
bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    // A nested loop is needed because the help mode only gets the display's events while some loop
    // is running.
    wxEventLoop loop;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Every 20 ms the timer checks both the condition and the deadline; the loop is captured by
    // reference, so the timer is stopped before the loop goes out of scope.
    CallbackTimer check([&] {
        if (done() || std::chrono::steady_clock::now() > deadline)
            loop.Exit();
    });
    check.Start(20);
    loop.Run();
    check.Stop();
    // Asked again after the loop ends, so a timeout returns false even though the loop exited
    // normally.
    return done();
}

// Clicks a point of the screen as soon as "What's This?" holds the mouse (or
// after three seconds, which ends a help mode that holds it unseen).
class ClickWhenHelpModeStarts : public wxTimer {
public:
    // Polling starts at construction, so the object must exist before the help mode begins or the
    // capture could come and go unseen.
    explicit ClickWhenHelpModeStarts(std::function<wxPoint()> where)
        : m_where(std::move(where)), m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(3))
    {
        Start(30);
    }
    void Notify() override
    {
        // Waits while nothing holds the mouse; once the three seconds pass it clicks anyway, which
        // is what ends a mode that captured the mouse invisibly.
        if (!wxWindow::GetCapture() && std::chrono::steady_clock::now() < m_deadline)
            return;
        Stop();
        // Recorded at the moment of the click, so the tests can tell a real capture from a click
        // forced by the deadline.
        captured = wxWindow::GetCapture() != nullptr;
        wxUIActionSimulator mouse;
        mouse.MouseMove(m_where());
        mouse.MouseClick();
        clicked = true;
    }
    bool clicked = false;
    bool captured = false;

private:
    std::function<wxPoint()> m_where;
    std::chrono::steady_clock::time_point m_deadline;
};

// Screen coordinates of the centre, e.g. a window at (100, 200) sized 300x80 gives (250, 240).
wxPoint MiddleOf(const wxWindow* window)
{
    const wxRect r = window->GetScreenRect();
    return r.GetPosition() + wxPoint(r.width / 2, r.height / 2);
}

bool PageIs(const wxString& page)
{
    // Only the end of the opened page is compared, so a page name matches whatever location comes
    // before it.
    return help::ProgramHelp().GetOpenedPage().EndsWith(page);
}

bool HelpWindowShows(const wxString& page)
{
    wxWindow* window = help::ProgramHelp().GetHelpWindow();
    // A matching page alone is not enough: the help window must also exist and be shown.
    return window && window->IsShown() && PageIs(page);
}

class HelpWindowTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        frametest::Prepare();
        // Fails each test at once when the book is absent, since every popup and page check reads
        // from it.
        ASSERT_TRUE(std::filesystem::exists(BookPath())) << "the help book beside the tests";
    }
    void TearDown() override
    {
        // The help is closed first, then the frame is destroyed, and the pump runs the deferred
        // deletions before the temporary home is removed.
        help::ProgramHelp().Close();
        if (m_frame)
            m_frame->Destroy();
        frametest::Pump();
        TempHomeTest::TearDown();
    }

    // Kept in the member so TearDown destroys it even when the test fails early.
    CArbMainFrame* MakeFrame() { return m_frame = frametest::ShowNewMainFrame(); }

    // The menu bar's item chosen with the keyboard.
    void Command(uint32_t command)
    {
        // EXPECT rather than ASSERT, because this runs inside CallAfter lambdas where an ASSERT's
        // return would only leave the lambda.
        EXPECT_TRUE(frametest::ChooseMenu(*m_frame, command)) << "the menu bar offers no " << command;
    }

    std::shared_ptr<platform::ManualDispatcher> m_dispatcher = std::make_shared<platform::ManualDispatcher>();
    // Declared after the dispatcher it installs, so it is built second and ends first, while the
    // dispatcher is still alive.
    platform::DispatcherScope m_scope{m_dispatcher};
    CArbMainFrame* m_frame = nullptr;
};

TEST_F(HelpWindowTest, WhatsThisThenAClickOnTheTreeShowsTheTreesPopup)
{
    ASSERT_NE(MakeFrame(), nullptr);
    // Drawn whole before the popup covers part of it (the screenshot shows both).
    m_frame->Raise();
    m_frame->Refresh();
    m_frame->Update();
    // Gives the frame time to paint fully before the popup covers part of it in the screenshot.
    uitest::RunFor(300);
    wxTreeCtrlBase* tree = m_frame->GetTreeCtrl();
    // Built before the command is posted so its timer already polls when the help mode takes the
    // mouse.
    ClickWhenHelpModeStarts clicker([tree] { return MiddleOf(tree); });
    bool ended = false;
    // Posted instead of called because the help mode blocks until the click; it must start inside
    // RunLoopUntil's loop, and `ended` turns true only when the command returns.
    wxTheApp->CallAfter([&] {
        Command(ids::kCmdContextHelp);
        ended = true;
    });
    ASSERT_TRUE(RunLoopUntil([&] { return ended; })) << "What's This? never ended";
    EXPECT_TRUE(clicker.captured) << "What's This? holds the mouse until the click";
    // The popup is created after the help mode ends, so it is awaited with pumping rather than
    // expected at once.
    ASSERT_TRUE(frametest::PumpUntil([] { return help::ProgramHelp().GetPopup() != nullptr; }, std::chrono::seconds(5)))
        << "no popup after the click on the tree";
    // Topic number kTopicTree in the main window's popup file is what the tree's help must show.
    const std::string expected = TopicOfBook(help::kMainWindowPopupFile, help::kTopicTree);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(help::ProgramHelp().GetPopupText().utf8_string(), expected);
    help::HelpPopup* popup = help::ProgramHelp().GetPopup();
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(m_frame->GetTreeCtrl()->GetScreenRect().Intersects(popup->GetScreenRect()))
        << "the popup stands where the click was";
    // Its text in 10-point Arial, 18 pixels in from the sides and 9 from the top and bottom.
    const wxStaticText* text = popup->GetTextControl();
    EXPECT_EQ(text->GetFont().GetFaceName(), "Arial");
    EXPECT_EQ(text->GetFont().GetPointSize(), 10);
    EXPECT_EQ(text->GetPosition(), wxPoint(18, 9));
    // The client area is the text plus 2x18 across and 2x9 down; e.g. a 200x50 text gives a 236x68
    // popup.
    EXPECT_EQ(popup->GetClientSize(), text->GetSize() + wxSize(36, 18));
    uitest::RunFor(300);
    // Covers the popup and the tree with 20 pixels to spare, clipped to the display so the capture
    // never asks for off-screen pixels.
    const wxRect area = popup->GetScreenRect().Union(m_frame->GetTreeCtrl()->GetScreenRect()).Inflate(20);
    const std::string shot =
        frametest::ScreenAreaCapture(area.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize())), "help-popup-tree");
    // More than four colours shows the capture holds drawn content rather than a blank area.
    EXPECT_GT(frametest::DistinctColours(shot), 4u);

    // A click on a toolbar button answers for its command.
    popup->Close();
    frametest::Pump();
    wxAuiToolBar* bar = m_frame->GetMainToolBar();
    ASSERT_NE(bar, nullptr);
    wxAuiToolBarItem* properties = bar->FindTool(ui::WxId(ids::kCmdProperties));
    ASSERT_NE(properties, nullptr);
    // Tool rectangles are in the toolbar's client coordinates and are converted to the screen in
    // the click function.
    const wxRect toolRect = bar->GetToolRect(properties->GetId());
    ClickWhenHelpModeStarts tool([bar, toolRect] {
        return bar->ClientToScreen(toolRect.GetPosition() + wxPoint(toolRect.width / 2, toolRect.height / 2));
    });
    // Reset so the second wait tracks the second help mode, not the first.
    ended = false;
    wxTheApp->CallAfter([&] {
        Command(ids::kCmdContextHelp);
        ended = true;
    });
    ASSERT_TRUE(RunLoopUntil([&] { return ended; }));
    ASSERT_TRUE(tool.clicked);
    ASSERT_TRUE(
        frametest::PumpUntil([] { return help::ProgramHelp().GetPopup() != nullptr; }, std::chrono::seconds(5)));
    EXPECT_EQ(help::ProgramHelp().GetPopupText().utf8_string(),
              TopicOfBook(help::kMenusPopupFile,
                          LookUpHelpId(help::kCommandPopupTopics, help::kCommandPopupTopicsSize, ids::kCmdProperties)));
}

TEST_F(HelpWindowTest, ShiftF1InTheControlEditorThenAClickOnTheOidFieldShowsItsPopup)
{
    std::unique_ptr<arbldap::LDAPControl> slot;
    // The empty slot means the editor opens with no control to edit.
    auto* editor = new CControlEditorDlg(slot, nullptr);
    ASSERT_TRUE(frametest::ShowOnScreen(editor));
    EXPECT_NE(editor->FindWindow(wxID_CONTEXT_HELP), nullptr) << "the dialog's context-help button";
    wxWindow* oid = editor->FindWindow(CControlEditorDlg::kIdcOid);
    ASSERT_NE(oid, nullptr);
    // Shift+F1 starts the help mode from the focused window, so the OID field must hold the focus
    // first.
    oid->SetFocus();
    uitest::RunFor(100);
    ClickWhenHelpModeStarts clicker([oid] { return MiddleOf(oid); });
    wxUIActionSimulator keys;
    // Posted so the key arrives while RunLoopUntil's loop is running and the clicker is polling.
    wxTheApp->CallAfter([&] { keys.Char(WXK_F1, wxMOD_SHIFT); });
    // The result is not asserted here; the checks that follow report what went wrong.
    RunLoopUntil([&] { return clicker.clicked && help::ProgramHelp().GetPopup() != nullptr; });
    EXPECT_TRUE(clicker.captured) << "Shift+F1 started What's This?";
    ASSERT_TRUE(
        frametest::PumpUntil([] { return help::ProgramHelp().GetPopup() != nullptr; }, std::chrono::seconds(5)));
    // The popup topic number is the field's control id, looked up in the control editor's own
    // popup file.
    const std::string expected = TopicOfBook("ControlEditor.txt", CControlEditorDlg::kIdcOid);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(help::ProgramHelp().GetPopupText().utf8_string(), expected);
    uitest::RunFor(300);
    help::HelpPopup* popup = help::ProgramHelp().GetPopup();
    ASSERT_NE(popup, nullptr);
    // Lets the display finish drawing the popup before the screen capture.
    uitest::SyncWithDisplay();
    const wxRect area = popup->GetScreenRect().Union(oid->GetScreenRect()).Inflate(40, 30);
    frametest::ScreenAreaCapture(area.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize())),
                                 "help-popup-control-editor");
    popup->Close();
    editor->Destroy();
}

// A popup's text is shown as written (an '&' is no mnemonic), wrapped within its width.
TEST_F(HelpWindowTest, APopupShowsItsTextAsWritten)
{
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    const wxString text = "A filter such as (&(objectclass=person)(mail=*)) finds people with a mail address; "
                          "R&D & co. stay as they are.";
    help::HelpPopup* popup = nullptr;
    // The popup gets the address of the pointer and clears it when it closes, which the check
    // after Close relies on.
    popup = new help::HelpPopup(owner, text, 360, &popup);
    wxString shown = popup->GetTextControl()->GetLabelText();
    EXPECT_GT(shown.Freq('\n'), 0) << "wrapped";
    // After turning line breaks back into spaces the text must equal the original, so wrapping
    // only breaks at spaces and every '&' survives.
    shown.Replace("\n", " ");
    EXPECT_EQ(shown, text);
    popup->Close();
    EXPECT_EQ(popup, nullptr);
    owner->Destroy();
    frametest::Pump();
}

// F1 with the focus on a sheet's own buttons opens the help of the page shown.
TEST_F(HelpWindowTest, F1OnASheetsButtonsOpensThePageShown)
{
    CAppConfig options;
    CNavigationHistory history(false);
    std::unique_ptr<CCommonPropertySheet> sheet = CreateOptionsSheet(nullptr, options, history);
    sheet->LayoutDialog();
    ASSERT_TRUE(frametest::ShowOnScreen(sheet.get()));
    struct Case {
        int page;
        int button;
        const char* shown;
    };
    // Each page is tried with a different button, showing the page decides the help and not the
    // button that has focus.
    for (const Case& c : {Case{0, wxID_OK, "options-interface.htm"}, Case{1, wxID_CANCEL, "options-update.htm"},
                          Case{2, wxID_APPLY, "options-confirmations.htm"}}) {
        ASSERT_TRUE(sheet->SelectPage(c.page));
        wxWindow* button = sheet->FindWindow(c.button);
        ASSERT_NE(button, nullptr);
        // Enabled so it can take focus, since a button such as Apply may start disabled.
        button->Enable();
        button->SetFocus();
        uitest::RunFor(100);
        wxUIActionSimulator keys;
        keys.Char(WXK_F1);
        EXPECT_TRUE(frametest::PumpUntil([&] { return HelpWindowShows(c.shown); }, std::chrono::seconds(5)))
            << c.shown << ": F1 opened " << help::ProgramHelp().GetOpenedPage();
    }
    sheet.reset();
}

TEST_F(HelpWindowTest, F1InADialogOpensItsContextPage)
{
    auto* dialog = new CLdifExportDlg(L"Export", L"/tmp/entries.ldif", "(objectclass=*)", nullptr);
    ASSERT_TRUE(frametest::ShowOnScreen(dialog));
    // The dialog's help context is the one derived from its layout id 364.
    EXPECT_EQ(GetDialogHelpContext(dialog), help::WindowHelpContext(364));
    // 1090 is the file field, focused so F1 comes from inside the dialog.
    wxWindow* file = dialog->FindWindow(1090);
    ASSERT_NE(file, nullptr);
    file->SetFocus();
    uitest::RunFor(100);
    wxUIActionSimulator keys;
    keys.Char(WXK_F1);
    // The dialog is destroyed before FAIL, because FAIL returns from the test body and would leave
    // it open.
    if (!frametest::PumpUntil([] { return HelpWindowShows("ldif-export.htm"); }, std::chrono::seconds(5))) {
        dialog->Destroy();
        FAIL() << "F1 opened " << help::ProgramHelp().GetOpenedPage();
    }
    dialog->Destroy();
}

// On a small screen under a window manager, the help window opens whole
// on the screen, its title bar and its edges within reach.
TEST_F(HelpWindowTest, TheHelpWindowOpensWhollyOnTheScreen)
{
    auto* dialog = new CLdifExportDlg(L"Export", L"/tmp/entries.ldif", "(objectclass=*)", nullptr);
    ASSERT_TRUE(frametest::ShowOnScreen(dialog));
    wxWindow* file = dialog->FindWindow(1090);
    ASSERT_NE(file, nullptr);
    file->SetFocus();
    uitest::RunFor(100);
    wxUIActionSimulator keys;
    keys.Char(WXK_F1);
    const bool shown = frametest::PumpUntil([] { return HelpWindowShows("ldif-export.htm"); }, std::chrono::seconds(5));
    wxWindow* window = help::ProgramHelp().GetHelpWindow();
    // Placement is only measured when the window opened; the assertion after the dialog is
    // destroyed reports the other case.
    if (shown && window) {
        uitest::RunUntil([&] { return uitest::IsMapped(*window); }, 5000);
        // The extra waits and the sync let the window manager finish moving the window before its
        // rectangle is read.
        uitest::RunFor(500);
        uitest::SyncWithDisplay();
        uitest::RunFor(100);
        // The work area of the first display, so panels and docks count as outside.
        const wxRect area = wxDisplay(0u).GetClientArea();
        const wxRect placed = window->GetScreenRect();
        EXPECT_TRUE(area.Contains(placed))
            << "the help window at " << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height
            << " on " << area.width << "x" << area.height;
        frametest::ScreenCapture(window, "help-window-placed");
    }
    dialog->Destroy();
    // Asserted last so the dialog is destroyed whether or not the help opened.
    ASSERT_TRUE(shown) << "F1 opened " << help::ProgramHelp().GetOpenedPage();
}

// The same for the help that runs modally over a modal dialog.
TEST_F(HelpWindowTest, TheModalHelpWindowOpensWhollyOnTheScreen)
{
    CLdifExportDlg dialog(L"Export", L"/tmp/entries.ldif", "(objectclass=*)", nullptr);
    enum class Step { WaitForDialog, WaitForHelp, WaitForHelpGone, Done } step = Step::WaitForDialog;
    wxRect placed;
    // Counts ticks in which the help is modal and shown; passing after the eleventh, about 550 ms
    // at 50 ms per tick, gives the window manager time to place it.
    int settled = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    wxUIActionSimulator keys;
    CallbackTimer driver([&] {
        auto* help = dynamic_cast<wxDialog*>(help::ProgramHelp().GetHelpWindow());
        if (std::chrono::steady_clock::now() > deadline) {
            // Past the deadline the help is ended if it is modal, otherwise the dialog, so a stuck
            // run still returns from ShowModal.
            if (help && help->IsModal())
                help->EndModal(wxID_CANCEL);
            else if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
            return;
        }
        switch (step) {
        case Step::WaitForDialog:
            if (dialog.IsModal() && dialog.IsShownOnScreen()) {
                // The file field takes the focus so F1 asks for this dialog's context.
                dialog.FindWindow(1090)->SetFocus();
                keys.Char(WXK_F1);
                step = Step::WaitForHelp;
            }
            break;
        case Step::WaitForHelp:
            // Placed by the window manager once shown for a while.
            if (help && help->IsModal() && help->IsShownOnScreen() && ++settled > 10) {
                placed = help->GetScreenRect();
                frametest::ScreenCapture(help, "help-window-modal-placed");
                help->EndModal(wxID_OK);
                step = Step::WaitForHelpGone;
            }
            break;
        case Step::WaitForHelpGone:
            if (!help || !help->IsModal()) {
                // Ending the dialog is what returns from ShowModal and lets the test go on.
                dialog.EndModal(wxID_CANCEL);
                step = Step::Done;
            }
            break;
        case Step::Done: break;
        }
    });
    driver.Start(50);
    // Blocks until the driver ends the dialog; every step runs on ticks inside this modal loop.
    dialog.ShowModal();
    driver.Stop();
    ASSERT_EQ(step, Step::Done);
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(area.Contains(placed)) << "the help window at " << placed.x << "," << placed.y << " " << placed.width
                                       << "x" << placed.height << " on " << area.width << "x" << area.height;
}

// F1 in a property sheet over the main window opens the help over that
// window as the display shows them, not at the screen's corner.
TEST_F(HelpWindowTest, TheHelpWindowOpensOverTheSheetItWasAskedFrom)
{
    // Placement over the owner is the window manager's work, so the test needs one running.
    ASSERT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Arbolite", wxDefaultPosition, wxSize(1000, 660));
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    ASSERT_TRUE(uitest::RunUntil([&] { return uitest::IsMapped(*frame) && frame->IsActive(); }, 10000));
    uitest::RunFor(300);
    // The sheet is parented to the frame and is released before the frame is destroyed.
    auto sheetOwned = std::make_unique<CCommonPropertySheet>(frame, "Options");
    CCommonPropertySheet& sheet = *sheetOwned;
    auto* page = new wxPanel;
    // Loads the page's layout with id 397 into the sheet's book so the sheet has a page to ask
    // help for.
    ASSERT_TRUE(ui::LoadPanelResource(page, sheet.GetBook(), 397));
    sheet.AddPage(page, "Confirmations");
    enum class Step { WaitForSheet, WaitForHelp, WaitForHelpGone, Done } step = Step::WaitForSheet;
    wxRect placed, last, owner;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    wxUIActionSimulator keys;
    CallbackTimer driver([&] {
        auto* help = dynamic_cast<wxDialog*>(help::ProgramHelp().GetHelpWindow());
        if (std::chrono::steady_clock::now() > deadline) {
            if (help && help->IsModal())
                help->EndModal(wxID_CANCEL);
            else if (sheet.IsModal())
                sheet.EndModal(wxID_CANCEL);
            return;
        }
        switch (step) {
        case Step::WaitForSheet:
            if (sheet.IsModal() && uitest::IsMapped(sheet) && sheet.IsActive()) {
                keys.Char(WXK_F1);
                step = Step::WaitForHelp;
            }
            break;
        case Step::WaitForHelp:
            // Placed by the window manager once it holds still.
            if (help && help->IsModal() && uitest::IsMapped(*help)) {
                const wxRect now = uitest::ManagerFrameOnScreen(*help);
                // The frame rectangle is taken only when two ticks 100 ms apart report the same
                // non-empty one, so a window still moving is not measured.
                if (now != last || now.IsEmpty()) {
                    last = now;
                    break;
                }
                placed = now;
                // The owner's frame is measured at the same moment, in the same frame-inclusive
                // coordinates as the help window.
                owner = uitest::ManagerFrameOnScreen(*frame);
                frametest::ScreenCapture(help, "help-window-over-sheet");
                help->EndModal(wxID_OK);
                step = Step::WaitForHelpGone;
            }
            break;
        case Step::WaitForHelpGone:
            if (!help || !help->IsModal()) {
                sheet.EndModal(wxID_CANCEL);
                step = Step::Done;
            }
            break;
        case Step::Done: break;
        }
    });
    driver.Start(100);
    sheet.ShowModal();
    driver.Stop();
    sheetOwned.reset();
    frame->Destroy();
    uitest::RunFor(100);
    ASSERT_EQ(step, Step::Done);
    // Both centres must agree within 12 pixels on each axis, e.g. an owner of 1000x660 at (0, 0)
    // centres at (500, 330), so a 600x400 help window must stand near (200, 130).
    constexpr int kNear = 12;
    EXPECT_LE(std::abs(placed.x + placed.width / 2 - (owner.x + owner.width / 2)), kNear)
        << "the help window at " << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height
        << ", the main window at " << owner.x << "," << owner.y << " " << owner.width << "x" << owner.height;
    EXPECT_LE(std::abs(placed.y + placed.height / 2 - (owner.y + owner.height / 2)), kNear)
        << "the help window at " << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height
        << ", the main window at " << owner.x << "," << owner.y << " " << owner.width << "x" << owner.height;
}

TEST_F(HelpWindowTest, TheUpdateDialogsHelpButtonAndF1OpenItsPage)
{
    auto* dialog = new CCheckForUpdatesDlg(nullptr, nullptr);
    ASSERT_TRUE(frametest::ShowOnScreen(dialog));
    // This dialog uses a context of its own rather than one derived from its layout id.
    EXPECT_EQ(GetDialogHelpContext(dialog), help::kContextUpdateDialog);
    // The Help button is tried first; the help is then closed so F1 has to open the page again.
    uitest::Click(*dialog, wxID_HELP);
    EXPECT_TRUE(frametest::PumpUntil([] { return HelpWindowShows("update-check.htm"); }, std::chrono::seconds(5)))
        << help::ProgramHelp().GetOpenedPage();
    help::ProgramHelp().Close();
    frametest::Pump();
    // Raised and focused again because the help window took the focus.
    dialog->Raise();
    dialog->SetFocus();
    uitest::RunFor(100);
    wxUIActionSimulator().Char(WXK_F1);
    EXPECT_TRUE(frametest::PumpUntil([] { return HelpWindowShows("update-check.htm"); }, std::chrono::seconds(5)))
        << help::ProgramHelp().GetOpenedPage();
    dialog->Destroy();
}

// Nothing but a modal dialog takes input while one runs: help asked from
// one comes as a modal help window over it, and the dialog goes on after.
TEST_F(HelpWindowTest, F1InAModalDialogOpensTheHelpAsAModalWindowOverIt)
{
    CLdifExportDlg dialog(L"Export", L"/tmp/entries.ldif", "(objectclass=*)", nullptr);
    enum class Step { WaitForDialog, WaitForHelp, WaitForHelpGone, Done } step = Step::WaitForDialog;
    wxString helpPage;
    bool helpWasModal = false;
    int rounds = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    wxUIActionSimulator keys;
    CallbackTimer driver([&] {
        auto* help = dynamic_cast<wxDialog*>(help::ProgramHelp().GetHelpWindow());
        if (std::chrono::steady_clock::now() > deadline) {
            if (help && help->IsModal())
                help->EndModal(wxID_CANCEL);
            else if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
            return;
        }
        switch (step) {
        case Step::WaitForDialog:
            if (dialog.IsModal() && dialog.IsShownOnScreen()) {
                dialog.FindWindow(1090)->SetFocus();
                keys.Char(WXK_F1);
                step = Step::WaitForHelp;
            }
            break;
        case Step::WaitForHelp:
            if (help && help->IsModal() && help->IsShownOnScreen()) {
                helpWasModal = true;
                helpPage = help::ProgramHelp().GetOpenedPage();
                help->EndModal(wxID_OK);
                step = Step::WaitForHelpGone;
            }
            break;
        case Step::WaitForHelpGone:
            if (!help || !help->IsModal()) {
                // Twice: the second request finds the viewer as the first left it.
                if (++rounds < 2) {
                    keys.Char(WXK_F1);
                    step = Step::WaitForHelp;
                } else {
                    dialog.EndModal(wxID_CANCEL);
                    step = Step::Done;
                }
            }
            break;
        case Step::Done: break;
        }
    });
    driver.Start(50);
    dialog.ShowModal();
    driver.Stop();
    EXPECT_EQ(step, Step::Done);
    // Two rounds show the dialog kept working after the modal help ended.
    EXPECT_EQ(rounds, 2);
    EXPECT_TRUE(helpWasModal);
    EXPECT_TRUE(helpPage.EndsWith("ldif-export.htm")) << helpPage;
}

// In a display of its own (see the test list): a screenshot of the help frame.
TEST_F(HelpWindowTest, HelpTopicsAndTheIndexOpenTheirPagesAndAContextTheBookLacksTheWelcomePage)
{
    ASSERT_NE(MakeFrame(), nullptr);
    // Help Topics opens the book's welcome page.
    Command(ids::kCmdHelpFinder);
    ASSERT_TRUE(frametest::PumpUntil([] { return HelpWindowShows("welcome.htm"); }))
        << help::ProgramHelp().GetOpenedPage();
    wxWindow* window = help::ProgramHelp().GetHelpWindow();
    // A fixed size makes the screenshot comparable from run to run.
    window->SetSize(900, 640);
    const std::string shot = frametest::ScreenCapture(window, "help-frame");
    EXPECT_FALSE(shot.empty());
    // More than sixteen colours shows the page was actually rendered.
    EXPECT_GT(frametest::DistinctColours(shot), 16u) << "the help frame shows its page";

    // No item, button or key of the main window sends these two: their
    // handlers answer the commands as sent.
    auto send = [&](uint32_t command) {
        wxCommandEvent event(wxEVT_MENU, ui::WxId(command));
        event.SetEventObject(m_frame);
        // Processed straight through the frame's handler, since no menu item, button or key sends
        // these commands.
        m_frame->GetEventHandler()->ProcessEvent(event);
    };
    send(ids::kCmdHelpIndex);
    EXPECT_TRUE(frametest::PumpUntil([] { return HelpWindowShows("topics.htm"); }));
    // The framework's help of the main window: its own page.
    send(ids::kCmdHelp);
    EXPECT_TRUE(frametest::PumpUntil([] { return HelpWindowShows("mainwindow.htm"); }));

    struct Case {
        uint32_t context;
        const char* page;
    } cases[] = {{help::kContextUpdateDialog, "update-check.htm"},
                 {35, "search.htm"},
                 {56, "options-update.htm"},
                 {0, "welcome.htm"},
                 {9, "welcome.htm"},
                 {9999, "welcome.htm"}};
    for (const Case& c : cases) {
        // ShowHelpContext returns non-zero when the request was accepted.
        EXPECT_NE(ShowHelpContext(m_frame, c.context), 0) << c.context;
        EXPECT_TRUE(frametest::PumpUntil([&] { return PageIs(c.page); }, std::chrono::seconds(5)))
            << c.context << " opened " << help::ProgramHelp().GetOpenedPage();
    }
}

// Every window laid out from the resource library has F1, by its layout's id
// (the update dialog by a context of its own): each opens a page of the book
// that is not the welcome page and that no other window opens, save the few
// the book has no page for and the password manager's two, which share one.
TEST_F(HelpWindowTest, F1InEveryWindowOfTheResourceLibraryOpensAPageOfItsOwn)
{
    // Layout ids whose windows have no page in the book, each with a description used in messages.
    const std::map<uint32_t, const char*>& withoutPage = uitest::WindowsWithoutHelpPage();
    const std::map<uint32_t, uint32_t> ownContext = {{CCheckForUpdatesDlg::IDD, CCheckForUpdatesDlg::kHelpContext}};
    // The two layout ids allowed to open the same page.
    const std::set<uint32_t> sharingPage = {347, 351};
    const std::filesystem::path layouts =
        std::filesystem::path(platform::ResourceLibrary::Current().GetFolder()) / "dialog";
    std::set<uint32_t> windows;
    // Window ids are the numeric stems of the .xrc files in the library's dialog folder.
    for (const auto& file : std::filesystem::directory_iterator(layouts))
        if (file.path().extension() == ".xrc")
            windows.insert(static_cast<uint32_t>(std::stoul(file.path().stem().string())));
    // More windows than exemptions, so the folder was found and the loop checks something.
    ASSERT_GT(windows.size(), withoutPage.size());
    // Each exemption must name a real window, so an exemption cannot outlive its window.
    for (const auto& [id, what] : withoutPage)
        EXPECT_EQ(windows.count(id), 1u) << what << " (" << id << ") is no window of the library";

    std::map<wxString, uint32_t> openedBy;
    for (uint32_t id : windows) {
        if (withoutPage.count(id))
            continue;
        const auto own = ownContext.find(id);
        // The update dialog uses its own context; every other window uses the context derived from
        // its layout id.
        const uint32_t context = own != ownContext.end() ? own->second : help::WindowHelpContext(id);
        ASSERT_NE(ShowHelpContext(nullptr, context), 0) << id;
        ASSERT_TRUE(
            frametest::PumpUntil([] { return !help::ProgramHelp().GetOpenedPage().empty(); }, std::chrono::seconds(5)));
        const wxString page = help::ProgramHelp().GetOpenedPage();
        EXPECT_FALSE(page.EndsWith("welcome.htm"))
            << "F1 in window " << id << " (context " << context << ") opens the welcome page";
        // The first window to open a page is remembered; a later one opening the same page fails
        // unless both are in the sharing pair.
        const auto [first, added] = openedBy.emplace(page, id);
        if (!added && !(sharingPage.count(id) && sharingPage.count(first->second)))
            ADD_FAILURE() << "windows " << first->second << " and " << id << " both open " << page;
    }
}

// The loader looks for the book once: missing then, every later call gives
// 0 even with a book put in place; a loader made afterwards finds it.
TEST(HtmlHelpLoader, ABookMissingAtTheFirstCallStaysMissingForTheRun)
{
    testsupport::TempFolder home;
    const std::string folder = home.Path() + "/help/";
    std::filesystem::create_directories(folder);
    help::HelpPopupRequest popup;
    // Any topic will do: the popup call must give 0 because the book is missing, whatever it asks
    // for.
    popup.topic = 1;
    {
        help::CHtmlHelpLoader loader({folder});
        // The first call finds no book and the loader remembers that for its whole life.
        EXPECT_EQ(loader.Call(nullptr, wxString(), help::kHelpContext, 7), 0);
        // Putting the book in place afterwards changes nothing for this loader, as the three calls
        // show.
        std::filesystem::copy_file(BookPath(), folder + help::kHelpBookName);
        EXPECT_EQ(loader.Call(nullptr, wxString(), help::kHelpContext, 7), 0);
        EXPECT_EQ(loader.Call(nullptr, wxString(), help::kDisplayTopic, 0), 0);
        EXPECT_EQ(loader.Call(nullptr, "Menus.txt", help::kDisplayTextPopup, reinterpret_cast<intptr_t>(&popup)), 0);
    }
    {
        help::CHtmlHelpLoader loader({folder});
        // A new loader searches again and now finds the book; Close releases its help.
        EXPECT_NE(loader.Call(nullptr, wxString(), help::kHelpContext, 7), 0);
        loader.Close();
    }
    // A book that is no zip is unreadable: 0, quietly.
    wxFFile(wxString::FromUTF8(folder + help::kHelpBookName), "w").Write("not a zip");
    help::CHtmlHelpLoader broken({folder});
    EXPECT_EQ(broken.Call(nullptr, wxString(), help::kHelpContext, 7), 0);
    // Runs pending deletions before the temporary folder is removed.
    frametest::Pump();
}

// At its end the toolkit deletes every window still open; the loader that
// ends after it must not reach the help window again.
TEST(HtmlHelpLoader, EndsSafelyAfterTheToolkitDeletedItsWindows)
{
    testsupport::TempFolder folder;
    std::filesystem::copy_file(BookPath(), folder.Path() + "/" + help::kHelpBookName);
    {
        help::CHtmlHelpLoader loader({folder.Path() + "/"});
        // Opening the topics context creates the help window that is deleted next.
        ASSERT_NE(loader.Call(nullptr, wxString(), help::kHelpContext, help::kContextTopics), 0);
        wxWindow* window = loader.GetHelpWindow();
        ASSERT_NE(window, nullptr);
        // Deletes the window the way the toolkit does when it ends, before the loader is destroyed
        // at the end of the block.
        delete window;
    }
    // Runs whatever the loader's destruction queued, so its effects happen inside this test.
    frametest::Pump();
}

} // namespace
