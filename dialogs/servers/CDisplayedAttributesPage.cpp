/*
 * Edits which attributes a profile shows, using two radio pairs, a check box and two
 * single-column, label-editable name lists. When a list is switched off, KeepRows moves its rows
 * into a kept StringList, and RestoreRows brings them back when it is switched on, so switching
 * modes loses no names before Apply. Three int fields hold the modes, and each change ends in
 * UpdateControls, which copies them into the checks and enabled states. Add inserts a placeholder
 * row and starts editing it; the end of the edit keeps or drops the row by KeepEditedLabel.
 * OnApply writes a list only when its mode is on, and an empty list otherwise.
 */
#include "dialogs/servers/CDisplayedAttributesPage.h"

#include <algorithm>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "base/Utf8.h"
#include "dialogcore/servers/AttributeNameRows.h"
#include "ids/StringIds.h"
#include "model/profiles/CServerProfile.h"
#include "platform/ResourceText.h"

namespace {
// Caps the text taken from a still-open edit control when an edit is cancelled.
constexpr size_t kMaxLabel = 255;

// Row texts come back in row order, converted to UTF-8.
std::vector<std::string> RowTexts(wxListCtrl* list)
{
    std::vector<std::string> rows;
    for (long i = 0; i < list->GetItemCount(); ++i)
        rows.push_back(WideToUtf8Text(list->GetItemText(i).ToStdWstring()));
    return rows;
}

// The rows go into the kept list (replacing what it held) and the list empties.
void KeepRows(wxListCtrl* list, StringList& kept)
{
    kept.Clear();
    for (const std::string& row : RowTexts(list))
        kept.Add(row);
    list->DeleteAllItems();
}

// The kept names come back as rows and the kept list empties.
void RestoreRows(wxListCtrl* list, StringList& kept)
{
    // Kept names are appended after any existing rows, in kept order.
    for (const std::string& name : kept)
        list->InsertItem(list->GetItemCount(), wxString(Utf8ToWideString(name)));
    kept.Clear();
}

// One helper serves both radio buttons and check boxes; an id that is neither does nothing.
void Check(wxWindow* page, int id, bool on)
{
    if (auto* radio = dynamic_cast<wxRadioButton*>(page->FindWindow(id)))
        radio->SetValue(on);
    if (auto* box = dynamic_cast<wxCheckBox*>(page->FindWindow(id)))
        box->SetValue(on);
}

void EnableAll(wxWindow* page, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        if (wxWindow* w = page->FindWindow(id))
            w->Enable(on);
}
} // namespace

// The placeholder fills each new row, and KeepEditedLabel compares the edited text against it.
CDisplayedAttributesPage::CDisplayedAttributesPage(CServerProfile* profile)
    : m_profile(profile), m_placeholder(LoadResourceText(ids::kStrAttributePlaceholder))
{
}

bool CDisplayedAttributesPage::Create(wxWindow* book)
{
    return CreatePage(book, IDD);
}

void CDisplayedAttributesPage::FindControls()
{
    m_attributeList = dynamic_cast<wxListCtrl*>(FindWindow(kIdcAttributeList));
    m_extraList = dynamic_cast<wxListCtrl*>(FindWindow(kIdcExtraList));
    if (!m_attributeList || !m_extraList) {
        // Without the resource library: the same controls, plainly.
        auto* column = new wxBoxSizer(wxVERTICAL);
        // wxRB_GROUP starts a group here and again at the operational pair, so the two pairs do
        // not exclude each other.
        column->Add(
            new wxRadioButton(this, kIdcAllAttributes, "All attributes", wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
        column->Add(new wxRadioButton(this, kIdcListedAttributes, "Only these attributes"));
        m_attributeList = new wxListCtrl(this, kIdcAttributeList, wxDefaultPosition, wxSize(300, 100),
                                         wxLC_REPORT | wxLC_NO_HEADER | wxLC_EDIT_LABELS);
        column->Add(m_attributeList, 1, wxEXPAND);
        column->Add(new wxButton(this, kIdcAddAttribute, "Add"));
        column->Add(new wxButton(this, kIdcRemoveAttribute, "Remove"));
        column->Add(new wxRadioButton(this, kIdcHideOperational, "Hide operational attributes", wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP));
        column->Add(new wxRadioButton(this, kIdcShowOperational, "Show operational attributes"));
        column->Add(new wxCheckBox(this, kIdcExtraOperational, "Also these operational attributes"));
        m_extraList = new wxListCtrl(this, kIdcExtraList, wxDefaultPosition, wxSize(300, 80),
                                     wxLC_REPORT | wxLC_NO_HEADER | wxLC_EDIT_LABELS);
        column->Add(m_extraList, 1, wxEXPAND);
        column->Add(new wxButton(this, kIdcAddExtra, "Add"));
        column->Add(new wxButton(this, kIdcRemoveExtra, "Remove"));
        SetSizer(column);
    }
    // Mode 0 means all attributes, or hidden operational attributes; mode 1 means the listed
    // attributes, or shown ones.
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetAttributeMode(0); }, kIdcAllAttributes);
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetAttributeMode(1); }, kIdcListedAttributes);
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetOperationalMode(0); }, kIdcHideOperational);
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetOperationalMode(1); }, kIdcShowOperational);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent& e) { SetExtraOperational(e.IsChecked()); }, kIdcExtraOperational);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(false); }, kIdcAddAttribute);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(false); }, kIdcRemoveAttribute);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(true); }, kIdcAddExtra);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(true); }, kIdcRemoveExtra);
    m_attributeList->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) { OnEndLabelEdit(e, false); });
    m_extraList->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) { OnEndLabelEdit(e, true); });
}

