/*
 * Helpers for checking dialog input. One checks a UTF-8 value against a set of allowed characters,
 * comparing code point by code point. The other parses a whole string as a signed int, with
 * overflow checks.
 */
#include "widgetcore/DataExchangeModel.h"

#include <cwctype>
#include <limits>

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
    // The returned position counts code points, not bytes: "héx" with "hx" allowed gives 1.
    for (size_t i = 0; i < chars.size(); ++i)
        if (permitted.find(chars[i]) == std::u32string::npos)
            return i;
    return std::string::npos;
}

bool ParseIntegerText(const std::wstring& text, int& value)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == L'-' || text[begin] == L'+'))
        negative = text[begin++] == L'-';
    // Empty, blank or sign-only text fails; value is written only on success.
    if (begin == end)
        return false;
    long long number = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        number = number * 10 + (text[i] - L'0');
        // Allowing one past the int maximum lets "-2147483648" parse, and stopping at that bound
        // keeps the long long from overflowing on long digit strings; the positive case is
        // rejected further down.
        if (number > std::numeric_limits<int>::max() + 1LL)
            return false;
    }
    if (negative)
        number = -number;
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace widgetcore
