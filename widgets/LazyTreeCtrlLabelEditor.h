#pragma once
// The label editor of LazyTreeCtrl: Return accepts, Escape cancels, leaving
// it accepts. Only the control's sources include this.

#include <wx/textctrl.h>

#include "widgets/LazyTreeCtrl.h"

namespace ui {

class LazyTreeCtrl::LabelEditor : public wxTextCtrl {
public:
    LabelEditor(LazyTreeCtrl* owner, const wxString& text, const wxRect& rect)
        : wxTextCtrl(owner, wxID_ANY, text, rect.GetPosition(), rect.GetSize(), wxTE_PROCESS_ENTER), m_owner(owner)
    {
        Bind(wxEVT_CHAR, &LabelEditor::OnChar, this);
        Bind(wxEVT_KILL_FOCUS, &LabelEditor::OnKillFocus, this);
    }

private:
    void OnChar(wxKeyEvent& event)
    {
        switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: m_owner->FinishEdit(false); return;
        case WXK_ESCAPE: m_owner->FinishEdit(true); return;
        default: event.Skip();
        }
    }

    void OnKillFocus(wxFocusEvent& event)
    {
        event.Skip();
        m_owner->FinishEdit(false);
    }

    LazyTreeCtrl* m_owner;
};

} // namespace ui
