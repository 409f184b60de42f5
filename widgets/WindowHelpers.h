#pragma once
// Small window functions of the shell.

class wxStaticText;
class wxString;
class wxWindow;

// True when the screen point lies in the window's rectangle.
bool IsPointInWindow(const wxWindow* window, int x, int y);

// Gives the text a label set while its window is open, and makes room for
// all of it: the text's least size and its window grow (never shrink) to it.
void SetLabelShownWhole(wxStaticText* text, const wxString& label);