void CDisplayedAttributesPage::SetupList(wxListCtrl* list)
{
    // The column width is the wider of the client and minimum widths, less a vertical scroll bar
    // and two borders, so the single column fits without horizontal scrolling; a result of 20 or
    // less, as in an unsized list, falls back to 200.
    const int width = std::max(list->GetClientSize().GetWidth(), list->GetMinSize().GetWidth()) -
                      wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) -
                      2 * wxSystemSettings::GetMetric(wxSYS_BORDER_X, list);
    list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, width > 20 ? width : 200);
}

bool CDisplayedAttributesPage::OnInitDialog()
{
    FindControls();
    SetupList(m_attributeList);
    SetupList(m_extraList);
    // An empty attribute list is read as mode 0 (all attributes); a non-empty one is moved into
    // the rows.
    m_keptAttributes = m_profile->GetAttributes();
    m_attributeMode = m_keptAttributes.IsEmpty() ? 0 : 1;
    if (m_attributeMode == 1)
        RestoreRows(m_attributeList, m_keptAttributes);
    m_keptExtra = m_profile->GetExtraOperationalAttributes();
    m_operationalMode = m_profile->GetShowOperationalAttributes() ? 1 : 0;
    // The extra list goes to the rows only when operational attributes are shown; otherwise it
    // stays kept, and the flag is forced off.
    m_extraOperational = m_keptExtra.IsEmpty() ? 0 : 1;
    if (m_operationalMode == 1 && m_extraOperational)
        RestoreRows(m_extraList, m_keptExtra);
    if (m_operationalMode == 0)
        m_extraOperational = 0;
    UpdateControls();
    // Filling the page is not a user change, so any modified mark is cleared.
    SetModified(false);
    return true;
}

void CDisplayedAttributesPage::UpdateControls()
{
    Check(this, kIdcAllAttributes, m_attributeMode == 0);
    Check(this, kIdcListedAttributes, m_attributeMode == 1);
    EnableAll(this, {kIdcAttributeList, kIdcAddAttribute, kIdcRemoveAttribute}, m_attributeMode == 1);
    Check(this, kIdcHideOperational, m_operationalMode == 0);
    Check(this, kIdcShowOperational, m_operationalMode == 1);
    Check(this, kIdcExtraOperational, m_extraOperational != 0);
    EnableAll(this, {kIdcExtraOperational}, m_operationalMode == 1);
    EnableAll(this, {kIdcExtraList, kIdcAddExtra, kIdcRemoveExtra}, m_operationalMode == 1 && m_extraOperational);
}

void CDisplayedAttributesPage::SetAttributeMode(int mode)
{
    // Choosing the mode already in force does nothing, so the rows are not moved twice.
    if (mode == m_attributeMode)
        return;
    m_attributeMode = mode;
    if (mode == 0) {
        KeepRows(m_attributeList, m_keptAttributes);
    } else {
        RestoreRows(m_attributeList, m_keptAttributes);
        // A list switched on with no kept names gets "objectClass" so it does not start empty.
        if (m_attributeList->GetItemCount() == 0)
            m_attributeList->InsertItem(0, "objectClass");
    }
    UpdateControls();
    SetModified();
}

