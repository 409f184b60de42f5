#pragma once
// A dialog or sheet whose focused control disabled or hid itself holds no
// focus at all in the toolkit below, and its keys reach no window: F1,
// Shift+F1 and Escape then go to the dialog itself, as they do from any of
// its controls (its help, its Cancel button).

class wxWindow;

namespace ui {

// Window's top-level window hears those keys while none of its controls
// holds the focus. Calling it again for the same window changes nothing.
void HearKeysWithoutFocus(wxWindow* window);

} // namespace ui
