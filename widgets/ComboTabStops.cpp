#include "widgets/ComboTabStops.h"

#include <dlfcn.h>

#include <wx/combobox.h>
#include <wx/window.h>

namespace ui {

namespace {

// The toolkit's own calls are looked up in the running program: wxWidgets
// links them, but their headers are not part of the build.
using ForAll = void (*)(void*, void (*)(void*, void*), void*);
using TypeGetter = unsigned long (*)();
using IsA = int (*)(void*, unsigned long);
using SetCanFocus = void (*)(void*, int);

struct Toolkit {
    ForAll forAll = nullptr;
    TypeGetter containerType = nullptr;
    TypeGetter buttonType = nullptr;
    TypeGetter entryType = nullptr;
    IsA isA = nullptr;
    SetCanFocus setCanFocus = nullptr;
    bool Usable() const { return forAll && containerType && buttonType && entryType && isA && setCanFocus; }
};

const Toolkit& Gtk()
{
    static const Toolkit toolkit = [] {
        Toolkit t;
        t.forAll = reinterpret_cast<ForAll>(dlsym(RTLD_DEFAULT, "gtk_container_forall"));
        t.containerType = reinterpret_cast<TypeGetter>(dlsym(RTLD_DEFAULT, "gtk_container_get_type"));
        t.buttonType = reinterpret_cast<TypeGetter>(dlsym(RTLD_DEFAULT, "gtk_button_get_type"));
        t.entryType = reinterpret_cast<TypeGetter>(dlsym(RTLD_DEFAULT, "gtk_entry_get_type"));
        t.isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
        t.setCanFocus = reinterpret_cast<SetCanFocus>(dlsym(RTLD_DEFAULT, "gtk_widget_set_can_focus"));
        return t;
    }();
    return toolkit;
}

// Every button among the combo's inner widgets, however deep; the text field
// keeps its stop.
void LeaveButtonsOut(void* widget, void*)
{
    const Toolkit& gtk = Gtk();
    if (gtk.isA(widget, gtk.entryType()))
        return;
    if (gtk.isA(widget, gtk.buttonType()))
        gtk.setCanFocus(widget, 0);
    else if (gtk.isA(widget, gtk.containerType()))
        gtk.forAll(widget, LeaveButtonsOut, nullptr);
}

} // namespace

void KeepComboButtonsOutOfTabOrder(wxWindow* window)
{
    if (!window || !Gtk().Usable())
        return;
    if (auto* combo = dynamic_cast<wxComboBox*>(window); combo && combo->GetHandle())
        Gtk().forAll(combo->GetHandle(), LeaveButtonsOut, nullptr);
    for (wxWindow* child : window->GetChildren())
        KeepComboButtonsOutOfTabOrder(child);
}

} // namespace ui
