#include "widgets/HelpPopup.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/stattext.h>

namespace help {

HelpPopup::HelpPopup(wxWindow* parent, const wxString& text, int maxWidth, HelpPopup** self)
    : wxPopupWindow(parent, wxBORDER_NONE), m_self(self)
{
    // Whatever the desktop's tooltip colours.
    const wxColour background(0xFF, 0xFF, 0xEF);
    SetBackgroundColour(background);
    // The text as it stands: an '&' is not a mnemonic here.
    m_text = new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(text));
    m_text->SetFont(wxFont(wxFontInfo(kPointSize).FaceName("Arial")));
    m_text->SetBackgroundColour(background);
    m_text->SetForegroundColour(*wxBLACK);
    m_text->Wrap(maxWidth - 2 * kMarginX);
    m_text->SetPosition(wxPoint(kMarginX, kMarginY));
    m_text->SetSize(m_text->GetBestSize());
    SetClientSize(m_text->GetSize() + wxSize(2 * kMarginX, 2 * kMarginY));
    // A thin dark frame: the toolkit draws none around a popup.
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        dc.SetPen(wxPen(wxColour(0x40, 0x40, 0x40)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    });
}

HelpPopup::~HelpPopup()
{
    StopFiltering();
    ForgetSelf();
}

void HelpPopup::ShowAt(const wxPoint& point)
{
    Position(point, wxSize(0, 0));
    Show();
    if (!m_filtering) {
        wxEvtHandler::AddFilter(this);
        m_filtering = true;
    }
}

void HelpPopup::Close()
{
    ForgetSelf();
    StopFiltering();
    if (m_closed)
        return;
    m_closed = true;
    Hide();
    // Not now: this may run inside an event of the popup itself.
    wxTheApp->ScheduleForDestruction(this);
}

bool HelpPopup::IsOnPopup(const wxEvent& event) const
{
    const auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    return window && (window == this || window->GetParent() == this);
}

int HelpPopup::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) {
        const bool escape = static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE;
        Close();
        // Escape was meant for the popup; any other key for where it was typed.
        return escape ? Event_Processed : Event_Skip;
    }
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) {
        const bool onPopup = IsOnPopup(event);
        Close();
        return onPopup ? Event_Processed : Event_Skip;
    }
    if (type == wxEVT_ACTIVATE_APP && !static_cast<wxActivateEvent&>(event).GetActive())
        Close();
    return Event_Skip;
}

void HelpPopup::StopFiltering()
{
    if (!m_filtering)
        return;
    m_filtering = false;
    wxEvtHandler::RemoveFilter(this);
}

void HelpPopup::ForgetSelf()
{
    if (m_self && *m_self == this)
        *m_self = nullptr;
    m_self = nullptr;
}

} // namespace help
