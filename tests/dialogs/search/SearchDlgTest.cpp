// The search dialog against the real test servers, its event loop running:
// results and columns, rows that never stay selected, a click on a label
// chooses, Stop and Close while a search runs (also against a server that
// never answers), a bad filter's error, and the texts offered next time.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/activityindicator.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "base/Utf8.h"
#include "dialogs/export/CReportFile.h"
#include "dialogs/export/CReportFormat.h"
#include "dialogs/export/CReportWizard.h"
#include "dialogs/search/CSearchDlg.h"
#include "dialogs/search/CSearchResultList.h"
#include "dialogs/sheets/CWaitDlg.h"
#include "jobs/CLDAPThread.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/gui/PumpedDispatcher.h"
#include "tests/support/ExportFiles.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/PlainLdapSearch.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/SilentServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

using namespace std::chrono_literals;

SearchTarget MainTarget(const std::wstring& dn)
{
    SearchTarget target;
    target.connection = live::Open(live::MainServer().Port());
    target.host = L"127.0.0.1";
    target.port = live::MainServer().Port();
    target.dn = dn;
    return target;
}

// Gathers the DN of every row the list holds. A set is used so the comparison with a plain search
// ignores row order and collapses duplicates.
std::set<std::string> ShownDNs(CSearchResultList& list)
{
    std::set<std::string> dns;
    for (size_t i = 0; i < list.GetRowCount(); ++i)
        dns.insert(std::string(list.GetRow(i).GetDN()));
    return dns;
}

// Holds at most one dialog at a time in m_dialog. Each Open assigns a new one, which destroys the
// dialog held before.
class SearchDlgTest : public PumpedDialogTest {
protected:
    // The base fixture's hook; it destroys whatever dialog the test left open.
    void CloseWindows() override { m_dialog.reset(); }

    CSearchDlg& Open(const std::wstring& dn) { return Open(MainTarget(dn)); }

    // Creates the dialog and waits up to 20 s until it is mapped on screen. A further 300 ms of
    // pumping lets queued events run before the test reads sizes or clicks.
    CSearchDlg& Open(SearchTarget target)
    {
        m_dialog = std::make_unique<CSearchDlg>(nullptr, std::move(target));
        // An EXPECT rather than an ASSERT, because this helper returns a reference and an ASSERT's
        // early return cannot give one.
        EXPECT_TRUE(m_dialog->Create());
        m_dialog->Show();
        uitest::RunUntil([&] { return m_dialog->IsShownOnScreen(); }, 20000);
        uitest::RunFor(300);
        return *m_dialog;
    }

    // Ends only when IsSearching is false or 30 s pass. Callers that need a search still running
    // call StartSearch themselves instead.
    void Search(CSearchDlg& dialog, const std::wstring& base, const std::wstring& filter,
                const std::wstring& attributes, bool oneLevel)
    {
        // Typed, the scope clicked, Search clicked: as a person asks.
        uitest::TypeInto(*dialog.GetBaseCombo(), wxString(base));
        uitest::TypeInto(*dialog.GetFilterCombo(), wxString(filter));
        uitest::TypeInto(*dialog.GetAttributesCombo(), wxString(attributes));
        // The radio button is picked by id, so the one-level and subtree cases share this code.
        auto* scope = dynamic_cast<wxRadioButton*>(
            dialog.FindWindow(oneLevel ? kIdcSearchScopeOneLevel : kIdcSearchScopeSubtree));
        uitest::ClickWithMouse(*scope);
        // The click arrives through the event loop, so the button's value is polled rather than
        // read at once.
        EXPECT_TRUE(uitest::RunUntil([&] { return scope->GetValue(); }, 20000)) << "scope not chosen";
        uitest::Click(dialog, wxID_OK);
        EXPECT_TRUE(uitest::RunUntil([&] { return !dialog.IsSearching(); }, 30000));
    }

    // Records the message boxes the dialog raises; tests read them from MessageBox().asked.
    platform::HeadlessShell m_shell;
    std::unique_ptr<CSearchDlg> m_dialog;
};

