// The items of LazyTreeCtrl and their children: reading, setting, inserting
// and deleting them.

#include "widgets/LazyTreeCtrl.h"

#include <algorithm>

#include <wx/app.h>

#include "widgets/LazyTreeCtrlLabelEditor.h"
#include "widgets/LazyTreeItem.h"

namespace ui {

namespace {

// The cookie holds the next child's index itself, cast to the pointer type, so iterating needs no
// allocation.
wxTreeItemIdValue CookieOf(size_t index)
{
    return reinterpret_cast<wxTreeItemIdValue>(index);
}

size_t IndexOf(wxTreeItemIdValue cookie)
{
    return reinterpret_cast<size_t>(cookie);
}

// A child's place among its siblings. Each child stores index and the parent keeps indexShift, so
// place = index - indexShift, and moving every place at once costs one change of the shift.
template <class T>
size_t PlaceOf(const T* item)
{
    return static_cast<size_t>(item->index - item->parent->indexShift);
}

// The siblings of a new one at pos (already in the list) or of a gone one
// that was at pos (already out of it) keep their places.
template <class T>
void Renumber(T& parent, size_t pos, bool inserted)
{
    // Only the shorter side of pos is touched. Example: five children, shift 0, an insert at 1
    // makes n 6. Since 1 < 5, the shift goes to -1, which raises every place by one. The head's
    // index goes from 0 to -1 to keep place 0, and the new child gets index 0, place 1. The four
    // after it keep their indices and now read places 2 to 5.
    auto& list = parent.children;
    const size_t n = list.size();
    const std::ptrdiff_t step = inserted ? 1 : -1;
    if (pos < n - pos) {
        // Every place moves by one, then the head takes its old one back.
        parent.indexShift -= step;
        for (size_t i = 0; i < pos; ++i)
            list[i]->index -= step;
    } else {
        // On the tail side only the siblings after pos move. The new child is skipped, since its
        // index is set below.
        for (size_t i = inserted ? pos + 1 : pos; i < n; ++i)
            list[i]->index += step;
    }
    // The new child's index is set last, against the shift as it now stands, so its place reads
    // pos.
    if (inserted)
        list[pos]->index = static_cast<std::ptrdiff_t>(pos) + parent.indexShift;
}

} // namespace

unsigned int LazyTreeCtrl::GetCount() const
{
    if (!m_root)
        return 0;
    // m_count still holds items freed below taken ones. Subtracting m_belowFreed leaves the items
    // in the tree plus those below taken ones not yet freed.
    const unsigned count = m_count - *m_belowFreed;
    // With a hidden root, the root itself is not counted.
    return HasFlag(wxTR_HIDE_ROOT) ? count - 1 : count;
}

wxString LazyTreeCtrl::GetItemText(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), wxString(), "invalid tree item");
    return TextOf(ItemOf(item));
}

int LazyTreeCtrl::GetItemImage(const wxTreeItemId& item, wxTreeItemIcon which) const
{
    wxCHECK_MSG(item.IsOk() && which >= 0 && which < wxTreeItemIcon_Max, -1, "invalid tree item");
    return ItemOf(item)->images[which];
}

wxTreeItemData* LazyTreeCtrl::GetItemData(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), nullptr, "invalid tree item");
    return ItemOf(item)->data.get();
}

wxColour LazyTreeCtrl::GetItemTextColour(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), wxNullColour, "invalid tree item");
    return ItemOf(item)->Look().textColour;
}

wxColour LazyTreeCtrl::GetItemBackgroundColour(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), wxNullColour, "invalid tree item");
    return ItemOf(item)->Look().backgroundColour;
}

wxFont LazyTreeCtrl::GetItemFont(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), wxNullFont, "invalid tree item");
    return ItemOf(item)->Look().font;
}

void LazyTreeCtrl::SetItemText(const wxTreeItemId& item, const wxString& text)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    // A fixed text ends any text callback. The width is dropped so the text is measured again when
    // its row is next shown.
    it->SetText(text);
    it->textCallback = false;
    it->textWidth = -1;
    RefreshItem(it);
}

void LazyTreeCtrl::SetItemTextCallback(const wxTreeItemId& item)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    it->textCallback = true;
    it->textWidth = -1;
    RefreshItem(it);
}

void LazyTreeCtrl::SetItemImage(const wxTreeItemId& item, int image, wxTreeItemIcon which)
{
    wxCHECK_RET(item.IsOk() && which >= 0 && which < wxTreeItemIcon_Max, "invalid tree item");
    Item* it = ItemOf(item);
    it->images[which] = Small(image);
    RefreshItem(it);
}

