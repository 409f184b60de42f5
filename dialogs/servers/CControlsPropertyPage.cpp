/*
 * Shows an LDAP control list, handed in with SetControls before the page is set up, as a
 * three-column list with check boxes, changes that list in place through the control editor, and
 * on Apply hands it to the profile's server or client controls. OnInitDialog either fills the rows
 * at once or, for a server-controls page whose list is empty, starts a root-DSE fetch and disables
 * the controls until the fetcher's end message reaches OnMessage. Rows mirror the controls by
 * index, so each insert, removal and redraw works on the same index in both. The check boxes reach
 * the controls' enabled flags only in OnApply.
 */
#include "dialogs/servers/CControlsPropertyPage.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "base/LogStream.h"
#include "base/Utf8.h"
#include "dialogcore/servers/CRootDSEFetchThread.h"
#include "dialogcore/servers/ControlListEdit.h"
#include "dialogs/servers/CControlEditorDlg.h"
#include "ids/StringIds.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"
#include "shellwidgets/UiResources.h"

using arbldap::LDAPControl;
using arbldap::LDAPControlList;

namespace {

// The mnemonic of a button text has no place in a list cell.
wxString CellText(unsigned id)
{
    return wxStripMenuCodes(ui::ResourceString(id));
}

// Only the first occurrence is replaced, and a missing marker returns the text unchanged; for
// example ("a %d b %d", "%d", "3") gives "a 3 b %d".
std::wstring ReplaceFirst(std::wstring text, const std::wstring& marker, const std::wstring& by)
{
    const size_t at = text.find(marker);
    if (at != std::wstring::npos)
        text.replace(at, marker.size(), by);
    return text;
}
} // namespace

CControlsPropertyPage::CControlsPropertyPage(bool serverControls, CServerProfile* profile)
    : m_serverControls(serverControls), m_profile(profile)
{
}

CControlsPropertyPage::~CControlsPropertyPage()
{
    // Resets the registration made in OnInitDialog, whose id is where the root-DSE fetcher posts
    // its messages.
    m_registration.Reset();
}

bool CControlsPropertyPage::Create(wxWindow* book)
{
    return CreatePage(book, IDD);
}

bool CControlsPropertyPage::OnInitDialog()
{
    // A null result means the page was not built from the resource, and a fallback with the same
    // ids is built instead, so all the binding below works either way.
    m_list = dynamic_cast<wxListCtrl*>(FindWindow(kIdcList));
    if (!m_list) {
        // Without the resource library: the list and its buttons, plainly.
        auto* column = new wxBoxSizer(wxVERTICAL);
        // The explicit size gives the column widths below something to work from before any sizer
        // layout has run.
        m_list = new wxListCtrl(this, kIdcList, wxDefaultPosition, wxSize(440, 220), wxLC_REPORT);
        column->Add(m_list, 1, wxALL | wxEXPAND, 8);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxButton(this, kIdcAdd, "Add..."));
        row->Add(new wxButton(this, kIdcEdit, "Edit..."));
        row->Add(new wxButton(this, kIdcRemove, "Remove"));
        column->Add(row, 0, wxALL, 8);
        SetSizer(column);
    }
    // Binding by id reaches the buttons whether they came from the resource or from the fallback.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, kIdcAdd);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEdit(); }, kIdcEdit);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, kIdcRemove);
    // Checking or unchecking only marks the page modified; the flags are copied into the controls
    // in OnApply.
    m_list->Bind(wxEVT_LIST_ITEM_CHECKED, &CControlsPropertyPage::OnCheckChanged, this);
    m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, &CControlsPropertyPage::OnCheckChanged, this);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnEdit(); });
    // This has to come before the fetch below, because StartControlsFetch passes GetReceiverId to
    // the fetcher.
    m_registration = platform::ReceiverRegistration(*this);

    // Check boxes must be on before rows exist, since InsertRow sets each row's check state.
    m_list->EnableCheckBoxes(true);
    // For a 440-pixel list the three columns get 242, 132 and 66 pixels.
    const int width = std::max(m_list->GetClientSize().GetWidth(), m_list->GetMinSize().GetWidth());
    m_list->InsertColumn(0, "OID", wxLIST_FORMAT_LEFT, static_cast<int>(width * 0.55));
    m_list->InsertColumn(1, ui::ResourceString(ids::kStrControlValueColumn), wxLIST_FORMAT_LEFT,
                         static_cast<int>(width * 0.30));
    m_list->InsertColumn(2, ui::ResourceString(ids::kStrCriticalColumn), wxLIST_FORMAT_LEFT,
                         static_cast<int>(width * 0.15));
    // If the fetch cannot start, the controls stay enabled and the list stays empty; with no list
    // set at all, FillRows just clears the rows.
    if (m_serverControls && m_controls && m_controls->IsEmpty()) {
        // The buttons come back when the fetch has ended.
        if (StartControlsFetch())
            EnableControls(false);
    } else {
        FillRows();
    }
    return true;
}

