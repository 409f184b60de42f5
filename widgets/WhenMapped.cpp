#include "widgets/WhenMapped.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <X11/Xlib.h>

namespace {
constexpr int kWindowWithdrawn = 1; // GDK_WINDOW_STATE_WITHDRAWN
}

// The toolkit's own calls are looked up in the running program: wxWidgets
// links them, but their headers are not part of the build.
namespace {
// Whether the display has mapped the toolkit's window; unknown is mapped.
bool HandleMapped(void* widget)
{
    using GetWindow = void* (*)(void*);
    using GetState = int (*)(void*);
    static const auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto getState = reinterpret_cast<GetState>(dlsym(RTLD_DEFAULT, "gdk_window_get_state"));
    if (!getWindow || !getState || !widget)
        return true;
    void* native = getWindow(widget);
    return native && !(getState(native) & kWindowWithdrawn);
}
} // namespace

bool IsMappedOnScreen(wxWindow* window)
{
    return window && window->IsShownOnScreen() && HandleMapped(window->GetHandle());
}

void PlaceOnScreen(wxWindow* window, const wxPoint& topLeft)
{
    using MoveWindow = void (*)(void*, int, int);
    static const auto moveWindow = reinterpret_cast<MoveWindow>(dlsym(RTLD_DEFAULT, "gtk_window_move"));
    if (moveWindow && window->GetHandle())
        moveWindow(window->GetHandle(), topLeft.x, topLeft.y);
    else
        window->Move(topLeft);
}

// Idle time comes once the display's events are in, so the map is seen there.
void CallWhenMapped(wxWindow* window, std::function<void()> action)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    window->Bind(wxEVT_IDLE, [window, pending](wxIdleEvent& event) {
        event.Skip();
        if (!*pending || !IsMappedOnScreen(window))
            return;
        auto run = std::move(*pending);
        *pending = nullptr;
        window->CallAfter([run] { run(); });
    });
}

namespace {
struct GdkRectangleLayout {
    int x, y, width, height;
};

// Whether the display shows the toolkit's window. The toolkit counts a window
// mapped once it asked for the map; a window manager maps it only after it
// framed and placed it, so till then the window stands unframed where it was
// made, and the manager's placing is yet to come.
bool HandleViewable(void* widget)
{
    using GetWindow = void* (*)(void*);
    using GetXid = unsigned long (*)(void*);
    static const auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto getXid = reinterpret_cast<GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    Display* display = wxGetX11Display();
    if (!getWindow || !getXid || !display || !widget)
        return HandleMapped(widget);
    void* native = getWindow(widget);
    if (!native)
        return false;
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, getXid(native), &attributes) && attributes.map_state == IsViewable;
}

