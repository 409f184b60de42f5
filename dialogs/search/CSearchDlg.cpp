/*
 * Runs the search dialog. OnInitDialog finds the controls, fills the base, filter and attribute
 * combos from recent-item lists kept under the current user, and binds the buttons and mouse
 * events. StartSearch copies the fields into a SearchRequest, records them as recent, clears the
 * rows and starts a CSearchDlgThread that shares a SearchRowSink with the dialog. OnMessage drains
 * that sink on each rows message, and on the worker's end message OnSearchEnded gives back the
 * inputs. Choosing a row or closing while a search runs only stops the worker and sets
 * m_closeWhenStopped, so the dialog ends in OnSearchEnded once the worker is gone.
 */
#include "dialogs/search/CSearchDlg.h"

#include <wx/activityindicator.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "base/Utf8.h"
#include "dialogs/export/CReportWizard.h"
#include "dialogs/search/CSearchResultList.h"
#include "dialogs/sheets/CWaitDlg.h"
#include "ids/StringIds.h"
#include "platform/ShellPorts.h"
#include "shellcore/TextFormat.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/UiResources.h"

namespace {

// Autosuggest, autoappend, up and down keys drop the list.
constexpr uint32_t kAutoCompleteOptions = 0x23;
constexpr unsigned kIconApplication = 138;
const wchar_t* const kFilterQuickComplete = L"(%s)";

// Refills only the drop-down list, with at most kSearchDropDownCount of the newest recent strings
// passed through FillDropDownTexts.
void FillCombo(wxComboBox& combo, const CRecentItemsList& recent)
{
    // The text stays what it was; only the list changes.
    const wxString text = combo.GetValue();
    std::vector<std::wstring> newest;
    recent.GetRecentStrings(newest, kSearchDropDownCount);
    const std::vector<std::wstring> texts = FillDropDownTexts(std::vector<std::wstring>(), newest);
    combo.Clear();
    for (const std::wstring& item : texts)
        combo.Append(wxString(item));
    // Clear on a combo empties its text as well; ChangeValue puts the saved text back without
    // sending a text event.
    combo.ChangeValue(text);
}

} // namespace

CSearchDlg::CSearchDlg(wxWindow* parent, SearchTarget target)
    : CResizableDialog(kIddSearch, parent), m_target(std::move(target)), m_registration(*this)
{
}

CSearchDlg::~CSearchDlg()
{
    // A worker still running (the dialog was destroyed without its close)
    // is stopped; what it still sends finds nobody and is freed.
    if (std::shared_ptr<CSearchDlgThread> worker = m_worker.lock())
        worker->Stop();
    m_registration.Reset();
    // The wait popup is a window made with new, so it goes by Destroy, not delete.
    if (m_wait)
        m_wait->Destroy();
    m_recentDNs.Unbind();
    m_recentFilters.Unbind();
    m_recentAttributes.Unbind();
}

