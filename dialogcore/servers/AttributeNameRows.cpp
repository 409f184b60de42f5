/*
 * Turns the page's rows into a trimmed name list and decides whether a label edit is kept.
 */
#include "dialogcore/servers/AttributeNameRows.h"

namespace dialogcore {

namespace {

bool IsBlank(char c)
{
    // These are the six whitespace characters of the "C" locale.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

StringList AttributeNamesFromRows(const std::vector<std::string>& rows)
{
    StringList names;
    for (const std::string& row : rows) {
        size_t first = 0, last = row.size();
        while (first < last && IsBlank(row[first]))
            ++first;
        while (last > first && IsBlank(row[last - 1]))
            --last;
        if (last > first)
            names.Add(row.substr(first, last - first));
    }
    return names;
}

bool KeepEditedLabel(const std::wstring& text, const std::wstring& placeholder)
{
    // The comparison is exact, so a text that differs from the placeholder only in case is kept.
    return text != placeholder;
}

} // namespace dialogcore
