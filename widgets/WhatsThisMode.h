#pragma once
// "What's This?" over a top-level window: the mouse is held, with the
// question-mark cursor, until a left click, which sends a help event (origin
// wxHelpEvent::Origin_HelpButton, the click's screen point) to the window
// under it. A key (Escape among them), the loss of the mouse or of the
// window's activation ends it without help, and the key goes nowhere else.
// It waits in an event loop of its own, asleep until the display has
// something for it; while one runs, no other starts.

class wxWindow;

namespace help {

// Runs it over the top-level window of window (the application's top
// window when null); true when a click chose a window of the program and
// its help event was sent. False at once while another runs.
bool RunWhatsThis(wxWindow* window);

// Whether one runs now.
bool WhatsThisRuns();

// Makes clicks of the button (a context-help button beside a dialog's
// buttons) start it over the button's window.
void StartWhatsThisFrom(wxWindow& button);

} // namespace help
