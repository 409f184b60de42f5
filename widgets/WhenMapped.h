#pragma once
// A window manager maps a top-level window some time after Show, places it
// where it likes and sizes it in steps. What must see the window as the
// person will (a kept position, a splitter's kept place, a modal dialog that
// must not end up below its owner) waits until the display has mapped it.

#include <functional>

class wxPoint;
class wxRect;
class wxWindow;

// Mapped by the display, not only asked to be shown.
bool IsMappedOnScreen(wxWindow* window);

// Calls action once, from idle time, when window is mapped; at once (from
// idle time) when it already is. Nothing is called if the window goes first.
void CallWhenMapped(wxWindow* window, std::function<void()> action);

// Asks the display to put the mapped top-level window's frame at topLeft, even
// where the toolkit still believes it is there: it learns where the window
// manager put the window only some time after the map.
void PlaceOnScreen(wxWindow* window, const wxPoint& topLeft);

// The top-level window's frame as the display has it (its corner is the
// point PlaceOnScreen takes, its size the one SetSize takes); the toolkit's
// own rectangle while the window is not mapped.
wxRect RectOnScreen(wxWindow* window);

// Centres the dialog's frame on its owner's once the dialog is mapped: the
// toolkit may not yet know the size a window manager gave the owner when the
// dialog is made, so its own centring lands beside it. A dialog without a
// shown owner is centred on its screen.
void CentreOnOwnerWhenMapped(wxWindow* dialog);

// The window goes back to a place it kept: it is not centred when mapped.
void KeepOwnPlace(wxWindow* window);
