/*
 * Keeps one optional record per list item, in item order, plus the index of the current item for
 * radio-like mode. InsertBare, Delete and Move reposition the records and keep m_current on the
 * same item. Insert and SelectExclusive write through Update, which creates a record on the first
 * write. For an item without a record, the getters report -1, or enabled.
 */
#include "widgetcore/CIconListBoxModel.h"

size_t CIconListBoxModel::InsertBare(size_t index)
{
    if (index > m_items.size())
        index = m_items.size();
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), nullptr);
    // Items at or after the insertion point shift down by one, so the current index follows its
    // item; -1 is never changed here.
    if (m_current >= static_cast<int>(index))
        ++m_current;
    return index;
}

size_t CIconListBoxModel::Insert(size_t index, int32_t check)
{
    index = InsertBare(index);
    IconListItem fields;
    fields.check = m_radio ? 0 : check;
    Update(index, kIconFieldCheck, fields);
    return index;
}

void CIconListBoxModel::Delete(size_t index)
{
    if (index >= m_items.size())
        return;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing the current item leaves no current item.
    if (m_current == static_cast<int>(index))
        m_current = -1;
    else if (m_current > static_cast<int>(index))
        --m_current;
}

void CIconListBoxModel::Clear()
{
    m_items.clear();
    m_current = -1;
}

size_t CIconListBoxModel::Move(size_t from, size_t to)
{
    if (from >= m_items.size())
        return from;
    if (to >= m_items.size())
        to = m_items.size() - 1;
    bool wasCurrent = m_current == static_cast<int>(from);
    // The record is taken out first, so Delete only erases an empty slot; Delete may clear
    // m_current, which is restored afterwards. "to" is an index in the final list: moving item 1
    // to 3 among five items erases at 1 and then inserts at 3.
    std::unique_ptr<IconListItem> record = std::move(m_items[from]);
    Delete(from);
    InsertBare(to);
    m_items[to] = std::move(record);
    if (wasCurrent)
        m_current = static_cast<int>(to);
    return to;
}

bool CIconListBoxModel::Update(size_t index, uint32_t mask, const IconListItem& fields)
{
    if (index >= m_items.size())
        return false;
    std::unique_ptr<IconListItem>& record = m_items[index];
    if (!record)
        record = std::make_unique<IconListItem>();
    // Fields outside the mask keep their values, and reserved is never written here.
    if (mask & kIconFieldValue)
        record->value = fields.value;
    if (mask & kIconFieldImage)
        record->image = fields.image;
    if (mask & kIconFieldCheck)
        record->check = fields.check;
    if (mask & kIconFieldFlags)
        record->flags = fields.flags;
    return true;
}

const IconListItem* CIconListBoxModel::Record(size_t index) const
{
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

int32_t CIconListBoxModel::GetValue(size_t index) const
{
    const IconListItem* record = Record(index);
    return record ? record->value : -1;
}

int32_t CIconListBoxModel::GetImage(size_t index) const
{
    const IconListItem* record = Record(index);
    return record ? record->image : -1;
}

int32_t CIconListBoxModel::GetCheck(size_t index) const
{
    const IconListItem* record = Record(index);
    return record ? record->check : -1;
}

bool CIconListBoxModel::IsEnabled(size_t index) const
{
    const IconListItem* record = Record(index);
    return !record || !(record->flags & kIconItemDisabled);
}

std::vector<size_t> CIconListBoxModel::SelectExclusive(int index)
{
    std::vector<size_t> changed;
    if (index < 0 || static_cast<size_t>(index) >= m_items.size() || !IsEnabled(index) || !m_radio)
        return changed;
    m_current = index;
    for (size_t i = 0; i < m_items.size(); ++i) {
        bool current = static_cast<int>(i) == m_current;
        // Every checked item is unchecked, and the current one is checked even if it already was,
        // so the current one is always in the result.
        if (!current && GetCheck(i) != 1)
            continue;
        IconListItem fields;
        fields.check = current ? 1 : 0;
        Update(i, kIconFieldCheck, fields);
        changed.push_back(i);
    }
    return changed;
}
