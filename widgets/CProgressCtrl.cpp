/*
 * Draws a horizontal progress bar itself, either as one filled rectangle or as spaced blocks.
 * Range and value are clamped so that the range is at least 1 and the value lies between 0 and the
 * range. Every setter that changes state calls Refresh, and OnPaint derives the filled width from
 * value over range. Colours that are not set fall back to system colours each time they are read.
 */
#include "widgets/CProgressCtrl.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

CProgressCtrl::CProgressCtrl(wxWindow* parent, int range, bool smooth)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE),
      m_range(std::max(range, 1)),
      m_smooth(smooth)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CProgressCtrl::OnPaint, this);
}

void CProgressCtrl::SetRange(int range)
{
    m_range = std::max(range, 1);
    // Shrinking the range pulls a larger value down to the new maximum.
    m_value = std::min(m_value, m_range);
    Refresh();
}

void CProgressCtrl::SetValue(int value)
{
    // After clamping, an unchanged value skips the repaint.
    value = std::min(std::max(value, 0), m_range);
    if (value == m_value)
        return;
    m_value = value;
    Refresh();
}

void CProgressCtrl::SetBarColour(const wxColour& colour)
{
    m_bar = colour;
    Refresh();
}

void CProgressCtrl::SetBkColour(const wxColour& colour)
{
    m_background = colour;
    Refresh();
}

wxColour CProgressCtrl::GetBarColour() const
{
    // The fallback is read on every call, so it follows system colour changes.
    return m_bar.IsOk() ? m_bar : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
}

wxColour CProgressCtrl::GetBkColour() const
{
    return m_background.IsOk() ? m_background : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

wxSize CProgressCtrl::DoGetBestSize() const
{
    return FromDIP(wxSize(100, 14));
}

void CProgressCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(GetBkColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);
    // The 1-pixel frame is left out; when nothing fits inside it, only the frame is drawn.
    const wxRect inner(1, 1, size.x - 2, size.y - 2);
    if (inner.width <= 0 || inner.height <= 0)
        return;
    // The product is taken as long long so that large values cannot overflow int; width 98, value
    // 30, range 100 gives 29.
    const int filled = static_cast<int>(static_cast<long long>(inner.width) * m_value / m_range);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBarColour()));
    if (m_smooth) {
        dc.DrawRectangle(inner.x, inner.y, filled, inner.height);
        return;
    }
    // Blocks two thirds as wide as the bar is high, two pixels apart; the
    // last one drawn only as far as the value goes.
    const int block = std::max(inner.height * 2 / 3, 2);
    for (int x = 0; x < filled; x += block + 2)
        dc.DrawRectangle(inner.x + x, inner.y, std::min(block, filled - x), inner.height);
}
