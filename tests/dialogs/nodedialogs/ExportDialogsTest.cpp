// The LDIF export dialog and the report wizard as a person meets them:
// their defaults, the buttons' rules, and files written from the windows,
// read back by independent readers.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogcore/export/ExportPaths.h"
#include "dialogcore/export/ReportWriters.h"
#include "dialogs/export/CLdifExportDlg.h"
#include "dialogs/export/CReportFile.h"
#include "dialogs/export/CReportFormat.h"
#include "dialogs/export/CReportWizard.h"
#include "dialogs/nodedialogs/WxNodeDialogs.h"
#include "jobs/CLDAPThread.h"
#include "platform/RegistryKey.h"
#include "platform/ResourceLibrary.h"
#include "platform/ShellPorts.h"
#include "shellcore/CRecentItemsList.h"
#include "shellcore/RegistryPaths.h"
#include "tests/support/gui/DialogsFixture.h"
#include "tests/support/ExportFiles.h"
#include "tests/support/HeadlessShell.h"
#include "tests/support/LiveSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SlapdServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ModalDialogs.h"
#include "tests/support/gui/PersonInput.h"
#include "tests/support/gui/UiTestSupport.h"

namespace {

// Runs a command through testsupport::Run and returns its output, which tests compare with
// expected text.
std::string Shell(const std::string& command)
{
    return testsupport::Run(command);
}
using uitest::WhenShown;

using uitest::Click;

// A click with the mouse on the radio button, which it turns on.
void ClickRadio(wxWindow& window, int id)
{
    // Fails the test when no radio button has this id in the window. Otherwise it clicks with the
    // mouse and waits up to 3 s for the button to read as on.
    auto* button = dynamic_cast<wxRadioButton*>(window.FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    uitest::ClickWithMouse(*button);
    EXPECT_TRUE(uitest::RunUntil([&] { return button->GetValue(); }, 3000)) << "radio button " << id;
}

// A click with the mouse on the check box when it does not show that already.
void Tick(wxWindow& window, int id, bool on)
{
    auto* box = dynamic_cast<wxCheckBox*>(window.FindWindow(id));
    ASSERT_NE(box, nullptr) << id;
    // A click toggles a check box, so it is clicked only when its state differs; the wait then
    // confirms the wanted state either way.
    if (box->GetValue() != on)
        uitest::ClickWithMouse(*box);
    EXPECT_TRUE(uitest::RunUntil([&] { return box->GetValue() == on; }, 3000)) << "check box " << id;
}

// A folder of its own that stands for the user's documents.
class ExportDialogs : public dialogtest::DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        // The folder name carries the process id, so parallel test processes do not share or
        // delete each other's documents folder.
        m_documents = testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "documents-" + std::to_string(getpid());
        Shell("rm -rf '" + m_documents + "' && mkdir -p '" + m_documents + "'");
        // Default paths in the dialogs are built from XDG_DOCUMENTS_DIR. For example, the LDIF
        // dialog proposes this folder plus "/x.ldif".
        setenv("XDG_DOCUMENTS_DIR", m_documents.c_str(), 1);
        // Messages go to the scripted box, which records them in asked; the previous port is put
        // back in TearDown.
        m_previousBox = platform::SetMessageBoxPort(m_box);
    }

    void TearDown() override
    {
        platform::SetMessageBoxPort(m_previousBox);
        unsetenv("XDG_DOCUMENTS_DIR");
        Shell("rm -rf '" + m_documents + "'");
        TempHomeTest::TearDown();
    }

    // Reads a string value under the settings key for the current user. It returns an empty string
    // when the key or the value is missing.
    std::wstring Stored(const std::wstring& name)
    {
        platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
        std::wstring value;
        if (!key.Open(g_strSettingsKey) || !key.Read(name, value))
            value.clear();
        return value;
    }

    std::string m_documents;
    // Every message the dialogs show during a test is recorded here, so tests can count messages
    // and read their text.
    std::shared_ptr<platform::ScriptedMessageBox> m_box = std::make_shared<platform::ScriptedMessageBox>();
    std::shared_ptr<platform::MessageBoxPort> m_previousBox;
};

