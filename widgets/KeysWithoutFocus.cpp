#include "widgets/KeysWithoutFocus.h"

#include <dlfcn.h>

#include <wx/event.h>
#include <wx/toplevel.h>

namespace ui {

namespace {

constexpr int kKeyPress = 8;            // GDK_KEY_PRESS
constexpr unsigned kKeyF1 = 0xffbe;     // GDK_KEY_F1
constexpr unsigned kKeyEscape = 0xff1b; // GDK_KEY_Escape
constexpr unsigned kShiftMask = 1 << 0; // GDK_SHIFT_MASK
constexpr unsigned kControlMask = 1 << 2;
constexpr unsigned kAltMask = 1 << 3; // GDK_MOD1_MASK
constexpr const char* kHeardMark = "arbolite-keys-without-focus";

// The toolkit's own calls are looked up in the running program: wxWidgets
// links them, but their headers are not part of the build.
using Hook = int (*)(void*, unsigned, const void*, void*);
using AddHook = unsigned long (*)(unsigned, unsigned, Hook, void*, void*);
using Lookup = unsigned (*)(const char*, unsigned long);
using TypeGetter = unsigned long (*)();
using GetObject = void* (*)(const void*);
using GetFocus = void* (*)(void*);
using IsSensitive = int (*)(void*);
using GetData = void* (*)(void*, const char*);
using SetData = void (*)(void*, const char*, void*);
using CurrentEvent = void* (*)();
using FreeEvent = void (*)(void*);
using GetEventType = int (*)(const void*);
using GetKeyval = int (*)(const void*, unsigned*);
using GetState = int (*)(const void*, unsigned*);

template <typename F>
F Find(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

struct Toolkit {
    AddHook addHook = Find<AddHook>("g_signal_add_emission_hook");
    Lookup lookup = Find<Lookup>("g_signal_lookup");
    TypeGetter widgetType = Find<TypeGetter>("gtk_widget_get_type");
    GetObject getObject = Find<GetObject>("g_value_get_object");
    GetFocus getFocus = Find<GetFocus>("gtk_window_get_focus");
    IsSensitive isSensitive = Find<IsSensitive>("gtk_widget_is_sensitive");
    IsSensitive isVisible = Find<IsSensitive>("gtk_widget_is_visible");
    GetData getData = Find<GetData>("g_object_get_data");
    SetData setData = Find<SetData>("g_object_set_data");
    CurrentEvent currentEvent = Find<CurrentEvent>("gtk_get_current_event");
    FreeEvent freeEvent = Find<FreeEvent>("gdk_event_free");
    GetEventType eventType = Find<GetEventType>("gdk_event_get_event_type");
    GetKeyval getKeyval = Find<GetKeyval>("gdk_event_get_keyval");
    GetState getState = Find<GetState>("gdk_event_get_state");
    bool Usable() const
    {
        return addHook && lookup && widgetType && getObject && getFocus && isSensitive && isVisible && getData &&
               setData && currentEvent && freeEvent && eventType && getKeyval && getState;
    }
};

const Toolkit& Gtk()
{
    static const Toolkit toolkit;
    return toolkit;
}

// A control that holds the focus takes the keys itself.
bool NoControlHoldsTheFocus(void* gtkWindow)
{
    void* focus = Gtk().getFocus(gtkWindow);
    return !focus || !Gtk().isSensitive(focus) || !Gtk().isVisible(focus);
}

// The key as the window's char hook hears it; WXK_NONE for any other key.
wxKeyEvent HeardKey(wxWindow* top)
{
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.SetEventObject(top);
    hook.SetId(top->GetId());
    hook.m_keyCode = WXK_NONE;
    void* event = Gtk().currentEvent();
    if (!event)
        return hook;
    unsigned keyval = 0;
    unsigned state = 0;
    if (Gtk().eventType(event) == kKeyPress && Gtk().getKeyval(event, &keyval) && Gtk().getState(event, &state) &&
        (keyval == kKeyF1 || keyval == kKeyEscape)) {
        hook.m_keyCode = keyval == kKeyF1 ? WXK_F1 : WXK_ESCAPE;
        hook.SetShiftDown(state & kShiftMask);
        hook.SetControlDown(state & kControlMask);
        hook.SetAltDown(state & kAltMask);
    }
    Gtk().freeEvent(event);
    return hook;
}

// Seen as the top-level window is told of a key, before wxWidgets' own
// handler there, which hands it to the focused control only. The key is
// handled once the toolkit is done with it.
int OnKeyPressEmitted(void*, unsigned, const void* values, void*)
{
    void* gtkWindow = Gtk().getObject(values);
    auto* top = gtkWindow ? static_cast<wxWindow*>(Gtk().getData(gtkWindow, kHeardMark)) : nullptr;
    if (!top || !NoControlHoldsTheFocus(gtkWindow))
        return 1;
    wxKeyEvent hook = HeardKey(top);
    if (hook.GetKeyCode() != WXK_NONE)
        top->CallAfter([top, hook]() mutable { top->HandleWindowEvent(hook); });
    return 1; // keep hearing
}

} // namespace

void HearKeysWithoutFocus(wxWindow* window)
{
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    if (!top || !top->GetHandle() || !Gtk().Usable())
        return;
    static const bool hooked = [] {
        const unsigned signal = Gtk().lookup("key-press-event", Gtk().widgetType());
        return signal && Gtk().addHook(signal, 0, OnKeyPressEmitted, nullptr, nullptr) != 0;
    }();
    if (hooked)
        Gtk().setData(top->GetHandle(), kHeardMark, top);
}

} // namespace ui
