#include "widgetcore/DataExchangeModel.h"

#include "base/Utf8.h"

namespace widgetcore {

namespace {

std::u32string CodePoints(const std::string& text)
{
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t left = text.size();
    while (left > 0) {
        char32_t cp = 0;
        size_t used = DecodeUtf8(p, left, cp);
        if (used == 0)
            used = 1; // a broken byte counts as one character
        out += cp;
        p += used;
        left -= used;
    }
    return out;
}

} // namespace

size_t FindDisallowedChar(const std::string& value, const std::string& allowed)
{
    const std::u32string chars = CodePoints(value);
    const std::u32string permitted = CodePoints(allowed);
    for (size_t i = 0; i < chars.size(); ++i)
        if (permitted.find(chars[i]) == std::u32string::npos)
            return i;
    return std::string::npos;
}

} // namespace widgetcore