void LazyTreeCtrl::SetItemData(const wxTreeItemId& item, wxTreeItemData* data)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    // The data is given the item's id before the item holds it.
    if (data)
        data->SetId(item);
    ItemOf(item)->data.reset(data);
}

void LazyTreeCtrl::SetItemHasChildren(const wxTreeItemId& item, bool has)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    // An unchanged flag causes no repaint.
    if (it->hasPlus == has)
        return;
    it->hasPlus = has;
    RefreshItem(it);
}

void LazyTreeCtrl::SetItemBold(const wxTreeItemId& item, bool bold)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    it->bold = bold;
    // Bold text has another width, so the measured one is dropped.
    it->textWidth = -1;
    RefreshItem(it);
}

void LazyTreeCtrl::SetItemDropHighlight(const wxTreeItemId& item, bool highlight)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    ItemOf(item)->dropHighlight = highlight;
    RefreshItem(ItemOf(item));
}

void LazyTreeCtrl::SetItemTextColour(const wxTreeItemId& item, const wxColour& colour)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    ItemOf(item)->LookToSet().textColour = colour;
    RefreshItem(ItemOf(item));
}

void LazyTreeCtrl::SetItemBackgroundColour(const wxTreeItemId& item, const wxColour& colour)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    ItemOf(item)->LookToSet().backgroundColour = colour;
    RefreshItem(ItemOf(item));
}

void LazyTreeCtrl::SetItemFont(const wxTreeItemId& item, const wxFont& font)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    it->LookToSet().font = font;
    it->textWidth = -1;
    RefreshItem(it);
}

int LazyTreeCtrl::DoGetItemState(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), wxTREE_ITEMSTATE_NONE, "invalid tree item");
    return ItemOf(item)->state;
}

void LazyTreeCtrl::DoSetItemState(const wxTreeItemId& item, int state)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    ItemOf(item)->state = Small(state);
    RefreshItem(ItemOf(item));
}

bool LazyTreeCtrl::IsVisible(const wxTreeItemId& item) const
{
    // An item is visible when it has a row and any part of that row lies in the client area: with
    // 18 pixel rows, a row whose top is at y = -10 still counts.
    const int row = RowOf(ItemOf(item));
    if (row < 0)
        return false;
    int x = 0, y = 0;
    CalcScrolledPosition(0, row * m_lineHeight, &x, &y);
    return y + m_lineHeight > 0 && y < GetClientSize().GetHeight();
}

bool LazyTreeCtrl::ItemHasChildren(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), false, "invalid tree item");
    const Item* it = ItemOf(item);
    // hasPlus lets an item show a button before any children are added.
    return it->hasPlus || !it->children.empty();
}

bool LazyTreeCtrl::IsExpanded(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), false, "invalid tree item");
    // The hidden root reads as expanded whatever its flag, since its children are shown as
    // top-level rows.
    return IsHiddenRoot(ItemOf(item)) || ItemOf(item)->expanded;
}

bool LazyTreeCtrl::IsSelected(const wxTreeItemId& item) const
{
    return item.IsOk() && ItemOf(item) == m_current;
}

bool LazyTreeCtrl::IsBold(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), false, "invalid tree item");
    return ItemOf(item)->bold;
}

size_t LazyTreeCtrl::GetChildrenCount(const wxTreeItemId& item, bool recursively) const
{
    wxCHECK_MSG(item.IsOk(), 0, "invalid tree item");
    const Item* it = ItemOf(item);
    if (!recursively)
        return it->children.size();
    // The count walks depth first with an explicit stack instead of recursion.
    size_t count = 0;
    std::vector<const Item*> pending{it};
    while (!pending.empty()) {
        const Item* next = pending.back();
        pending.pop_back();
        count += next->children.size();
        // Only those with children of their own: a long flat list is counted, not copied.
        for (const auto& child : next->children)
            if (!child->children.empty())
                pending.push_back(child.get());
    }
    return count;
}

wxTreeItemId LazyTreeCtrl::GetRootItem() const
{
    return IdOf(m_root.get());
}

wxTreeItemId LazyTreeCtrl::GetSelection() const
{
    return IdOf(m_current);
}

size_t LazyTreeCtrl::GetSelections(wxArrayTreeItemIds& selections) const
{
    selections.clear();
    if (m_current)
        selections.push_back(IdOf(m_current));
    return selections.size();
}

