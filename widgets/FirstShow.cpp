/*
 * Calls three GTK functions, found at run time, to fix a top-level window's first layout. One
 * gives the still unrealized window an allocation of its own size; the other raises each control
 * below it to at least the toolkit's minimum size. Both do nothing unless every function was
 * found, the window has a native handle, and it is neither shown nor realized.
 */
#include "widgets/FirstShow.h"

#include <dlfcn.h>

#include <algorithm>

#include <wx/toplevel.h>

namespace {
struct Allocation { // GtkAllocation
    int x, y, width, height;
};
struct Requisition { // GtkRequisition
    int width, height;
};

// The toolkit's own calls are looked up in the running program: wxWidgets
// links them, but their headers are not part of the build.
struct Toolkit {
    using GetRealized = int (*)(void*);
    using SetAllocation = void (*)(void*, const Allocation*);
    using GetPreferredSize = void (*)(void*, Requisition*, Requisition*);
    GetRealized getRealized = reinterpret_cast<GetRealized>(dlsym(RTLD_DEFAULT, "gtk_widget_get_realized"));
    SetAllocation setAllocation = reinterpret_cast<SetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_set_allocation"));
    GetPreferredSize getPreferredSize =
        reinterpret_cast<GetPreferredSize>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_size"));
    bool Found() const { return getRealized && setAllocation && getPreferredSize; }
};

const Toolkit& TheToolkit()
{
    // The lookups run once, at the first call.
    static const Toolkit toolkit;
    return toolkit;
}

// Each control inside the window, not other top-level windows it owns.
void GrowToToolkitMinimum(const Toolkit& toolkit, wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->GetHandle())
            continue;
        Requisition least{0, 0};
        // Only the minimum is asked for; the natural size is not wanted.
        toolkit.getPreferredSize(child->GetHandle(), &least, nullptr);
        const wxSize size = child->GetSize();
        // Sizes only grow: 80x20 against a minimum of 100x15 becomes 100x20.
        if (size.x < least.width || size.y < least.height)
            child->SetSize(wxSize(std::max(size.x, least.width), std::max(size.y, least.height)));
        GrowToToolkitMinimum(toolkit, child);
    }
}

// Neither shown nor realized yet.
bool BeforeFirstShow(const Toolkit& toolkit, wxTopLevelWindow* window)
{
    // Found is checked before getRealized is called through its pointer.
    return window && !window->IsShown() && toolkit.Found() && window->GetHandle() &&
           !toolkit.getRealized(window->GetHandle());
}

} // namespace

void AllotSizeBeforeFirstShow(wxTopLevelWindow* window)
{
    const Toolkit& toolkit = TheToolkit();
    if (!BeforeFirstShow(toolkit, window))
        return;
    const wxSize size = window->GetSize();
    // A size of 1 or less gives no room to allot.
    if (size.x <= 1 || size.y <= 1)
        return;
    const Allocation allocation{0, 0, size.x, size.y};
    toolkit.setAllocation(window->GetHandle(), &allocation);
}

void GrowControlsBeforeFirstShow(wxTopLevelWindow* window)
{
    const Toolkit& toolkit = TheToolkit();
    if (BeforeFirstShow(toolkit, window))
        GrowToToolkitMinimum(toolkit, window);
}