TEST_F(ExportDialogs, LdifExportDialogDefaultsAndChoices)
{
    WxNodeDialogs dialogs;
    WhenShown<CLdifExportDlg>([&](CLdifExportDlg& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "LDIF Export [cn=x,o=y]");
        // The proposed path is the documents folder joined with the file name passed to
        // AskLdifExport.
        EXPECT_EQ(dialog.GetPathControl()->GetValue().ToStdString(), m_documents + "/x.ldif");
        // The filter shown first is the one passed to AskLdifExport.
        EXPECT_EQ(dialog.GetFilterControl()->GetValue(), "(objectclass=*)");
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(1166))->GetValue());
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(1291))->GetValue());
        EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dialog.FindWindow(1249))->GetValue());
        EXPECT_FALSE(dynamic_cast<wxCheckBox*>(dialog.FindWindow(1331))->GetValue());
        // The default-filter button puts the profile's filter back.
        uitest::TypeInto(*dialog.GetFilterControl(), "(cn=changed)");
        Click(dialog, 1023);
        // After typing "(cn=changed)", button 1023 puts back the filter AskLdifExport was given.
        EXPECT_EQ(dialog.GetFilterControl()->GetValue(), "(objectclass=*)");
        uitest::Screenshot(dialog, "ldif-export-dialog");
        // A subfolder that does not exist yet is typed; the stored folder below keeps it with a
        // trailing slash.
        uitest::TypeInto(*dialog.GetPathControl(), wxString::FromUTF8((m_documents + "/sub/file.ldif").c_str()));
        uitest::TypeInto(*dialog.GetFilterControl(), "(cn=a*)");
        ClickRadio(dialog, 1168);
        ClickRadio(dialog, 1292);
        Tick(dialog, 1249, false);
        Tick(dialog, 1331, true);
        // The handler runs while AskLdifExport is blocked. This click ends the dialog, so
        // AskLdifExport returns true with the choice filled.
        Click(dialog, 1169);
    });
    LdifExportChoice choice;
    ASSERT_TRUE(dialogs.AskLdifExport(L"LDIF Export [cn=x,o=y]", L"x.ldif", "(objectclass=*)", choice));
    EXPECT_EQ(WideToUtf8Text(choice.path), m_documents + "/sub/file.ldif");
    EXPECT_EQ(choice.scope, 2);
    EXPECT_EQ(choice.output, 1);
    EXPECT_FALSE(choice.firstOption);
    // The two option flags follow the check boxes set above: 1249 turned off, 1331 turned on.
    EXPECT_TRUE(choice.secondOption);
    EXPECT_EQ(choice.filter, "(cn=a*)");
    EXPECT_EQ(WideToUtf8Text(Stored(L"LDIFExportFilePath")), m_documents + "/sub/");
    CRecentItemsList filters(platform::RegRoot::CurrentUser, RecentFiltersKey());
    std::vector<std::wstring> recent;
    filters.GetRecentStrings(recent, -1);
    // Only the filter that was submitted joins the recent filters; the one typed and then reset is
    // not kept.
    EXPECT_EQ(recent, std::vector<std::wstring>{L"(cn=a*)"});

    // The next dialog proposes the folder used last; Cancel is false.
    WhenShown<CLdifExportDlg>([&](CLdifExportDlg& dialog) {
        // The next dialog joins the stored folder with its own proposed name.
        EXPECT_EQ(dialog.GetPathControl()->GetValue().ToStdString(), m_documents + "/sub/y.ldif");
        Click(dialog, wxID_CANCEL);
    });
    // Cancel returns false.
    EXPECT_FALSE(dialogs.AskLdifExport(L"LDIF Export [cn=y,o=y]", L"y.ldif", "(objectclass=*)", choice));
}

// A virtual list, as the search dialog's result list is: rows come from
// OnGetItemText, not from the control's own items.
class VirtualList : public wxListCtrl {
public:
    // The item count is set from the row vector, so the control asks OnGetItemText for every row
    // index below that count.
    VirtualList(wxWindow* parent, std::vector<std::vector<std::wstring>> rows,
                const std::vector<std::wstring>& headings)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 200), wxLC_REPORT | wxLC_VIRTUAL),
          m_rows(std::move(rows))
    {
        for (size_t c = 0; c < headings.size(); ++c)
            AppendColumn(wxString(headings[c]));
        SetItemCount(static_cast<long>(m_rows.size()));
    }
    wxString OnGetItemText(long item, long column) const override
    {
        // Rows and columns are indexed without checks, so each row needs at least as many cells as
        // there are headings.
        return wxString(m_rows[static_cast<size_t>(item)][static_cast<size_t>(column)]);
    }

private:
    std::vector<std::vector<std::wstring>> m_rows;
};

