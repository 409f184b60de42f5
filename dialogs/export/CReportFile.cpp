/*
 * Drives the file page of the report wizard. On first activation it proposes a path from the
 * stored report folder and a name built from the base DN and today's date, and checks for the mail
 * program. Each activation swaps the path's extension for the chosen format's and refreshes the
 * wizard buttons, which follow whether a path is typed. Finish has the wizard prepare its rows,
 * shows the progress bar, writes the file in the chosen format (LDIF through a worker thread),
 * stores the folder and mails the file when asked. Write failures go to an error box and set
 * m_writeError.
 */
#include "dialogs/export/CReportFile.h"

#include <chrono>
#include <climits>
#include <memory>
#include <thread>

#include <unistd.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "base/LogStream.h"
#include "base/Utf8.h"
#include "dialogcore/export/CLdifReportThread.h"
#include "dialogcore/export/ExportPaths.h"
#include "dialogcore/export/ReportWriters.h"
#include "dialogs/export/ReportWizardHost.h"
#include "dialogs/sheets/CWaitDlg.h"
#include "dialogs/sheets/FileFilters.h"
#include "ids/StringIds.h"
#include "platform/MailLauncher.h"
#include "platform/ShellPorts.h"
#include "shellcore/TextFormat.h"
#include "widgets/DefaultFont.h"
#include "shellwidgets/UiResources.h"

namespace {
constexpr unsigned kPage = 606;
constexpr int kTitleId = 1228;
constexpr int kPathId = 1229;
constexpr int kBrowseId = 1230;
constexpr int kProgressId = 1231;
constexpr int kMailId = 1232;
constexpr int kProgressTextId = 1022;
const char* const kMailProgram = "xdg-email";
} // namespace

CReportFile::CReportFile(ReportWizardHost* wizard, wxWindow* parent)
    : m_wizard(wizard), m_boldFont(ui::CreateDefaultFont(ui::FontWeight::Bold))
{
    // Without the panel resource a bare stack of the same controls is made; either way the
    // controls are found by id below.
    if (!ui::LoadPanelResource(this, parent, kPage)) {
        Create(parent, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, kTitleId, wxString()));
        sizer->Add(new wxTextCtrl(this, kPathId));
        sizer->Add(new wxButton(this, kBrowseId, "..."));
        sizer->Add(new wxCheckBox(this, kMailId, wxString()));
        sizer->Add(new wxStaticText(this, kProgressTextId, wxString()));
        sizer->Add(new wxGauge(this, kProgressId, 100));
        SetSizer(sizer);
    }
    m_pathControl = dynamic_cast<wxTextCtrl*>(FindWindow(kPathId));
    m_mailControl = dynamic_cast<wxCheckBox*>(FindWindow(kMailId));
    m_progress = dynamic_cast<wxGauge*>(FindWindow(kProgressId));
    m_progressText = dynamic_cast<wxStaticText*>(FindWindow(kProgressTextId));
    // The progress controls stay hidden until Finish writes the report.
    if (m_progress)
        m_progress->Hide();
    if (m_progressText)
        m_progressText->Hide();
    // Path edits refresh the wizard buttons; ChangeValue does not raise this event, so code that
    // uses it calls UpdateButtons itself.
    Bind(wxEVT_TEXT, &CReportFile::OnPathChanged, this, kPathId);
    Bind(wxEVT_BUTTON, &CReportFile::OnBrowse, this, kBrowseId);
}

void CReportFile::OnFirstDisplay()
{
    m_displayed = true;
    const std::wstring name = ReportDefaultName(m_wizard->GetBaseDN(), ReportToday());
    const std::wstring folder = LoadExportFolder(g_strReportWizardPathValue);
    if (m_pathControl)
        m_pathControl->ChangeValue(wxString(folder + name));
    // Mail support is checked once: when the program is missing, the error shows now and SendMail
    // later does nothing.
    m_mailSupport = platform::IsProgramInPath(kMailProgram);
    if (!m_mailSupport)
        platform::ShowMessageBox(ui::ResourceString(ids::kStrMailSupportMissing).ToStdWstring(),
                                 platform::kMbOk | platform::kMbIconError);
}

void CReportFile::OnActivate()
{
    // The first-display setup runs on the first activation only, because it sets m_displayed.
    if (!m_displayed)
        OnFirstDisplay();
    if (wxWindow* title = FindWindow(kTitleId))
        title->SetFont(m_boldFont);
    if (m_pathControl) {
        const std::wstring extension = GetReportFormatInfo(m_wizard->GetFormat()).extension;
        // Runs on every activation, so the extension follows the format the wizard holds at that
        // time.
        m_pathControl->ChangeValue(wxString(ReplaceExtension(m_pathControl->GetValue().ToStdWstring(), extension)));
    }
    UpdateButtons();
}

