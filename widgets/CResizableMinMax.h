#pragma once
// Minimum and maximum tracking sizes of a resizable top-level window, handed
// to the window manager once the window asks for them to apply, and the area
// a maximized window takes when it should not take the whole work area.

#include <wx/gdicmn.h>

class wxWindow;

class CResizableMinMax {
public:
    virtual ~CResizableMinMax() = default;

    void SetMinimumTrackSize(const wxSize& size);
    void ClearMinimumTrackSize();
    void SetMaximumTrackSize(const wxSize& size);
    void ClearMaximumTrackSize();
    // The window manager decides where a maximized window goes; with an area
    // set, a maximize puts the window on that area instead.
    void SetMaximizedArea(const wxRect& area);
    void ClearMaximizedArea();

    bool HasMinimumTrackSize() const { return m_minTrack; }
    const wxSize& GetMinimumTrackSize() const { return m_minTrackSize; }

protected:
    // From now on the limits are applied, now and whenever they change.
    void EnableTrackLimits();
    // Hands the limits whose flag is set to the window; the others are left
    // to the window manager.
    void ApplyTrackLimits();
    virtual wxWindow* GetLayoutWindow() = 0;

private:
    void OnMaximize();
    // Lays a window restored from a maximize on its area, and again each
    // time the manager changes its borders afterwards.
    void OnFramed();

    bool m_maxTrack = false;
    bool m_minTrack = false;
    bool m_maximizedArea = false;
    bool m_layOnMaximizedArea = false;
    bool m_keptOnArea = false;
    bool m_enabled = false;
    wxSize m_minTrackSize;
    wxSize m_maxTrackSize;
    wxRect m_maximizedRect;
    // Outer size less client size when the window was last laid on the area.
    wxSize m_laidBorders;
};