wxTreeItemId LazyTreeCtrl::GetFocusedItem() const
{
    return IdOf(m_current);
}

void LazyTreeCtrl::ClearFocusedItem()
{
    Unselect();
}

void LazyTreeCtrl::SetFocusedItem(const wxTreeItemId& item)
{
    // Setting the focus selects the item without sending selection events, since focus and
    // selection are one item here.
    DoSelect(ItemOf(item), false);
}

wxTreeItemId LazyTreeCtrl::GetItemParent(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    return IdOf(ItemOf(item)->parent);
}

void LazyTreeCtrl::VisitChildrenData(const wxTreeItemId& item, const std::function<void(wxTreeItemData*)>& visit,
                                     size_t first, size_t most) const
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    const auto& children = ItemOf(item)->children;
    // count is the end index: first 10 and most 5 of 12 children give 12. A first at or past the
    // end gives 0, and visit is never called.
    const size_t count = first < children.size() ? first + std::min(most, children.size() - first) : 0;
    // The items of a long list and their data lie apart in memory: each is
    // asked for a few steps ahead of its turn, the item before its data.
    constexpr size_t kAhead = 8;
    for (size_t i = first; i < count; ++i) {
        // __builtin_prefetch is a GCC and Clang hint. Each item is fetched 16 steps ahead, and its
        // data 8 steps later, after the item that holds the data pointer was fetched.
        if (i + 2 * kAhead < count)
            __builtin_prefetch(children[i + 2 * kAhead].get());
        if (i + kAhead < count)
            __builtin_prefetch(children[i + kAhead]->data.get());
        visit(children[i]->data.get());
    }
}

wxTreeItemId LazyTreeCtrl::GetFirstChild(const wxTreeItemId& item, wxTreeItemIdValue& cookie) const
{
    cookie = CookieOf(0);
    return GetNextChild(item, cookie);
}

wxTreeItemId LazyTreeCtrl::GetNextChild(const wxTreeItemId& item, wxTreeItemIdValue& cookie) const
{
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    const Item* it = ItemOf(item);
    const size_t index = IndexOf(cookie);
    // Past the end the result is an invalid id and the cookie stays as it is, so further calls
    // keep returning invalid ids.
    if (index >= it->children.size())
        return wxTreeItemId();
    cookie = CookieOf(index + 1);
    return IdOf(it->children[index].get());
}

wxTreeItemId LazyTreeCtrl::GetLastChild(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    const Item* it = ItemOf(item);
    return it->children.empty() ? wxTreeItemId() : IdOf(it->children.back().get());
}

wxTreeItemId LazyTreeCtrl::GetNextSibling(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    const Item* it = ItemOf(item);
    // PlaceOf takes constant time, so stepping between siblings does too, even in a long list.
    if (!it->parent || PlaceOf(it) + 1 >= it->parent->children.size())
        return wxTreeItemId();
    return IdOf(it->parent->children[PlaceOf(it) + 1].get());
}

wxTreeItemId LazyTreeCtrl::GetPrevSibling(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), wxTreeItemId(), "invalid tree item");
    const Item* it = ItemOf(item);
    if (!it->parent || PlaceOf(it) == 0)
        return wxTreeItemId();
    return IdOf(it->parent->children[PlaceOf(it) - 1].get());
}

wxTreeItemId LazyTreeCtrl::GetFirstVisibleItem() const
{
    RebuildRows();
    int x = 0, y = 0;
    // The top of the client area in unscrolled coordinates, divided by the row height, names the
    // first shown row: scrolled 40 pixels with 18 pixel rows gives row 2.
    CalcUnscrolledPosition(0, 0, &x, &y);
    const size_t row = static_cast<size_t>(std::max(0, y / m_lineHeight));
    return row < m_rows.size() ? IdOf(m_rows[row]) : wxTreeItemId();
}

wxTreeItemId LazyTreeCtrl::GetNextVisible(const wxTreeItemId& item) const
{
    const int row = RowOf(ItemOf(item));
    if (row < 0 || static_cast<size_t>(row) + 1 >= m_rows.size())
        return wxTreeItemId();
    wxTreeItemId next = IdOf(m_rows[row + 1]);
    // The next row must also lie on screen, not merely exist.
    return IsVisible(next) ? next : wxTreeItemId();
}