std::tm NinthOfDecember()
{
    std::tm date{};
    date.tm_year = 2026 - 1900;
    // tm_mon counts from zero and tm_year from 1900. The fixed day makes default file names and
    // the mail subject predictable.
    date.tm_mon = 11;
    date.tm_mday = 9;
    return date;
}

class ReportWizardTest : public ExportDialogs {
protected:
    void SetUp() override
    {
        ExportDialogs::SetUp();
        // The previous clock is kept so TearDown can restore it.
        m_previousClock = SetReportClock(&NinthOfDecember);
        // A shown frame is the parent of each list and wizard, so they are laid out as in the real
        // program.
        m_frame = new wxFrame(nullptr, wxID_ANY, "results");
        m_frame->Show();
        // A mail program that records what it was asked.
        m_bin = testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "mailbin-" + std::to_string(getpid());
        Shell("rm -rf '" + m_bin + "' && mkdir -p '" + m_bin + "'");
        m_mailRecord = m_bin + "/mail.txt";
        // This script stands in for xdg-email. It writes each argument on its own line to a .part
        // file and then renames it, so MailRecord never reads a half-written record.
        std::ofstream(m_bin + "/xdg-email")
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << m_mailRecord << ".part' && mv '"
            << m_mailRecord << ".part' '" << m_mailRecord << "'\n";
        // The script must be executable for a PATH lookup to run it.
        chmod((m_bin + "/xdg-email").c_str(), 0755);
        m_path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
        // The script's folder comes first in PATH, so the wizard finds it before any installed
        // xdg-email; the old PATH is kept for TearDown.
        setenv("PATH", (m_bin + ":" + m_path).c_str(), 1);
    }

    void TearDown() override
    {
        setenv("PATH", m_path.c_str(), 1);
        // Destroying the frame also destroys the list it parents. The short pump lets the pending
        // destruction finish before the clock is restored.
        m_frame->Destroy();
        uitest::RunFor(10);
        SetReportClock(m_previousClock);
        Shell("rm -rf '" + m_bin + "'");
        ExportDialogs::TearDown();
    }

    VirtualList* List(std::vector<std::vector<std::wstring>> rows,
                      std::vector<std::wstring> headings = {L"DN", L"cn", L"mail"})
    {
        // The previous list, if any, is deleted before a new one takes its place under the frame.
        delete m_list;
        m_list = new VirtualList(m_frame, std::move(rows), headings);
        return m_list;
    }

    // The wizard on the screen, as a person meets it.
    static void Put(CReportWizard& wizard)
    {
        wizard.Show();
        uitest::RunUntil([&] { return wizard.IsShownOnScreen(); }, 3000);
        // The extra 300 ms lets the first layout and paint finish before the test clicks anything.
        uitest::RunFor(300);
    }

    // Waits up to a few seconds for the mail program's record.
    std::string MailRecord()
    {
        // Polls up to 100 times, 30 ms apart, about 3 s in all. It then returns whatever ReadBytes
        // gives, even if the record never appeared.
        for (int i = 0; i < 100 && access(m_mailRecord.c_str(), F_OK) != 0; ++i)
            uitest::RunFor(30);
        return testsupport::ReadBytes(m_mailRecord);
    }

    wxFrame* m_frame = nullptr;
    VirtualList* m_list = nullptr;
    ReportClock m_previousClock = nullptr;
    std::string m_bin;
    std::string m_mailRecord;
    std::string m_path;
};

// The rows hold a non-ASCII name, quotes, markup characters, an ampersand, a tab and an empty
// cell, so each format's quoting and escaping is exercised.
const std::vector<std::vector<std::wstring>> kRows = {
    {L"cn=a,o=lab", L"a", L"a@example.org"},
    {L"cn=Jos\u00e9,o=lab", L"Jos\u00e9", L""},
    {L"cn=\"q\",o=lab", L"say \"hi\", <b>&</b>", L"x\ty"},
};