// Returns false when any control is missing or of another class, since dynamic_cast then gives
// null; nothing after that check is set up.
bool CSearchDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    GiveDialogHelp(this, help::WindowHelpContext(kIddSearch), "SearchDialog.txt");
    m_base = dynamic_cast<wxComboBox*>(FindWindow(kIdcSearchBase));
    m_filter = dynamic_cast<wxComboBox*>(FindWindow(kIdcSearchFilter));
    m_attributes = dynamic_cast<wxComboBox*>(FindWindow(kIdcSearchAttributes));
    m_oneLevel = dynamic_cast<wxRadioButton*>(FindWindow(kIdcSearchScopeOneLevel));
    m_subtree = dynamic_cast<wxRadioButton*>(FindWindow(kIdcSearchScopeSubtree));
    m_results = dynamic_cast<CSearchResultList*>(FindWindow(kIdcSearchResults));
    m_animation = dynamic_cast<wxActivityIndicator*>(FindWindow(kIdcSearchAnimation));
    if (!m_base || !m_filter || !m_attributes || !m_oneLevel || !m_subtree || !m_results || !m_animation)
        return false;
    // The icon is optional: when the bitmap does not load, the dialog keeps its default icon.
    wxBitmap icon = ui::LoadBitmapResource("icon", kIconApplication);
    if (icon.IsOk()) {
        wxIcon big;
        big.CopyFromBitmap(icon);
        SetIcon(big);
    }

    // The fields and the separator stretch with the width, the result list with both width and
    // height, the buttons follow the bottom right corner and the animation the bottom left.
    AddAnchoredChildren({{kIdcSearchSeparator, AnchorTopLeft, AnchorTopRight},
                         {kIdcSearchBase, AnchorTopLeft, AnchorTopRight},
                         {kIdcSearchFilter, AnchorTopLeft, AnchorTopRight},
                         {kIdcSearchAttributes, AnchorTopLeft, AnchorTopRight},
                         {kIdcSearchResults, AnchorTopLeft, AnchorBottomRight},
                         {wxID_CONTEXT_HELP, AnchorBottomRight},
                         {wxID_OK, AnchorBottomRight},
                         {kIdcSearchReport, AnchorBottomRight},
                         {kIdcSearchStop, AnchorBottomRight},
                         {wxID_CANCEL, AnchorBottomRight},
                         {kIdcSearchAnimation, AnchorBottomLeft}});
    ShowSizeGrip(true);
    EnableSaveRestore(L"SearchDlg");

    // The animation shows only while a search runs: StartSearch shows it, OnSearchEnded hides it.
    m_animation->Hide();
    // Subtree is the default scope; StartSearch reads only the one-level button, so anything else
    // searches the subtree.
    m_subtree->SetValue(true);
    m_filter->ChangeValue(wxString(g_strDefaultSearchFilter));
    SetTitle(wxString(
        FormatText(ui::ResourceString(ids::kStrSearchCaption).ToStdWstring(), {m_target.host, m_target.port})));
    // Empty attribute text gives the list its columns before any search.
    SetColumnsFromText(std::wstring());
    m_base->ChangeValue(wxString(SearchBaseText(m_target.dn)));

    // Each list is opened before it is bound to its combo for autocompletion, and FillDropDowns
    // then puts its strings in the drop-downs.
    m_recentDNs.Open(platform::RegRoot::CurrentUser, RecentDNsKey());
    m_recentFilters.Open(platform::RegRoot::CurrentUser, RecentFiltersKey());
    m_recentAttributes.Open(platform::RegRoot::CurrentUser, SearchAttributesKey());
    m_recentDNs.Bind(m_base, kAutoCompleteOptions);
    m_recentFilters.Bind(m_filter, kAutoCompleteOptions, kFilterQuickComplete);
    m_recentAttributes.Bind(m_attributes, kAutoCompleteOptions);
    FillDropDowns();

    Bind(wxEVT_BUTTON, &CSearchDlg::OnSearchButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CSearchDlg::OnStopButton, this, kIdcSearchStop);
    Bind(wxEVT_BUTTON, &CSearchDlg::OnReportButton, this, kIdcSearchReport);
    Bind(wxEVT_BUTTON, &CSearchDlg::OnCancelButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CSearchDlg::OnClose, this);
    // While no search runs, leaving the attributes field or picking one of its items shows the
    // columns that text would give.
    m_attributes->Bind(wxEVT_KILL_FOCUS, &CSearchDlg::OnAttributesKillFocus, this);
    m_attributes->Bind(wxEVT_COMBOBOX, &CSearchDlg::OnAttributesSelected, this);
    m_results->Bind(wxEVT_LIST_ITEM_SELECTED, &CSearchDlg::OnItemSelected, this);
    // The clicks come to the list's item window, not to the list itself, so the handler is bound
    // there.
    m_results->GetItemArea()->Bind(wxEVT_LEFT_DOWN, &CSearchDlg::OnResultsClick, this);
    // Escape is the Close button: it stops a running search first.
    SetEscapeId(wxID_CANCEL);

    // EnableInputs(false) enables Stop when a search starts; Report is enabled only by
    // EnableInputs(true) after a search.
    FindWindow(kIdcSearchStop)->Enable(false);
    FindWindow(kIdcSearchReport)->Enable(false);
    return true;
}

void CSearchDlg::SetColumnsFromText(const std::wstring& text)
{
    // m_columns is kept because the result list reads its headers and widths from it.
    m_columns.Set(SplitAttributeNames(text));
    m_results->SetColumns(m_columns);
}

void CSearchDlg::FillDropDowns()
{
    FillCombo(*m_base, m_recentDNs);
    FillCombo(*m_filter, m_recentFilters);
    FillCombo(*m_attributes, m_recentAttributes);
}

