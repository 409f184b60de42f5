#pragma once
// A drop-down list for choosing one value in place, over a cell of the
// editor that owns it. When it loses the focus it hides itself and tells its
// parent's parent, at once, which item was chosen: an event of the type
// given at construction whose string is the chosen item's text (empty when
// none is chosen).

#include <wx/combobox.h>
#include <wx/event.h>

class CInPlaceCombo : public wxComboBox {
public:
    explicit CInPlaceCombo(wxEventType notification);

    // A read-only list of choices over rect of parent, with the first one
    // chosen that equals selected (none when none does); takes the focus.
    bool Create(wxWindow* parent, wxWindowID id, const wxRect& rect, const wxArrayString& choices,
                const wxString& selected = wxString());

    // The text reported last.
    const wxString& GetSelectedText() const { return m_selectedText; }

private:
    void OnKillFocus(wxFocusEvent& event);

    wxEventType m_notification;
    wxString m_selectedText;
    // While its list is open the focus leaves for the list, not for good.
    bool m_listOpen = false;
};