TEST_F(SearchDlgTest, OpensOnTheNodesDNWithTheDefaults)
{
    struct Case {
        const wchar_t* dn;
        const char* base;
    };
    // An empty DN stands for the root DSE, which the base box shows as "RootDSE".
    const Case cases[] = {{L"ou=people,o=lab", "ou=people,o=lab"}, {L"", "RootDSE"}};
    for (const Case& c : cases) {
        // On the second pass, Open replaces the dialog from the first pass.
        CSearchDlg& dialog = Open(c.dn);
        EXPECT_EQ(dialog.GetBaseCombo()->GetValue().utf8_string(), c.base);
        EXPECT_EQ(dialog.GetFilterCombo()->GetValue(), "(objectclass=*)");
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(kIdcSearchScopeSubtree))->GetValue());
        EXPECT_EQ(dialog.GetTitle(), wxString::Format("Search on 127.0.0.1:%d", live::MainServer().Port()));
        EXPECT_EQ(dialog.GetResultList()->GetColumnCount(), 1);
        // With only the DN column, that one column takes the list's whole client width.
        EXPECT_EQ(dialog.GetResultList()->GetColumnWidth(0), dialog.GetResultList()->GetClientSize().GetWidth());
        EXPECT_FALSE(dialog.FindWindow(kIdcSearchStop)->IsEnabled());
        EXPECT_FALSE(dialog.FindWindow(kIdcSearchReport)->IsEnabled());
        EXPECT_FALSE(dialog.FindWindow(kIdcSearchAnimation)->IsShown());
    }
    uitest::Screenshot(*m_dialog, "search-dialog-open");
}

TEST_F(SearchDlgTest, ShowsWhatAPlainSearchFindsInTheColumnsAskedFor)
{
    CSearchDlg& dialog = Open(L"o=lab");
    struct Case {
        bool oneLevel;
        int scope;
    };
    // The scope numbers are the LDAP values: 1 for one level and 2 for subtree. They are passed to
    // the plain search for comparison.
    for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.scope);
        // The spaces around names and the trailing comma are dropped, as the three headers checked
        // below show.
        Search(dialog, L"o=lab", L"(objectclass=*)", L" cn , mail ,", c.oneLevel);
        std::set<std::string> plain;
        // Asking for "1.1" requests no attributes, so only the DNs come back.
        for (const auto& entry :
             testsupport::PlainLdapSearch(live::MainServer().Port(), "o=lab", c.scope, "(objectclass=*)", {"1.1"}))
            plain.insert(entry.dn);
        EXPECT_EQ(ShownDNs(*dialog.GetResultList()), plain);
        EXPECT_EQ(dialog.GetResultList()->GetItemCount(), static_cast<int>(plain.size()));
    }
    CSearchResultList& list = *dialog.GetResultList();
    ASSERT_EQ(list.GetColumnCount(), 3);
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT);
    std::vector<std::string> headers;
    int widths = 0;
    for (int i = 0; i < 3; ++i) {
        list.GetColumn(i, header);
        headers.push_back(header.GetText().utf8_string());
        widths += list.GetColumnWidth(i);
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"DN", "cn", "mail"}));
    // A third of the width each, measured before the rows came; the last the rest.
    EXPECT_EQ(list.GetColumnWidth(0), widths / 3);
    EXPECT_EQ(list.GetColumnWidth(1), widths / 3);
    // At least the client width, because the last column takes whatever is left.
    EXPECT_GE(widths, list.GetClientSize().GetWidth());
    bool aliceSeen = false;
    for (long i = 0; i < list.GetItemCount(); ++i) {
        if (list.GetItemText(i, 0) == "cn=Alice Example,ou=people,o=lab") {
            aliceSeen = true;
            EXPECT_EQ(list.GetItemText(i, 1), "Alice Example");
            EXPECT_EQ(list.GetItemText(i, 2), "alice@example.org");
        }
    }
    EXPECT_TRUE(aliceSeen);
    EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(kIdcSearchStop)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(kIdcSearchAnimation)->IsShown());
    uitest::Screenshot(dialog, "search-dialog-results");

    // Rows never stay selected.
    list.SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Pumps the loop so the dialog's handler has a chance to clear the selection.
    uitest::RunFor(50);
    EXPECT_EQ(list.GetSelectedItemCount(), 0);
}

