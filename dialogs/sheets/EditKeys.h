#pragma once
// Return in a field with autocompletion: while the proposals show a chosen
// one, the completion takes the key; otherwise it presses the dialog's
// default button, as Return does in any other field.

class wxWindow;

// The field (a text control or a combo box) needs the wxTE_PROCESS_ENTER style.
void ReturnPressesDefault(wxWindow* field);
