/*
 * Options page that lists each known confirmation with a check box and a choice of answer.
 * OnInitDialog fills the list from the confirmation table and checks the rows that already have a
 * remembered answer. It keeps each row's answer index in m_answers, keyed by the confirmation id
 * stored as the row's item data. The answer choice is refilled whenever the selection or the
 * selected row's check changes, and it is enabled only for a selected, checked row. OnApply writes
 * the answers of checked rows only.
 */
#include "dialogs/options/CConfirmationsPage.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "ids/StringIds.h"
#include "shellcore/ConfirmationTable.h"
#include "shellwidgets/UiResources.h"

CConfirmationsPage::CConfirmationsPage(wxWindow* book)
{
    CreatePage(book, IDD);
}

bool CConfirmationsPage::OnInitDialog()
{
    m_list = Control<wxListCtrl>(kIdcList);
    m_answer = Control<wxChoice>(kIdcAnswer);
    if (!m_list || !m_answer)
        return false;
    m_list->EnableCheckBoxes(true);
    // The columns share the client width less a vertical scroll bar: with 340 pixels, the title
    // column gets 200 (340 / 1.7) and the description column 140.
    const int width = m_list->GetClientSize().GetWidth() - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list);
    const int first = static_cast<int>(width / 1.7);
    m_list->AppendColumn(ui::ResourceString(ids::kStrConfirmationColumn), wxLIST_FORMAT_LEFT, first);
    m_list->AppendColumn(ui::ResourceString(ids::kStrDescriptionColumn), wxLIST_FORMAT_LEFT, width - first);

    const std::map<uint32_t, int> remembered = ReadListedAnswers();
    long row = 0;
    for (const auto& [id, entry] : GetConfirmations()) {
        m_list->InsertItem(row, wxString(entry.title));
        m_list->SetItem(row, 1, wxString(entry.description));
        m_list->SetItemData(row, static_cast<long>(id));
        auto answer = remembered.find(id);
        // A confirmation with no remembered answer starts at index 0, so checking it later
        // preselects its first answer.
        m_answers[id] = answer != remembered.end() ? answer->second : 0;
        if (answer != remembered.end())
            m_list->CheckItem(row, true);
        ++row;
    }
    FitColumns(width, first);
    RefillAnswers();

    m_list->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent& event) { OnChecked(event.GetIndex()); });
    m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent& event) { OnChecked(event.GetIndex()); });
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { RefillAnswers(); });
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { RefillAnswers(); });
    m_answer->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        // A pick made with no row selected changes nothing; otherwise the index is recorded for
        // the selected row, whether or not that row is checked.
        long selected = SelectedRow();
        if (selected >= 0)
            m_answers[RowId(selected)] = event.GetSelection();
    });
    if (wxWindow* clear = FindWindow(kIdcClear))
        clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); });
    return true;
}

// Each column is at least as wide as its longest text, and the list at
// least as wide as both: every question reads whole without scrolling
// sideways, which the desktop's hidden scroll bars would not show.
void CConfirmationsPage::FitColumns(int width, int first)
{
    constexpr int kCellMargins = 8;
    int titles = 0;
    int descriptions = 0;
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        titles = std::max(titles, m_list->GetTextExtent(m_list->GetItemText(row, 0)).x);
        descriptions = std::max(descriptions, m_list->GetTextExtent(m_list->GetItemText(row, 1)).x);
    }
    const int checkBox = wxRendererNative::Get().GetCheckBoxSize(m_list).x;
    const int titleColumn = std::max(first, titles + checkBox + 2 * kCellMargins);
    const int descriptionColumn = std::max(width - first, descriptions + 2 * kCellMargins);
    m_list->SetColumnWidth(0, titleColumn);
    m_list->SetColumnWidth(1, descriptionColumn);
    // When the fitted columns exceed the given width, the list's minimum width grows by the
    // difference: columns of 250 and 150 against 340 add 60 pixels.
    const int missing = titleColumn + descriptionColumn - width;
    if (missing > 0)
        m_list->SetMinSize(wxSize(m_list->GetSize().x + missing, m_list->GetMinSize().y));
}

uint32_t CConfirmationsPage::RowId(long row) const
{
    return static_cast<uint32_t>(m_list->GetItemData(row));
}

long CConfirmationsPage::SelectedRow() const
{
    return m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void CConfirmationsPage::RefillAnswers()
{
    m_answer->Clear();
    const long row = SelectedRow();
    if (row < 0) {
        m_answer->Disable();
        return;
    }
    const uint32_t id = RowId(row);
    auto entry = GetConfirmations().find(id);
    if (entry != GetConfirmations().end())
        for (unsigned text : ConfirmationAnswerTexts(entry->second.kind))
            m_answer->Append(wxStripMenuCodes(ui::ResourceString(text), wxStrip_Mnemonics));
    const bool checked = m_list->IsItemChecked(row);
    // An unchecked row shows no selection, and neither does a stored index past the end of this
    // kind's answers, though m_answers keeps that index.
    m_answer->SetSelection(checked && m_answers[id] < static_cast<int>(m_answer->GetCount()) ? m_answers[id]
                                                                                             : wxNOT_FOUND);
    m_answer->Enable(checked);
}

void CConfirmationsPage::OnChecked(long row)
{
    SetModified(true);
    // The answer list depends only on the selected row, so it is refilled only when that row's
    // check changed.
    if (row == SelectedRow())
        RefillAnswers();
}

void CConfirmationsPage::CheckRow(long row, bool check)
{
    // The list reports the change as a click does.
    m_list->CheckItem(row, check);
}

void CConfirmationsPage::SelectRow(long row)
{
    m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void CConfirmationsPage::ChooseAnswer(int position)
{
    m_answer->SetSelection(position);
    wxCommandEvent event(wxEVT_CHOICE, kIdcAnswer);
    event.SetInt(position);
    event.SetEventObject(m_answer);
    // Sending the choice event by hand runs the same handler as a user's pick, which stores the
    // index in m_answers.
    m_answer->ProcessWindowEvent(event);
}

void CConfirmationsPage::OnClear()
{
    // Each CheckItem raises an unchecked event for its row; m_answers keeps the answers, so
    // checking a row again before Apply brings its answer back.
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->IsItemChecked(row))
            m_list->CheckItem(row, false);
    SetModified(true);
    RefillAnswers();
}

bool CConfirmationsPage::OnApply()
{
    if (!m_list)
        return CPropertyPage::OnApply();
    // Only checked rows go into the map, each with its stored answer index.
    std::map<uint32_t, int> checked;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->IsItemChecked(row))
            checked[RowId(row)] = m_answers[RowId(row)];
    WriteListedAnswers(checked);
    return CPropertyPage::OnApply();
}
