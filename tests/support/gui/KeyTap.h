#pragma once
// A key pressed as a person presses it, checked to reach the program. Under
// load a press the action simulator gives may never reach the toolkit; like
// a lost click (WindowTreeDriver), it is said on the output and given again
// through a display connection of the test's own.

namespace uitest {

// The key (a wx key code, or a character of the keyboard) pressed and
// released with the modifiers held; the events then go on until the press
// reached the program's windows, for up to 5 s, twice. False when it never
// did (the caller's checks then say what did not happen). While a native
// menu or box holds the keyboard, whose keys the toolkit's key events do not
// show, the key is given once, unchecked.
bool GiveKey(int key, int modifiers);

} // namespace uitest