TEST_F(ReportWizardTest, DefaultNameExtensionSwitchAndFinishEnabling)
{
    CReportWizard wizard("Report Wizard", List(kRows), L"cn=x,o=y", m_frame);
    wizard.Show();
    uitest::RunUntil([&] { return wizard.IsShownOnScreen(); }, 3000);
    uitest::RunFor(100);
    // With no start page given, the wizard opens on the format page, with Back disabled and Finish
    // hidden.
    EXPECT_EQ(wizard.GetActiveIndex(), CReportWizard::kFormatPage);
    EXPECT_FALSE(wizard.GetButton(CReportWizard::kIdBack)->IsEnabled());
    EXPECT_TRUE(wizard.GetButton(CReportWizard::kIdNext)->IsEnabled());
    EXPECT_FALSE(wizard.GetButton(CReportWizard::kIdFinish)->IsShown());
    uitest::Screenshot(wizard, "report-wizard-format");

    ClickRadio(*wizard.GetFormatPage(), 1225); // CSV
    EXPECT_EQ(wizard.GetFormat(), ReportFormat::Csv);
    Click(wizard, CReportWizard::kIdNext);
    ASSERT_EQ(wizard.GetActiveIndex(), CReportWizard::kFilePage);
    wxTextCtrl* path = wizard.GetFilePage()->GetPathControl();
    // The default name is the clock's day, then the base DN's first component in parentheses, here
    // (cn=x) from cn=x,o=y, then the format's extension.
    EXPECT_EQ(path->GetValue().ToStdString(), m_documents + "/December-09-2026(cn=x).csv");
    EXPECT_TRUE(wizard.GetButton(CReportWizard::kIdFinish)->IsEnabled());
    EXPECT_TRUE(wizard.GetButton(CReportWizard::kIdBack)->IsEnabled());
    // On the file page, Finish and Back are enabled and Next is not.
    EXPECT_FALSE(wizard.GetButton(CReportWizard::kIdNext)->IsEnabled());
    uitest::RunFor(100);
    uitest::Screenshot(wizard, "report-wizard-file");

    // CSV, back, HTML: the extension follows; a full stop in the folder stays.
    uitest::TypeInto(*path, "/tmp/a.folder/report.csv");
    Click(wizard, CReportWizard::kIdBack);
    ClickRadio(*wizard.GetFormatPage(), 1226);
    Click(wizard, CReportWizard::kIdNext);
    // Only the extension after the file name's last dot changes: report.csv becomes report.html,
    // and the dot in a.folder stays.
    EXPECT_EQ(path->GetValue(), "/tmp/a.folder/report.html");

    // An empty path disables Finish.
    uitest::TypeInto(*path, "");
    EXPECT_FALSE(wizard.GetButton(CReportWizard::kIdFinish)->IsEnabled());
    uitest::TypeInto(*path, "/tmp/x");
    EXPECT_TRUE(wizard.GetButton(CReportWizard::kIdFinish)->IsEnabled());
    // No message was shown, since the fixture's PATH lets the wizard find the mail script.
    EXPECT_TRUE(m_box->asked.empty()) << "the mail program was found";
}

TEST_F(ReportWizardTest, AnEmptyBaseDNIsTheRootDSE)
{
    // The fifth argument opens the wizard directly on the file page.
    CReportWizard wizard("Report Wizard", List(kRows), L"", m_frame, CReportWizard::kFilePage);
    Put(wizard);
    EXPECT_EQ(wizard.GetBaseDN(), L"RootDSE");
    // An empty base DN is shown as RootDSE and used in the default name, which ends in .txt for
    // the default format.
    EXPECT_EQ(wizard.GetFilePage()->GetPathControl()->GetValue().ToStdString(),
              m_documents + "/December-09-2026(RootDSE).txt");
}

TEST_F(ReportWizardTest, FinishWritesTheListsRowsAndMailsTheFile)
{
    CReportWizard wizard("Report Wizard", List(kRows), L"o=lab", m_frame);
    Put(wizard);
    ClickRadio(*wizard.GetFormatPage(), 1225);
    Click(wizard, CReportWizard::kIdNext);
    const std::string file = testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "wizard-report.csv";
    unlink(file.c_str());
    unlink(m_mailRecord.c_str());
    uitest::TypeInto(*wizard.GetFilePage()->GetPathControl(), wxString::FromUTF8(file.c_str()));
    Tick(*wizard.GetFilePage(), wizard.GetFilePage()->GetMailControl()->GetId(), true);
    // Finish is called on the page directly; it returns true when the file was written.
    EXPECT_TRUE(wizard.GetFilePage()->Finish());
    // The rows are the list's, headings first.
    const std::string csv = testsupport::ReadBytes(file);
    // The CSV starts with the headings. Every cell is quoted, and lines end in CRLF.
    EXPECT_EQ(csv.rfind("\"DN\",\"cn\",\"mail\"\r\n\"cn=a,o=lab\",\"a\",\"a@example.org\"\r\n", 0), 0u) << csv;
    // Embedded quotes are doubled, while the tab, angle brackets and ampersand are written
    // unchanged.
    EXPECT_NE(csv.find("\"cn=\"\"q\"\",o=lab\",\"say \"\"hi\"\", <b>&</b>\",\"x\ty\"\r\n"), std::string::npos);
    // Twelve cells: one heading row plus three list rows, times three columns.
    EXPECT_EQ(wizard.GetCellCount(), 12u);
    // The stored folder is the written file's folder.
    EXPECT_EQ(WideToUtf8Text(Stored(L"ReportWizardFilePath")), testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR));
    char absolute[4096];
    // The mail script receives an absolute path, so the file name is resolved through realpath
    // before the comparison.
    ASSERT_NE(realpath(file.c_str(), absolute), nullptr);
    EXPECT_EQ(MailRecord(),
              "--subject\nSearch Result for 'o=lab' on December 09, 2026\n--attach\n" + std::string(absolute) + "\n");
}