// All input runs inside CallAfter, so it happens within ShowModal's own event loop.
TEST_F(SearchDlgTest, AClickOnALabelChoosesItsDNAndBesideItNothing)
{
    m_dialog = std::make_unique<CSearchDlg>(nullptr, MainTarget(L"ou=people,o=lab"));
    CSearchDlg& dialog = *m_dialog;
    ASSERT_TRUE(dialog.Create());
    std::string chosen;
    int besideRows = -1;
    // Queued work runs once ShowModal starts pumping.
    dialog.CallAfter([&] {
        // On the screen first, as a person meets it.
        uitest::RunUntil([&] { return dialog.IsShownOnScreen(); }, 20000);
        uitest::RunFor(300);
        Search(dialog, L"ou=people,o=lab", L"(cn=Alice*)", L"", true);
        CSearchResultList& list = *dialog.GetResultList();
        besideRows = static_cast<int>(list.GetRowCount());
        wxRect row;
        // A failed ASSERT here returns only from the lambda. The guard timer then ends the modal
        // loop.
        ASSERT_TRUE(list.GetItemRect(0, row));
        wxUIActionSimulator mouse;
        // Below the only row: no label there.
        mouse.MouseMove(list.ClientToScreen(wxPoint(row.x + 20, row.GetBottom() + 40)));
        mouse.MouseClick();
        uitest::RunFor(200);
        // The dialog still being modal shows the click below the rows chose nothing.
        EXPECT_TRUE(dialog.IsModal()) << "a click beside every label chose";
        mouse.MouseMove(list.ClientToScreen(wxPoint(row.x + 20, row.y + row.height / 2)));
        mouse.MouseClick();
    });
    // If no row is chosen, this timer ends the dialog with Cancel after 15 s, so ShowModal returns
    // and the test fails instead of hanging.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ADD_FAILURE() << "no row was chosen";
        dialog.EndModal(wxID_CANCEL);
    });
    guard.StartOnce(15000);
    EXPECT_EQ(dialog.ShowModal(), CSearchDlg::kGoToChosenDN);
    // Exactly one row matched, so the point 40 pixels below that row's bottom lies past every
    // label.
    EXPECT_EQ(besideRows, 1);
    EXPECT_EQ(WideToUtf8Text(dialog.GetChosenDN()), "cn=Alice Example,ou=people,o=lab");
}

TEST_F(SearchDlgTest, ReportWritesTheRowsTheListShows)
{
    CSearchDlg& dialog = Open(L"o=lab");
    EXPECT_FALSE(dialog.FindWindow(kIdcSearchReport)->IsEnabled());
    Search(dialog, L"ou=people,o=lab", L"(objectclass=*)", L"cn,mail", true);
    CSearchResultList& list = *dialog.GetResultList();
    ASSERT_GT(list.GetItemCount(), 1);
    ASSERT_TRUE(dialog.FindWindow(kIdcSearchReport)->IsEnabled());

    const std::string file = testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "search-report.csv";
    // Removing the file first means a file from an earlier run cannot satisfy the checks.
    unlink(file.c_str());
    bool shown = false;
    // The callback runs once the wizard appears, which the Report click below causes; shown proves
    // it ran.
    uitest::WhenShown<CReportWizard>([&](CReportWizard& wizard) {
        shown = true;
        // Over the search dialog, which owns it.
        EXPECT_EQ(wizard.GetParent(), &dialog);
        // CSV chosen, the path typed, no mail: with the mouse and the keys.
        auto* csv = dynamic_cast<wxRadioButton*>(wizard.GetFormatPage()->FindWindow(1225));
        ASSERT_NE(csv, nullptr);
        uitest::ClickWithMouse(*csv);
        EXPECT_TRUE(uitest::RunUntil([&] { return wizard.GetFormat() == ReportFormat::Csv; }, 20000));
        uitest::Click(wizard, CReportWizard::kIdNext);
        uitest::TypeInto(*wizard.GetFilePage()->GetPathControl(), wxString::FromUTF8(file.c_str()));
        // The mail box is clicked only when set, since one click toggles it.
        if (wizard.GetFilePage()->GetMailControl()->GetValue())
            uitest::ClickWithMouse(*wizard.GetFilePage()->GetMailControl());
        EXPECT_FALSE(wizard.GetFilePage()->GetMailControl()->GetValue());
        uitest::Click(wizard, CReportWizard::kIdFinish);
    });
    uitest::Click(dialog, kIdcSearchReport);
    EXPECT_TRUE(shown);

    // Read back by Python's own CSV reader: the headings, then a row per result.
    const std::string rows = testsupport::Run("python3 -c \"import csv,sys\nfor r in csv.reader(open(sys.argv[1], "
                                              "newline='', encoding='utf-8')): print('|'.join(r))\" '" +
                                              file + "'");
    std::vector<std::string> lines;
    // Splits the text on newlines, skipping empty lines; a last line with no newline runs to the
    // end. For example, "a\nb" yields "a" (at=0, next=1), then "b" (at=2, next=npos→3), and the
    // loop stops at 4.
    for (size_t at = 0, next; at < rows.size(); at = next + 1) {
        next = rows.find('\n', at);
        if (next == std::string::npos)
            next = rows.size();
        if (next > at)
            lines.push_back(rows.substr(at, next - at));
    }
    // One heading line plus one line per row the list shows.
    ASSERT_EQ(lines.size(), static_cast<size_t>(list.GetItemCount()) + 1) << rows;
    EXPECT_EQ(lines[0], "DN|cn|mail");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cn=Alice Example,ou=people,o=lab|Alice Example|alice@example.org"),
              lines.end())
        << rows;
}

