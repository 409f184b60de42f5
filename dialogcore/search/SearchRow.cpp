/*
 * Packs one found entry into a single heap block. The block holds a uint32 count of parts, then
 * each part's end offset, then the texts back to back. Example: DN "cn=a" with cells "x" and ""
 * stores 3, 4, 5, 5 followed by "cn=ax". Part reads a part's bounds from neighbouring offsets.
 * GetText formats the DN only when a column is painted.
 */
#include "dialogcore/search/SearchRow.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "base/Utf8.h"
#include "ldap/LDAPDN.h"
#include "model/values/FormatDN.h"

SearchRow::SearchRow(std::string_view dn, const std::vector<std::string>& cells)
{
    const size_t parts = cells.size() + 1;
    size_t bytes = dn.size();
    for (const std::string& cell : cells)
        bytes += cell.size();
    // Offsets are stored as uint32, so a row whose texts total more than 4 GiB is refused instead
    // of truncated.
    if (bytes > std::numeric_limits<uint32_t>::max())
        throw std::length_error("search row too long");
    const size_t header = (parts + 1) * sizeof(uint32_t);
    m_block.reset(new char[header + bytes]);
    // memcpy writes the uint32 into the char block without casting it to uint32_t*.
    auto number = [&](size_t index, size_t value) {
        const auto n = static_cast<uint32_t>(value);
        std::memcpy(m_block.get() + index * sizeof n, &n, sizeof n);
    };
    number(0, parts);
    char* text = m_block.get() + header;
    size_t end = 0;
    auto put = [&](std::string_view part, size_t index) {
        std::memcpy(text + end, part.data(), part.size());
        end += part.size();
        number(index + 1, end);
    };
    put(dn, 0);
    for (size_t i = 0; i < cells.size(); ++i)
        put(cells[i], i + 1);
}

uint32_t SearchRow::Number(size_t index) const
{
    uint32_t n = 0;
    std::memcpy(&n, m_block.get() + index * sizeof n, sizeof n);
    return n;
}

std::string_view SearchRow::Part(size_t index) const
{
    const size_t parts = GetColumnCount();
    // Past the last column, or for a default or moved-from row (count 0), the part is empty.
    if (index >= parts)
        return std::string_view();
    const char* text = m_block.get() + (parts + 1) * sizeof(uint32_t);
    // Part 0 starts at 0; every other part starts where the one before ended.
    const uint32_t begin = index == 0 ? 0 : Number(index);
    return std::string_view(text + begin, Number(index + 1) - begin);
}

std::wstring SearchRow::GetText(size_t column) const
{
    if (column == 0)
        return m_block ? Utf8ToWideString(FormatDN(arbldap::LDAPDN(std::string(GetDN())))) : std::wstring();
    return Utf8ToWideString(std::string(Part(column)));
}