TEST_F(ReportWizardTest, AnUnwritablePathShows606AndMailsNothing)
{
    CReportWizard wizard("Report Wizard", List(kRows), L"o=lab", m_frame, CReportWizard::kFilePage);
    Put(wizard);
    // The folder does not exist at the root, so the write must fail.
    const std::string file = "/nonexistent-" + std::to_string(getpid()) + "/report.txt";
    unlink(m_mailRecord.c_str());
    uitest::TypeInto(*wizard.GetFilePage()->GetPathControl(), file);
    Tick(*wizard.GetFilePage(), wizard.GetFilePage()->GetMailControl()->GetId(), true);
    EXPECT_FALSE(wizard.GetFilePage()->Finish());
    EXPECT_TRUE(wizard.GetFilePage()->HasWriteError());
    ASSERT_EQ(m_box->asked.size(), 1u);
    // The one message names the path exactly as typed.
    EXPECT_EQ(m_box->asked[0].text, L"The report file " + Utf8ToWideString(file) + L" cannot be written.");
    uitest::RunFor(300);
    // Mail is sent only after a successful write. The 300 ms wait gives a mail process that was
    // wrongly started time to leave a record.
    EXPECT_NE(access(m_mailRecord.c_str(), F_OK), 0) << "no mail";
}

TEST_F(ReportWizardTest, WithoutTheMailProgramThePageSaysSoAndStaysUsable)
{
    // The mail program is looked up while the wizard is built, so PATH lacks the script only until
    // construction is done.
    setenv("PATH", "/nonexistent-bin", 1);
    CReportWizard wizard("Report Wizard", List(kRows), L"o=lab", m_frame, CReportWizard::kFilePage);
    Put(wizard);
    setenv("PATH", (m_bin + ":" + m_path).c_str(), 1);
    ASSERT_EQ(m_box->asked.size(), 1u);
    // One message reports the missing mail support at construction, and the page then works
    // without mail.
    EXPECT_NE(m_box->asked[0].text.find(L"mail support cannot be loaded"), std::wstring::npos);
    EXPECT_FALSE(wizard.GetFilePage()->HasMailSupport());
    const std::string file = testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "wizard-nomail.txt";
    uitest::TypeInto(*wizard.GetFilePage()->GetPathControl(), wxString::FromUTF8(file.c_str()));
    Tick(*wizard.GetFilePage(), wizard.GetFilePage()->GetMailControl()->GetId(), true);
    unlink(m_mailRecord.c_str());
    EXPECT_TRUE(wizard.GetFilePage()->Finish());
    // The default format writes tab-separated, quoted cells with CRLF line ends, headings first.
    EXPECT_EQ(testsupport::ReadBytes(file).rfind("\"DN\"\t\"cn\"\t\"mail\"\r\n", 0), 0u);
    uitest::RunFor(300);
    // The mail box was ticked, but with no mail support nothing is mailed.
    EXPECT_NE(access(m_mailRecord.c_str(), F_OK), 0) << "no mail";
}

