/*
 * Helpers for the search dialog that need no window. SplitAttributeNames feeds both
 * SearchColumns::Set and AttributeNamesToRequest, so the result columns and the requested
 * attributes come from the same trimmed names. SearchColumns keeps one lookup with wide keys and
 * one with ASCII keys; the two Find overloads use them. Cells, column widths, the RootDSE base
 * text and drop-down contents are worked out here as well.
 */
#include "dialogcore/search/SearchDialogRules.h"

#include <algorithm>
#include <cwctype>

#include "base/Utf8.h"
#include "ldap/LDAPAttribute.h"
#include "shellcore/CommandTextMap.h"
#include "shellcore/RegistryPaths.h"

const std::wstring g_strRootDSEText = L"RootDSE";
const std::wstring g_strDefaultSearchFilter = L"(objectclass=*)";

std::wstring SearchAttributesKey()
{
    // The remembered attribute lists live two levels below the settings key, and the key ends in a
    // backslash.
    return g_strSettingsKey + L"Search History\\" + L"Attributes\\";
}

namespace {

std::wstring LowerText(std::wstring text)
{
    // std::towlower works character by character under the current C locale.
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

} // namespace

std::vector<std::wstring> SplitAttributeNames(const std::wstring& text)
{
    std::vector<std::wstring> names;
    size_t start = 0;
    // Using <= also reads the part after the last comma, or the whole text when there is none.
    // Example: "cn, ,mail" gives "cn" and "mail"; the blank middle part is dropped.
    while (start <= text.size()) {
        size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos)
            comma = text.size();
        std::wstring name = TrimWhiteSpace(text.substr(start, comma - start));
        if (!name.empty())
            names.push_back(std::move(name));
        start = comma + 1;
    }
    return names;
}

StringList AttributeNamesToRequest(const std::wstring& text)
{
    StringList list;
    for (const std::wstring& name : SplitAttributeNames(text))
        list.Add(WideToUtf8Text(name));
    return list;
}

std::wstring SearchBaseFromText(const std::wstring& text)
{
    // Only an exact, case-sensitive "RootDSE" means the empty DN.
    return text == g_strRootDSEText ? std::wstring() : text;
}

std::wstring SearchBaseText(const std::wstring& nodeDN)
{
    return nodeDN.empty() ? g_strRootDSEText : nodeDN;
}

void SearchColumns::Set(const std::vector<std::wstring>& names)
{
    // Each Set starts again from scratch with "DN" as column 0.
    m_headers.assign(1, L"DN");
    m_keys.clear();
    m_asciiKeys.clear();
    m_keys[L"DN"] = 0;
    for (const std::wstring& name : names) {
        m_headers.push_back(name);
        const std::wstring key = LowerText(name);
        // A repeated name (any case) overwrites the earlier column in the map, but its header
        // stays. Example: "cn,CN" gives headers DN, cn, CN, and the key "cn" maps to 2, so column
        // 1 stays empty.
        m_keys[key] = static_cast<int>(m_headers.size() - 1);
    }
    // Rebuilt from the final map, so a name given twice keeps its last column.
    for (const auto& [key, column] : m_keys) {
        if (column == 0)
            continue;
        // Only all-ASCII keys go into the narrow map. Other names are found through the wide Find
        // after conversion.
        if (std::all_of(key.begin(), key.end(), [](wchar_t c) { return c < 0x80; }))
            m_asciiKeys[std::string(key.begin(), key.end())] = column;
    }
}

int SearchColumns::Find(const std::wstring& name) const
{
    auto it = m_keys.find(LowerText(TrimWhiteSpace(name)));
    return it == m_keys.end() ? -1 : it->second;
}

int SearchColumns::Find(const std::string& utf8Name) const
{
    // Names from the server are ASCII; they are looked up without a
    // conversion for each attribute of each entry.
    for (char c : utf8Name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return Find(Utf8ToWideString(utf8Name));
    // An empty or all-whitespace name matches no column.
    const size_t first = utf8Name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return -1;
    const size_t last = utf8Name.find_last_not_of(" \t\r\n");
    std::string key = utf8Name.substr(first, last - first + 1);
    // Lower-casing only A-Z matches towlower for ASCII, which the keys were built with.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    auto it = m_asciiKeys.find(key);
    return it == m_asciiKeys.end() ? -1 : it->second;
}

std::vector<int> SearchColumns::Widths(int clientWidth) const
{
    const int count = static_cast<int>(m_headers.size());
    std::vector<int> widths(m_headers.size(), clientWidth / count);
    // The last column takes what integer division leaves. Example: width 100 with 3 columns gives
    // 33, 33, 34. count is never zero because Set always keeps "DN".
    widths.back() = clientWidth - (clientWidth / count) * (count - 1);
    return widths;
}

std::string SearchCellText(const arbldap::LDAPAttribute& attribute, const std::string& notPrintable)
{
    // A value that is not text shows the fixed notPrintable text, whatever its values are.
    if (attribute.IsNotPrintable())
        return notPrintable;
    std::string text;
    bool first = true;
    for (std::string_view value : attribute.GetValues()) {
        if (!first)
            text += ", ";
        text += value;
        first = false;
    }
    return text;
}

std::vector<std::wstring> FillDropDownTexts(const std::vector<std::wstring>& current,
                                            const std::vector<std::wstring>& recent)
{
    std::vector<std::wstring> texts = current;
    // The current texts keep their order and any duplicates. Recent texts are added only when not
    // already present, comparing exactly, case included. No cap is applied here.
    for (const std::wstring& text : recent)
        if (std::find(texts.begin(), texts.end(), text) == texts.end())
            texts.push_back(text);
    return texts;
}
