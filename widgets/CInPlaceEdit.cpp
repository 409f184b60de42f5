/*
 * Edits a wxListCtrl label in place: a text control laid over the cell that grows as text is
 * typed. Return, Escape, the Enter event or focus loss end the edit in Finish, which sends the
 * list a wxEVT_LIST_END_LABEL_EDIT event, hides the editor, gives the list back its focus and
 * destroys the editor later. The m_ended guard makes Finish run once, whichever path comes first.
 * Cancel and Commit only schedule Finish on the event loop.
 */
#include "widgets/CInPlaceEdit.h"

#include <algorithm>

#include <wx/dcclient.h>

CInPlaceEdit::CInPlaceEdit(long item, long subItem, const wxString& initialText, int extraWidth)
    : m_extraWidth(extraWidth), m_item(item), m_subItem(subItem), m_initialText(initialText)
{
}

bool CInPlaceEdit::Create(wxListCtrl* list, wxWindow* parent, wxWindowID id, const wxRect& rect, long style)
{
    m_list = list;
    if (!wxTextCtrl::Create(parent, id, m_initialText, rect.GetPosition(), rect.GetSize(),
                            style | wxTE_PROCESS_ENTER | wxBORDER_SIMPLE))
        return false;
    // Uses the list's font so that the measurements in AutoSize match what is shown.
    SetFont(list->GetFont());
    Bind(wxEVT_KEY_DOWN, &CInPlaceEdit::OnKeyDown, this);
    Bind(wxEVT_CHAR, &CInPlaceEdit::OnChar, this);
    Bind(wxEVT_KILL_FOCUS, &CInPlaceEdit::OnKillFocus, this);
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Finish(false); });
    SetFocus();
    AutoSize();
    SelectAll();
    return true;
}

bool CInPlaceEdit::IsMultiLine() const
{
    return (GetWindowStyleFlag() & wxTE_MULTILINE) != 0;
}

void CInPlaceEdit::Cancel()
{
    // Finish runs later from the event loop, not inside the caller.
    CallAfter([this] { Finish(true); });
}

void CInPlaceEdit::Commit()
{
    CallAfter([this] { Finish(false); });
}

void CInPlaceEdit::OnKeyDown(wxKeyEvent& event)
{
    // The editor keeps Return and Escape to itself; a multi-line editor
    // swallows Escape.
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        // A multi-line editor swallows Escape without ending the edit.
        if (!IsMultiLine())
            Finish(true);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // In a multi-line editor Return falls through to Skip, so the control gets it as a line
        // break.
        if (!IsMultiLine()) {
            Finish(false);
            return;
        }
        break;
    default: break;
    }
    event.Skip();
}

void CInPlaceEdit::OnChar(wxKeyEvent& event)
{
    event.Skip();
    // Resizes after the character has reached the text, and not at all once the edit has ended.
    CallAfter([this] {
        if (!m_ended)
            AutoSize();
    });
}

void CInPlaceEdit::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    // Passes the last recorded cancel state; once Finish has run, its guard makes this call do
    // nothing.
    Finish(m_cancelled);
}

void CInPlaceEdit::Finish(bool cancel)
{
    if (m_ended)
        return;
    m_ended = true;
    m_cancelled = cancel;
    // A list being deleted gets neither the event nor the focus.
    wxListCtrl* list = m_list && !m_list->IsBeingDeleted() ? m_list : nullptr;
    if (list) {
        wxListEvent ended(wxEVT_LIST_END_LABEL_EDIT, list->GetId());
        ended.SetEventObject(list);
        ended.m_itemIndex = m_item;
        ended.m_col = static_cast<int>(m_subItem);
        ended.m_item.m_itemId = m_item;
        ended.m_item.m_col = static_cast<int>(m_subItem);
        ended.SetEditCanceled(cancel);
        // Only a commit carries the text; a cancel sends the event flagged as cancelled.
        if (!cancel)
            ended.m_item.m_text = GetValue();
        list->GetEventHandler()->ProcessEvent(ended);
    }
    Hide();
    if (list)
        list->SetFocus();
    // Destroy is deferred so that the editor outlives the handler that called Finish.
    if (!IsBeingDeleted())
        CallAfter([this] { Destroy(); });
}

void CInPlaceEdit::AutoSize()
{
    if (!m_list)
        return;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const wxString text = GetValue();
    wxRect rect = GetRect();
    int width = rect.width;
    int height = rect.height;
    if (IsMultiLine()) {
        // Wrap width is the current width plus the extra width less 5 pixels of padding, and at
        // least 1.
        const int wrap = std::max(1, rect.width + m_extraWidth - 5);
        int lines = 1, longest = 0, lineWidth = 0;
        wxCoord w = 0, h = 0;
        dc.GetTextExtent("Wg", &w, &h);
        for (const wxString& word : wxSplit(text, ' ', '\0')) {
            wxCoord ww = 0, wh = 0;
            dc.GetTextExtent(word + " ", &ww, &wh);
            if (lineWidth > 0 && lineWidth + ww > wrap) {
                ++lines;
                lineWidth = 0;
            }
            lineWidth += ww;
            longest = std::max(longest, lineWidth);
        }
        width = std::min(wrap, longest) + 5;
        height = lines * h + 4;
    } else {
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(text, &w, &h);
        // Text width plus 5 pixels plus the border on both sides (window width minus client
        // width).
        width = w + 5 + 2 * (GetSize().x - GetClientSize().x);
    }
    const wxSize parent = GetParent()->GetClientSize();
    // Never smaller than now, and never past 2 pixels short of the parent's client edge.
    const int right = std::min(rect.x + std::max(width, rect.width), parent.x - 2);
    const int bottom = std::min(rect.y + std::max(height, rect.height), parent.y - 2);
    // A multi-line editor that reaches the parent's bottom gets a vertical scroll bar.
    if (IsMultiLine() && bottom >= parent.y - 2)
        SetWindowStyleFlag(GetWindowStyleFlag() | wxVSCROLL);
    const int newWidth = right - rect.x;
    const int newHeight = bottom - rect.y;
    // The editor only ever grows; it never shrinks as text is deleted.
    if (newWidth > rect.width || newHeight > rect.height)
        SetSize(rect.x, rect.y, std::max(newWidth, rect.width), std::max(newHeight, rect.height));
}