void CReportFile::UpdateButtons()
{
    const bool hasPath = m_pathControl && !m_pathControl->GetValue().empty();
    // The last flag follows whether the path box holds any text.
    m_wizard->SetWizardButtons(true, false, true, hasPath);
}

void CReportFile::OnPathChanged(wxCommandEvent&)
{
    UpdateButtons();
}

void CReportFile::OnBrowse(wxCommandEvent&)
{
    const ReportFormatInfo& info = GetReportFormatInfo(m_wizard->GetFormat());
    const std::wstring path = m_pathControl ? m_pathControl->GetValue().ToStdWstring() : std::wstring();
    const std::wstring folder = FolderOfPath(path);
    const std::wstring wildcard = FilterToWildcard(info.filter);
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(folder), wxString(path.substr(folder.size())),
                        wxString(wildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString chosen = dialog.GetPath();
    // When the chosen name has no dot in its last segment, the format's extension text is appended
    // as it is stored.
    if (!chosen.AfterLast('/').Contains("."))
        chosen += wxString(info.extension);
    if (m_pathControl)
        m_pathControl->SetValue(chosen);
}

void CReportFile::SetProgress(size_t cells)
{
    if (!m_progress)
        return;
    // Counts above INT_MAX are held at INT_MAX, and the bar is never set past its range.
    const int value = static_cast<int>(std::min<size_t>(cells, INT_MAX));
    // m_lastProgress keeps the highest count seen since Finish reset it.
    if (value > m_lastProgress)
        m_lastProgress = value;
    m_progress->SetValue(std::min(value, m_progress->GetRange()));
}

std::wstring CReportFile::FileFailedText(const std::string& path)
{
    std::wstring text = ui::ResourceString(ids::kStrReportFileFailed).ToStdWstring();
    // Only the first "%s" is replaced; a text without one is returned unchanged.
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, Utf8ToWideString(path));
    return text;
}

void CReportFile::ShowError(const std::wstring& text)
{
    // The flag is cleared at the start of Finish and set by each error shown.
    m_writeError = true;
    platform::ShowMessageBox(text, platform::kMbOk | platform::kMbIconError);
}

