#pragma once
// A window manager maps a top-level window some time after Show, places it
// where it likes and sizes it in steps. What must see the window as the
// person will (a kept position, a splitter's kept place, a modal dialog that
// must not end up below its owner) waits until the display has mapped it.

#include <chrono>
#include <functional>

#include <wx/gdicmn.h>
#include <wx/timer.h>

class wxPoint;
class wxRect;
class wxWindow;

// Mapped by the display, not only asked to be shown.
bool IsMappedOnScreen(wxWindow* window);

// Calls action once, from idle time, when window is mapped; at once (from
// idle time) when it already is. Nothing is called if the window goes first.
void CallWhenMapped(wxWindow* window, std::function<void()> action);

// Asks the display to put the mapped top-level window's frame at topLeft, even
// where the toolkit still believes it is there: it learns where the window
// manager put the window only some time after the map.
void PlaceOnScreen(wxWindow* window, const wxPoint& topLeft);

// The top-level window's frame as the display has it (its corner is the
// point PlaceOnScreen takes, its size the one SetSize takes); the toolkit's
// own rectangle while the window is not mapped.
wxRect RectOnScreen(wxWindow* window);

// Centres the dialog's frame on its owner's once the dialog is mapped: the
// toolkit may not yet know the size a window manager gave the owner when the
// dialog is made, so its own centring lands beside it. A dialog without a
// shown owner is centred on its screen.
void CentreOnOwnerWhenMapped(wxWindow* dialog);

// The window goes back to a place it kept: it is not centred when mapped.
void KeepOwnPlace(wxWindow* window);

// Keeps the desktop's own message box centred on its owner's frame, or on
// its screen when it has no shown owner, while the box settles. The toolkit
// shows such a box from a loop of its own, so the program's side of it never
// counts as shown, and the toolkit counts it mapped before the window manager
// has framed and placed it: the box is first centred once the display shows
// it, then again whenever its size (it may still grow, taking its picture)
// or its owner's frame changes within its first moments; once the person
// moved it, it is left alone.
class CentredDesktopBox : public wxTimer {
public:
    explicit CentredDesktopBox(wxWindow& box);
    ~CentredDesktopBox() override;
    CentredDesktopBox(const CentredDesktopBox&) = delete;
    CentredDesktopBox& operator=(const CentredDesktopBox&) = delete;

    void Notify() override;

private:
    wxWindow& m_box;
    wxSize m_centredSize;
    wxRect m_centredOn;
    // Where the box was last put, and where it stood then.
    bool m_placed = false;
    wxPoint m_placedAt;
    wxPoint m_placedFrom;
    std::chrono::steady_clock::time_point m_until = std::chrono::steady_clock::time_point::max();
};
