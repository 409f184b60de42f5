#include "tests/support/gui/KeyTap.h"

#include <dlfcn.h>

#include <cctype>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "tests/support/gui/UiTestSupport.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace uitest {

namespace {

constexpr int kArrivalMs = 5000;

// The display's key symbol for a wx key code; NoSymbol for one not listed.
KeySym SymbolOf(int key)
{
    static const std::pair<int, KeySym> kKeys[] = {
        {WXK_RETURN, XK_Return}, {WXK_ESCAPE, XK_Escape}, {WXK_DELETE, XK_Delete}, {WXK_BACK, XK_BackSpace},
        {WXK_TAB, XK_Tab},       {WXK_SPACE, XK_space},   {WXK_INSERT, XK_Insert}, {WXK_HOME, XK_Home},
        {WXK_END, XK_End},       {WXK_LEFT, XK_Left},     {WXK_RIGHT, XK_Right},   {WXK_UP, XK_Up},
        {WXK_DOWN, XK_Down},     {WXK_PAGEUP, XK_Prior},  {WXK_PAGEDOWN, XK_Next}, {WXK_MENU, XK_Menu},
        {WXK_F1, XK_F1},         {WXK_F2, XK_F2},         {WXK_F3, XK_F3},         {WXK_F4, XK_F4},
        {WXK_F5, XK_F5},         {WXK_F6, XK_F6},         {WXK_F7, XK_F7},         {WXK_F8, XK_F8},
        {WXK_F9, XK_F9},         {WXK_F10, XK_F10},       {WXK_F11, XK_F11},       {WXK_F12, XK_F12},
    };
    for (const auto& [code, symbol] : kKeys)
        if (code == key)
            return symbol;
    // A character key: its symbol is its (small) character.
    if (key > 0x20 && key < 0x7f)
        return static_cast<KeySym>(std::tolower(key));
    return NoSymbol;
}

std::vector<KeySym> ModifierSymbols(int modifiers)
{
    std::vector<KeySym> symbols;
    if (modifiers & wxMOD_CONTROL)
        symbols.push_back(XK_Control_L);
    if (modifiers & wxMOD_ALT)
        symbols.push_back(XK_Alt_L);
    if (modifiers & wxMOD_SHIFT)
        symbols.push_back(XK_Shift_L);
    return symbols;
}

// Counts the presses of one key (0: of any) that reach the program's
// windows as the toolkit's key events.
class KeyArrivals : public wxEventFilter {
public:
    explicit KeyArrivals(unsigned keycode) : m_keycode(keycode) { wxEvtHandler::AddFilter(this); }
    ~KeyArrivals() override { wxEvtHandler::RemoveFilter(this); }
    KeyArrivals(const KeyArrivals&) = delete;
    KeyArrivals& operator=(const KeyArrivals&) = delete;

    int Count() const { return m_count; }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK) {
            // The display's key code, as the toolkit keeps it.
            const auto& key = static_cast<wxKeyEvent&>(event);
            if (m_keycode == 0 || key.GetRawKeyFlags() == m_keycode)
                ++m_count;
        }
        return Event_Skip;
    }

private:
    const unsigned m_keycode;
    int m_count = 0;
};

// A native menu or box of the program holds the keyboard: the keys it
// takes never come as the toolkit's key events.
bool NativeGrabHolds()
{
    static auto current = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "gtk_grab_get_current"));
    return !current || current() != nullptr;
}

unsigned KeycodeOf(Display* display, KeySym symbol)
{
    return display && symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
}

// The key through a display connection of its own, which the toolkit's own
// requests cannot hold back; false without the input test extension.
bool KeyThroughOwnConnection(KeySym symbol, int modifiers)
{
    using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
    const auto fakeKey = reinterpret_cast<FakeKey>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    Display* display = wxGetX11Display();
    if (!fakeKey || !display || symbol == NoSymbol)
        return false;
    Display* own = XOpenDisplay(DisplayString(display));
    if (!own)
        return false;
    std::vector<unsigned> held;
    for (KeySym modifier : ModifierSymbols(modifiers))
        held.push_back(KeycodeOf(own, modifier));
    const unsigned code = KeycodeOf(own, symbol);
    for (unsigned modifier : held) {
        fakeKey(own, modifier, True, 0);
        XSync(own, False);
    }
    fakeKey(own, code, True, 0);
    XSync(own, False);
    fakeKey(own, code, False, 0);
    XSync(own, False);
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        fakeKey(own, *it, False, 0);
        XSync(own, False);
    }
    XCloseDisplay(own);
    return true;
}

} // namespace

bool GiveKey(int key, int modifiers)
{
    if (NativeGrabHolds()) {
        // No way to tell whether it came: given once, as it always was.
        wxUIActionSimulator().Char(key, modifiers);
        RunFor(80);
        return true;
    }
    const KeySym symbol = SymbolOf(key);
    // An unlisted key counts any key's press.
    KeyArrivals arrivals(KeycodeOf(wxGetX11Display(), symbol));
    auto arrived = [&arrivals] { return arrivals.Count() > 0; };
    wxUIActionSimulator().Char(key, modifiers);
    if (RunUntil(arrived, kArrivalMs))
        return true;
    std::cout << "a press of key " << key << " (modifiers " << modifiers
              << ") never reached the program: " << PointerState() << std::endl;
    if (!KeyThroughOwnConnection(symbol, modifiers)) {
        std::cout << "it could not be given again" << std::endl;
        return false;
    }
    if (RunUntil(arrived, kArrivalMs)) {
        std::cout << "the press given again through a connection of its own reached the program" << std::endl;
        return true;
    }
    std::cout << "the press given again through a connection of its own was lost too: " << PointerState() << std::endl;
    return false;
}

} // namespace uitest
