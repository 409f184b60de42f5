/*
 * Gives window tests control of the toolkit's event loop, a view of the X display from outside the
 * toolkit, pictures of windows and the screen, and a few dialog helpers. RunUntil is the one loop
 * driver: RunFor, SyncWithDisplay, PlacedFrameOnScreen, DragMouse and the screenshots all wait
 * through it. Toolkit and XTest functions are looked up at run time with dlsym, so each helper
 * works without those headers and reports false or empty when a function is not loaded. Display
 * queries share the toolkit's own X connection. Queries that may touch other processes' windows
 * run inside IgnoredXErrors, which swaps the process-wide X error handler. PressTap replaces the
 * toolkit's event handler for its lifetime and puts the main handler back when it goes.
 */
#include "tests/support/gui/UiTestSupport.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace uitest {

// Each round handles pending events, then yields, then asks done(). A condition that already holds
// therefore returns after one pass, and done() gets at least one call even with a zero timeout.
// The 2 ms sleep keeps an idle wait from spinning.
bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        // With onlyIfNeeded set, a yield nested inside one already running returns quietly, so
        // this may be called from an event handler.
        wxTheApp->Yield(true);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void RunFor(int ms)
{
    // The condition never holds, so this runs the loop until the deadline and drops the result.
    RunUntil([] { return false; }, ms);
}

void SyncWithDisplay()
{
    // XSync blocks until the server has handled every request sent so far and keeps the events.
    // The short run then lets the toolkit read them.
    if (Display* display = wxGetX11Display())
        XSync(display, False);
    // The answers wait in the connection's queue now.
    RunFor(20);
}

bool IsMapped(const wxWindow& window)
{
    // The function comes from whatever library is loaded, so this builds without toolkit headers.
    // A missing symbol or native handle reads as not mapped.
    auto mapped = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    return mapped && window.GetHandle() && mapped(window.GetHandle()) != 0;
}

bool AllTabsShown(wxWindow& book)
{
    using Count = int (*)(void*);
    using Nth = void* (*)(void*, int);
    using Label = void* (*)(void*, void*);
    using Flag = int (*)(void*);
    const auto count = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "gtk_notebook_get_n_pages"));
    const auto nth = reinterpret_cast<Nth>(dlsym(RTLD_DEFAULT, "gtk_notebook_get_nth_page"));
    const auto label = reinterpret_cast<Label>(dlsym(RTLD_DEFAULT, "gtk_notebook_get_tab_label"));
    const auto childVisible = reinterpret_cast<Flag>(dlsym(RTLD_DEFAULT, "gtk_widget_get_child_visible"));
    const auto mapped = reinterpret_cast<Flag>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    void* notebook = book.GetHandle();
    // Any function that did not resolve, or a book without a native widget, counts as not all
    // shown.
    if (!count || !nth || !label || !childVisible || !mapped || !notebook)
        return false;
    // A tab passes only when its label widget is both child-visible and mapped. One failing label
    // ends the check with false.
    for (int i = 0; i < count(notebook); ++i) {
        void* tab = label(notebook, nth(notebook, i));
        if (!tab || !childVisible(tab) || !mapped(tab))
            return false;
    }
    return true;
}

bool WindowManagerComesUp()
{
    // Polls for up to 20 s with events going on.
    return RunUntil([] { return WindowManagerRuns(); }, 20000);
}

bool WindowManagerRuns()
{
    Display* display = wxGetX11Display();
    if (!display)
        return false;
    // With only_if_exists set, an atom no client has interned yet comes back None. That means no
    // manager has announced itself, and the atom is not created here.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads one item of any type from the root window. Presence (type not None, one item or more)
    // is the whole test; the window the item names is not checked.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    const bool found = status == Success && type != None && count > 0;
    if (data)
        XFree(data);
    return found;
}

namespace {

// A property of a window as the display holds it; empty when it has none.
std::string WindowProperty(Display* display, Window window, const char* name, Atom type)
{
    const Atom property = XInternAtom(display, name, True);
    // An atom nobody has interned cannot name a property on any window, so the result is empty at
    // once.
    if (property == None)
        return std::string();
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // The value is kept only when the server's type equals the one asked for. With format 32 each
    // item fills a long in memory, so one window id takes sizeof(long) bytes. With format 8 text,
    // count bytes are kept.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data && actual == type)
        // Items of 32 bits come as longs.
        value.assign(reinterpret_cast<const char*>(data), count * (format == 32 ? sizeof(long) : format / 8));
    if (data)
        XFree(data);
    return value;
}

} // namespace