// Stop always takes the opposite of the other inputs. At the start of a search,
// EnableInputs(false) disables OK, the combos, the scope buttons and Report and enables Stop; at
// the end, Report comes back only when HasReport.
void CSearchDlg::EnableInputs(bool enable)
{
    for (wxWindow* input :
         std::initializer_list<wxWindow*>{FindWindow(wxID_OK), m_base, m_filter, m_attributes, m_oneLevel, m_subtree})
        input->Enable(enable);
    FindWindow(kIdcSearchReport)->Enable(enable && HasReport());
    FindWindow(kIdcSearchStop)->Enable(!enable);
}

// The report is made over the rows the list shows. Owned by this dialog, not
// the main window: a modal window owned by the main window would open below
// this modal dialog, out of reach.
void CSearchDlg::OnReportButton(wxCommandEvent&)
{
    // No report while rows are still arriving or while the dialog is ending.
    if (m_searching || m_ending)
        return;
    CReportWizard wizard(ui::ResourceString(ids::kStrReportWizard), m_results, m_base->GetValue().ToStdWstring(), this,
                         CReportWizard::kFormatPage, m_target.connection);
    wizard.ShowModal();
}

void CSearchDlg::StartSearch()
{
    if (m_searching || m_ending)
        return;
    // The worker is given this request by move, so it owns its own copy of the inputs.
    SearchRequest request;
    request.baseText = m_base->GetValue().ToStdWstring();
    request.filter = m_filter->GetValue().ToStdWstring();
    request.attributeText = m_attributes->GetValue().ToStdWstring();
    request.scope = m_oneLevel->GetValue() ? SearchScope::OneLevel : SearchScope::Subtree;
    request.notPrintableText = ui::ResourceString(ids::kStrNotPrintable).ToStdWstring();

    // A disabled field loses the keys, and Escape with them: Stop holds
    // them while the search runs, the field gets them back after.
    m_focusBeforeSearch = FindFocus();
    EnableInputs(false);
    FindWindow(kIdcSearchStop)->SetFocus();
    // The texts are stored as recent before the drop-downs are refilled, so this search's texts
    // are already in the lists.
    m_recentDNs.AddString(request.baseText);
    m_recentFilters.AddString(request.filter);
    m_recentAttributes.AddString(request.attributeText);
    FillDropDowns();

    // A new search shows its errors again, whatever the last stop did.
    m_stoppedByUser = false;
    m_searching = true;
    m_animation->Show();
    m_animation->Start();
    // The columns follow the attributes searched for, whatever the focus did.
    SetColumnsFromText(request.attributeText);
    m_results->ClearRows();

    m_chosenDN = SearchBaseFromText(request.baseText);
    m_lastAttributes = AttributeNamesToRequest(request.attributeText);
    // A new sink for each search: the worker fills it, and the dialog takes its rows on each rows
    // message.
    m_sink = std::make_shared<SearchRowSink>();
    auto worker =
        std::make_shared<CSearchDlgThread>(m_target.connection, std::move(request), m_registration.Id(), m_sink);
    // Only a weak reference is kept: the dialog never keeps the worker alive, and StopSearch and
    // the destructor lock it only to stop it.
    m_worker = worker;
    // A worker that cannot start has gone by the end of this call, and its
    // end message is on its way.
    worker->CreateThread();
}

void CSearchDlg::StopSearch()
{
    // Set before the stop, so the error the stopped worker reports is not shown in a message box.
    m_stoppedByUser = true;
    // The whole dialog stays disabled until OnSearchEnded enables it again.
    Enable(false);
    if (std::shared_ptr<CSearchDlgThread> worker = m_worker.lock())
        worker->Stop();
    // A second stop reuses the popup; when it cannot be created, the stop goes on without one.
    if (!m_wait) {
        m_wait = new CWaitDlg(this, ui::ResourceString(ids::kStrSearchStopping).ToStdWstring());
        if (!m_wait->Create()) {
            m_wait->Destroy();
            m_wait = nullptr;
        }
    }
    if (m_wait) {
        m_wait->CentreOverOwner();
        m_wait->Show();
    }
}

void CSearchDlg::ChooseRow(long row)
{
    // Rows out of range, and any choice once the dialog is ending, are ignored.
    if (row < 0 || static_cast<size_t>(row) >= m_results->GetRowCount() || m_ending)
        return;
    m_chosenDN = Utf8ToWideString(std::string(m_results->GetRow(static_cast<size_t>(row)).GetDN()));
    // While searching, the dialog cannot end at once: the worker is stopped, and OnSearchEnded
    // ends with kGoToChosenDN after it is gone.
    if (m_searching) {
        m_closeWhenStopped = true;
        StopSearch();
    } else {
        EndWith(kGoToChosenDN);
    }
}