TEST_F(ReportWizardTest, TheProgressRangeDoesNotWrapAboveSixtyFiveThousandCells)
{
    std::vector<std::vector<std::wstring>> rows;
    // 22000 rows plus the heading row, times three columns, give 66003 cells, more than 65535.
    for (int i = 0; i < 22000; ++i)
        rows.push_back({L"cn=" + std::to_wstring(i), L"x", L"y"});
    CReportWizard wizard("Report Wizard", List(rows), L"o=lab", m_frame);
    Put(wizard);
    ClickRadio(*wizard.GetFormatPage(), 1224); // Excel
    Click(wizard, CReportWizard::kIdNext);
    const std::string file = testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "wizard-many.xlsx";
    uitest::TypeInto(*wizard.GetFilePage()->GetPathControl(), wxString::FromUTF8(file.c_str()));
    EXPECT_TRUE(wizard.GetFilePage()->Finish());
    EXPECT_EQ(wizard.GetCellCount(), 66003u);
    // The gauge's range and its last reported value both hold the full 66003.
    EXPECT_EQ(wizard.GetFilePage()->GetProgressControl()->GetRange(), 66003);
    EXPECT_EQ(wizard.GetFilePage()->GetLastProgress(), 66003);
    const std::string count = Shell("/usr/bin/python3 -c \"import openpyxl; print(openpyxl.load_workbook('" + file +
                                    "').worksheets[0].max_row)\"");
    // openpyxl counts 22001 rows: the headings and every list row.
    EXPECT_EQ(count, "22001\n");
}

TEST_F(ReportWizardTest, TheLdifReportReadsTheRowsEntriesAgainAndSkipsTheGoneOnes)
{
    // Captures the log, where the skipped entry must be named.
    live::LogCapture log;
    // Only the DN column matters for LDIF. The middle row names an entry that does not exist on
    // the server.
    const std::vector<std::vector<std::wstring>> rows = {
        {L"ou=people,o=lab", L"", L""},
        {L"cn=nobody-here,ou=people,o=lab", L"", L""},
        {L"cn=Alice Example,ou=people,o=lab", L"", L""},
    };
    arbldap::LDAPConnectionPtr connection = live::Open(live::MainServer().Port());
    {
        // The wizard lives in an inner block, so it is destroyed before the wait for background
        // threads at the end.
        CReportWizard wizard("Report Wizard", List(rows), L"o=lab", m_frame, CReportWizard::kFormatPage, connection);
        Put(wizard);
        // Button 1227 picks the format whose default extension is ldif, as the check below
        // confirms.
        ClickRadio(*wizard.GetFormatPage(), 1227);
        Click(wizard, CReportWizard::kIdNext);
        const std::string file = testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "wizard-report.ldif";
        unlink(file.c_str());
        EXPECT_EQ(wizard.GetFilePage()->GetPathControl()->GetValue().AfterLast('.'), "ldif");
        uitest::TypeInto(*wizard.GetFilePage()->GetPathControl(), wxString::FromUTF8(file.c_str()));
        EXPECT_TRUE(wizard.GetFilePage()->Finish());
        const std::string text = testsupport::ReadBytes(file);
        // The file starts with the LDIF version line, followed directly by the first row's entry.
        EXPECT_EQ(text.rfind("version: 1\ndn: ou=people,o=lab\n", 0), 0u) << text.substr(0, 200);
        // Entries are separated by a blank line, and the third row's entry is read again from the
        // server.
        EXPECT_NE(text.find("\n\ndn: cn=Alice Example,ou=people,o=lab\n"), std::string::npos);
        EXPECT_EQ(text.find("nobody-here"), std::string::npos);
        // The missing entry is left out of the file and named in the log instead.
        EXPECT_TRUE(log.Contains(L"cn=nobody-here,ou=people,o=lab")) << "the gone entry is logged";
        // The file loads into a fresh server.
        std::unique_ptr<testsupport::SlapdServer> fresh =
            testsupport::SlapdServer::Fresh("o=lab", "dn: o=lab\nobjectClass: organization\no: lab\n\n");
        // Loading the file with ldapadd into a fresh server shows it is valid LDIF; the search
        // then finds the entry with its mail attribute.
        Shell("ldapadd -x -D cn=admin,o=lab -w secret -H ldap://127.0.0.1:" + std::to_string(fresh->Port()) + " -f '" +
              file + "' 2>&1");
        EXPECT_EQ(Shell("ldapsearch -x -LLL -o ldif-wrap=no -H ldap://127.0.0.1:" + std::to_string(fresh->Port()) +
                        " -b 'cn=Alice Example,ou=people,o=lab' -s base mail"),
                  "dn: cn=Alice Example,ou=people,o=lab\nmail: alice@example.org\n\n");
    }
    // The LDIF report reads entries on background threads, so the test waits for all of them
    // before the fixture tears down.
    EXPECT_TRUE(WaitForAllThreads(std::chrono::seconds(5)));
}

