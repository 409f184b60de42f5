#pragma once
// Items taken out of a LazyTreeCtrl (TakeChildren) and not yet freed: each
// take's list of children whole, oldest first. They are freed an item at a
// time, the deepest first, so that a slice of a few thousand frees no more
// than that however the items hang together (a list of a million children
// below one taken item too). Freed by the control, or after it has gone by
// whoever it handed them over to (LazyTreeCtrl::HandOverTaken).

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

class wxTreeItemData;

namespace ui {

struct LazyTreeItem;

class LazyTreeTaken {
public:
    using Items = std::deque<std::unique_ptr<LazyTreeItem>>;

    LazyTreeTaken();
    ~LazyTreeTaken();
    LazyTreeTaken(const LazyTreeTaken&) = delete;
    LazyTreeTaken& operator=(const LazyTreeTaken&) = delete;

    // The children of one take, after those taken before; belowFreed counts
    // the items freed below them, for the control's count.
    void Add(std::unique_ptr<Items> items, std::shared_ptr<unsigned> belowFreed);
    // Frees up to count items, oldest take first, calling visit with the
    // data of each before it goes (an item's after its descendants'). Adds
    // to below (and to the count given with their take) the items freed that were
    // not taken themselves but hung below those taken. False once none are
    // left.
    bool Free(size_t count, const std::function<void(wxTreeItemData*)>& visit, size_t& below);
    bool IsEmpty() const { return m_lists.empty(); }

private:
    struct List {
        std::unique_ptr<Items> items;
        bool below = false; // the children of a taken item, not taken themselves
        std::shared_ptr<unsigned> belowFreed;
    };
    std::deque<List> m_lists;
};

} // namespace ui