// The frame's extents of the toolkit's window from the display; false while
// there is no window.
bool ReadHandleFrameExtents(void* widget, GdkRectangleLayout& frame)
{
    using GetWindow = void* (*)(void*);
    using GetFrameExtents = void (*)(void*, GdkRectangleLayout*);
    static const auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto getExtents =
        reinterpret_cast<GetFrameExtents>(dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
    if (!getWindow || !getExtents || !widget)
        return false;
    void* native = getWindow(widget);
    if (!native)
        return false;
    getExtents(native, &frame);
    return true;
}

// The frame's extents from the display; false while there is no mapped window.
bool ReadFrameExtents(wxWindow* window, GdkRectangleLayout& frame)
{
    using GetWindow = void* (*)(void*);
    using GetFrameExtents = void (*)(void*, GdkRectangleLayout*);
    static const auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto getExtents =
        reinterpret_cast<GetFrameExtents>(dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
    if (!getWindow || !getExtents || !IsMappedOnScreen(window))
        return false;
    void* native = getWindow(window->GetHandle());
    if (!native)
        return false;
    getExtents(native, &frame);
    return true;
}
} // namespace

wxRect RectOnScreen(wxWindow* window)
{
    wxRect rect = window->GetRect();
    // The toolkit may report the inside's corner, below the manager's title
    // bar, and, before it learnt the frame's borders, the inside's size; kept
    // and asked for again, the window moved down and shrank at every start.
    GdkRectangleLayout frame{};
    if (!ReadFrameExtents(window, frame))
        return rect;
    // The display learns of a size the program asked for some time later:
    // till then the toolkit's is the newer.
    return wxRect(frame.x, frame.y, std::max(frame.width, rect.width), std::max(frame.height, rect.height));
}

namespace {
// How many of a late owner's first sizes and moves a dialog follows.
constexpr int kOwnerSizesToFollow = 4;
// How long a mapped owner may still be placed by the manager.
constexpr std::chrono::milliseconds kOwnerSettling(3000);
// How long a dialog mapped before its owner follows the owner's frame.
constexpr int kOwnerFollowTickMs = 50;
constexpr int kOwnerFollowTicks = 40;

void CentreOn(wxWindow* dialog, wxWindow* owner)
{
    const wxRect around = RectOnScreen(owner);
    // Just mapped, the display may not have framed the dialog yet.
    wxSize own = RectOnScreen(dialog).GetSize();
    own.IncTo(dialog->GetSize());
    PlaceOnScreen(dialog, wxPoint(around.x + (around.width - own.x) / 2, around.y + (around.height - own.y) / 2));
}
} // namespace

namespace {
std::set<const wxWindow*>& OwnPlaces()
{
    static std::set<const wxWindow*> windows;
    return windows;
}
} // namespace

void KeepOwnPlace(wxWindow* window)
{
    if (!OwnPlaces().insert(window).second)
        return;
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == window)
            OwnPlaces().erase(window);
    });
}

void CentreOnOwnerWhenMapped(wxWindow* dialog)
{
    CallWhenMapped(dialog, [dialog] {
        if (OwnPlaces().count(dialog))
            return;
        // A dialog made without a parent is kept above the program's main window.
        wxWindow* owner = dialog->GetParent();
        if (!owner && wxTheApp) {
            owner = wxTheApp->GetTopWindow();
            if (owner && !owner->IsShown())
                owner = nullptr;
        }
        if (!owner || owner == dialog) {
            // No owner: the middle of the screen the window is on.
            const int index = wxDisplay::GetFromWindow(dialog);
            const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
            wxSize own = RectOnScreen(dialog).GetSize();
            own.IncTo(dialog->GetSize());
            PlaceOnScreen(dialog,
                          wxPoint(screen.x + (screen.width - own.x) / 2, screen.y + (screen.height - own.y) / 2));
            return;
        }
        // Under load the display may map the dialog before its owner, or
        // while the manager still frames and places the owner: the dialog
        // follows the owner's first sizes and moves, centred at each.
        const bool ownerMapped = IsMappedOnScreen(owner);
        if (ownerMapped)
            CentreOn(dialog, owner);
        wxWeakRef<wxWindow> early(dialog);
        auto changesLeft = std::make_shared<int>(kOwnerSizesToFollow);
        // A mapped owner settles soon; after that only the person moves it.
        const auto until = ownerMapped ? std::chrono::steady_clock::now() + kOwnerSettling
                                       : std::chrono::steady_clock::time_point::max();
        auto follow = [early, owner, changesLeft, until](wxEvent& event) {
            event.Skip();
            if (!early || *changesLeft <= 0 || std::chrono::steady_clock::now() > until || !IsMappedOnScreen(owner))
                return;
            --*changesLeft;
            owner->CallAfter([early, owner] {
                if (early)
                    CentreOn(early.get(), owner);
            });
        };
        owner->Bind(wxEVT_SIZE, [follow](wxSizeEvent& event) { follow(event); });
        owner->Bind(wxEVT_MOVE, [follow](wxMoveEvent& event) { follow(event); });
        // Not every step the manager takes placing a late owner is told to
        // the toolkit: a dialog mapped first also watches the owner's frame
        // for a while after the owner's map.
        if (ownerMapped)
            return;
        CallWhenMapped(owner, [early, owner] {
            auto timer = std::make_shared<wxTimer>(owner);
            auto ticks = std::make_shared<int>(0);
            auto centredOn = std::make_shared<wxRect>();
            owner->Bind(
                wxEVT_TIMER,
                [early, owner, timer, ticks, centredOn](wxTimerEvent&) {
                    const wxRect around = RectOnScreen(owner);
                    if (early && around != *centredOn) {
                        *centredOn = around;
                        CentreOn(early.get(), owner);
                    }
                    if (!early || ++*ticks >= kOwnerFollowTicks)
                        timer->Stop();
                },
                timer->GetId());
            timer->Start(kOwnerFollowTickMs);
        });
    });
}