TEST_F(SearchDlgTest, ABadFilterIsReportedAndTheDialogWorksOn)
{
    CSearchDlg& dialog = Open(L"o=lab");
    // An unbalanced filter that the server rejects.
    Search(dialog, L"o=lab", L"(cn=", L"", false);
    ASSERT_EQ(m_shell.MessageBox().asked.size(), 1u);
    // rfind with start position 0 can only match at 0, so this tests that the text begins with the
    // prefix.
    EXPECT_EQ(m_shell.MessageBox().asked[0].text.rfind(L"[ERROR 87] ", 0), 0u)
        << WideToUtf8Text(m_shell.MessageBox().asked[0].text);
    EXPECT_EQ(m_shell.MessageBox().asked[0].style & 0xF0, 0x10u);
    EXPECT_TRUE(dialog.IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
    Search(dialog, L"o=lab", L"(cn=printer)", L"", false);
    EXPECT_EQ(ShownDNs(*dialog.GetResultList()), std::set<std::string>{"cn=printer,ou=devices,o=lab"});
    // Still one box, so the good search after the error raised nothing new.
    EXPECT_EQ(m_shell.MessageBox().asked.size(), 1u);
}

// A backend that holds every search until released.
class HeldBackend {
public:
    // Each request the scripted backend gets blocks on the condition variable until Release is
    // called. The wait is bounded at 30 s, after which the request answers with result 0.
    HeldBackend()
        : m_backend([this](const testsupport::ScriptedBackend::Request&) {
              std::unique_lock<std::mutex> hold(m_lock);
              // The predicate covers a Release that happens before the wait starts, and it also
              // covers spurious wakeups.
              m_released.wait_for(hold, 30s, [this] { return m_release; });
              return testsupport::ScriptedResult(0);
          })
    {
    }
    // Release runs in the destructor's body, before any member is destroyed. A request still
    // waiting therefore wakes while the mutex and condition variable exist.
    ~HeldBackend() { Release(); }
    void Release()
    {
        {
            // The flag is set under the lock so a waiter checking the predicate cannot miss it.
            // Notification follows after the lock is dropped.
            std::lock_guard<std::mutex> hold(m_lock);
            m_release = true;
        }
        m_released.notify_all();
    }
    testsupport::ScriptedBackend& Backend() { return m_backend; }

private:
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_release = false;
    // Declared after the mutex and condition variable, so it is built after them and destroyed
    // before them. The handler's lock thus outlives the backend.
    testsupport::ScriptedBackend m_backend;
};

TEST_F(SearchDlgTest, StopEndsASearchTheServerNeverAnswers)
{
    HeldBackend held;
    CSearchDlg& dialog = Open(L"o=lab");
    // The base under which the held backend receives the request, as WaitForRequests then
    // confirms.
    dialog.GetBaseCombo()->SetValue("ou=scripted,o=lab");
    // StartSearch is called directly because the Search helper waits for the search to end, which
    // a held request never allows.
    dialog.StartSearch();
    // Waits until the request reaches the backend, so Stop meets a search that is really running.
    ASSERT_TRUE(held.Backend().WaitForRequests(1, 10000));
    EXPECT_TRUE(dialog.IsSearching());
    EXPECT_TRUE(dialog.FindWindow(kIdcSearchStop)->IsEnabled());
    EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(kIdcSearchAnimation)->IsShown());
    uitest::Screenshot(dialog, "search-dialog-searching");

    uitest::Click(dialog, kIdcSearchStop);
    ASSERT_TRUE(dialog.GetWaitPopup());
    EXPECT_TRUE(dialog.GetWaitPopup()->IsShown());
    EXPECT_EQ(dialog.GetWaitPopup()->GetTextControl()->GetLabel(), "Stopping the search...");
    // A hang check, not a speed goal: at full load the stop takes its time.
    EXPECT_TRUE(uitest::RunUntil([&] { return !dialog.IsSearching(); }, 30000)) << "still searching";
    // The wait popup is gone once the search has ended.
    EXPECT_FALSE(dialog.GetWaitPopup());
    EXPECT_TRUE(dialog.IsEnabled());
    EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
    EXPECT_TRUE(m_shell.MessageBox().asked.empty()) << "the user stopped it";
}

