/*
 * Builds the notice from its resource or, failing that, a bordered dialog with one text, then
 * keeps it open until SetMayClose allows closing. Showing centres it over the parent, and mouse
 * handlers on the dialog and its text move it by any point pressed, with the press's offset kept
 * in m_dragOffset across the drag.
 */
#include "dialogs/sheets/CWaitDlg.h"

#include <wx/stattext.h>

#include "shellwidgets/UiResources.h"

namespace {
constexpr unsigned kDialog = 244;
constexpr int kTextId = 1113;
constexpr int kTextWidth = 260;
} // namespace

CWaitDlg::CWaitDlg(wxWindow* owner, const std::wstring& text) : m_owner(owner), m_text(text) {}

bool CWaitDlg::Create()
{
    if (!ui::LoadDialogResource(this, m_owner, kDialog)) {
        if (!wxDialog::Create(m_owner, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_RAISED))
            return false;
        // Given the resource's text id so that the lookup below finds it either way.
        new wxStaticText(this, kTextId, wxString());
    }
    m_textControl = dynamic_cast<wxStaticText*>(FindWindow(kTextId));
    if (m_textControl) {
        m_textControl->SetLabel(wxString(m_text));
        m_textControl->Wrap(kTextWidth);
    }
    // Escape reaches no button; closing waits for the owner.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CLOSE_WINDOW, &CWaitDlg::OnClose, this);
    Bind(wxEVT_SHOW, &CWaitDlg::OnShow, this);
    // Swallowing wxID_CANCEL keeps a Cancel button from ending the dialog.
    Bind(wxEVT_BUTTON, &CWaitDlg::OnCancel, this, wxID_CANCEL);
    BindDrag(this);
    if (m_textControl)
        BindDrag(m_textControl);
    Fit();
    return true;
}

void CWaitDlg::CentreOverOwner()
{
    wxWindow* owner = GetParent();
    if (!owner) {
        CentreOnScreen();
        return;
    }
    const wxPoint ownerOrigin = owner->ClientToScreen(wxPoint(0, 0));
    const wxSize ownerSize = owner->GetClientSize();
    const wxSize size = GetClientSize();
    const wxPoint centre(ownerOrigin.x + ownerSize.x / 2, ownerOrigin.y + ownerSize.y / 2);
    // Example: owner client area at (100, 200) sized 400 by 300, popup 200 by 100: centre (300,
    // 350), popup moved to (200, 300).
    Move(centre.x - size.x / 2, centre.y - size.y / 2);
    Refresh();
}

void CWaitDlg::OnClose(wxCloseEvent& event)
{
    if (!m_mayClose) {
        // A forced close is neither vetoed nor acted on here.
        if (event.CanVeto())
            event.Veto();
        return;
    }
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Destroy();
}

void CWaitDlg::OnShow(wxShowEvent& event)
{
    if (event.IsShown())
        CentreOverOwner();
    event.Skip();
}

void CWaitDlg::OnCancel(wxCommandEvent&) {}

// The whole popup acts as its caption: a press anywhere starts a drag.
void CWaitDlg::BindDrag(wxWindow* window)
{
    window->Bind(wxEVT_LEFT_DOWN, &CWaitDlg::OnDragStart, this);
    window->Bind(wxEVT_MOTION, &CWaitDlg::OnDragMove, this);
    window->Bind(wxEVT_LEFT_UP, &CWaitDlg::OnDragEnd, this);
    window->Bind(wxEVT_MOUSE_CAPTURE_LOST, &CWaitDlg::OnCaptureLost, this);
}

void CWaitDlg::OnDragStart(wxMouseEvent& event)
{
    auto* window = static_cast<wxWindow*>(event.GetEventObject());
    m_dragWindow = window;
    // Example: popup at (50, 60), press at screen (80, 90): offset (30, 30); dragging to screen
    // (180, 190) moves it to (150, 160).
    m_dragOffset = window->ClientToScreen(event.GetPosition()) - GetPosition();
    if (!window->HasCapture())
        window->CaptureMouse();
}

void CWaitDlg::OnDragMove(wxMouseEvent& event)
{
    auto* window = static_cast<wxWindow*>(event.GetEventObject());
    // Motion from another window, or with the button already released, moves nothing.
    if (window != m_dragWindow || !event.LeftIsDown())
        return;
    Move(window->ClientToScreen(event.GetPosition()) - m_dragOffset);
}

void CWaitDlg::OnDragEnd(wxMouseEvent&)
{
    if (m_dragWindow && m_dragWindow->HasCapture())
        m_dragWindow->ReleaseMouse();
    m_dragWindow = nullptr;
}

void CWaitDlg::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone, so only the drag state is cleared.
    m_dragWindow = nullptr;
}
