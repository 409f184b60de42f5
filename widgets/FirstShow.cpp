#include "widgets/FirstShow.h"

#include <dlfcn.h>

#include <wx/toplevel.h>

namespace {
struct Allocation { // GtkAllocation
    int x, y, width, height;
};
} // namespace

// The toolkit's own calls are looked up in the running program: wxWidgets
// links them, but their headers are not part of the build.
void AllotSizeBeforeFirstShow(wxTopLevelWindow* window)
{
    using GetRealized = int (*)(void*);
    using SetAllocation = void (*)(void*, const Allocation*);
    static const auto getRealized = reinterpret_cast<GetRealized>(dlsym(RTLD_DEFAULT, "gtk_widget_get_realized"));
    static const auto setAllocation = reinterpret_cast<SetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_set_allocation"));
    if (!window || window->IsShown() || !getRealized || !setAllocation || !window->GetHandle())
        return;
    if (getRealized(window->GetHandle()))
        return;
    const wxSize size = window->GetSize();
    if (size.x <= 1 || size.y <= 1)
        return;
    const Allocation allocation{0, 0, size.x, size.y};
    setAllocation(window->GetHandle(), &allocation);
}
