/*
 * Runs an update check inside a modal dialog and shows its progress and its answer. The nested
 * Check receives the query's callbacks and forwards each one to a private handler, which updates
 * the status line and the icon. A failure or an answer also fills the HTML page from a resource
 * template. The page and its separator stay hidden until then, although the dialog is sized with
 * them present. Cancel and the close box both cancel the check before the dialog closes.
 */
#include "dialogs/options/CCheckForUpdatesDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "base/Utf8.h"
#include "dialogcore/export/ReportWriters.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/ResourceLibrary.h"
#include "shellcore/AppVersion.h"
#include "widgets/CHtmlCtrl.h"
#include "widgets/DefaultFont.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/HelpFunctions.h"
#include "shellwidgets/UiResources.h"

namespace {

// Converts to UTF-8 and back to HTML-escape the text, so reply text or resource text shows as text
// rather than markup.
std::wstring Escaped(const std::wstring& text)
{
    return Utf8ToWideString(HtmlEscape(WideToUtf8Text(text)));
}

} // namespace

// Holds a reference to the dialog that owns it, so each callback lands on that dialog's handlers.
class CCheckForUpdatesDlg::Check : public CUpdateInfo {
public:
    Check(CCheckForUpdatesDlg& dialog, const CInternetSession* session) : CUpdateInfo(session), m_dialog(dialog) {}

protected:
    void OnStart() override { m_dialog.OnStart(); }
    void OnProgress(size_t bytes) override { m_dialog.OnProgress(bytes); }
    void OnFailed() override { m_dialog.OnFailed(); }
    void OnResult(bool newer) override { m_dialog.OnResult(newer); }

private:
    CCheckForUpdatesDlg& m_dialog;
};

CCheckForUpdatesDlg::CCheckForUpdatesDlg(wxWindow* parent, const CInternetSession* session)
    : m_check(std::make_unique<Check>(*this, session))
{
    // Without the dialog resource, an equivalent layout is built in code with the same control
    // ids, so the lookups below work either way.
    if (!ui::LoadDialogResource(this, parent, IDD)) {
        Create(parent, wxID_ANY, wxT("Check for Updates"));
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticBitmap(this, kIdcIcon, wxBitmap(), wxDefaultPosition, wxSize(32, 32)));
        auto* texts = new wxBoxSizer(wxVERTICAL);
        texts->Add(new wxStaticText(this, kIdcTitle, wxString()));
        texts->Add(new wxStaticText(this, kIdcStatus, wxString()), 0, wxEXPAND);
        row->Add(texts, 1, wxLEFT | wxEXPAND, 12);
        column->Add(row, 0, wxALL | wxEXPAND, 12);
        column->Add(new wxStaticLine(this, kIdcPageFrame), 0, wxLEFT | wxRIGHT | wxEXPAND, 12);
        column->Add(new wxStaticText(this, kIdcPage, wxString(), wxDefaultPosition, wxSize(420, 140)), 1,
                    wxALL | wxEXPAND, 12);
        column->Add(CreateStdDialogButtonSizer(wxCANCEL | wxHELP), 0, wxALL | wxEXPAND, 12);
        SetSizer(column);
    }
    if (wxWindow* title = FindWindow(kIdcTitle))
        title->SetFont(ui::CreateDefaultFont(ui::FontWeight::Bold));
    m_page = new CHtmlCtrl;
    // If the HTML control cannot be created from the kIdcPage placeholder, the dialog runs without
    // a page, and only the status and the icon report the outcome.
    if (!m_page->CreateFromStatic(kIdcPage, this)) {
        delete m_page;
        m_page = nullptr;
    }
    // Sized with the page in place; the page shows once there is an answer.
    Layout();
    Fit();
    SetMinSize(GetSize());
    if (m_page)
        m_page->Hide();
    if (wxWindow* frame = FindWindow(kIdcPageFrame))
        frame->Hide();
    std::string bytes;
    // Without the template resource, the template is just the placeholder, and the page shows the
    // message alone.
    m_template = platform::ResourceLibrary::Current().LoadResource("TEXT", kTemplateText, bytes)
                     ? wxString::FromUTF8(bytes)
                     : wxString("%s");
    Bind(wxEVT_BUTTON, &CCheckForUpdatesDlg::OnClose, this, wxID_CANCEL);
    // The close box cancels the check and ends the modal loop directly, without OnClose's modeless
    // branch.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        m_check->Cancel();
        EndModal(wxID_CANCEL);
    });
    // F1 and the Help button open the dialog's page.
    GiveDialogHelp(this, kHelpContext);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ShowHelpContext(this, kHelpContext); }, wxID_HELP);
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

