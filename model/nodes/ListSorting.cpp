/*
 * Sorts the list and tree views. For a text column, each row's text is lowercased and the rows are
 * stable-sorted by it. Each item's rank is stored in an open-addressing hash table keyed by item
 * pointer, so the control's comparator only looks up two ranks. ArrivalOrder watches children as
 * they come in, and together with the node's in-order flag it lets SortTreeChildren skip sorting.
 * The size column compares sizes directly, and OrderRowsAsTree lays list rows out in their tree
 * order.
 */
#include "model/nodes/ListSorting.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <unordered_map>

#include "model/nodes/CDataObject.h"
#include "platform/ShellPorts.h"

namespace {

CDataObject* Node(void* item)
{
    return static_cast<CDataObject*>(item);
}

} // namespace

std::vector<std::wstring> ItemRanks::FoldTexts(const std::vector<void*>& items,
                                               const std::function<std::wstring(void* item)>& text)
{
    std::vector<std::wstring> keys;
    keys.reserve(items.size());
    for (void* item : items) {
        // A null item gets an empty key.
        std::wstring key = item ? text(item) : std::wstring();
        FoldText(key);
        keys.push_back(std::move(key));
    }
    return keys;
}

void ItemRanks::FoldText(std::wstring& text)
{
    for (wchar_t& c : text) {
        // ASCII letters are lowered by arithmetic; towlower is called only for other characters,
        // and its result follows the current C locale.
        if (c < 0x80)
            c = c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
        else
            c = static_cast<wchar_t>(std::towlower(c));
    }
}

void ArrivalOrder::Add(std::wstring text)
{
    ItemRanks::FoldText(text);
    // The folded text is held in a shared pointer, so Append can take another list's first and
    // last texts without copying the strings.
    auto kept = std::make_shared<const std::wstring>(std::move(text));
    // Each text is compared only with the one before it, and only a strictly smaller text clears
    // m_inOrder. For example, "a","a" stays in order, while "b","a" does not.
    if (m_count++ == 0)
        m_first = kept;
    else if (*kept < *m_last)
        m_inOrder = false;
    m_last = std::move(kept);
}

void ArrivalOrder::Append(const ArrivalOrder& later)
{
    if (later.m_count == 0)
        return;
    // The joined list is in order only if both parts are and the later part's first text is not
    // below this part's last. For example, [a,c] followed by [b,d] is out of order because b is
    // below c.
    if (m_count == 0)
        m_first = later.m_first;
    else if (*later.m_first < *m_last)
        m_inOrder = false;
    m_inOrder = m_inOrder && later.m_inOrder;
    m_last = later.m_last;
    m_count += later.m_count;
}

bool ItemRanks::InOrder(const std::vector<void*>& items, const std::vector<std::wstring>& keys)
{
    // Null items rank last whatever their place.
    if (keys.size() != items.size() || std::find(items.begin(), items.end(), nullptr) != items.end())
        return false;
    // Equal neighbours keep their order, so this is the order.
    return std::is_sorted(keys.begin(), keys.end());
}

ItemRanks::ItemRanks(const std::vector<void*>& items, const std::function<std::wstring(void* item)>& text)
    : ItemRanks(items, FoldTexts(items, text))
{
}

ItemRanks::ItemRanks(const std::vector<void*>& items, std::vector<std::wstring> folded)
{
    std::vector<std::pair<std::wstring, size_t>> keys;
    keys.reserve(items.size());
    // Only indices present in both vectors are ranked.
    for (size_t i = 0; i < items.size() && i < folded.size(); ++i)
        keys.emplace_back(std::move(folded[i]), i);
    // Stable, so rows with equal keys keep their current order as their rank order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // The table size is the smallest power of two that is at least 16 and at least twice the item
    // count. For example, 5 items give 16 slots and 10 items give 32. The table is never more than
    // half full, so probing always reaches an empty slot.
    size_t bits = 4;
    while ((size_t(1) << bits) < 2 * items.size())
        ++bits;
    // The high bits of the 64-bit product choose the slot.
    m_shift = 64 - bits;
    m_table.assign(size_t(1) << bits, std::make_pair(nullptr, 0u));
    for (size_t rank = 0; rank < keys.size(); ++rank) {
        void* item = items[keys[rank].second];
        if (!item)
            continue;
        size_t slot = Slot(item);
        // When an item appears more than once, it keeps its first and lowest rank.
        if (!m_table[slot].first)
            m_table[slot] = std::make_pair(item, static_cast<uint32_t>(rank));
    }
}

size_t ItemRanks::Slot(void* item) const
{
    const size_t mask = m_table.size() - 1;
    size_t slot = static_cast<size_t>((reinterpret_cast<uintptr_t>(item) * 0x9E3779B97F4A7C15ull) >> m_shift);
    // Linear probing moves on, wrapping through the mask, until it reaches the item or an empty
    // slot.
    while (m_table[slot].first && m_table[slot].first != item)
        slot = (slot + 1) & mask;
    return slot;
}