namespace {

// The window the manager calls active; None when it names none.
Window ActiveWindow(Display* display)
{
    const std::string active = WindowProperty(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    Window window = None;
    // The first sizeof(Window) bytes are the id. A shorter or empty value gives None.
    if (active.size() >= sizeof(Window))
        std::memcpy(&window, active.data(), sizeof window);
    return window;
}

std::string TitleOf(Display* display, Window window)
{
    // UTF8_STRING is interned without only_if_exists, so it always has an atom. A window without
    // the property gives an empty title.
    return WindowProperty(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
}

// Up from a window to the root's child: the frame the window manager drew
// around it, or the window itself without a manager; where it is on the screen.
wxRect FrameAround(Display* display, Window window)
{
    // Climbs parent links until the parent is the root. The last window below the root is either
    // the manager's frame or the window itself. If the query fails, for example on a window that
    // is gone, the result is an empty rectangle.
    for (;;) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return wxRect();
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            break;
        window = parent;
    }
    XWindowAttributes attributes{};
    // A child of the root has its x and y relative to the root, which are screen coordinates.
    if (!XGetWindowAttributes(display, window, &attributes))
        return wxRect();
    return wxRect(attributes.x, attributes.y, attributes.width, attributes.height);
}

// The window's own rectangle on the screen.
wxRect InsideOnScreen(Display* display, Window window)
{
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = None;
    // The attributes' x and y are relative to the parent, usually the manager's frame. Translating
    // the window's origin to the root gives its place on the screen instead.
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return wxRect();
    return wxRect(x, y, attributes.width, attributes.height);
}

// Errors of requests on a window that may have gone meanwhile (another
// process's window that just closed) are ignored while it lives.
class IgnoredXErrors {
public:
    // The first sync sends errors of earlier requests to the previous handler. The destructor's
    // sync collects errors of requests made in scope while the ignoring handler is still set, then
    // restores the previous one. Because the handler is process-wide, nested instances must end in
    // reverse order.
    explicit IgnoredXErrors(Display* display) : m_display(display)
    {
        XSync(m_display, False);
        m_previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~IgnoredXErrors()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    IgnoredXErrors(const IgnoredXErrors&) = delete;
    IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous = nullptr;
};

} // namespace

std::string ActiveWindowTitle()
{
    Display* display = wxGetX11Display();
    if (!display)
        return std::string();
    // The active window may belong to another process and close between the two queries.
    IgnoredXErrors ignored(display);
    const Window window = ActiveWindow(display);
    return window == None ? std::string() : TitleOf(display, window);
}

std::string PointerState()
{
    Display* display = wxGetX11Display();
    if (!display)
        return "no display";
    std::ostringstream out;
    {
        IgnoredXErrors ignored(display);
        Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        // Querying the root gives the pointer's screen position, the mask of buttons and modifiers
        // down, and the root's child under the pointer.
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        out << "pointer at " << rootX << "," << rootY << ", mask 0x" << std::hex << mask << std::dec;
        // Down to the deepest window under the pointer.
        out << ", over";
        // Each step asks the current window for its child under the pointer. The walk ends when
        // there is none or the query fails. The geometry printed for each window is relative to
        // its parent.
        for (Window at = child; at != None;) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, at, &attributes);
            out << " 0x" << std::hex << at << std::dec << (attributes.c_class == InputOnly ? "(input only)" : "") << "["
                << attributes.x << "," << attributes.y << " " << attributes.width << "x" << attributes.height
                << (attributes.override_redirect ? " override" : "") << " events 0x" << std::hex
                << attributes.all_event_masks << std::dec << "]";
            const std::string title = TitleOf(display, at);
            if (!title.empty())
                out << " \"" << title << "\"";
            Window next = None;
            int wx = 0, wy = 0;
            Window ignoredRoot = None;
            unsigned int ignoredMask = 0;
            int ignoredX = 0, ignoredY = 0;
            if (!XQueryPointer(display, at, &ignoredRoot, &next, &ignoredX, &ignoredY, &wx, &wy, &ignoredMask))
                break;
            at = next;
        }
        // The toolkit's own answer for the same point, which the X walk can be compared against.
        if (wxWindow* under = wxFindWindowAtPoint(wxPoint(rootX, rootY)))
            out << ", this program's window there: " << wxString(under->GetClassInfo()->GetClassName()).utf8_string()
                << " \"" << under->GetName().utf8_string() << "\"";
        char keys[32] = {};
        // 32 bytes hold one bit per keycode, 0 to 255. Keycode 64, for example, is bit 0 of byte
        // 8.
        XQueryKeymap(display, keys);
        out << ", keys down:";
        for (int code = 0; code < 256; ++code)
            if (keys[code / 8] & (1 << (code % 8)))
                out << " " << code;
    }
    // A second connection learns whether some client holds the pointer.
    if (Display* other = XOpenDisplay(DisplayString(display))) {
        // Only a grab attempt reveals whether another client holds the pointer. A successful grab
        // is released at once so it cannot take the test's input.
        const int grab = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                                      GrabModeAsync, None, None, CurrentTime);
        out << ", grab "
            << (grab == GrabSuccess      ? "free"
                : grab == AlreadyGrabbed ? "held by a client"
                : grab == GrabFrozen     ? "frozen by a client"
                                         : "refused");
        if (grab == GrabSuccess)
            XUngrabPointer(other, CurrentTime);
        XCloseDisplay(other);
    }
    // Non-null when a widget grab is set inside this process.
    auto seatGrab = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gtk_grab_get_current"));
    out << ", this program's widget grab " << (seatGrab && seatGrab() ? "set" : "none");
    out << ", active window \"" << ActiveWindowTitle() << "\"";
    out << ", shown windows:";
    auto widgetWindow = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto xid = reinterpret_cast<unsigned long (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    auto isModal = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_window_get_modal"));
    for (wxWindow* top : wxTopLevelWindows) {
        if (!top->IsShown())
            continue;
        out << " \"" << top->GetLabel().utf8_string() << "\" ("
            << wxString(top->GetClassInfo()->GetClassName()).utf8_string();
        // The X id of each shown top-level, with its map state and size as the server sees them.
        // Errors are ignored in case the window is being torn down.
        void* gdkWindow = widgetWindow && top->GetHandle() ? widgetWindow(top->GetHandle()) : nullptr;
        if (gdkWindow && xid) {
            IgnoredXErrors ignored(display);
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, xid(gdkWindow), &attributes);
            out << " 0x" << std::hex << xid(gdkWindow) << std::dec << " "
                << (attributes.map_state == IsViewable   ? "viewable"
                    : attributes.map_state == IsUnmapped ? "unmapped"
                                                         : "unviewable")
                << " " << attributes.width << "x" << attributes.height;
        }
        if (isModal && top->GetHandle() && isModal(top->GetHandle()))
            out << " modal";
        out << ")";
    }
    return out.str();
}