CCheckForUpdatesDlg::~CCheckForUpdatesDlg()
{
    // Stops the download before the windows it reports to go.
    m_check.reset();
}

CUpdateInfo& CCheckForUpdatesDlg::GetCheck()
{
    return *m_check;
}

int CCheckForUpdatesDlg::DoModal()
{
    StartCheck();
    CentreOnParent();
    return ShowModal();
}

void CCheckForUpdatesDlg::StartCheck()
{
    // The byte counter restarts so that a new check's progress does not add to an earlier one.
    m_received = 0;
    m_check->StartCheck();
}

void CCheckForUpdatesDlg::OnClose(wxCommandEvent&)
{
    m_check->Cancel();
    // When the dialog is shown modeless, Cancel only hides it.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void CCheckForUpdatesDlg::ShowIcon(unsigned id)
{
    m_iconId = id;
    if (auto* icon = dynamic_cast<wxStaticBitmap*>(FindWindow(kIdcIcon))) {
        wxBitmap bitmap = ui::LoadBitmapResource("ICON", id);
        // If the icon fails to load, the previous bitmap stays, while m_iconId already holds the
        // new id.
        if (bitmap.IsOk())
            icon->SetBitmap(bitmap);
    }
}

void CCheckForUpdatesDlg::SetStatus(const wxString& text)
{
    if (auto* status = dynamic_cast<wxStaticText*>(FindWindow(kIdcStatus))) {
        status->SetLabel(text);
        Layout();
    }
}

void CCheckForUpdatesDlg::ShowPage(const std::wstring& message)
{
    // The template's one "%s" takes the message; nothing else of it is read.
    m_pageText = m_template;
    m_pageText.Replace("%s", wxString(message), false);
    if (m_page) {
        m_page->SetHtmlText(m_pageText);
        m_page->Show();
    }
    if (wxWindow* frame = FindWindow(kIdcPageFrame))
        frame->Show();
    Layout();
}

void CCheckForUpdatesDlg::OnStart()
{
    SetStatus(ui::ResourceString(ids::kStrUpdateAsking));
    ShowIcon(kIconAsking);
}

void CCheckForUpdatesDlg::OnProgress(size_t bytes)
{
    // Chunk sizes add up from the start of the check: chunks of 1000 and 500 bytes read as 1500
    // bytes.
    m_received += bytes;
    SetStatus(
        wxString::Format("%s (%d bytes)", ui::ResourceString(ids::kStrUpdateReceiving), static_cast<int>(m_received)));
}

void CCheckForUpdatesDlg::OnFailed()
{
    SetStatus(ui::ResourceString(ids::kStrUpdateFailed));
    // The failure text is escaped before it becomes page HTML, so any angle brackets in it show as
    // text.
    ShowPage(Escaped(LoadResourceText(ids::kStrUpdateFailedPage)));
    ShowIcon(kIconFailed);
}

void CCheckForUpdatesDlg::OnResult(bool newer)
{
    SetStatus(ui::ResourceString(ids::kStrUpdateAnswered));
    const UpdateReply& reply = m_check->GetReply();
    std::wstring message;
    // A newer build shows the reply's text, build number and date; otherwise the running version
    // and the newest-build sentence are joined by a space.
    if (newer) {
        // The server's words are text on the page, never markup or links.
        message = FormatResourceText(ids::kStrUpdateNewerPage, {Escaped(reply.text), std::to_wstring(reply.build),
                                                                Escaped(FormatReplyDate(reply))});
        ShowIcon(kIconNewer);
    } else {
        message = FormatResourceText(ids::kStrRunningVersion, {Utf8ToWideString(GetVersionText())}) + L" " +
                  LoadResourceText(ids::kStrNewestBuild);
        ShowIcon(kIconNotNewer);
    }
    ShowPage(message);
}