TEST_F(ReportWizardTest, AFailedLdifReportSaysSoAndWritesNoFile)
{
    // A connection to a port nobody listens on.
    arbldap::LDAPConnectionPtr connection = live::Open(testsupport::FreePort());
    CReportWizard wizard("Report Wizard", List(kRows), L"o=lab", m_frame, CReportWizard::kFormatPage, connection);
    Put(wizard);
    ClickRadio(*wizard.GetFormatPage(), 1227);
    Click(wizard, CReportWizard::kIdNext);
    const std::string file = testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "wizard-failed.ldif";
    // A file with earlier contents must survive a failed report unchanged.
    std::ofstream(file) << "earlier\n";
    uitest::TypeInto(*wizard.GetFilePage()->GetPathControl(), wxString::FromUTF8(file.c_str()));
    Tick(*wizard.GetFilePage(), wizard.GetFilePage()->GetMailControl()->GetId(), true);
    unlink(m_mailRecord.c_str());
    // The read fails on the dead connection, so Finish returns false and sets the write error.
    EXPECT_FALSE(wizard.GetFilePage()->Finish());
    EXPECT_TRUE(wizard.GetFilePage()->HasWriteError());
    ASSERT_EQ(m_box->asked.size(), 1u);
    // The one message carries the error text, marked by "[ERROR".
    EXPECT_NE(m_box->asked[0].text.find(L"[ERROR"), std::wstring::npos) << WideToUtf8Text(m_box->asked[0].text);
    EXPECT_EQ(testsupport::ReadBytes(file), "earlier\n");
    uitest::RunFor(300);
    // Mail is not sent, so the earlier file is never attached.
    EXPECT_NE(access(m_mailRecord.c_str(), F_OK), 0) << "no mail of an older file";
    EXPECT_TRUE(WaitForAllThreads(std::chrono::seconds(5)));
}

// An Excel report is a workbook that readers open only under a name ending
// in .xlsx: a name typed with another extension, or none, is written under
// that one, and the page says so before it writes.
// A running wizard's Excel report named as typed and Finish clicked, as a
// person does it.
void ExcelReportNamed(CReportWizard& running, const std::string& typed)
{
    // Real mouse clicks reach only a mapped, active window, so the wizard is waited for and placed
    // before any click.
    uitest::RunUntil([&] { return uitest::IsMapped(running) && running.IsActive(); }, 10000);
    uitest::PlacedFrameOnScreen(running);
    uitest::RunFor(200);
    ClickRadio(*running.GetFormatPage(), 1224); // Excel
    uitest::ClickWithMouse(*running.GetButton(CReportWizard::kIdNext));
    // The Next click is handled asynchronously, so the file page is waited for before typing.
    uitest::RunUntil([&] { return running.GetActiveIndex() == CReportWizard::kFilePage; }, 3000);
    uitest::TypeInto(*running.GetFilePage()->GetPathControl(), wxString::FromUTF8(typed.c_str()));
    // The Finish click hands control to the wizard's own handler, which may show messages and end
    // the modal loop.
    uitest::ClickWithMouse(*running.GetButton(CReportWizard::kIdFinish));
}

TEST_F(ReportWizardTest, TheExcelReportsNameEndsInXlsx)
{
    struct Case {
        const char* typed;   // after the folder
        const char* written; // after the folder
        bool said;
    };
    // The extension check ignores case: "kept.XLSX" is written unchanged with no message, while
    // .xls, .csv and no extension all become .xlsx.
    const Case cases[] = {
        {"named.xls", "named.xlsx", true},
        {"bare", "bare.xlsx", true},
        {"other.csv", "other.xlsx", true},
        {"kept.XLSX", "kept.XLSX", false},
    };
    const std::string folder =
        testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "excel-names-" + std::to_string(getpid());
    Shell("rm -rf '" + folder + "' && mkdir -p '" + folder + "'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case counts only its own messages.
        m_box->asked.clear();
        const std::string typed = folder + "/" + c.typed;
        const std::string written = folder + "/" + c.written;
        CReportWizard wizard("Report Wizard", List(kRows), L"o=lab", m_frame);
        wxString shownPath;
        uitest::OnNextDialog<CReportWizard> drive([&](CReportWizard& running) {
            ExcelReportNamed(running, typed);
            // If the wizard has not ended within 10 s it is cancelled, so ShowModal returns and
            // the checks run.
            if (!uitest::RunUntil([&] { return !running.IsModal(); }, 10000))
                running.EndModal(wxID_CANCEL);
            // The path is read after the wizard ends, so it shows the name actually written.
            shownPath = running.GetFilePage()->GetPathControl()->GetValue();
        });
        wizard.ShowModal();
        ASSERT_TRUE(drive.Seen());
        EXPECT_EQ(shownPath.utf8_string(), written) << "the field shows the name written";
        if (c.said) {
            ASSERT_EQ(m_box->asked.size(), 1u);
            EXPECT_NE(m_box->asked[0].text.find(Utf8ToWideString(written)), std::wstring::npos)
                << WideToUtf8Text(m_box->asked[0].text);
            // A mended name leaves nothing under the name typed.
            EXPECT_NE(access(typed.c_str(), F_OK), 0) << "nothing under the name typed";
        } else {
            EXPECT_TRUE(m_box->asked.empty());
        }
        const std::string rows = Shell("/usr/bin/python3 -c \"import openpyxl; "
                                       "s = openpyxl.load_workbook('" +
                                       written +
                                       "').worksheets[0]; "
                                       "print([[c.value for c in r] for r in s.iter_rows()][:2])\" 2>&1");
        // The first two rows read back with openpyxl are the headings and the first list row.
        EXPECT_EQ(rows, "[['DN', 'cn', 'mail'], ['cn=a,o=lab', 'a', 'a@example.org']]\n");
    }
    Shell("rm -rf '" + folder + "'");
}