void CDisplayedAttributesPage::SetOperationalMode(int mode)
{
    if (mode == m_operationalMode)
        return;
    m_operationalMode = mode;
    // Hiding operational attributes also stores the extra rows and clears the check box; showing
    // them again leaves the box unchecked until the user checks it.
    if (mode == 0 && m_extraOperational) {
        KeepRows(m_extraList, m_keptExtra);
        m_extraOperational = 0;
    }
    UpdateControls();
    SetModified();
}

void CDisplayedAttributesPage::SetExtraOperational(bool on)
{
    if (on == (m_extraOperational != 0))
        return;
    m_extraOperational = on ? 1 : 0;
    if (on)
        RestoreRows(m_extraList, m_keptExtra);
    else
        KeepRows(m_extraList, m_keptExtra);
    UpdateControls();
    SetModified();
}

void CDisplayedAttributesPage::OnAdd(bool extraList)
{
    wxListCtrl* list = extraList ? m_extraList : m_attributeList;
    // The row goes at the end, and the list needs focus before EditLabel can open the editor on
    // it.
    const long row = list->InsertItem(list->GetItemCount(), wxString(m_placeholder));
    list->SetFocus();
    list->EditLabel(row);
    SetModified();
}

void CDisplayedAttributesPage::OnRemove(bool extraList)
{
    wxListCtrl* list = extraList ? m_extraList : m_attributeList;
    if (list->GetSelectedItemCount() == 0)
        return;
    // Rows are deleted from the last one back so the remaining indexes stay valid; each is
    // deselected before its deletion.
    for (long row = list->GetItemCount() - 1; row >= 0; --row)
        if (list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) {
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
            list->DeleteItem(row);
        }
    // Emptying a list switches its mode off: the attribute list falls back to all attributes, the
    // extra list to an unchecked box. KeepRows then clears the kept list, since there are no rows
    // to keep.
    if (list->GetItemCount() == 0) {
        if (extraList)
            SetExtraOperational(false);
        else
            SetAttributeMode(0);
    }
    SetModified();
}

bool CDisplayedAttributesPage::EndLabelEdit(bool extraList, long row, const wxString& text)
{
    // When KeepEditedLabel refuses the text, the row is dropped later and false tells the caller
    // to veto the edit.
    if (dialogcore::KeepEditedLabel(text.ToStdWstring(), m_placeholder))
        return true;
    wxListCtrl* list = extraList ? m_extraList : m_attributeList;
    // Not while the toolkit still finishes the edit of that row.
    CallAfter([list, row] {
        // The row count is checked again because the list may have shrunk before the deferred call
        // runs.
        if (row < list->GetItemCount())
            list->DeleteItem(row);
    });
    return false;
}

void CDisplayedAttributesPage::OnEndLabelEdit(wxListEvent& event, bool extraList)
{
    wxString text = event.GetLabel();
    // On a cancelled edit the event label is not what was typed, so the text comes from the edit
    // control, cut to kMaxLabel characters, or else from the row itself.
    if (event.IsEditCancelled()) {
        wxListCtrl* list = extraList ? m_extraList : m_attributeList;
        text = list->GetEditControl() ? list->GetEditControl()->GetValue().Left(kMaxLabel)
                                      : list->GetItemText(event.GetIndex());
    }
    if (!EndLabelEdit(extraList, event.GetIndex(), text)) {
        // The veto keeps the label from being applied to a row that is about to be deleted.
        event.Veto();
    } else if (event.IsEditCancelled()) {
        // A cancelled edit would leave the placeholder standing as a name.
        wxListCtrl* list = extraList ? m_extraList : m_attributeList;
        const long row = event.GetIndex();
        // Like the deletion, the text is set after the toolkit has finished the edit, and only if
        // the row still exists.
        CallAfter([list, row, text] {
            if (row < list->GetItemCount())
                list->SetItemText(row, text);
        });
    }
}

bool CDisplayedAttributesPage::OnApply()
{
    StringList attributes;
    // Mode 0 is stored as an empty list, which OnInitDialog reads back as mode 0.
    if (m_attributeMode == 1)
        attributes = dialogcore::AttributeNamesFromRows(RowTexts(m_attributeList));
    m_profile->SetAttributes(attributes);
    StringList extra;
    // Extra operational names are stored only when operational attributes are shown and the check
    // box is on.
    if (m_operationalMode == 1 && m_extraOperational)
        extra = dialogcore::AttributeNamesFromRows(RowTexts(m_extraList));
    m_profile->SetExtraOperationalAttributes(extra);
    m_profile->SetShowOperationalAttributes(m_operationalMode == 1 ? 1 : 0);
    return CPropertyPage::OnApply();
}
