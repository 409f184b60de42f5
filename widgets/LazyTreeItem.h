#pragma once
// The items of LazyTreeCtrl and what the parts of the control share about
// them; only the control's sources include this.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>
#include <wx/treebase.h>

namespace ui {

constexpr int kMargin = 2;
constexpr int kTextPad = 2;
constexpr int kScrollStepX = 10;

// An item's image number, state or depth; one out of range is kept as the nearest that fits.
inline int16_t Small(int value)
{
    return static_cast<int16_t>(
        std::clamp<int>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// An item shown bold or in a font of its own, and that font from the control's.
template <class T>
bool HasOwnFont(const T* item)
{
    return item->bold || item->Look().font.IsOk();
}

template <class T>
wxFont FontOf(const T* item, const wxFont& base)
{
    wxFont font = item->Look().font.IsOk() ? item->Look().font : base;
    if (item->bold)
        font.MakeBold();
    return font;
}

// A deque made at its first element: std::deque allocates a block when it
// is constructed, and most items are leaves.
template <class T>
class LazyDeque {
public:
    using Deque = std::deque<T>;
    using iterator = typename Deque::iterator;
    using const_iterator = typename Deque::const_iterator;

    size_t size() const { return m_deque ? m_deque->size() : 0; }
    bool empty() const { return !m_deque || m_deque->empty(); }
    T& operator[](size_t i) { return (*m_deque)[i]; }
    const T& operator[](size_t i) const { return (*m_deque)[i]; }
    T& front() { return m_deque->front(); }
    T& back() { return m_deque->back(); }
    const T& back() const { return m_deque->back(); }
    // Value-initialised iterators compare equal: an absent deque is an empty range.
    iterator begin() { return m_deque ? m_deque->begin() : iterator(); }
    iterator end() { return m_deque ? m_deque->end() : iterator(); }
    const_iterator begin() const { return m_deque ? m_deque->cbegin() : const_iterator(); }
    const_iterator end() const { return m_deque ? m_deque->cend() : const_iterator(); }
    void push_back(T value) { Made().push_back(std::move(value)); }
    iterator insert(iterator at, T value) { return Made().insert(at, std::move(value)); }
    iterator erase(iterator at) { return m_deque->erase(at); }
    void swap(LazyDeque& other) { m_deque.swap(other.m_deque); }
    void clear() { m_deque.reset(); }
    // The elements whole, the deque left empty (none when it was never made).
    std::unique_ptr<Deque> Take() { return std::move(m_deque); }

private:
    Deque& Made()
    {
        if (!m_deque)
            m_deque = std::make_unique<Deque>();
        return *m_deque;
    }
    std::unique_ptr<Deque> m_deque;
};

// One item of LazyTreeCtrl.
struct LazyTreeItem {
    LazyTreeItem* parent = nullptr;
    // A deque: long lists are emptied from the front without moving the rest.
    LazyDeque<std::unique_ptr<LazyTreeItem>> children;
    // The place among the parent's children is index - parent->indexShift:
    // an insert or delete renumbers the shorter side of the place, so taking
    // items from either end of a long list costs nothing per sibling.
    std::ptrdiff_t index = 0;
    std::ptrdiff_t indexShift = 0;
    // Small numbers kept small (image numbers, states and depths): an item
    // per child of a long list.
    int16_t images[wxTreeItemIcon_Max] = {-1, -1, -1, -1};
    std::unique_ptr<wxTreeItemData> data;
    int textWidth = -1; // measured when first needed
    int row = -1;
    unsigned rowGeneration = 0;
    int16_t state = wxTREE_ITEMSTATE_NONE;
    int16_t level = 0;
    bool hasPlus = false;
    bool expanded = false;
    bool bold = false;
    bool dropHighlight = false;
    bool textCallback = false;
    // Counts the changes of the children (added, removed, taken, sorted),
    // so that a long list read a slice at a time sees it moved meanwhile. In
    // the item's padding: it wraps, and a reader looks far more often.
    uint16_t childrenChanges = 0;
    // The text and the looks are held apart: most items of a long list show
    // a callback text, only once shown, and the control's looks.
    struct Looks {
        wxColour textColour;
        wxColour backgroundColour;
        wxFont font;
    };
    std::unique_ptr<wxString> ownText;
    std::unique_ptr<Looks> looks;

    const wxString& Text() const
    {
        static const wxString none;
        return ownText ? *ownText : none;
    }
    void SetText(const wxString& text)
    {
        if (text.empty())
            ownText.reset();
        else if (ownText)
            *ownText = text;
        else
            ownText = std::make_unique<wxString>(text);
    }
    const Looks& Look() const
    {
        static const Looks none;
        return looks ? *looks : none;
    }
    Looks& LookToSet()
    {
        if (!looks)
            looks = std::make_unique<Looks>();
        return *looks;
    }
};

} // namespace ui
