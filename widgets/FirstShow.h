#pragma once
// Before its first show on a window manager that tells frame sizes, the
// toolkit realizes a top-level window at a width of 2 pixels and shows it at
// that width once the manager has answered; a menu bar laid out in 2 pixels
// makes GTK complain ("gtk_distribute_natural_allocation") at every start,
// and controls anchored to the edges get sizes below zero ("width >= -1").
// Controls a window's sizers have not laid out yet keep the size they were
// made with, and at the first show the toolkit gives them that: a list made
// at its default size has less room than its scroll bars need, and GTK
// complains ("gtk_box_gadget_distribute ... GtkScrollbar").

class wxTopLevelWindow;

// Gives the window, before its first show, the room of its own size, so that
// its menu bar and controls are first laid out where they fit. Nothing for a
// window that is shown or realized already.
void AllotSizeBeforeFirstShow(wxTopLevelWindow* window);

// Gives each control of the window, before its first show, at least the room
// the toolkit needs to draw it, for windows whose sizers lay them out only
// once shown. Nothing for a window that is shown or realized already.
void GrowControlsBeforeFirstShow(wxTopLevelWindow* window);
