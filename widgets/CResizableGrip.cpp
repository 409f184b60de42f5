/*
 * Provides the size grip: a borderless child window, created in the layout window's bottom-right
 * client corner, that paints diagonal ridges and resizes the top-level window while the left
 * button drags inside its lower-right triangle. CResizableGrip sizes the grip from the scroll-bar
 * metrics and creates it once through GetLayoutWindow. It moves the grip only in PlaceGrip, which
 * also disables it while the window is maximized. A drag records the pointer and the window
 * rectangle in screen coordinates at the press, captures the mouse, and on each move sets the size
 * from those starting values.
 */
#include "widgets/CResizableGrip.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace {

// The grip window: paints the diagonal ridges and drags the top-level
// window's bottom corner.
class CSizeGripWnd : public wxWindow {
public:
    CSizeGripWnd(wxWindow* parent, int width, int height)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(width, height), wxBORDER_NONE)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetCursor(wxCursor(wxCURSOR_SIZENWSE));
        Bind(wxEVT_PAINT, &CSizeGripWnd::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, &CSizeGripWnd::OnLeftDown, this);
        Bind(wxEVT_MOTION, &CSizeGripWnd::OnMotion, this);
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { EndDrag(); });
        // Losing the capture ends the drag without a ReleaseMouse, because the capture is already
        // gone.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = false; });
    }

    bool AcceptsFocus() const override { return false; }

private:
    // Only the triangle under the diagonal from the top-right to the
    // bottom-left corner is the grip.
    bool InTriangle(const wxPoint& p) const
    {
        const wxSize size = GetClientSize();
        // For a 14x14 grip, x 0 needs y at least 13, x 7 needs 6 and x 13 needs 0; the size.x
        // check keeps the division from being by zero.
        return size.x > 0 && p.y >= size.y - 1 - p.x * size.y / size.x;
    }

    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        const wxSize size = GetClientSize();
        // Pixels outside the ridges take the parent's background, so the grip blends into the
        // corner.
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
        const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
        // Ridges parallel to the diagonal, each a dark line under a light one.
        for (int d = 3; d + 1 < size.x && d + 1 < size.y; d += 4) {
            for (int k = 0; k < 2; ++k) {
                dc.SetPen(wxPen(k == 0 ? dark : light));
                const int o = d + k;
                dc.DrawLine(size.x - 1 - o, size.y - 1, size.x - 1, size.y - 1 - o);
            }
        }
    }

    void OnLeftDown(wxMouseEvent& event)
    {
        if (!InTriangle(event.GetPosition()))
            return;
        wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
        // Drags on a maximized window, or on a window with no top-level parent, are ignored.
        if (!top || top->IsMaximized())
            return;
        // Screen coordinates are used because the grip itself moves as the window grows, which
        // would shift client coordinates under the pointer.
        m_start = ClientToScreen(event.GetPosition());
        m_startRect = top->GetRect();
        m_dragging = true;
        CaptureMouse();
    }

    void OnMotion(wxMouseEvent& event)
    {
        // A release that was missed still stops resizing, because the button state is checked on
        // every move.
        if (!m_dragging || !event.LeftIsDown())
            return;
        wxWindow* top = wxGetTopLevelParent(this);
        const wxPoint now = ClientToScreen(event.GetPosition());
        const int dx = now.x - m_start.x, dy = now.y - m_start.y;
        // The top-left corner stays fixed; starting at 400x300, a move of (20, -10) gives 420x290.
        top->SetSize(m_startRect.x, m_startRect.y, m_startRect.width + dx, m_startRect.height + dy);
    }

    void EndDrag()
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        // The capture is released only while this window still holds it.
        if (HasCapture())
            ReleaseMouse();
    }

    bool m_dragging = false;
    wxPoint m_start;
    wxRect m_startRect;
};

} // namespace

CResizableGrip::CResizableGrip()
    : m_width(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X)), m_height(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y))
{
    // Themes without scroll-bar metrics answer -1 or a sliver.
    if (m_width < 12)
        m_width = 14;
    if (m_height < 12)
        m_height = 14;
}

bool CResizableGrip::CreateGrip()
{
    // Repeated calls keep the existing grip and still report success.
    if (m_grip)
        return true;
    // The layout window is the parent and owns the grip, which is why it is never deleted here.
    m_grip = new CSizeGripWnd(GetLayoutWindow(), m_width, m_height);
    PlaceGrip();
    ShowSizeGrip(true);
    return true;
}

void CResizableGrip::PlaceGrip()
{
    if (!m_grip)
        return;
    wxWindow* layout = GetLayoutWindow();
    const wxSize client = layout->GetClientSize();
    m_grip->SetSize(client.x - m_width, client.y - m_height, m_width, m_height);
    // Controls in the corner stay above it.
    m_grip->Lower();
    auto* top = dynamic_cast<wxTopLevelWindow*>(layout);
    // A layout window that is not top-level leaves the grip always enabled.
    m_grip->Enable(!(top && top->IsMaximized()));
}

void CResizableGrip::ShowSizeGrip(bool show)
{
    if (m_grip)
        m_grip->Show(show);
}
