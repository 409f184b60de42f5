/*
 * A tree control that draws its own items and keeps a single selection. Expanding, collapsing and
 * selecting send the usual tree events, and a handler that vetoes the -ING event leaves the state
 * as it was; each change to the tree's shape calls MarkChanged. Rows are counted from the top in
 * unscrolled coordinates, each m_lineHeight tall, so a row number times the line height is its y,
 * and hit testing rebuilds the row list before reading it.
 */
#include "widgets/LazyTreeCtrl.h"

#include <algorithm>

#include <wx/renderer.h>
#include <wx/settings.h>

#include "widgets/LazyTreeItem.h"

namespace ui {

// Creation by class name needs the default constructor, with Create called later.
wxIMPLEMENT_DYNAMIC_CLASS(LazyTreeCtrl, wxControl);

// clang-format off
wxBEGIN_EVENT_TABLE(LazyTreeCtrl, wxTreeCtrlBase)
    EVT_PAINT(LazyTreeCtrl::OnPaint)
    EVT_MOUSE_EVENTS(LazyTreeCtrl::OnMouse)
    EVT_CHAR(LazyTreeCtrl::OnChar)
    EVT_SET_FOCUS(LazyTreeCtrl::OnFocus)
    EVT_KILL_FOCUS(LazyTreeCtrl::OnFocus)
    EVT_SIZE(LazyTreeCtrl::OnSize)
    EVT_SYS_COLOUR_CHANGED(LazyTreeCtrl::OnSysColourChanged)
wxEND_EVENT_TABLE()
// clang-format on

LazyTreeCtrl::LazyTreeCtrl() : wxScrollHelper(this)
{
    // Both constructors run Init before the window exists, so the timer already has its owner and
    // handler.
    Init();
}

LazyTreeCtrl::LazyTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
    : wxScrollHelper(this)
{
    Init();
    Create(parent, id, pos, size, style, validator, name);
}

LazyTreeCtrl::~LazyTreeCtrl()
{
    // No edit tick arrives while the items are being taken apart.
    m_editTimer.Stop();
    // The items' data may refer to the control: they go while it is whole.
    m_current = nullptr;
    m_editing = nullptr;
    m_editCandidate = nullptr;
    m_root.reset();
    m_taken.reset();
}

void LazyTreeCtrl::Init()
{
    m_theme.ForgetOnColourChange(*this);
    m_editTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &LazyTreeCtrl::OnEditTimer, this, m_editTimer.GetId());
}

bool LazyTreeCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                          const wxValidator& validator, const wxString& name)
{
    // wxWANTS_CHARS lets keys such as Tab and Enter reach OnChar.
    if (!wxControl::Create(parent, id, pos, size, style | wxHSCROLL | wxVSCROLL | wxWANTS_CHARS, validator, name))
        return false;
    // The paint handler covers the whole background, so no erase comes first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
    // An expander 9 pixels wide gives max(16, 15) = 16; one 14 wide gives 20.
    m_indent = std::max(16, wxRendererNative::Get().GetExpanderSize(this).GetWidth() + 6);
    MeasureLineHeight();
    // One vertical scroll unit is one row, so ScrollTo scrolls by row numbers.
    SetScrollRate(kScrollStepX, m_lineHeight);
    SetInitialSize(size);
    return true;
}

// --- expansion and selection ---

bool LazyTreeCtrl::SendEvent(wxEventType type, Item* item, Item* oldItem)
{
    wxTreeEvent event(type, this, IdOf(item));
    if (oldItem)
        event.SetOldItem(IdOf(oldItem));
    GetEventHandler()->ProcessEvent(event);
    // False when a handler vetoed the event.
    return event.IsAllowed();
}

void LazyTreeCtrl::Expand(const wxTreeItemId& item)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    // The hidden root does not expand, and Expand marks no item without children.
    if (IsHiddenRoot(it) || it->expanded || !ItemHasChildren(item))
        return;
    if (!SendEvent(wxEVT_TREE_ITEM_EXPANDING, it))
        return;
    it->expanded = true;
    MarkChanged();
    SendEvent(wxEVT_TREE_ITEM_EXPANDED, it);
}

