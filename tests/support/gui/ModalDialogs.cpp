/*
 * Looks up desktop-library functions by name with dlsym and calls them on a window's native
 * handle, to ask whether it is mapped, active, shows an icon or has a transient owner, and to
 * answer a desktop box. A failed lookup makes a query false or null; only RespondToDesktopBox
 * fails the test then.
 */
#include "tests/support/gui/ModalDialogs.h"

#include <dlfcn.h>

namespace uitest {

namespace {

// The desktop library's calls, found in the running program (the toolkit
// links it), so that the tests need not build against its headers.
template <class F>
F DesktopCall(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

ModalDialogs& Modals()
{
    // The hook registers in its constructor, so dialogs entered before the first call are not
    // recorded.
    static ModalDialogs modals;
    return modals;
}

bool IsUp(wxWindow& window)
{
    // Toolkit windows answer through IsShown; only desktop boxes need the mapped query.
    if (window.IsShown())
        return true;
    auto mapped = DesktopCall<int (*)(void*)>("gtk_widget_get_mapped");
    return window.GetHandle() && mapped && mapped(window.GetHandle());
}

bool HasKeyboard(wxWindow& window)
{
    auto active = DesktopCall<int (*)(void*)>("gtk_window_is_active");
    return window.GetHandle() && active && active(window.GetHandle());
}

bool ShowsIcon(wxWindow& box)
{
    auto image = DesktopCall<void* (*)(void*)>("gtk_message_dialog_get_image");
    auto mapped = DesktopCall<int (*)(void*)>("gtk_widget_get_mapped");
    void* shown = box.GetHandle() && image ? image(box.GetHandle()) : nullptr;
    return shown && mapped && mapped(shown);
}

void* OwnerHandle(wxWindow& dialog)
{
    auto owner = DesktopCall<void* (*)(void*)>("gtk_window_get_transient_for");
    return dialog.GetHandle() && owner ? owner(dialog.GetHandle()) : nullptr;
}

void RespondToDesktopBox(wxWindow& box, int response)
{
    auto respond = DesktopCall<void (*)(void*, int)>("gtk_dialog_response");
    // ASSERT_NE returns from this function only; the caller goes on.
    ASSERT_NE(respond, nullptr);
    respond(box.GetHandle(), response);
}

} // namespace uitest
