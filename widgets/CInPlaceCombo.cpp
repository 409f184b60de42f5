/*
 * A read-only combo box that reports its final choice once the focus leaves it for somewhere other
 * than its own drop-down list. It then hides itself and sends its parent's parent an event of the
 * type given at construction, handled before OnKillFocus returns.
 */
#include "widgets/CInPlaceCombo.h"

CInPlaceCombo::CInPlaceCombo(wxEventType notification) : m_notification(notification) {}

bool CInPlaceCombo::Create(wxWindow* parent, wxWindowID id, const wxRect& rect, const wxArrayString& choices,
                           const wxString& selected)
{
    if (!wxComboBox::Create(parent, id, wxString(), rect.GetPosition(), rect.GetSize(), choices,
                            wxCB_DROPDOWN | wxCB_READONLY))
        return false;
    // An empty selected string skips the search; FindString with true matches case-sensitively.
    const int index = selected.empty() ? wxNOT_FOUND : FindString(selected, true);
    if (index != wxNOT_FOUND)
        SetSelection(index);
    Bind(wxEVT_KILL_FOCUS, &CInPlaceCombo::OnKillFocus, this);
    // The open and close events track the drop-down so that OnKillFocus can ignore the focus
    // moving into it.
    Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& event) {
        m_listOpen = true;
        event.Skip();
    });
    Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent& event) {
        m_listOpen = false;
        event.Skip();
    });
    SetFocus();
    return true;
}

void CInPlaceCombo::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (m_listOpen)
        return;
    Hide();
    const int index = GetSelection();
    m_selectedText = index == wxNOT_FOUND ? wxString() : GetString(static_cast<unsigned>(index));
    // Without a parent's parent the text is still recorded but no event is sent.
    wxWindow* owner = GetParent() ? GetParent()->GetParent() : nullptr;
    if (!owner)
        return;
    wxCommandEvent notice(m_notification, GetId());
    notice.SetEventObject(this);
    notice.SetString(m_selectedText);
    // ProcessEvent handles the notice at once, so the owner reads the choice before this handler
    // returns.
    owner->GetEventHandler()->ProcessEvent(notice);
}
