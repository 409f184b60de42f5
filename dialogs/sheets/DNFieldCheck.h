#pragma once
// A field that takes a DN: a text that does not parse as one would be
// stored as the empty DN without a word, so it is refused where it was
// typed.

class wxWindow;

// True when the field's text is a DN or blank. Else the message (the
// string given, formatted with the text) in an exclamation box, the focus
// on the field with its text selected, false. The field is a text control
// or a combo box.
bool CheckDNField(wxWindow* field, unsigned messageId);
