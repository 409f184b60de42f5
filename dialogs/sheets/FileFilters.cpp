/*
 * Converts the resource library's filter strings to toolkit wildcards and finds a filter's index
 * by extension or pattern.
 */
#include "dialogs/sheets/FileFilters.h"

#include <wx/arrstr.h>
#include <wx/string.h>

std::wstring FilterToWildcard(const std::wstring& filter)
{
    wxArrayString parts = wxSplit(wxString(filter), '|', '\0');
    // Drops the empty items the closing "||" leaves, so they form no pair.
    while (!parts.empty() && parts.back().empty())
        parts.pop_back();
    wxString wildcard;
    // Example: "Text (*.txt)|*.txt|All (*.*)|*.*||" gives "Text (*.txt)|*.txt|All (*.*)|*"; a lone
    // trailing description is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        wxArrayString patterns = wxSplit(parts[i + 1], ';', '\0');
        for (wxString& pattern : patterns)
            if (pattern == "*.*")
                pattern = "*";
        if (!wildcard.empty())
            wildcard += "|";
        wildcard += parts[i] + "|" + wxJoin(patterns, ';', '\0');
    }
    return wildcard.ToStdWstring();
}

int FilterIndexForExtension(const std::wstring& wildcard, const std::wstring& extension)
{
    if (extension.empty())
        return 0;
    return FilterIndexForPattern(wildcard, L"*." + extension, 0);
}

int FilterIndexForPattern(const std::wstring& wildcard, const std::wstring& pattern, int fallback)
{
    wxArrayString parts = wxSplit(wxString(wildcard), '|', '\0');
    const wxString wanted = wxString(pattern).Lower();
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        for (const wxString& one : wxSplit(parts[i + 1], ';', '\0'))
            if (one.Lower() == wanted)
                return static_cast<int>(i / 2);
    }
    return fallback;
}
