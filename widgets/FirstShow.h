#pragma once
// Before its first show on a window manager that tells frame sizes, the
// toolkit realizes a top-level window at a width of 2 pixels and shows it at
// that width once the manager has answered; a menu bar laid out in 2 pixels
// makes GTK complain ("gtk_distribute_natural_allocation") at every start.

class wxTopLevelWindow;

// Gives the window, before its first show, the room of its own size, so that
// its menu bar and controls are first laid out where they fit. Nothing for a
// window that is shown or realized already.
void AllotSizeBeforeFirstShow(wxTopLevelWindow* window);
