#pragma once
// The checks data exchange makes of a field's text, without the window.

#include <cstddef>
#include <string>

namespace widgetcore {

// The position (in code points) of the first character of the UTF-8 value
// that is not among the allowed ones (UTF-8 too); npos when all are.
size_t FindDisallowedChar(const std::string& value, const std::string& allowed);

} // namespace widgetcore
