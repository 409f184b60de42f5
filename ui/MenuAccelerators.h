#pragma once
// The menu bar's accelerators for keys the views would otherwise take
// themselves (the toolkit offers a key to the menus only after the focused
// control has passed it over, and the tree and the list move on Alt+Left).

class wxFrame;
class wxKeyEvent;

namespace ui {

// Runs the enabled menu bar item whose accelerator is the key with Alt or
// Ctrl held; false when there is none (the key goes on as before).
bool RunMenuAccelerator(wxFrame& frame, const wxKeyEvent& key);

} // namespace ui
