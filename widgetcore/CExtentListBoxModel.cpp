/*
 * Keeps the horizontal extent of a list box equal to its widest item, using widths that the window
 * supplies. It also has static helpers that turn tab stops into pixels and split text into trimmed
 * lines. Inserted and Deleted update the per-item widths one at a time and report whether the
 * window should be told. Remeasured replaces all the widths, and Clear resets them.
 */
#include "widgetcore/CExtentListBoxModel.h"

#include <algorithm>

std::vector<int> CExtentListBoxModel::TabStopsToPixels(const std::vector<int>& dialogUnits, int averageCharWidth)
{
    std::vector<int> pixels;
    pixels.reserve(dialogUnits.size());
    for (int units : dialogUnits)
        pixels.push_back((units * averageCharWidth + 2) / 4);
    return pixels;
}

std::vector<std::wstring> CExtentListBoxModel::SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    // The "<=" test lets the part after the last newline be taken, or the whole text when it has
    // none; text ending in a newline adds one empty line, which the trim then drops.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        size_t first = line.find_first_not_of(L" \t\r");
        if (first != std::wstring::npos) {
            size_t last = line.find_last_not_of(L" \t\r");
            lines.push_back(line.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return lines;
}

bool CExtentListBoxModel::Inserted(size_t index, int width)
{
    // While suspended nothing is recorded: the widths list and the extent stay as they were.
    if (m_suspended)
        return false;
    if (index > m_widths.size())
        index = m_widths.size();
    m_widths.insert(m_widths.begin() + static_cast<std::ptrdiff_t>(index), width);
    m_largest = std::max(m_largest, width);
    m_extent = m_largest;
    return true;
}

bool CExtentListBoxModel::Deleted(size_t index)
{
    if (m_suspended || index >= m_widths.size())
        return false;
    int width = m_widths[index];
    m_widths.erase(m_widths.begin() + static_cast<std::ptrdiff_t>(index));
    // Only removing a width at least as large as the largest forces a rescan, because a narrower
    // one cannot change the maximum.
    if (width >= m_largest)
        m_largest = m_widths.empty() ? 0 : *std::max_element(m_widths.begin(), m_widths.end());
    m_extent = m_largest;
    return true;
}

void CExtentListBoxModel::Remeasured(const std::vector<int>& widths)
{
    m_widths = widths;
    m_largest = m_widths.empty() ? 0 : *std::max_element(m_widths.begin(), m_widths.end());
    // Only here is the extra margin added; Inserted and Deleted set the extent to the largest
    // width alone.
    m_extent = m_largest + m_extraMargin;
}

void CExtentListBoxModel::Clear()
{
    m_widths.clear();
    m_largest = 0;
    m_extent = 0;
}