void LazyTreeCtrl::Collapse(const wxTreeItemId& item)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    if (IsHiddenRoot(it) || !it->expanded)
        return;
    if (!SendEvent(wxEVT_TREE_ITEM_COLLAPSING, it))
        return;
    it->expanded = false;
    MarkChanged();
    // The selection does not stay hidden inside.
    if (m_current && m_current != it && IsWithin(m_current, it))
        DoSelect(it, true);
    SendEvent(wxEVT_TREE_ITEM_COLLAPSED, it);
}

void LazyTreeCtrl::CollapseAndReset(const wxTreeItemId& item)
{
    Collapse(item);
    DeleteChildren(item);
}

void LazyTreeCtrl::Toggle(const wxTreeItemId& item)
{
    if (IsExpanded(item))
        Collapse(item);
    else
        Expand(item);
}

void LazyTreeCtrl::Unselect()
{
    if (!m_current)
        return;
    Item* old = m_current;
    m_current = nullptr;
    RefreshItem(old);
}

void LazyTreeCtrl::UnselectAll()
{
    Unselect();
}

void LazyTreeCtrl::SelectItem(const wxTreeItemId& item, bool select)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    if (!select) {
        if (ItemOf(item) == m_current)
            Unselect();
        return;
    }
    DoSelect(ItemOf(item), true);
}

void LazyTreeCtrl::SelectChildren(const wxTreeItemId&)
{
    // Single selection only.
}

void LazyTreeCtrl::DoSelect(Item* item, bool sendEvents)
{
    // Selecting the current item again sends no events.
    if (!item || item == m_current || IsHiddenRoot(item))
        return;
    Item* old = m_current;
    if (sendEvents && !SendEvent(wxEVT_TREE_SEL_CHANGING, item, old))
        return;
    m_current = item;
    RefreshItem(old);
    RefreshItem(item);
    // This may expand ancestors, each with its own events.
    EnsureVisible(IdOf(item));
    if (sendEvents)
        SendEvent(wxEVT_TREE_SEL_CHANGED, item, old);
}

void LazyTreeCtrl::EnsureVisible(const wxTreeItemId& item)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    Item* it = ItemOf(item);
    std::vector<Item*> ancestors;
    for (Item* p = it->parent; p; p = p->parent)
        ancestors.push_back(p);
    // Ancestors open from the root down.
    for (auto p = ancestors.rbegin(); p != ancestors.rend(); ++p)
        if (!IsHiddenRoot(*p) && !(*p)->expanded)
            Expand(IdOf(*p));
    ScrollTo(item);
}

void LazyTreeCtrl::ScrollTo(const wxTreeItemId& item)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    const int row = RowOf(ItemOf(item));
    // RowOf gives a negative row for an item without a row; then nothing scrolls.
    if (row < 0)
        return;
    // The scroll range must know the rows first.
    UpdateVirtualSize();
    int left = 0, top = 0;
    CalcUnscrolledPosition(0, 0, &left, &top);
    const int clientHeight = GetClientSize().GetHeight();
    const int y = row * m_lineHeight;
    int startX = 0, startY = 0;
    GetViewStart(&startX, &startY);
    // With rows 20 high and a client 100 high at top 0, row 12 lies at 240, below the view: five
    // rows fit, so row 8 becomes the first shown and row 12 the last. A row above the view becomes
    // the first; a row already in view scrolls nothing.
    if (y < top) {
        Scroll(startX, row);
    } else if (y + m_lineHeight > top + clientHeight) {
        const int rowsShown = std::max(1, clientHeight / m_lineHeight);
        Scroll(startX, std::max(0, row - rowsShown + 1));
    }
}

// --- sorting and geometry ---