wxTreeItemId LazyTreeCtrl::GetPrevVisible(const wxTreeItemId& item) const
{
    const int row = RowOf(ItemOf(item));
    if (row <= 0)
        return wxTreeItemId();
    wxTreeItemId previous = IdOf(m_rows[row - 1]);
    return IsVisible(previous) ? previous : wxTreeItemId();
}

wxTreeItemId LazyTreeCtrl::AddRoot(const wxString& text, int image, int selImage, wxTreeItemData* data)
{
    wxCHECK_MSG(!m_root, wxTreeItemId(), "the tree can have only one root");
    m_root = std::make_unique<Item>();
    m_root->SetText(text);
    m_root->images[wxTreeItemIcon_Normal] = Small(image);
    m_root->images[wxTreeItemIcon_Selected] = Small(selImage);
    // A hidden root starts expanded, so its children get rows at once.
    m_root->expanded = HasFlag(wxTR_HIDE_ROOT);
    // The count starts at one for the root; GetCount takes it off again when the root is hidden.
    m_count = 1;
    wxTreeItemId id = IdOf(m_root.get());
    if (data) {
        data->SetId(id);
        m_root->data.reset(data);
    }
    MarkChanged();
    return id;
}

wxTreeItemId LazyTreeCtrl::DoInsertItem(const wxTreeItemId& parent, size_t pos, const wxString& text, int image,
                                        int selImage, wxTreeItemData* data)
{
    if (!parent.IsOk()) {
        // The toolkit's controls make the first item the root.
        return AddRoot(text, image, selImage, data);
    }
    static_assert(sizeof(Item) <= 88, "an item per child of a long list, in 96 bytes with the allocator's header");
    Item* owner = ItemOf(parent);
    auto item = std::make_unique<Item>();
    Item* raw = item.get();
    raw->parent = owner;
    raw->SetText(text);
    raw->images[wxTreeItemIcon_Normal] = Small(image);
    raw->images[wxTreeItemIcon_Selected] = Small(selImage);
    wxTreeItemId id = IdOf(raw);
    if (data) {
        data->SetId(id);
        raw->data.reset(data);
    }
    auto& siblings = owner->children;
    ++owner->childrenChanges;
    if (pos >= siblings.size()) {
        // Appending needs no renumbering: the new place is the current size, stored against the
        // shift.
        raw->index = static_cast<std::ptrdiff_t>(siblings.size()) + owner->indexShift;
        siblings.push_back(std::move(item));
    } else {
        // An insert in the middle shifts the places of the shorter side through Renumber.
        siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
        Renumber(*owner, pos, true);
    }
    ++m_count;
    // A child of a collapsed or hidden item changes no row (but a button).
    // No rows are counted here: a batch of inserts lays out once.
    if (m_rowsDirty)
        m_layoutPending = true;
    else if (AppendRow(raw))
        return id;
    else if (IsHiddenRoot(owner) || (owner->expanded && RowOf(owner) >= 0))
        MarkChanged();
    else
        RefreshItem(owner);
    return id;
}

wxTreeItemId LazyTreeCtrl::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& idPrevious,
                                         const wxString& text, int image, int selImage, wxTreeItemData* data)
{
    wxCHECK_MSG(parent.IsOk(), wxTreeItemId(), "invalid parent");
    size_t pos = 0;
    // Without a previous item the new child goes first. Otherwise it goes right after the previous
    // one, which must be a child of parent.
    if (idPrevious.IsOk()) {
        const Item* previous = ItemOf(idPrevious);
        wxCHECK_MSG(previous->parent == ItemOf(parent), wxTreeItemId(), "the previous item is not a child");
        pos = PlaceOf(previous) + 1;
    }
    return DoInsertItem(parent, pos, text, image, selImage, data);
}

void LazyTreeCtrl::ForgetItems(Item* item)
{
    // Each pointer into the subtree is cleared. The selection goes without a selection event.
    if (m_current && IsWithin(m_current, item))
        m_current = nullptr;
    if (m_editCandidate && IsWithin(m_editCandidate, item)) {
        m_editCandidate = nullptr;
        m_editTimer.Stop();
    }
    if (m_editing && IsWithin(m_editing, item)) {
        // The edit of a gone item ends without a word.
        m_editing = nullptr;
        // The editor is hidden and destroyed later, and no END_LABEL_EDIT event is sent, since its
        // item is going.
        if (m_editor) {
            LabelEditor* editor = m_editor;
            m_editor = nullptr;
            editor->Hide();
            wxTheApp->ScheduleForDestruction(editor);
        }
    }
}

