#include "ui/MouseDragWatch.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <wx/settings.h>
#include <wx/utils.h>

namespace {
constexpr int kPollMs = 15;
} // namespace

MouseDragWatch::MouseDragWatch(const wxPoint& start, Done done) : m_start(start), m_done(std::move(done))
{
    Start(kPollMs);
}

MouseDragWatch::~MouseDragWatch()
{
    Stop();
}

void MouseDragWatch::Notify()
{
    const wxMouseState state = wxGetMouseState();
    const wxPoint at = state.GetPosition();
    const int dx = std::max(wxSystemSettings::GetMetric(wxSYS_DRAG_X), 3);
    const int dy = std::max(wxSystemSettings::GetMetric(wxSYS_DRAG_Y), 3);
    if (std::abs(at.x - m_start.x) > dx || std::abs(at.y - m_start.y) > dy)
        m_dragged = true;
    if (state.LeftIsDown())
        return;
    Stop();
    // Done may start a new watch, never delete this one: the timer is still
    // in its own call.
    Done done = std::move(m_done);
    const bool dragged = m_dragged;
    done(at, dragged);
}
