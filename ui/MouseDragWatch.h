#pragma once
// Follows a drag of the left button that started at a point of the screen,
// whichever window the pointer crosses: the button's state is read from the
// display until it is let go, then done gets the point of the release and
// whether the pointer went far enough from the start to count as a drag.

#include <functional>

#include <wx/gdicmn.h>
#include <wx/timer.h>

class MouseDragWatch : public wxTimer {
public:
    using Done = std::function<void(const wxPoint& release, bool dragged)>;

    MouseDragWatch(const wxPoint& start, Done done);
    ~MouseDragWatch() override;

    bool IsWatching() const { return IsRunning(); }
    void Notify() override;

private:
    wxPoint m_start;
    Done m_done;
    bool m_dragged = false;
};
