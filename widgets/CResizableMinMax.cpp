#include "widgets/CResizableMinMax.h"

#include <wx/toplevel.h>
#include <wx/window.h>

void CResizableMinMax::SetMinimumTrackSize(const wxSize& size)
{
    m_minTrackSize = size;
    m_minTrack = true;
    ApplyTrackLimits();
}

void CResizableMinMax::ClearMinimumTrackSize()
{
    m_minTrack = false;
    ApplyTrackLimits();
}

void CResizableMinMax::SetMaximumTrackSize(const wxSize& size)
{
    m_maxTrackSize = size;
    m_maxTrack = true;
    ApplyTrackLimits();
}

void CResizableMinMax::ClearMaximumTrackSize()
{
    m_maxTrack = false;
    ApplyTrackLimits();
}

void CResizableMinMax::SetMaximizedArea(const wxRect& area)
{
    m_maximizedRect = area;
    m_maximizedArea = true;
}

void CResizableMinMax::ClearMaximizedArea()
{
    m_maximizedArea = false;
    m_keptOnArea = false;
}

void CResizableMinMax::EnableTrackLimits()
{
    if (!m_enabled) {
        GetLayoutWindow()->Bind(wxEVT_MAXIMIZE, [this](wxMaximizeEvent& event) {
            event.Skip();
            OnMaximize();
        });
        GetLayoutWindow()->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            event.Skip();
            OnFramed();
        });
    }
    m_enabled = true;
    ApplyTrackLimits();
}

void CResizableMinMax::OnMaximize()
{
    auto* frame = wxDynamicCast(GetLayoutWindow(), wxTopLevelWindow);
    if (!m_maximizedArea || !frame || !frame->IsMaximized())
        return;
    // A maximized window cannot be given a frame of our own: it is restored,
    // and laid on the area once the manager has framed it as a normal window
    // again (a maximized frame has other borders).
    m_layOnMaximizedArea = true;
    m_keptOnArea = false;
    frame->Maximize(false);
}

void CResizableMinMax::OnFramed()
{
    auto* frame = wxDynamicCast(GetLayoutWindow(), wxTopLevelWindow);
    if (!m_maximizedArea || !frame || frame->IsMaximized())
        return;
    const wxSize borders = frame->GetSize() - frame->GetClientSize();
    if (m_layOnMaximizedArea) {
        m_layOnMaximizedArea = false;
        m_keptOnArea = true;
    } else if (!m_keptOnArea || borders == m_laidBorders) {
        return;
    }
    // The manager may say the window is restored before it gives it a normal
    // window's borders again: the frame, laid with the borders it had, would
    // grow by their difference. Laid again with each new set of borders, it
    // ends on the area.
    m_laidBorders = borders;
    frame->CallAfter([frame, area = m_maximizedRect] { frame->SetSize(area); });
}

void CResizableMinMax::ApplyTrackLimits()
{
    if (!m_enabled)
        return;
    GetLayoutWindow()->SetSizeHints(m_minTrack ? m_minTrackSize : wxDefaultSize,
                                    m_maxTrack ? m_maxTrackSize : wxDefaultSize);
}