// The file box asked about the name typed, not the mended one: a file under
// the mended name is replaced only when the person says so.
TEST_F(ReportWizardTest, TheMendedNameReplacesAnotherFileOnlyWhenThePersonSaysSo)
{
    const std::string folder =
        testsupport::ExportFolder(ARB_TEST_OUTPUT_DIR) + "excel-taken-" + std::to_string(getpid());
    // A file already holds the mended name before the wizard runs.
    Shell("rm -rf '" + folder + "' && mkdir -p '" + folder + "' && printf 'keep me' > '" + folder + "/taken.xlsx'");
    const std::string typed = folder + "/taken.xls";
    const std::string mended = folder + "/taken.xlsx";
    m_box->asked.clear();
    // Two Finish clicks consume these four answers in order. The first click gets OK for the
    // renaming notice and No for replacing; the second gets OK and Yes.
    m_box->Answer(platform::kIdOk); // the name is mended
    m_box->Answer(platform::kIdNo); // not replaced
    m_box->Answer(platform::kIdOk);
    m_box->Answer(platform::kIdYes); // replaced
    CReportWizard wizard("Report Wizard", List(kRows), L"o=lab", m_frame);
    bool stayed = false;
    wxString shownAfterNo;
    std::string keptAfterNo;
    uitest::OnNextDialog<CReportWizard> drive([&](CReportWizard& running) {
        ExcelReportNamed(running, typed);
        uitest::RunFor(500);
        // After No, the wizard stays open, the field shows the typed name again, and the existing
        // file is untouched.
        stayed = running.IsModal();
        shownAfterNo = running.GetFilePage()->GetPathControl()->GetValue();
        keptAfterNo = Shell("cat '" + mended + "'");
        // The second Finish gets OK and then Yes, so the existing file is replaced.
        uitest::ClickWithMouse(*running.GetButton(CReportWizard::kIdFinish));
        if (!uitest::RunUntil([&] { return !running.IsModal(); }, 10000))
            running.EndModal(wxID_CANCEL);
    });
    wizard.ShowModal();
    ASSERT_TRUE(drive.Seen());
    EXPECT_TRUE(stayed) << "the wizard ended though the file was kept";
    EXPECT_EQ(shownAfterNo.utf8_string(), typed) << "the name typed comes back";
    EXPECT_EQ(keptAfterNo, "keep me");
    ASSERT_EQ(m_box->asked.size(), 4u);
    EXPECT_NE(m_box->asked[1].text.find(Utf8ToWideString(mended)), std::wstring::npos);
    // The second message, the replace question, names the mended file and offers Yes and No.
    EXPECT_EQ(m_box->asked[1].style & platform::kMbYesNo, platform::kMbYesNo);
    const std::string rows = Shell("/usr/bin/python3 -c \"import openpyxl; "
                                   "s = openpyxl.load_workbook('" +
                                   mended +
                                   "').worksheets[0]; "
                                   "print([[c.value for c in r] for r in s.iter_rows()][:1])\" 2>&1");
    // The replaced file is now a workbook whose first row holds the headings.
    EXPECT_EQ(rows, "[['DN', 'cn', 'mail']]\n");
    Shell("rm -rf '" + folder + "'");
}

} // namespace