bool CControlsPropertyPage::StartControlsFetch()
{
    if (!m_profile)
        return false;
    // The fetcher gets the host, the port, a pointer to the profile's own options and this page's
    // receiver id.
    auto fetcher = std::make_shared<CRootDSEFetchThread>(m_profile->GetHostName(), m_profile->GetPort(),
                                                         &m_profile->GetOptions(), GetReceiverId());
    fetcher->SetOption(CRootDSEFetchThread::kSupportedControls, true);
    // Stays true until the fetcher's end message arrives.
    m_fetching = fetcher->CreateThread();
    return m_fetching;
}

void CControlsPropertyPage::EnableControls(bool enable)
{
    // The ids are cast so the braced list has a single element type; ids with no window are
    // skipped.
    for (int id : {static_cast<int>(kIdcList), static_cast<int>(kIdcAdd), static_cast<int>(kIdcEdit),
                   static_cast<int>(kIdcRemove)})
        if (wxWindow* w = FindWindow(id))
            w->Enable(enable);
}

void CControlsPropertyPage::FillRows()
{
    // Clearing first lets this run again after a fetch without doubling the rows.
    m_list->DeleteAllItems();
    if (!m_controls)
        return;
    for (size_t i = 0; i < m_controls->GetCount(); ++i)
        InsertRow(i);
}

// Rows and controls stay in the same order: row i shows control i.
void CControlsPropertyPage::InsertRow(size_t index)
{
    // The row index returned is used from here on; the precondition is that index is within the
    // control list.
    const long row = m_list->InsertItem(static_cast<long>(index), wxString());
    UpdateRow(static_cast<size_t>(row));
    m_list->CheckItem(row, m_controls->GetAt(index).IsEnabled());
}

void CControlsPropertyPage::UpdateRow(size_t index)
{
    const LDAPControl& control = m_controls->GetAt(index);
    const long row = static_cast<long>(index);
    m_list->SetItem(row, 0, wxString(Utf8ToWideString(control.GetOID())));
    // The cell holds only a preview of the value, not the value itself.
    m_list->SetItem(row, 1, wxString(dialogcore::ControlValuePreview(control.GetValue())));
    m_list->SetItem(row, 2, CellText(control.IsCritical() ? ids::kStrYes : ids::kStrNo));
}

void CControlsPropertyPage::OnAdd()
{
    if (!m_controls)
        return;
    // The slot starts empty, and the editor fills it only when a control was made, so an empty
    // slot after the dialog means nothing is added.
    std::unique_ptr<LDAPControl> slot;
    CControlEditorDlg editor(slot, this);
    editor.DoModal();
    if (!slot)
        return;
    // MergeControl reports either a new control and its index, or the index of an existing control
    // it merged into.
    const dialogcore::MergeResult merged = dialogcore::MergeControl(*m_controls, *slot);
    if (merged.added) {
        InsertRow(merged.index);
    } else {
        UpdateRow(merged.index);
        // Apply takes the enabled flags from the boxes: left as it was, the
        // box would undo the flag the new control brought.
        m_list->CheckItem(static_cast<long>(merged.index), m_controls->GetAt(merged.index).IsEnabled());
    }
    SetModified();
}

