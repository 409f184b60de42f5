#pragma once
// The toolkit below hides a scroll bar until the pointer comes near it, so
// a text wider than its control looks cut. A control that holds such texts
// shows its scroll bars whenever there is more to see, as the user expects.

class wxWindow;

namespace ui {

// The control's scroll bars stay on the screen while its content is larger
// than it; nothing changes for a control that does not scroll itself.
void KeepScrollBarsShown(wxWindow& control);

} // namespace ui
