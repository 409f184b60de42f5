/*
 * Checks, as gtest assertion results, what a wx label shows: ShowsPartOf compares a shown text
 * with the full one, and ShowsWhole measures a static text's lines against the control and its
 * parent's client area.
 */
#include "tests/support/gui/CutText.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/stattext.h>

namespace uitest {

::testing::AssertionResult ShowsPartOf(const wxString& shown, const wxString& whole)
{
    const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
    // Any character below 0x20 or U+FFFD fails before any comparison, so garbled text never passes
    // even when it equals whole.
    for (wxUniChar c : shown)
        if (c < 0x20 || c == 0xFFFD)
            return ::testing::AssertionFailure()
                   << "garbage U+" << std::hex << static_cast<int>(c.GetValue()) << " in " << shown.utf8_string();
    if (shown == whole)
        return ::testing::AssertionSuccess();
    // A length of at least 2 means at least one character of the text is kept before the ellipsis.
    if (shown.length() < 2 || !shown.EndsWith(ellipsis))
        return ::testing::AssertionFailure() << "neither whole nor cut with an ellipsis: " << shown.utf8_string();
    // For shown "Long na…", start is "Long na", which must begin whole; a start ending in a dot
    // fails.
    const wxString start = shown.Left(shown.length() - 1);
    if (!whole.StartsWith(start) || start.EndsWith("."))
        return ::testing::AssertionFailure() << "not a start of the text: " << shown.utf8_string();
    return ::testing::AssertionSuccess();
}

} // namespace uitest

namespace uitest {

::testing::AssertionResult ShowsWhole(wxStaticText& text)
{
    int wide = 0;
    // The escape character '\0' turns off wxSplit's escaping, so backslashes in the label stay in
    // the measured lines.
    for (const wxString& line : wxSplit(text.GetLabelText(), '\n', '\0'))
        wide = std::max(wide, text.GetTextExtent(line).x);
    const wxSize has = text.GetSize();
    const wxRect place(text.GetPosition(), has);
    const wxSize room = text.GetParent()->GetClientSize();
    // GetRight is x + width - 1; a control at x 10, 100 wide, has right 109, so it fits a window
    // 110 wide but not one 109 wide.
    if (wide > has.x || place.GetRight() >= room.x || place.GetBottom() >= room.y)
        return ::testing::AssertionFailure() << "\"" << text.GetLabelText() << "\" needs " << wide << " at " << place.x
                                             << " in " << has.x << ", its window " << room.x << " wide";
    return ::testing::AssertionSuccess();
}

} // namespace uitest
