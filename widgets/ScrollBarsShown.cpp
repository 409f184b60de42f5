#include "widgets/ScrollBarsShown.h"

#include <dlfcn.h>

#include <wx/window.h>

namespace ui {

void KeepScrollBarsShown(wxWindow& control)
{
    // The toolkit's own calls are looked up in the running program: wxWidgets
    // links them, but their headers are not part of the build.
    using TypeGetter = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using SetOverlay = void (*)(void*, int);
    static const auto scrolledType = reinterpret_cast<TypeGetter>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    static const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto setOverlay =
        reinterpret_cast<SetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    void* widget = control.GetHandle();
    if (widget && scrolledType && isA && setOverlay && isA(widget, scrolledType()))
        setOverlay(widget, 0);
}

} // namespace ui