void LazyTreeCtrl::SortChildren(const wxTreeItemId& item)
{
    wxCHECK_RET(item.IsOk(), "invalid tree item");
    auto& children = ItemOf(item)->children;
    // Each callback text once, not once per comparison.
    for (const std::unique_ptr<Item>& child : children)
        TextOf(child.get());
    // The flag is cleared however the sort ends, an exception included.
    struct KeepTexts {
        bool& keep;
        explicit KeepTexts(bool& keep) : keep(keep) { keep = true; }
        ~KeepTexts() { keep = false; }
    } keep(m_keepTexts);
    // Items that compare equal keep their order.
    std::stable_sort(children.begin(), children.end(),
                     [this](const std::unique_ptr<Item>& a, const std::unique_ptr<Item>& b) {
                         return OnCompareItems(IdOf(a.get()), IdOf(b.get())) < 0;
                     });
    ItemOf(item)->indexShift = 0;
    ++ItemOf(item)->childrenChanges;
    // Each child's index becomes its new place.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->index = static_cast<std::ptrdiff_t>(i);
    MarkChanged();
}

bool LazyTreeCtrl::GetBoundingRect(const wxTreeItemId& item, wxRect& rect, bool textOnly) const
{
    wxCHECK_MSG(item.IsOk(), false, "invalid tree item");
    const Item* it = ItemOf(item);
    const int row = RowOf(it);
    if (row < 0)
        return false;
    const int textX = TextX(it);
    // The whole item starts at its level's indent; the text alone starts kTextPad before its text.
    const int left = textOnly ? textX - kTextPad : kMargin + it->level * static_cast<int>(m_indent);
    const int right = textX + TextWidth(it) + kTextPad;
    int x = 0, y = 0;
    // From logical to client coordinates, the scroll taken off.
    CalcScrolledPosition(left, row * m_lineHeight, &x, &y);
    rect = wxRect(x, y, right - left, m_lineHeight);
    return true;
}

wxTreeItemId LazyTreeCtrl::DoTreeHitTest(const wxPoint& point, int& flags) const
{
    flags = 0;
    const wxSize client = GetClientSize();
    if (point.x < 0)
        flags |= wxTREE_HITTEST_TOLEFT;
    if (point.x >= client.GetWidth())
        flags |= wxTREE_HITTEST_TORIGHT;
    if (point.y < 0)
        flags |= wxTREE_HITTEST_ABOVE;
    if (point.y >= client.GetHeight())
        flags |= wxTREE_HITTEST_BELOW;
    // A point outside the client gets only its direction flags: (-5, 300) in a client 200 high
    // gives TOLEFT and BELOW.
    if (flags)
        return wxTreeItemId();
    RebuildRows();
    int x = 0, y = 0;
    CalcUnscrolledPosition(point.x, point.y, &x, &y);
    const int row = y / m_lineHeight;
    // A point above the first row or past the last is NOWHERE.
    if (y < 0 || static_cast<size_t>(row) >= m_rows.size()) {
        flags = wxTREE_HITTEST_NOWHERE;
        return wxTreeItemId();
    }
    const Item* it = m_rows[row];
    const int left = kMargin + it->level * static_cast<int>(m_indent);
    const int textX = TextX(it);
    // Bands from the left: the level's indent, one indent of button (indent if there are no
    // children), the icon up to kTextPad before the text, the label through kTextPad after it,
    // then the right.
    if (x < left) {
        flags = wxTREE_HITTEST_ONITEMINDENT;
    } else if (x < left + static_cast<int>(m_indent)) {
        flags = ItemHasChildren(IdOf(it)) ? wxTREE_HITTEST_ONITEMBUTTON : wxTREE_HITTEST_ONITEMINDENT;
    } else if (x < textX - kTextPad) {
        flags = wxTREE_HITTEST_ONITEMICON;
    } else if (x < textX + TextWidth(it) + kTextPad) {
        flags = wxTREE_HITTEST_ONITEMLABEL;
    } else {
        flags = wxTREE_HITTEST_ONITEMRIGHT;
    }
    return IdOf(it);
}

} // namespace ui
