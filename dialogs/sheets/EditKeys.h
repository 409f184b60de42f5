#pragma once
// Return in a field with autocompletion: while the proposals show a chosen
// one, the completion takes the key either way.

class wxTextCtrl;
class wxWindow;

// Otherwise Return stays in the field (the server's property pages), instead
// of pressing the dialog's default button. The edit needs the
// wxTE_PROCESS_ENTER style.
void KeepReturnInEdit(wxTextCtrl* edit);

// Otherwise Return presses the dialog's default button, as in any other
// field. The field (a text control or a combo box) needs the
// wxTE_PROCESS_ENTER style.
void ReturnPressesDefault(wxWindow* field);
