#pragma once
// Helpers of the window tests: running the toolkit's loop for a while, and
// screenshots into the test's output folder.

#include <functional>
#include <string>

#include <wx/gdicmn.h>
#include <wx/image.h>

class wxDialog;
class wxTextCtrl;
class wxWindow;

namespace uitest {

// Runs the event loop until done() holds or the time is up; done()'s last value.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// Runs the event loop for a while.
void RunFor(int ms);
// Waits until the display server has done all that was asked of it so far,
// then lets the toolkit read its answers (a window's map, say).
void SyncWithDisplay();
// Whether the window is on the display, as the toolkit below tells it: the
// shown flag may say so of a window hidden before the display answered its
// showing.
bool IsMapped(const wxWindow& window);
// Whether every tab of the book shows its label, none scrolled out of
// sight behind the book's arrows (as the toolkit below lays them out).
bool AllTabsShown(wxWindow& book);
// True once a window manager has taken the display (it names itself on the
// root window).
bool WindowManagerRuns();
// Waits, events going on, until a window manager runs (the display's first
// tests start beside it); false when none came within 20 seconds.
bool WindowManagerComesUp();
// The title of the window the window manager calls active, whichever
// process owns it; empty when it names none.
std::string ActiveWindowTitle();

// Who holds the pointer now, for a test whose press never arrived: the
// buttons and modifiers the display has down, whether another connection
// can grab the pointer, and the window under it.
std::string PointerState();

// A left click at that point of the screen through a display connection of
// its own, which the toolkit's own requests cannot hold back; false when
// the display has no input test extension.
bool ClickThroughOwnConnection(const wxPoint& at);

// While it lives, the button presses the toolkit's event layer receives,
// before any window has them: whether a lost press reached the program.
class PressTap {
public:
    PressTap();
    ~PressTap();
    PressTap(const PressTap&) = delete;
    PressTap& operator=(const PressTap&) = delete;
    // Each press seen: its native window and the point in it.
    std::string Seen() const;

private:
    static void OnEvent(void* event, void* data);
    std::string m_seen;
};
// The window the manager calls active, whichever process owns it, as the
// display holds it: its title, the manager's frame around it and the window
// itself, both on the screen; all empty when the manager names none.
struct ActiveWindowPlace {
    std::string title;
    wxRect frame;
    wxRect inside;
};
ActiveWindowPlace ActiveWindowOnScreen();
// Where the person sees the top-level window: the rectangle of the frame the
// window manager put around it, read from the display's own window tree.
wxRect ManagerFrameOnScreen(const wxWindow& top);
// Until the top-level window is mapped and its frame has kept still for half
// a second (the manager places a window as it maps it, the program may place
// it again after), or 10 s are up; where it stands then.
wxRect PlacedFrameOnScreen(wxWindow& top);
// The left button pressed at from (screen), the mouse moved by by in a few
// steps, and released, as a person drags.
void DragMouse(const wxPoint& from, const wxPoint& by);
// Saves the window's picture as <build>/test-output/ui/<name>.png; the path.
std::string Screenshot(wxWindow& window, const std::string& name);
// The same into <build>/test-output/<folder>/<name>.png.
std::string Screenshot(wxWindow& window, const std::string& name, const std::string& folder);
// A desktop box (a file box), which the toolkit does not draw itself, as
// the screen shows it, into <build>/test-output/<folder>/<name>.png.
std::string DesktopBoxScreenshot(wxWindow& box, const std::string& name, const std::string& folder);
// The screen's pixels in that area, whichever windows show there.
wxImage ScreenPixels(const wxRect& area);
// The bytes the display server holds for that area of the screen, read
// straight from it: a picture the program drew a moment ago, which the
// toolkit's screen copy may not give; empty when it cannot be read.
std::string DisplayBytes(const wxRect& area);
// The pixels of part of the window's client area as they are on the screen.
wxImage Pixels(wxWindow& window, const wxRect& area);
// How many of the image's pixels are dark (ink rather than background).
int DarkPixels(const wxImage& image);
// The top-level dialog of that name (an XRC dialog's is "dialog<id>") that
// is not being destroyed, shown or hidden; null when there is none.
wxDialog* FindDialog(const wxString& name);
// The text a static text control of the window shows; "(none)" without one.
wxString LabelOf(wxWindow& window, int id);
// A click on the window's button of that id, as the button sends it, once
// the button is one a person could click: the test fails (and nothing is
// clicked) when it is disabled, hidden, or, its window on the screen, covered
// by another window at its middle. Throws std::runtime_error when there is
// no such button.
void Click(wxWindow& window, int id);
// The window's text control of that id; throws std::runtime_error when
// there is none.
wxTextCtrl& TextOf(wxWindow& window, int id);

} // namespace uitest
