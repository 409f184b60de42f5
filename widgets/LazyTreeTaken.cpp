#include "widgets/LazyTreeTaken.h"

#include "widgets/LazyTreeItem.h"

namespace ui {

LazyTreeTaken::LazyTreeTaken() = default;

LazyTreeTaken::~LazyTreeTaken() = default;

void LazyTreeTaken::Add(std::unique_ptr<Items> items, std::shared_ptr<unsigned> belowFreed)
{
    if (items && !items->empty())
        m_lists.push_back(List{std::move(items), false, std::move(belowFreed)});
}

bool LazyTreeTaken::Free(size_t count, const std::function<void(wxTreeItemData*)>& visit, size_t& below)
{
    size_t freed = 0;
    while (freed < count && !m_lists.empty()) {
        List& oldest = m_lists.front();
        if (oldest.items->empty()) {
            m_lists.pop_front();
            continue;
        }
        LazyTreeItem& item = *oldest.items->front();
        if (!item.children.empty()) {
            // Its children go first, as a list of their own: a long one a
            // slice at a time, not with the item in one piece.
            std::shared_ptr<unsigned> counter = oldest.belowFreed;
            m_lists.push_front(List{item.children.Take(), true, std::move(counter)});
            continue;
        }
        visit(item.data.get());
        if (oldest.below) {
            ++below;
            ++*oldest.belowFreed;
        }
        oldest.items->pop_front();
        ++freed;
    }
    while (!m_lists.empty() && m_lists.front().items->empty())
        m_lists.pop_front();
    return !m_lists.empty();
}

} // namespace ui