uint32_t ItemRanks::Rank(void* item) const
{
    const std::pair<void*, uint32_t>& entry = m_table[Slot(item)];
    // Items not in the table, such as nulls, get UINT32_MAX. They compare after every ranked item
    // and equal to each other.
    return entry.first ? entry.second : UINT32_MAX;
}

int ItemRanks::operator()(void* a, void* b) const
{
    uint32_t x = Rank(a);
    uint32_t y = Rank(b);
    return x == y ? 0 : (x < y ? -1 : 1);
}

void SortListByColumn(int column, bool ascending)
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (!list || list->GetItemCount() < 2)
        return;
    // Column 3 compares GetSize values directly, and a null row counts as 0.
    if (column == 3) {
        list->SortItems([ascending](void* a, void* b) {
            uint32_t x = a ? Node(a)->GetSize() : 0;
            uint32_t y = b ? Node(b)->GetSize() : 0;
            int order = x == y ? 0 : (x < y ? -1 : 1);
            return ascending ? order : -order;
        });
        return;
    }
    std::vector<void*> rows;
    const int count = list->GetItemCount();
    rows.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        rows.push_back(list->GetItemData(row));
    // The ranks are built once before sorting. They are held in a shared pointer, so every copy of
    // the comparator uses the same table. Column 1 uses the value text, column 2 the type name,
    // and any other column the caption.
    auto ranks = std::make_shared<ItemRanks>(rows, [column](void* item) {
        switch (column) {
        case 1: return Node(item)->GetValueText();
        case 2: return Node(item)->GetTypeName();
        default: return Node(item)->GetCaption();
        }
    });
    list->SortItems([ranks, ascending](void* a, void* b) {
        int order = (*ranks)(a, b);
        // For a descending sort the result is negated, and ties stay 0.
        return ascending ? order : -order;
    });
}

void OrderRowsAsTree(CDataObject& parent)
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!list || !tree || !parent.GetTreeItem() || list->GetItemCount() < 2)
        return;
    // Each tree child's place is its index among the tree's children. A row not found there gets
    // children.size() plus its row, so it follows all tree children in its present order. Emplace
    // never overwrites a child's index.
    const std::vector<void*> children = tree->GetChildrenData(parent.GetTreeItem());
    std::unordered_map<void*, size_t> place;
    for (size_t i = 0; i < children.size(); ++i)
        place.emplace(children[i], i);
    const int count = list->GetItemCount();
    for (int row = 0; row < count; ++row)
        place.emplace(list->GetItemData(row), children.size() + static_cast<size_t>(row));
    list->SortItems([&place](void* a, void* b) {
        const size_t x = place[a];
        const size_t y = place[b];
        return x == y ? 0 : (x < y ? -1 : 1);
    });
}

void SortRefilledList(int column, bool ascending)
{
    std::shared_ptr<platform::ListViewPort> view = platform::GetListViewPort();
    // The view may re-sort the refilled rows itself; only when it does not are they sorted by
    // column here.
    if (view && view->SortRefilledRows())
        return;
    SortListByColumn(column, ascending);
}

void SortListFromNowOn(int column, bool ascending)
{
    std::shared_ptr<platform::ListViewPort> view = platform::GetListViewPort();
    // If the view keeps the rows sorted from now on, no sort is done here.
    if (view && view->KeepRowsSortedBy(column, ascending ? platform::SortDirection::Ascending
                                                         : platform::SortDirection::Descending))
        return;
    SortListByColumn(column, ascending);
}

bool SortTreeChildren(platform::TreeItem parent, const ArrivalOrder* arrived)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree || !parent)
        return false;
    // Sorted before and nothing inserted or renamed below since: a refresh
    // that kept the children need not name them all again.
    CDataObject* owner = Node(tree->GetItemData(parent));
    // The flag is set below after each check, so a second call with nothing changed returns at
    // once.
    if (owner && owner->AreChildrenInOrder())
        return false;
    // Only the children watched arriving, in order: no other came in
    // between (the count is asked for alone; the children's data are not
    // needed then).
    if (arrived && arrived->InOrder() && arrived->Count() == tree->GetChildCount(parent)) {
        if (owner)
            owner->SetChildrenInOrder(true);
        return false;
    }
    const std::vector<void*> children = tree->GetChildrenData(parent);
    bool sorted = false;
    // Fewer than two children are already in order.
    if (children.size() >= 2) {
        std::vector<std::wstring> keys =
            ItemRanks::FoldTexts(children, [](void* item) { return Node(item)->GetDisplayName(); });
        // A sort that changes nothing would still have the control lay out all the children again.
        if (!ItemRanks::InOrder(children, keys)) {
            ItemRanks ranks(children, std::move(keys));
            sorted = tree->SortChildren(parent, [&ranks](void* a, void* b) { return ranks(a, b); });
        }
    }
    // The flag is set whether or not SortChildren ran, so the next call returns early until the
    // flag is cleared again.
    if (owner)
        owner->SetChildrenInOrder(true);
    return sorted;
}