bool ClickThroughOwnConnection(const wxPoint& at)
{
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned int, int, unsigned long);
    // XTest is found at run time; without it the function returns false before opening anything.
    const auto motion = reinterpret_cast<Motion>(dlsym(RTLD_DEFAULT, "XTestFakeMotionEvent"));
    const auto button = reinterpret_cast<Button>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    Display* display = wxGetX11Display();
    if (!motion || !button || !display)
        return false;
    // A new connection to the same display, so these requests are not queued behind the toolkit's.
    Display* own = XOpenDisplay(DisplayString(display));
    if (!own)
        return false;
    // Screen -1 means the pointer's current screen and the delay is 0. Syncing after each request
    // sends motion, press and release in that order before the connection closes.
    motion(own, -1, at.x, at.y, 0);
    XSync(own, False);
    button(own, 1, True, 0);
    XSync(own, False);
    button(own, 1, False, 0);
    XSync(own, False);
    XCloseDisplay(own);
    return true;
}

namespace {

using EventFunc = void (*)(void*, void*);
using SetEventHandler = void (*)(EventFunc, void*, void (*)(void*));

// The head of the toolkit's button event.
struct ButtonEventHead {
    // Only the type is read from every event. Window, send flag and coordinates are read only once
    // the type equals kButtonPressType.
    int type;
    void* window;
    signed char sendEvent;
    unsigned int time;
    double x;
    double y;
};
constexpr int kButtonPressType = 4;

void MainDoEvent(void* event, void*)
{
    // Looked up once, on the first event. Every event still goes on to the toolkit through it, and
    // the tap's destructor reinstalls it.
    static auto doEvent = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_main_do_event"));
    if (doEvent)
        doEvent(event);
}

} // namespace

PressTap::PressTap()
{
    // From here every toolkit event of the process passes through OnEvent with this tap as its
    // data. The destructor installs the main handler, not an earlier tap, so only one tap should
    // live at a time.
    if (auto set = reinterpret_cast<SetEventHandler>(dlsym(RTLD_DEFAULT, "gdk_event_handler_set")))
        set(&PressTap::OnEvent, this, nullptr);
}

