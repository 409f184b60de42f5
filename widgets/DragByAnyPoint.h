#pragma once
// A small box with nothing a person takes for a caption: a left press
// anywhere on it that is not on a control (a button, a field) moves the
// whole box with the mouse until the button is released, as a press on a
// caption does.

class wxWindow;

// Binds the drag to the top-level window and to every child it holds now.
void DragByAnyPoint(wxWindow& top);