TEST_F(SearchDlgTest, CloseWhileSearchingStopsThenGoesToTheBase)
{
    HeldBackend held;
    m_dialog = std::make_unique<CSearchDlg>(nullptr, MainTarget(L"o=lab"));
    CSearchDlg& dialog = *m_dialog;
    ASSERT_TRUE(dialog.Create());
    bool waitShown = false;
    // Runs inside ShowModal's loop so that Cancel arrives while the dialog is modal and searching.
    dialog.CallAfter([&] {
        dialog.GetBaseCombo()->SetValue("ou=scripted,o=lab");
        dialog.StartSearch();
        ASSERT_TRUE(held.Backend().WaitForRequests(1, 10000));
        uitest::Click(dialog, wxID_CANCEL);
        // Captured right after Cancel, while the worker is still held.
        waitShown = dialog.GetWaitPopup() && dialog.GetWaitPopup()->IsShown();
        EXPECT_TRUE(dialog.IsModal()) << "closed before the worker ended";
    });
    // Closing while searching returns the go-to code, with the base searched as the chosen DN.
    EXPECT_EQ(dialog.ShowModal(), CSearchDlg::kGoToChosenDN);
    EXPECT_TRUE(waitShown);
    EXPECT_EQ(dialog.GetChosenDN(), L"ou=scripted,o=lab");
    // No threads left running shows the worker ended before ShowModal returned.
    EXPECT_EQ(GetRunningThreadCount(), 0) << "the dialog ended before its worker";
    EXPECT_TRUE(m_shell.MessageBox().asked.empty());
}

// Close while idle cancels; while searching it stops the search, and the
// root DSE searched is nowhere to go.
TEST_F(SearchDlgTest, CloseWhenIdleCancelsAndRootDSEGoesNowhere)
{
    {
        // The reference is scoped to this block because the next Open destroys this dialog.
        CSearchDlg& dialog = Open(L"o=lab");
        dialog.CloseDialog();
        EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    }
    CSearchDlg& dialog = Open(L"");
    // The search is started and Close follows at once, with no wait for the request to arrive.
    dialog.StartSearch();
    dialog.CloseDialog();
    EXPECT_TRUE(uitest::RunUntil([&] { return !dialog.IsSearching(); }, 30000));
    // Even the root DSE yields the go-to code; only the chosen DN is empty.
    EXPECT_EQ(dialog.GetReturnCode(), CSearchDlg::kGoToChosenDN);
    EXPECT_EQ(dialog.GetChosenDN(), L"") << "the root DSE is nowhere to go";
}

// Escape from the keyboard, the dialog given the keyboard by a window
// manager as it is shown on a person's desktop (the entry runs with one).
class SearchDlgWindowTest : public SearchDlgTest {
protected:
    // Waits until the window manager reports the dialog as active and wx focus lies inside it.
    // Without both, simulated keys could reach another window.
    CSearchDlg& OpenWithKeyboard(SearchTarget target)
    {
        EXPECT_TRUE(uitest::WindowManagerComesUp()) << "no window manager on the display";
        CSearchDlg& dialog = Open(std::move(target));
        EXPECT_TRUE(uitest::RunUntil(
            [&] {
                wxWindow* focus = wxWindow::FindFocus();
                return uitest::ActiveWindowTitle() == dialog.GetTitle().utf8_string() && focus &&
                       wxGetTopLevelParent(focus) == &dialog;
            },
            10000))
            << "the window manager gave the dialog no keyboard (active: " << uitest::ActiveWindowTitle() << ")";
        return dialog;
    }
};