void CControlsPropertyPage::OnEdit()
{
    // Only the first selected row is edited.
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || !m_controls || static_cast<size_t>(row) >= m_controls->GetCount())
        return;
    LDAPControl& control = m_controls->GetAt(static_cast<size_t>(row));
    // The editor works on a copy, so a cancelled dialog leaves the control as it was.
    auto slot = std::make_unique<LDAPControl>(control);
    CControlEditorDlg editor(slot, this);
    if (editor.DoModal() == wxID_OK)
        control = *slot;
    // The row is redrawn and the page marked modified even when the dialog was cancelled.
    UpdateRow(static_cast<size_t>(row));
    SetModified();
}

void CControlsPropertyPage::OnRemove()
{
    const int count = m_list->GetSelectedItemCount();
    if (count <= 0 || !m_controls)
        return;
    const std::wstring question =
        ReplaceFirst(LoadResourceText(ids::kStrRemoveControlsQuestion), L"%d", std::to_wstring(count));
    // Any answer other than Yes leaves the list untouched.
    if (platform::ShowMessageBox(question, platform::kMbYesNo | platform::kMbIconQuestion) != platform::kIdYes)
        return;
    // Walking from the last row back keeps the indexes still to be visited valid: with rows 1 and
    // 3 selected, removing 3 first leaves row 1 pointing at the same control.
    for (long row = m_list->GetItemCount() - 1; row >= 0; --row) {
        if (!(m_list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
            continue;
        // Control and row go at the same index so row i keeps showing control i.
        m_controls->RemoveAt(static_cast<size_t>(row));
        m_list->DeleteItem(row);
    }
    SetModified();
}

void CControlsPropertyPage::OnCheckChanged(wxListEvent& event)
{
    SetModified();
    // Skip lets the list control handle the check event as well.
    event.Skip();
}

bool CControlsPropertyPage::OnApply()
{
    if (m_controls && m_profile) {
        // The loop stops at whichever count is smaller, copying each row's check state to the
        // control's enabled flag.
        for (long row = 0; row < m_list->GetItemCount() && static_cast<size_t>(row) < m_controls->GetCount(); ++row)
            m_controls->GetAt(static_cast<size_t>(row)).SetEnabled(m_list->IsItemChecked(row));
        if (m_serverControls)
            m_profile->GetOptions().SetServerControls(m_controls);
        else
            m_profile->GetOptions().SetClientControls(m_controls);
    }
    return CPropertyPage::OnApply();
}

void CControlsPropertyPage::OnMessage(platform::MessageId id, uintptr_t wParam, intptr_t,
                                      std::unique_ptr<platform::MessagePayload> payload)
{
    switch (id) {
    case platform::WM_ROOTDSE_CONTROLS:
        // The fetched list is assigned into the page's list, then every row is rebuilt from it.
        if (LDAPControlList* received = platform::PayloadValue<LDAPControlList>(payload)) {
            if (m_controls)
                *m_controls = *received;
            FillRows();
        }
        break;
    case platform::WM_ROOTDSE_ERROR: {
        const std::wstring* text = platform::PayloadValue<std::wstring>(payload);
        // The number first: the error text may hold a "%d" of its own.
        std::wstring line = ReplaceFirst(LoadResourceText(ids::kStrControlsFetchFailed), L"%d",
                                         std::to_wstring(static_cast<long>(static_cast<intptr_t>(wParam))));
        // A message without text puts an empty string in place of "%s".
        LogLine(ReplaceFirst(line, L"%s", text ? *text : std::wstring()));
        break;
    }
    case platform::WM_ROOTDSE_ENDED:
        // The end message comes after the controls or the error, and it is what gives the buttons
        // back.
        m_fetching = false;
        EnableControls(true);
        SetModified(); // so that Apply stores what was fetched
        break;
    default: break;
    }
}