void LazyTreeCtrl::Delete(const wxTreeItemId& item)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    // The root has no parent list to leave, so deleting it deletes everything.
    if (IsRoot(it)) {
        DeleteAllItems();
        return;
    }
    ForgetItems(it);
    // The item and all its descendants leave the count. They are counted while the subtree is
    // still linked.
    m_count -= static_cast<unsigned>(GetChildrenCount(item, true) + 1);
    Item* parent = it->parent;
    const size_t index = PlaceOf(it);
    auto& siblings = parent->children;
    ++parent->childrenChanges;
    // Out of the tree first: what its data does as it goes sees a whole tree.
    std::unique_ptr<Item> gone = std::move(siblings[index]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(index));
    Renumber(*parent, index, false);
    MarkChanged();
    gone.reset();
}

void LazyTreeCtrl::DeleteChildren(const wxTreeItemId& item)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    if (it->children.empty())
        return;
    // Each child and its subtree is forgotten before any of them goes.
    for (auto& child : it->children)
        ForgetItems(child.get());
    m_count -= static_cast<unsigned>(GetChildrenCount(item, true));
    ++it->childrenChanges;
    // The children move to a local list first, so the item's own list is already empty while their
    // destructors run.
    LazyDeque<std::unique_ptr<Item>> gone;
    gone.swap(it->children);
    // An empty list starts again at shift 0.
    it->indexShift = 0;
    MarkChanged();
    gone.clear();
}

void LazyTreeCtrl::TakeChildren(const wxTreeItemId& item)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    if (it->children.empty())
        return;
    // What points below the item lets go, as a deletion would.
    for (Item* inside : {m_current, m_editCandidate, m_editing}) {
        // Pointers at the item itself stay, since the item is not taken.
        if (!inside || inside == it || !IsWithin(inside, it))
            continue;
        // Climbs to the child of the item that holds the pointer, so ForgetItems checks that
        // child's whole subtree.
        while (inside->parent != it)
            inside = inside->parent;
        ForgetItems(inside);
    }
    // Those below the children are counted as they are freed.
    m_count -= static_cast<unsigned>(it->children.size());
    ++it->childrenChanges;
    // The whole list is handed over in one step. The shared m_belowFreed counter goes with it, so
    // items freed after a handover still come off this control's count.
    m_taken->Add(it->children.Take(), m_belowFreed);
    it->indexShift = 0;
    MarkChanged();
}

unsigned LazyTreeCtrl::GetChildrenChanges(const wxTreeItemId& item) const
{
    wxCHECK_MSG(item.IsOk(), 0, "invalid tree item");
    return ItemOf(item)->childrenChanges;
}

bool LazyTreeCtrl::FreeTaken(size_t count, const std::function<void(wxTreeItemData*)>& visit)
{
    // The taken ones were counted out as they went; those below them are
    // counted out as they go.
    size_t below = 0;
    return m_taken->Free(count, visit, below);
}

std::unique_ptr<LazyTreeTaken> LazyTreeCtrl::HandOverTaken()
{
    // When nothing waits, the result is null rather than an empty holder.
    if (m_taken->IsEmpty())
        return nullptr;
    std::unique_ptr<LazyTreeTaken> taken = std::move(m_taken);
    m_taken = std::make_unique<LazyTreeTaken>();
    // From now on IsAttached walks the ancestors even while m_taken is empty, since a handle may
    // still name a handed-over item.
    m_handedOver = true;
    return taken;
}

bool LazyTreeCtrl::IsAttached(const wxTreeItemId& item) const
{
    // Nothing was taken or handed over, so the ancestors need no walk.
    if (m_taken->IsEmpty() && !m_handedOver)
        return true;
    // A taken item is no longer among its parent's children.
    for (const Item* it = ItemOf(item); !IsRoot(it); it = it->parent) {
        const Item* parent = it->parent;
        // A taken item keeps its parent pointer, but its parent's list no longer holds it at its
        // place. A parentless item other than the current root also fails here.
        if (!parent || PlaceOf(it) >= parent->children.size() || parent->children[PlaceOf(it)].get() != it)
            return false;
    }
    return true;
}

void LazyTreeCtrl::DeleteAllItems()
{
    if (!m_root)
        return;
    ForgetItems(m_root.get());
    std::unique_ptr<Item> gone = std::move(m_root);
    m_count = 0;
    // Items still waiting below taken ones are no longer counted either.
    m_belowFreed = std::make_shared<unsigned>(0);
    MarkChanged();
    gone.reset();
}

} // namespace ui