namespace {
// How often a settling desktop box is looked at, and for how long after its map.
constexpr int kDesktopBoxTickMs = 25;
constexpr std::chrono::milliseconds kDesktopBoxSettling(3000);

// How far from where it was put a box may stand before it counts as moved:
// the manager may set a frame a pixel or two aside.
constexpr int kMovedByPerson = 4;

bool Near(const wxPoint& a, const wxPoint& b)
{
    return std::abs(a.x - b.x) <= kMovedByPerson && std::abs(a.y - b.y) <= kMovedByPerson;
}

// The middle of around for a frame of size, kept on the screen.
wxPoint CentreWithin(const wxRect& around, const wxSize& size, const wxRect& screen)
{
    wxPoint at(around.x + (around.width - size.x) / 2, around.y + (around.height - size.y) / 2);
    at.x = std::max(screen.x, std::min(at.x, screen.GetRight() + 1 - size.x));
    at.y = std::max(screen.y, std::min(at.y, screen.GetBottom() + 1 - size.y));
    return at;
}
} // namespace

CentredDesktopBox::CentredDesktopBox(wxWindow& box) : m_box(box)
{
    Start(kDesktopBoxTickMs);
}

CentredDesktopBox::~CentredDesktopBox()
{
    Stop();
}

void CentredDesktopBox::Notify()
{
    void* widget = m_box.GetHandle();
    if (std::chrono::steady_clock::now() > m_until) {
        Stop();
        return;
    }
    GdkRectangleLayout frame{};
    // Placed before the manager placed it, the box would take the manager's
    // place for the person's move and be left there.
    if (!widget || !HandleMapped(widget) || !HandleViewable(widget) || !ReadHandleFrameExtents(widget, frame))
        return;
    if (m_until == std::chrono::steady_clock::time_point::max())
        m_until = std::chrono::steady_clock::now() + kDesktopBoxSettling;

    const wxRect own(frame.x, frame.y, frame.width, frame.height);
    // A box standing neither where it was put nor where it stood before (the
    // manager not having moved it yet) was moved by the person: it stays.
    if (m_placed && !Near(own.GetPosition(), m_placedAt) && !Near(own.GetPosition(), m_placedFrom)) {
        Stop();
        return;
    }
    const int index = wxDisplay::GetFromPoint(own.GetPosition() + wxPoint(own.width / 2, own.height / 2));
    const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    // Kept above the program's main window when made without a parent.
    wxWindow* owner = m_box.GetParent();
    if (!owner && wxTheApp)
        owner = wxTheApp->GetTopWindow();
    const wxRect around = owner && owner != &m_box && IsMappedOnScreen(owner) ? RectOnScreen(owner) : screen;
    if (own.GetSize() == m_centredSize && around == m_centredOn)
        return;
    m_centredSize = own.GetSize();
    m_centredOn = around;
    m_placed = true;
    m_placedFrom = own.GetPosition();
    m_placedAt = CentreWithin(around, own.GetSize(), screen);
    PlaceOnScreen(&m_box, m_placedAt);
}