void CSearchDlg::CloseDialog()
{
    if (m_ending)
        return;
    if (m_searching) {
        m_closeWhenStopped = true;
        StopSearch();
        return;
    }
    EndWith(wxID_CANCEL);
}

void CSearchDlg::EndWith(int code)
{
    // Set before the modal loop ends, so a choice or close still queued after this does nothing.
    m_ending = true;
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

// The rows are not in the message itself: a rows message only says there are rows to take from the
// sink.
void CSearchDlg::OnMessage(platform::MessageId id, uintptr_t, intptr_t,
                           std::unique_ptr<platform::MessagePayload> payload)
{
    if (id == WM_SEARCH_ROWS) {
        // The sink is null once a search has ended, so a rows message arriving after the end adds
        // nothing.
        if (m_sink)
            m_results->AppendRows(m_sink->Take());
    } else if (id == WM_SEARCH_ERROR) {
        if (m_stoppedByUser)
            return;
        // An error without a wide-string payload shows nothing.
        if (const std::wstring* text = platform::PayloadValue<std::wstring>(payload))
            platform::ShowMessageBox(*text, platform::kMbOk | platform::kMbIconError);
    } else if (id == platform::WM_WORKER_ENDED) {
        OnSearchEnded();
    }
}

void CSearchDlg::OnSearchEnded()
{
    // Rows still waiting came before the end.
    if (m_sink)
        m_results->AppendRows(m_sink->Take());
    // Both are dropped before the inputs come back, so the next search starts on a fresh sink and
    // worker.
    m_sink.reset();
    m_worker.reset();
    m_animation->Stop();
    m_animation->Hide();
    EnableInputs(true);
    // Undoes the Enable(false) of StopSearch; a search that ends without a stop was never disabled
    // this way.
    Enable(true);
    m_searching = false;
    // The field that had the focus gets it back only if it still exists and is enabled.
    if (wxWindow* field = m_focusBeforeSearch.get(); field && field->IsEnabled())
        field->SetFocus();
    if (m_wait) {
        // The popup is allowed to close first, then destroyed.
        m_wait->SetMayClose(true);
        m_wait->Destroy();
        m_wait = nullptr;
    }
    // Set by ChooseRow or CloseDialog during the search; the dialog ends only now that the worker
    // has gone.
    if (m_closeWhenStopped)
        EndWith(kGoToChosenDN);
}

void CSearchDlg::OnSearchButton(wxCommandEvent&)
{
    StartSearch();
}

void CSearchDlg::OnStopButton(wxCommandEvent&)
{
    if (m_searching)
        StopSearch();
}

void CSearchDlg::OnCancelButton(wxCommandEvent&)
{
    CloseDialog();
}

void CSearchDlg::OnClose(wxCloseEvent& event)
{
    // The close box is vetoed so that it goes through CloseDialog, which may first have to stop
    // the search; a close that cannot be vetoed still runs CloseDialog.
    if (event.CanVeto())
        event.Veto();
    CloseDialog();
}

void CSearchDlg::OnAttributesKillFocus(wxFocusEvent& event)
{
    // Skipped so the combo still handles its own focus loss.
    event.Skip();
    if (!m_searching)
        SetColumnsFromText(m_attributes->GetValue().ToStdWstring());
}

void CSearchDlg::OnAttributesSelected(wxCommandEvent& event)
{
    event.Skip();
    // A selection of -1 carries no item and changes nothing.
    if (!m_searching && event.GetSelection() >= 0)
        SetColumnsFromText(m_attributes->GetString(static_cast<unsigned>(event.GetSelection())).ToStdWstring());
}

void CSearchDlg::OnItemSelected(wxListEvent& event)
{
    // Rows never stay selected: a click chooses, it does not mark.
    m_results->SetItemState(event.GetIndex(), 0, wxLIST_STATE_SELECTED);
}

void CSearchDlg::OnResultsClick(wxMouseEvent& event)
{
    // Skipped so the list still handles the click itself.
    event.Skip();
    const long row = m_results->LabelAt(event.GetPosition());
    if (row >= 0)
        CallAfter([this, row] { ChooseRow(row); });
}