PressTap::~PressTap()
{
    if (auto set = reinterpret_cast<SetEventHandler>(dlsym(RTLD_DEFAULT, "gdk_event_handler_set")))
        set(&MainDoEvent, nullptr, nullptr);
}

std::string PressTap::Seen() const
{
    return m_seen.empty() ? std::string("no press reached the toolkit") : "presses the toolkit had:" + m_seen;
}

void PressTap::OnEvent(void* event, void* data)
{
    auto* tap = static_cast<PressTap*>(data);
    const auto* head = static_cast<const ButtonEventHead*>(event);
    if (head->type == kButtonPressType) {
        static auto toplevel = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_window_get_toplevel"));
        static auto xid = reinterpret_cast<unsigned long (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
        std::ostringstream out;
        // Records the native window, the X id of its top-level, the point inside that window, and
        // whether the press was sent by a client rather than the server.
        out << " [window " << head->window << " of 0x" << std::hex
            << (toplevel && xid && head->window ? xid(toplevel(head->window)) : 0) << std::dec << " at " << head->x
            << "," << head->y << (head->sendEvent ? " sent" : "") << "]";
        tap->m_seen += out.str();
    }
    // Every event, press or not, goes on to the toolkit so the program behaves as without the tap.
    MainDoEvent(event, nullptr);
}

ActiveWindowPlace ActiveWindowOnScreen()
{
    Display* display = wxGetX11Display();
    if (!display)
        return ActiveWindowPlace();
    // The active window may be another process's and vanish mid-query.
    IgnoredXErrors ignored(display);
    const Window window = ActiveWindow(display);
    if (window == None)
        return ActiveWindowPlace();
    return ActiveWindowPlace{TitleOf(display, window), FrameAround(display, window), InsideOnScreen(display, window)};
}

wxRect ManagerFrameOnScreen(const wxWindow& top)
{
    Display* display = wxGetX11Display();
    auto widgetWindow = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto xid = reinterpret_cast<unsigned long (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    if (!display || !widgetWindow || !xid || !top.GetHandle())
        return wxRect();
    void* native = widgetWindow(top.GetHandle());
    if (!native)
        return wxRect();
    // Lets the server finish this process's earlier requests, such as a map or move, before the
    // window tree is read.
    XSync(display, False);
    return FrameAround(display, xid(native));
}

wxRect PlacedFrameOnScreen(wxWindow& top)
{
    constexpr int kTickMs = 50;
    constexpr int kStillTicks = 10;
    RunUntil([&] { return IsMapped(top); }, 10000);
    wxRect last;
    int still = 0;
    // Samples the frame every 50 ms. The count of equal non-empty samples resets whenever the
    // frame moves or is empty, so ten in a row means half a second of stillness. If time runs out,
    // the last sample is returned as it stands, even when empty.
    RunUntil(
        [&] {
            RunFor(kTickMs);
            const wxRect now = ManagerFrameOnScreen(top);
            still = now == last && !now.IsEmpty() ? still + 1 : 0;
            last = now;
            return still >= kStillTicks;
        },
        10000);
    return last;
}

// The pauses let the toolkit take the move and the press before motion follows. Nothing runs after
// the release; the caller waits if it needs to.
void DragMouse(const wxPoint& from, const wxPoint& by)
{
    constexpr int kSteps = 4;
    wxUIActionSimulator mouse;
    mouse.MouseMove(from);
    RunFor(50);
    mouse.MouseDown();
    RunFor(50);
    for (int step = 1; step <= kSteps; ++step) {
        // Integer division truncates toward zero, but the last step always lands on from + by. For
        // by = (10, -7), step 1 moves by (2, -1) and step 4 by (10, -7).
        mouse.MouseMove(from + wxPoint(by.x * step / kSteps, by.y * step / kSteps));
        RunFor(40);
    }
    mouse.MouseUp();
}

std::string Screenshot(wxWindow& window, const std::string& name)
{
    return Screenshot(window, name, "ui");
}

std::string Screenshot(wxWindow& window, const std::string& name, const std::string& folderName)
{
    const std::string folder = std::string(ARB_TEST_OUTPUT_DIR) + "/" + folderName + "/";
    // Creates missing parent folders too. ARB_TEST_OUTPUT_DIR is fixed when the file is compiled.
    wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    // Update repaints invalid regions now. The wait lets remaining paint events run before the
    // client area is copied from its origin.
    window.Update();
    RunFor(200);
    const std::string path = folder + name + ".png";
    Pixels(window, wxRect(window.GetClientSize())).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

std::string DesktopBoxScreenshot(wxWindow& box, const std::string& name, const std::string& folderName)
{
    const std::string folder = std::string(ARB_TEST_OUTPUT_DIR) + "/" + folderName + "/";
    wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    RunFor(300);
    // The desktop library draws the box itself, so the time and the sync give it a chance to reach
    // the screen.
    SyncWithDisplay();
    // The box's place on the screen, from the desktop library.
    struct Rect {
        // Four ints in the order the toolkit's frame-extents call fills them.
        int x, y, width, height;
    } frame = {0, 0, 0, 0};
    auto windowOf = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto extents = reinterpret_cast<void (*)(void*, Rect*)>(dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
    if (windowOf && extents && box.GetHandle())
        if (void* window = windowOf(box.GetHandle()))
            extents(window, &frame);
    wxRect area(frame.x, frame.y, frame.width, frame.height);
    // When the lookup failed or found no window, the whole screen is taken instead.
    if (area.IsEmpty())
        area = wxRect(wxScreenDC().GetSize());
    const std::string path = folder + name + ".png";
    ScreenPixels(area).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

wxImage ScreenPixels(const wxRect& area)
{
    wxScreenDC screen;
    wxBitmap bitmap(area.width, area.height);
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    // The bitmap is released from the memory context before it is converted to an image.
    target.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

std::string DisplayBytes(const wxRect& area)
{
    Display* display = wxGetX11Display();
    if (!display || area.IsEmpty())
        return std::string();
    XSync(display, False);
    // Read from the root window in full-colour pixmap layout. The byte count is bytes_per_line
    // times height, so any row padding is included. The byte layout is the display's own, not RGB.
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image)
        return std::string();
    std::string bytes(image->data, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height));
    XDestroyImage(image);
    return bytes;
}

wxImage Pixels(wxWindow& window, const wxRect& area)
{
    // The area is in client coordinates of the window.
    wxClientDC source(&window);
    wxBitmap bitmap(area.width, area.height);
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, area.width, area.height, &source, area.x, area.y);
    target.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

int DarkPixels(const wxImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 384)
                ++dark;
    return dark;
}

wxDialog* FindDialog(const wxString& name)
{
    // Returns the first match in the top-level list. A dialog closed but not yet destroyed is
    // passed over.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window))
            if (dialog->GetName() == name && !dialog->IsBeingDeleted())
                return dialog;
    return nullptr;
}

wxString LabelOf(wxWindow& window, int id)
{
    // A missing id and a control that is not static text both give "(none)".
    auto* text = dynamic_cast<wxStaticText*>(window.FindWindow(id));
    return text ? text->GetLabelText() : wxString("(none)");
}

void Click(wxWindow& window, int id)
{
    // FindWindow looks at the window itself and all its descendants.
    wxWindow* button = window.FindWindow(id);
    if (!button)
        throw std::runtime_error("no button " + std::to_string(id));
    const std::string name = "button " + std::to_string(id) + " \"" + button->GetLabel().utf8_string() + "\"";
    // What a person cannot click is not clicked: the test fails instead.
    if (!button->IsEnabled()) {
        ADD_FAILURE() << "a click on " << name << ", which is disabled";
        return;
    }
    if (!button->IsShownOnScreen()) {
        ADD_FAILURE() << "a click on " << name << ", which is hidden";
        return;
    }
    // No event loop runs here: a caller may have queued work for the modal
    // dialog the click opens. A window on the screen is checked for what
    // covers the button's middle.
    wxWindow* top = wxGetTopLevelParent(button);
    // The covering test runs only once the top-level is mapped. A null window at the point, for
    // instance another process's window, is reported as another window. A child of the button
    // counts as the button.
    if (top && IsMapped(*top)) {
        const wxRect area = button->GetScreenRect();
        const wxPoint centre = area.GetPosition() + wxPoint(area.width / 2, area.height / 2);
        wxWindow* under = wxFindWindowAtPoint(centre);
        if (under != button && !(under && button->IsDescendant(under))) {
            ADD_FAILURE() << "a click on " << name << ", which is covered by "
                          << (under ? "\"" + under->GetLabel().utf8_string() + "\"" : std::string("another window"));
            return;
        }
    }
    // The command event goes straight to the button's handler and is handled before this returns,
    // with no native click and no event loop needed.
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

wxTextCtrl& TextOf(wxWindow& window, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(window.FindWindow(id));
    // Also throws when the id belongs to a control that is not a text control.
    if (!edit)
        throw std::runtime_error("no text control " + std::to_string(id));
    return *edit;
}

} // namespace uitest
