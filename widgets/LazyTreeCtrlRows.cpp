// The shown rows of LazyTreeCtrl: their flat list, rebuilt when the tree
// changed, their texts measured once shown, and the virtual size.

#include "widgets/LazyTreeCtrl.h"

#include <algorithm>
#include <limits>

#include <wx/dc.h>
#include <wx/imaglist.h>

#include "widgets/LazyTreeItem.h"

namespace ui {

namespace {

constexpr int kImageGap = 4;
// At most this many single rows are recorded while deferring; past that, the whole window is
// painted again.
constexpr size_t kMaxChangedRows = 64;
// A row inserted above at most this many rows moves them; above more, the rows are counted again.
constexpr size_t kMaxMovedRows = 1024;

} // namespace

// The line height is the larger of the text height and the height of image 0, plus 4: text 15 and
// images 16 give 20.
void LazyTreeCtrl::MeasureLineHeight()
{
    int textHeight = GetCharHeight();
    int imageHeight = 0;
    if (wxImageList* images = GetImageList()) {
        int w = 0, h = 0;
        if (images->GetSize(0, w, h))
            imageHeight = h;
    }
    m_lineHeight = std::max(textHeight, imageHeight) + 4;
}

bool LazyTreeCtrl::IsHiddenRoot(const Item* item) const
{
    return IsRoot(item) && HasFlag(wxTR_HIDE_ROOT);
}

// The walk starts at the item itself, so an item counts as within itself.
bool LazyTreeCtrl::IsWithin(const Item* item, const Item* ancestor) const
{
    for (const Item* p = item; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

// Forces a full rebuild and a full repaint: m_changedFrom 0 makes LayOutChanges refresh the whole
// window, which covers any single rows recorded.
void LazyTreeCtrl::MarkChanged()
{
    m_rowsDirty = true;
    m_layoutPending = true;
    m_changedFrom = 0;
    m_changedRows.clear();
}

// Puts a newly appended last child into m_rows in place. It returns false, with m_rows untouched,
// when the rows are dirty, the item is not its parent's last child, the parent's children are not
// shown, or too many rows would move.
bool LazyTreeCtrl::AppendRow(Item* item)
{
    Item* owner = item->parent;
    if (m_rowsDirty || owner->children.back().get() != item)
        return false;
    const bool shown = IsHiddenRoot(owner) || (owner->expanded && RowOf(owner) >= 0);
    if (!shown)
        return false;
    // The new row goes after the last shown row of the owner's branch: the
    // previous last child, or its own last shown descendant.
    const Item* before = owner->children.size() >= 2 ? owner->children[owner->children.size() - 2].get() : owner;
    while (before != owner && before->expanded && !before->children.empty())
        before = before->children.back().get();
    // A hidden root's first child takes row 0, which is only possible while there are no rows.
    if (before == owner && IsHiddenRoot(owner)) {
        if (!m_rows.empty())
            return false;
    } else if (RowOf(before) < 0) {
        return false;
    }
    const size_t row = before == owner && IsHiddenRoot(owner) ? 0 : static_cast<size_t>(RowOf(before)) + 1;
    // The rows after it move down one; when many do, one rebuild does as well.
    if (m_rows.size() - row > kMaxMovedRows)
        return false;
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(row), item);
    // Rows store their own numbers, so every row below the insertion is renumbered.
    for (size_t below = row + 1; below < m_rows.size(); ++below)
        m_rows[below]->row = static_cast<int>(below);
    item->level = static_cast<int16_t>(owner->level + 1);
    item->row = static_cast<int>(row);
    // The current generation makes RowOf trust the stored row.
    item->rowGeneration = m_rowGeneration;
    m_layoutPending = true;
    // A first child changes its parent's button too.
    m_changedFrom = std::min(m_changedFrom,
                             owner->children.size() == 1 && !IsHiddenRoot(owner) ? owner->row : static_cast<int>(row));
    return true;
}

// Bumping the generation makes every item not reached below stale, so RowOf returns -1 for
// collapsed or removed items without touching them.
void LazyTreeCtrl::RebuildRows() const
{
    if (!m_rowsDirty)
        return;
    m_rowsDirty = false;
    m_rows.clear();
    const unsigned current = ++m_rowGeneration;
    if (!m_root)
        return;
    // Iterative, so a deep tree cannot exhaust the stack.
    struct Step {
        Item* item;
        size_t next;
    };
    std::vector<Step> stack;
    auto show = [&](Item* item, int level) {
        item->level = Small(level);
        item->row = static_cast<int>(m_rows.size());
        item->rowGeneration = current;
        m_rows.push_back(item);
    };
    // A hidden root is no row; level -1 puts its children at level 0, and they are listed whether
    // or not it is expanded.
    if (HasFlag(wxTR_HIDE_ROOT)) {
        stack.push_back({m_root.get(), 0});
        m_root->level = -1;
    } else {
        show(m_root.get(), 0);
        if (m_root->expanded)
            stack.push_back({m_root.get(), 0});
    }
    while (!stack.empty()) {
        Step& step = stack.back();
        if (step.next >= step.item->children.size()) {
            stack.pop_back();
            continue;
        }
        Item* child = step.item->children[step.next++].get();
        show(child, step.item->level + 1);
        // Children are listed depth first in order; only an expanded item with children is
        // descended into.
        if (child->expanded && !child->children.empty())
            stack.push_back({child, 0});
    }
}

int LazyTreeCtrl::RowOf(const Item* item) const
{
    RebuildRows();
    if (!item || item->rowGeneration != m_rowGeneration)
        return -1;
    return item->row;
}

// Level 1, an indent of 20 and images 16 wide give 2 + 20 + 20 + 16 + 4 = 62; the image is drawn
// at 42.
int LazyTreeCtrl::TextX(const Item* item) const
{
    int x = kMargin + item->level * static_cast<int>(m_indent) + static_cast<int>(m_indent);
    if (wxImageList* images = GetImageList()) {
        int w = 0, h = 0;
        if (images->GetSize(0, w, h))
            x += w + kImageGap;
    }
    return x;
}

const wxString& LazyTreeCtrl::TextOf(const Item* item) const
{
    // A callback text is asked for on every call unless m_keepTexts is set, and stored only when
    // it differs, so an unchanged text keeps its measured width.
    if (item->textCallback && !m_keepTexts) {
        wxString text = OnGetItemText(IdOf(item));
        if (text != item->Text()) {
            Item* it = const_cast<Item*>(item);
            it->SetText(text);
            it->textWidth = -1;
        }
    }
    return item->Text();
}

wxString LazyTreeCtrl::OnGetItemText(const wxTreeItemId& item) const
{
    // The default returns the stored text; an override supplies texts for items with textCallback
    // set.
    return ItemOf(item)->Text();
}

// Measures once and keeps the width until the text or font changes. The paint DC is used when
// given; a bold item or one with its own font is measured in that font.
int LazyTreeCtrl::TextWidth(const Item* item, wxDC* paintDC) const
{
    TextOf(item);
    if (item->textWidth < 0) {
        int w = 0, h = 0;
        if (HasOwnFont(item)) {
            const wxFont font = FontOf(item, GetFont());
            GetTextExtent(item->Text(), &w, &h, nullptr, nullptr, &font);
        } else if (paintDC) {
            paintDC->GetTextExtent(item->Text(), &w, &h);
        } else {
            GetTextExtent(item->Text(), &w, &h);
        }
        const_cast<Item*>(item)->textWidth = w;
    }
    return item->textWidth;
}

void LazyTreeCtrl::UpdateVirtualSize()
{
    RebuildRows();
    const int height = static_cast<int>(m_rows.size()) * m_lineHeight;
    const int width = m_widest + 2 * kMargin;
    // The size last set, not GetVirtualSize(): that is at least the client
    // size, so a narrow tree would set its size again at every layout.
    if (m_virtualSize != wxSize(width, height))
        SetVirtualSize(width, height);
    m_widthGrew = false;
}

void LazyTreeCtrl::RefreshItem(const Item* item)
{
    if (!item)
        return;
    // Stored row numbers are not reliable until the rebuild, so only a layout is asked for.
    if (m_rowsDirty) {
        m_layoutPending = true;
        return;
    }
    // While deferring, the row is recorded for LayOutChanges instead of being refreshed now.
    if (Deferring()) {
        const int row = RowOf(item);
        // Rows from m_changedFrom down are painted again anyway.
        if (row >= 0 && row < m_changedFrom) {
            // Many rows: the whole window is painted again.
            if (m_changedRows.size() < kMaxChangedRows)
                m_changedRows.push_back(row);
            else
                m_changedFrom = 0;
            m_layoutPending = true;
        }
        return;
    }
    const int row = RowOf(item);
    if (row < 0)
        return;
    int x = 0, y = 0;
    CalcScrolledPosition(0, row * m_lineHeight, &x, &y);
    // Refreshes one line across the whole client width, in scrolled coordinates.
    RefreshRect(wxRect(0, y, GetClientSize().GetWidth(), m_lineHeight));
}

// Always updates the virtual size; repaints only when a layout was pending. m_changedFrom is reset
// to the int maximum, meaning nothing changed. Rows from it down to the client's bottom are
// refreshed, and each recorded row above it is refreshed on its own.
void LazyTreeCtrl::LayOutChanges()
{
    const bool refresh = m_layoutPending;
    m_layoutPending = false;
    UpdateVirtualSize();
    if (!refresh)
        return;
    const int from = m_changedFrom;
    m_changedFrom = std::numeric_limits<int>::max();
    std::vector<int> rows;
    rows.swap(m_changedRows);
    if (from == 0) {
        Refresh();
        return;
    }
    const wxSize client = GetClientSize();
    auto refreshFrom = [&](int row, int count) {
        int x = 0, y = 0;
        CalcScrolledPosition(0, row * m_lineHeight, &x, &y);
        const int bottom = count > 0 ? std::min(client.GetHeight(), y + count * m_lineHeight) : client.GetHeight();
        y = std::max(0, y);
        if (y < bottom)
            RefreshRect(wxRect(0, y, client.GetWidth(), bottom - y));
    };
    if (from != std::numeric_limits<int>::max())
        refreshFrom(from, 0);
    for (int row : rows)
        if (row < from)
            refreshFrom(row, 1);
}

wxVisualAttributes LazyTreeCtrl::GetDefaultAttributes() const
{
    return m_theme.Get([this] { return wxTreeCtrlBase::GetDefaultAttributes(); });
}

void LazyTreeCtrl::MeasureShownRows()
{
    m_measurePending = false;
    RebuildRows();
    if (m_rows.empty())
        return;
    int x = 0, top = 0;
    CalcUnscrolledPosition(0, 0, &x, &top);
    const size_t first = static_cast<size_t>(std::max(0, top / m_lineHeight));
    const size_t last =
        std::min(m_rows.size() - 1, static_cast<size_t>((top + GetClientSize().GetHeight()) / m_lineHeight));
    for (size_t row = first; row <= last; ++row) {
        const Item* item = m_rows[row];
        const int right = TextX(item) + TextWidth(item);
        if (right > m_widest) {
            m_widest = right;
            m_widthGrew = true;
        }
    }
}

void LazyTreeCtrl::OnInternalIdle()
{
    wxTreeCtrlBase::OnInternalIdle();
    // Measuring comes first, so widths found now reach the layout in the same idle pass.
    if (m_measurePending && !Deferring())
        MeasureShownRows();
    if ((m_layoutPending || m_widthGrew) && !Deferring())
        LayOutChanges();
}

void LazyTreeCtrl::DoThaw()
{
    wxTreeCtrlBase::DoThaw();
    if (m_layoutPending && !Deferring())
        LayOutChanges();
}

void LazyTreeCtrl::BeginBatch()
{
    ++m_batchDepth;
}

void LazyTreeCtrl::EndBatch()
{
    wxCHECK_RET(m_batchDepth > 0, "no batch to end");
    // Batches nest; only the outermost end lays out, and not while frozen, since thawing lays out.
    if (--m_batchDepth == 0 && m_layoutPending && !IsFrozen())
        LayOutChanges();
}

bool LazyTreeCtrl::SetFont(const wxFont& font)
{
    if (!wxTreeCtrlBase::SetFont(font))
        return false;
    MeasureLineHeight();
    SetScrollRate(kScrollStepX, m_lineHeight);
    // Resetting m_widest lets the tree grow narrower in the new font; every item is reset, shown
    // or not, without recursion.
    m_widest = 0;
    // Every width is measured again as its row is shown.
    std::vector<Item*> pending;
    if (m_root)
        pending.push_back(m_root.get());
    while (!pending.empty()) {
        Item* item = pending.back();
        pending.pop_back();
        item->textWidth = -1;
        for (auto& child : item->children)
            pending.push_back(child.get());
    }
    MarkChanged();
    return true;
}

wxSize LazyTreeCtrl::DoGetBestSize() const
{
    // Ten rows high and 150 pixels wide.
    return wxSize(150, 10 * m_lineHeight);
}

void LazyTreeCtrl::SetIndent(unsigned int indent)
{
    // The indent moves every row's x, so all rows are rebuilt and painted again.
    m_indent = indent;
    MarkChanged();
}

void LazyTreeCtrl::SetStateImageList(wxImageList* imageList)
{
    m_imagesState.SetImageList(imageList);
}

} // namespace ui
