#pragma once
// A combo box is one stop of the Tab order, its text field: the toolkit
// below also stops on its arrow button, where the typed text goes nowhere
// and Return opens the drop-down. The button still opens the list on a click
// and Alt+Down still opens it from the field.

class wxWindow;

namespace ui {

// Every combo box inside window (itself included) leaves its button out of
// the Tab order.
void KeepComboButtonsOutOfTabOrder(wxWindow* window);

} // namespace ui