// Readers refuse a workbook named otherwise: the name is mended, and said.
// The file box asked only about the name typed, so a file of the mended name
// is replaced only when the person says so; else the typed name comes back.
bool CReportFile::SettlePath()
{
    const std::wstring typed = m_pathControl ? m_pathControl->GetValue().ToStdWstring() : std::wstring();
    // Only Excel reports with a typed path are renamed; any other case goes ahead as typed.
    if (m_wizard->GetFormat() != ReportFormat::Excel || typed.empty())
        return true;
    const std::wstring path = WithExtension(typed, GetReportFormatInfo(ReportFormat::Excel).extension);
    // A path that already carries the Excel extension passes with no message.
    if (path == typed)
        return true;
    m_pathControl->ChangeValue(wxString(path));
    platform::ShowMessageBox(FormatText(ui::ResourceString(ids::kStrExcelReportRenamed).ToStdWstring(), {path}),
                             platform::kMbOk | platform::kMbIconInformation);
    // When no file of the mended name exists there is nothing to replace.
    if (access(WideToUtf8Text(path).c_str(), F_OK) != 0)
        return true;
    if (platform::ShowMessageBox(FormatText(ui::ResourceString(ids::kStrReplaceRenamedReport).ToStdWstring(), {path}),
                                 platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes)
        return true;
    // On No the typed name comes back and focus returns to the box, and false lets the caller stop
    // before writing.
    m_pathControl->ChangeValue(wxString(typed));
    m_pathControl->SetFocus();
    return false;
}

bool CReportFile::Finish()
{
    const std::wstring widePath = m_pathControl ? m_pathControl->GetValue().ToStdWstring() : std::wstring();
    const std::string path = WideToUtf8Text(widePath);
    // The rows are prepared before the cell count is read, and the progress range is built from
    // that count.
    m_wizard->PrepareRows();
    m_writeError = false;
    m_cells = m_wizard->GetCellCount();
    m_lastProgress = 0;
    if (m_progress) {
        // The whole count: a range cut to 16 bits would wrap above 65,535 cells.
        m_progress->SetRange(static_cast<int>(std::max<size_t>(1, std::min<size_t>(m_cells, INT_MAX))));
        m_progress->SetValue(0);
        m_progress->Show();
    }
    if (m_progressText)
        m_progressText->Show();
    // Layout and Update draw the bar and its text before the write begins.
    Layout();
    Update();
    const bool written = WriteReport(path);
    if (m_progress)
        m_progress->Hide();
    if (m_progressText)
        m_progressText->Hide();
    // The folder is stored whether or not the write succeeded.
    StoreExportFolder(g_strReportWizardPathValue, widePath);
    // Mail goes out only after a successful write, and only when the box is ticked.
    if (written && m_mailControl && m_mailControl->GetValue())
        SendMail(path);
    return written;
}

bool CReportFile::WriteReport(const std::string& path)
{
    const ReportRows& rows = m_wizard->GetRows();
    const ReportProgress progress = [this](size_t cells) { SetProgress(cells); };
    ReportOutcome outcome = ReportOutcome::Written;
    switch (m_wizard->GetFormat()) {
    // Text and CSV share the delimited writer, with a tab or a comma between cells.
    case ReportFormat::Text: outcome = WriteDelimitedReport(path, rows, L'\t', progress); break;
    case ReportFormat::Csv: outcome = WriteDelimitedReport(path, rows, L',', progress); break;
    case ReportFormat::Html:
        outcome = WriteHtmlReport(path, rows, ReportTitle(m_wizard->GetBaseDN(), ReportToday()), progress);
        break;
    case ReportFormat::Excel: {
        std::string error;
        outcome = WriteExcelReport(path, rows, progress, &error);
        // An Excel failure also logs the writer's error text, or a stock text when it gave none,
        // before the error box below.
        if (outcome == ReportOutcome::ExcelFailed)
            LogLine(
                L"Excel: " +
                (error.empty() ? ui::ResourceString(ids::kStrNoErrorText).ToStdWstring() : Utf8ToWideString(error)) +
                L".");
        break;
    }
    // LDIF returns at once, because WriteLdifReport shows its own errors.
    case ReportFormat::Ldif: return WriteLdifReport(path);
    }
    switch (outcome) {
    case ReportOutcome::Written: return true;
    case ReportOutcome::FileFailed: ShowError(FileFailedText(path)); return false;
    case ReportOutcome::ExcelMissing: ShowError(ui::ResourceString(ids::kStrExcelMissing).ToStdWstring()); return false;
    case ReportOutcome::ExcelFailed: ShowError(ui::ResourceString(ids::kStrExcelFailed).ToStdWstring()); return false;
    }
    // Reached only by an outcome the switch does not list.
    return false;
}

// The entries are read on a worker; the window keeps answering meanwhile,
// with the wizard's own input blocked.
bool CReportFile::WriteLdifReport(const std::string& path)
{
    const ReportRows& rows = m_wizard->GetRows();
    std::vector<std::string> dns;
    // From row 1 on, each row's first cell is taken as a DN; rows with an empty first cell are
    // left out.
    for (size_t r = 1; r < rows.size(); ++r)
        if (!rows[r].empty() && !rows[r][0].empty())
            dns.push_back(WideToUtf8Text(rows[r][0]));
    if (m_progress)
        m_progress->SetRange(static_cast<int>(std::max<size_t>(1, std::min<size_t>(dns.size(), INT_MAX))));
    auto job = std::make_shared<CLdifReportThread>(m_wizard->GetConnection(), dns, path);
    {
        // The disabler blocks input to the wizard window for the life of this block; Yield keeps
        // events and painting going while the loop polls the worker every 10 ms and moves the bar
        // to its done count.
        wxWindowDisabler disabler(m_wizard->GetWindow());
        // If the thread cannot be started the loop is skipped, and the outcome is read as the job
        // holds it.
        if (job->CreateThread()) {
            while (!job->IsFinished()) {
                SetProgress(job->GetDone());
                wxTheApp->Yield(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    switch (job->GetOutcome()) {
    // On success the bar is filled to the full DN count.
    case CLdifReportThread::Outcome::Written: SetProgress(dns.size()); return true;
    case CLdifReportThread::Outcome::ReadFailed: ShowError(job->GetErrorText()); return false;
    // Any other outcome is reported as a file failure for this path.
    default: ShowError(FileFailedText(path)); return false;
    }
}

void CReportFile::SendMail(const std::string& path)
{
    // Does nothing when the mail program was not found on first display.
    if (!m_mailSupport)
        return;
    CWaitDlg wait(m_wizard->GetWindow(), ui::ResourceString(ids::kStrSendingReport).ToStdWstring());
    // The wait box appears only if it could be created; the mail call runs either way.
    const bool shown = wait.Create();
    if (shown) {
        wait.Show();
        wait.Update();
    }
    // The subject is the report title for the base DN and today's date.
    platform::SendMailWithAttachment(WideToUtf8Text(ReportTitle(m_wizard->GetBaseDN(), ReportToday())), path);
    if (shown) {
        // The box is allowed to close before it is hidden.
        wait.SetMayClose(true);
        wait.Hide();
    }
}
