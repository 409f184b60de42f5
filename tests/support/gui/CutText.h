#pragma once
// A text a control shows of a longer one.

#include <gtest/gtest.h>

#include <wx/string.h>

class wxStaticText;

namespace uitest {

// Whether shown is all of whole, or a start of it ended by one ellipsis
// character; a control character, a replacement character or dots before
// the ellipsis are garbage.
::testing::AssertionResult ShowsPartOf(const wxString& shown, const wxString& whole);

// Whether the static text shows its whole label: its widest line fits the
// control, and the control lies inside its window at the window's size.
::testing::AssertionResult ShowsWhole(wxStaticText& text);

} // namespace uitest