TEST_F(SearchDlgWindowTest, EscapeWhenIdleCancels)
{
    CSearchDlg& dialog = OpenWithKeyboard(MainTarget(L"o=lab"));
    uitest::PressKey(WXK_ESCAPE);
    // Polled, because Escape is handled through the event loop.
    EXPECT_TRUE(uitest::RunUntil([&] { return dialog.GetReturnCode() == wxID_CANCEL; }, 20000))
        << "return code " << dialog.GetReturnCode();
    EXPECT_FALSE(dialog.IsSearching());
}

// The search of the root DSE held by a server that never answers: Escape
// comes while it runs, whatever the machine's pace, stops it, and the root
// DSE is nowhere to go.
TEST_F(SearchDlgWindowTest, EscapeWhileSearchingStopsAndTheRootDSEGoesNowhere)
{
    // A server that takes connections but never answers, so the search stays running until it is
    // stopped.
    testsupport::SilentServer silent(testsupport::SilentServer::Mode::Hang);
    SearchTarget target;
    target.connection = live::Open(silent.Port());
    target.host = L"127.0.0.1";
    target.port = silent.Port();
    target.dn = L"";
    CSearchDlg& dialog = OpenWithKeyboard(std::move(target));
    ASSERT_EQ(dialog.GetBaseCombo()->GetValue(), "RootDSE");
    uitest::Click(dialog, wxID_OK);
    ASSERT_TRUE(dialog.IsSearching());
    // Confirms the connection reached the server, so Escape meets a running search.
    ASSERT_EQ(silent.WaitForOpenConnections(1, std::chrono::seconds(10)), 1) << "the search never reached the server";
    // Stop holds the keyboard while the search runs.
    ASSERT_TRUE(uitest::RunUntil([&] { return wxWindow::FindFocus() == dialog.FindWindow(kIdcSearchStop); }, 20000));
    // Escape goes to the focused Stop button, with the search still running.
    uitest::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(uitest::RunUntil([&] { return !dialog.IsSearching(); }, 30000)) << "still searching";
    EXPECT_EQ(dialog.GetReturnCode(), CSearchDlg::kGoToChosenDN);
    EXPECT_EQ(dialog.GetChosenDN(), L"") << "the root DSE is nowhere to go";
    EXPECT_TRUE(m_shell.MessageBox().asked.empty()) << "the user stopped it";
}

TEST_F(SearchDlgTest, TextsSearchedAreOfferedInTheNextDialog)
{
    {
        CSearchDlg& dialog = Open(L"o=lab");
        Search(dialog, L"ou=devices,o=lab", L"(objectclass=device)", L"cn,serialNumber", true);
        // The empty attribute text is not recorded.
        Search(dialog, L"ou=devices,o=lab", L"(cn=printer)", L"", true);
    }
    // Destroys the first dialog before the second exists; Open's assignment alone would build the
    // new dialog while the old one still lived.
    m_dialog.reset();
    CSearchDlg& next = Open(L"o=lab");
    // Lists the entries offered in a combo's dropdown.
    auto items = [](wxComboBox* combo) {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            texts.push_back(combo->GetString(i).utf8_string());
        return texts;
    };
    // Two searches on the same base leave a single entry, so a repeated text is recorded once.
    EXPECT_EQ(items(next.GetBaseCombo()), std::vector<std::string>{"ou=devices,o=lab"});
    const std::vector<std::string> filters = items(next.GetFilterCombo());
    EXPECT_NE(std::find(filters.begin(), filters.end(), "(cn=printer)"), filters.end());
    EXPECT_NE(std::find(filters.begin(), filters.end(), "(objectclass=device)"), filters.end());
    // Only the non-empty attribute text was recorded.
    EXPECT_EQ(items(next.GetAttributesCombo()), std::vector<std::string>{"cn,serialNumber"});
    // The texts stay what the dialog opens with.
    EXPECT_EQ(next.GetBaseCombo()->GetValue(), "o=lab");
    // The offered texts fill the dropdowns only; the boxes still open on the node DN and the
    // default filter.
    EXPECT_EQ(next.GetFilterCombo()->GetValue(), "(objectclass=*)");
}

} // namespace
