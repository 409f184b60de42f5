#pragma once
// The checks data exchange makes of a field's text, without the window.

#include <cstddef>
#include <string>

namespace widgetcore {

// The position (in code points) of the first character of the UTF-8 value
// that is not among the allowed ones (UTF-8 too); npos when all are.
size_t FindDisallowedChar(const std::string& value, const std::string& allowed);

// A number field's text as an int: blanks around it, an optional sign and
// decimal digits that fit an int. False, with value unchanged, for anything
// else (an empty text included).
bool ParseIntegerText(const std::wstring& text, int& value);

} // namespace widgetcore
