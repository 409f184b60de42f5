/*
 * Keeps the list view's sort column and order, column widths and style in the user's settings, and
 * orders rows for the chosen column. SetSort turns any column outside 0 to kColumnCount-1 into -1
 * (unsorted), and loading, clicking and saving all go through that state. Row keys hold their text
 * folded to lower case once, so comparing rows needs no case handling.
 */
#include "shellcore/ListViewState.h"

#include "platform/RegistryKey.h"

const wchar_t* const kListStateKey = L"Software\\Vellumar\\Arbolite\\Settings\\LVState";
const wchar_t* const kListStyleSectionKey = L"Software\\Vellumar\\Arbolite\\Settings";

const CListViewState::Widths CListViewState::kDefaultWidths = {75, 310, 50, 60};
const wchar_t* const CListViewState::kWidthNames[kColumnCount] = {L"Name", L"Value", L"Type", L"Size"};

namespace {

const wchar_t kSortColumnValue[] = L"SortCol";
const wchar_t kSortOrderValue[] = L"SortOrder";
const wchar_t kListStyleValue[] = L"liststyle";

bool ValidColumn(int column)
{
    return column >= 0 && column < CListViewState::kColumnCount;
}

} // namespace

void CListViewState::SetSort(int column, bool ascending)
{
    m_sortColumn = ValidColumn(column) ? column : -1;
    m_ascending = ascending;
}

void CListViewState::LoadSortState(bool forgetSortColumn)
{
    // Starts unsorted and not ascending, which is what stays when asked to forget or when the key
    // or its values are missing.
    SetSort(-1, false);
    if (forgetSortColumn)
        return;
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    if (!key.Open(kListStateKey))
        return;
    int32_t column = -1;
    int32_t order = 0;
    if (!key.Read(kSortColumnValue, column))
        column = -1;
    if (!key.Read(kSortOrderValue, order))
        order = 0;
    // Only a stored order of exactly 1 means ascending; an out-of-range stored column becomes -1
    // through SetSort.
    SetSort(column, order == 1);
}

void CListViewState::SaveSortState(bool forgetSortColumn) const
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    if (!key.CreateKey(kListStateKey))
        return;
    // When forgetting, -1 is written, which becomes the unsigned value with all bits set.
    key.Write(kSortColumnValue, static_cast<uint32_t>(forgetSortColumn ? -1 : m_sortColumn));
    key.Write(kSortOrderValue, static_cast<uint32_t>(GetSortOrder()));
}

void CListViewState::ClickColumn(int column)
{
    if (!ValidColumn(column))
        return;
    // Clicking the sorted column flips its order; clicking a new column starts it not ascending.
    if (column == m_sortColumn)
        m_ascending = !m_ascending;
    else
        SetSort(column, false);
}

CListViewState::Widths CListViewState::LoadColumnWidths(const Widths& defaults)
{
    Widths widths = defaults;
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    if (!key.Open(kListStateKey))
        return widths;
    for (int i = 0; i < kColumnCount; ++i) {
        int32_t width = 0;
        // Each width missing from the key keeps its default, so with the defaults a stored "Value"
        // of 200 alone gives {75, 200, 50, 60}.
        if (key.Read(kWidthNames[i], width))
            widths[i] = width;
    }
    return widths;
}

void CListViewState::SaveColumnWidths(const Widths& widths)
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    if (!key.CreateKey(kListStateKey))
        return;
    for (int i = 0; i < kColumnCount; ++i)
        key.Write(kWidthNames[i], static_cast<uint32_t>(widths[i]));
}

uint32_t CListViewState::LoadListStyle()
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    uint32_t style = kReport;
    if (!key.Open(kListStyleSectionKey) || !key.Read(kListStyleValue, style))
        style = kReport;
    // Bits outside kStyleMask are dropped both when reading and when writing.
    return style & kStyleMask;
}

void CListViewState::SaveListStyle(uint32_t style)
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    if (key.CreateKey(kListStyleSectionKey))
        key.Write(kListStyleValue, style & kStyleMask);
}

std::wstring FoldListText(const std::wstring& text)
{
    std::wstring folded = text;
    // Only ASCII capitals are folded; other letters keep their case.
    for (wchar_t& c : folded)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return folded;
}

ListRowKey::ListRowKey(int kind_, const std::wstring& text, int64_t size_)
    : kind(kind_), folded(FoldListText(text)), size(size_)
{
}

int CompareListRows(const ListRowKey& a, const ListRowKey& b, int column, bool ascending)
{
    // Descending swaps the operands, so the kind order is reversed too: rows still group by kind,
    // but the groups come in the opposite order.
    const ListRowKey& first = ascending ? a : b;
    const ListRowKey& second = ascending ? b : a;
    if (first.kind != second.kind)
        return first.kind < second.kind ? -1 : 1;
    switch (column) {
    case 0:
    case 1:
    // The first three columns all compare the one folded text, so "abc" against "abd" gives -1
    // ascending and 1 descending.
    case 2: {
        int order = first.folded.compare(second.folded);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    case 3: return first.size == second.size ? 0 : (first.size < second.size ? -1 : 1);
    default: return 0;
    }
}
