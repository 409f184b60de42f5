#include "widgets/BookTabs.h"

#include <dlfcn.h>

#include <wx/window.h>

// The toolkit's own calls are looked up in the running program: wxWidgets
// links them, but their headers are not part of the build.
int WidthShowingEveryTab(wxWindow& book)
{
    using SetScrollable = void (*)(void*, int);
    using PreferredWidth = void (*)(void*, int*, int*);
    static const auto setScrollable =
        reinterpret_cast<SetScrollable>(dlsym(RTLD_DEFAULT, "gtk_notebook_set_scrollable"));
    static const auto preferredWidth =
        reinterpret_cast<PreferredWidth>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
    void* notebook = book.GetHandle();
    if (!setScrollable || !preferredWidth || !notebook)
        return 0;
    // Without scrolling the strip asks for room for every tab.
    setScrollable(notebook, 0);
    int least = 0, natural = 0;
    preferredWidth(notebook, &least, &natural);
    setScrollable(notebook, 1);
    return least;
}
