// Keys and mouse in LazyTreeCtrl.

#include "widgets/LazyTreeCtrl.h"

#include <algorithm>

#include <wx/time.h>

#include "widgets/LazyTreeItem.h"

namespace ui {

namespace {

// How long after a click on the already selected label its edit starts. The next left press or
// double click stops the timer in OnMouse, so a double click never begins an edit.
constexpr int kEditDelayMs = 600;
// A pause longer than this between typed characters starts a new prefix search instead of
// extending the current one.
constexpr long kFindResetMs = 1000;

} // namespace

void LazyTreeCtrl::Activate(Item* item)
{
    if (!item)
        return;
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, this, IdOf(item));
    // Toggling is the default only when no handler processed the activation, and only for an item
    // that has, or shows a button for, children.
    if (!GetEventHandler()->ProcessEvent(event) && ItemHasChildren(IdOf(item)))
        Toggle(IdOf(item));
}

void LazyTreeCtrl::ShowMenuFor(Item* item, const wxPoint& point)
{
    wxTreeEvent event(wxEVT_TREE_ITEM_MENU, this, IdOf(item));
    event.SetPoint(point);
    GetEventHandler()->ProcessEvent(event);
}

void LazyTreeCtrl::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Every other mouse event is skipped, so default handling still sees it.
    if (type != wxEVT_LEFT_DOWN && type != wxEVT_LEFT_DCLICK && type != wxEVT_RIGHT_DOWN && type != wxEVT_RIGHT_UP) {
        event.Skip();
        return;
    }
    // Focus is read before it is taken, so the click that first focuses the control never counts
    // as the second click that starts an edit.
    const bool hadFocus = HasFocus();
    if (type != wxEVT_RIGHT_UP && !hadFocus)
        SetFocus();
    int flags = 0;
    wxTreeItemId hit = DoTreeHitTest(event.GetPosition(), flags);
    Item* item = hit.IsOk() ? ItemOf(hit) : nullptr;
    // Only icon and label hits count as on the item: a click in the indent or the empty part of a
    // row selects nothing.
    const bool onItem = item && (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL));
    const bool onButton = item && (flags & wxTREE_HITTEST_ONITEMBUTTON);

    if (type == wxEVT_RIGHT_DOWN) {
        if (onItem || onButton)
            SendEvent(wxEVT_TREE_ITEM_RIGHT_CLICK, item);
        return;
    }
    if (type == wxEVT_RIGHT_UP) {
        if (onItem || onButton)
            ShowMenuFor(item, event.GetPosition());
        return;
    }
    // Any left press ends an open edit and keeps its text, and it drops an edit still waiting on
    // the timer.
    if (m_editor)
        FinishEdit(false);
    m_editTimer.Stop();
    m_editCandidate = nullptr;
    if (onButton) {
        Toggle(hit);
        return;
    }
    if (!onItem)
        return;
    if (type == wxEVT_LEFT_DCLICK) {
        DoSelect(item, true);
        Activate(item);
        return;
    }
    // OnEditTimer checks the selection and focus again when it fires, since either may change in
    // the meantime.
    if (item == m_current && hadFocus && (flags & wxTREE_HITTEST_ONITEMLABEL) && HasFlag(wxTR_EDIT_LABELS)) {
        // A second, slow click on the selected label edits it.
        m_editCandidate = item;
        m_editTimer.StartOnce(kEditDelayMs);
        return;
    }
    DoSelect(item, true);
}

void LazyTreeCtrl::ShowMenuForSelection()
{
    if (!m_current)
        return;
    wxRect rect;
    GetBoundingRect(IdOf(m_current), rect, true);
    // The menu opens just inside the label's left edge, at half the row's height.
    ShowMenuFor(m_current, rect.GetPosition() + wxPoint(4, m_lineHeight / 2));
}

void LazyTreeCtrl::FindByPrefix(wxChar c)
{
    const wxLongLong now = wxGetLocalTimeMillis();
    // With kFindResetMs at 1000, keys typed 1.2 s apart start over with the new character alone.
    if (now - m_findTime > kFindResetMs)
        m_findPrefix.clear();
    m_findTime = now;
    m_findPrefix += c;
    RebuildRows();
    if (m_rows.empty())
        return;
    // With rows apple, avocado and banana and apple selected, a lone a starts at avocado, so
    // repeating one letter cycles through its rows; av typed within the second then starts at
    // avocado itself and stays on it.
    const int current = RowOf(m_current);
    // A new search starts after the selection; a longer prefix may stay on it.
    const size_t start = current < 0 ? 0 : static_cast<size_t>(current) + (m_findPrefix.length() == 1 ? 1 : 0);
    const wxString prefix = m_findPrefix.Lower();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // The search wraps past the last row to the first and compares in lower case.
        Item* item = m_rows[(start + i) % m_rows.size()];
        if (TextOf(item).Lower().StartsWith(prefix)) {
            DoSelect(item, true);
            return;
        }
    }
}

void LazyTreeCtrl::OnChar(wxKeyEvent& event)
{
    wxTreeEvent keyEvent(wxEVT_TREE_KEY_DOWN, this);
    keyEvent.SetKeyEvent(event);
    // A handler that processes the key event stops the control from acting on the key.
    if (GetEventHandler()->ProcessEvent(keyEvent))
        return;

    RebuildRows();
    const int keyCode = event.GetKeyCode();
    const int row = RowOf(m_current);
    const int rows = static_cast<int>(m_rows.size());
    // Rows per page is one fewer than fit, and at least 1: a 200 pixel high pane with 18 pixel
    // rows gives 10.
    const int page = std::max(1, GetClientSize().GetHeight() / m_lineHeight - 1);
    // Out-of-range indices clamp to the first or last row, so Page Up from row 3 selects row 0.
    // With no rows it yields null.
    auto at = [&](int index) { return rows == 0 ? nullptr : m_rows[std::clamp(index, 0, rows - 1)]; };

    switch (keyCode) {
    case '+':
    case WXK_ADD:
    case WXK_NUMPAD_ADD:
        if (m_current)
            Expand(IdOf(m_current));
        return;
    case '*':
    case WXK_MULTIPLY:
    case WXK_NUMPAD_MULTIPLY:
        if (m_current)
            ExpandAllChildren(IdOf(m_current));
        return;
    case '-':
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT:
        if (m_current)
            Collapse(IdOf(m_current));
        return;
    case WXK_MENU: ShowMenuForSelection(); return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: Activate(m_current); return;
    case WXK_UP:
    // With no selection, both Up and Down select the first row.
    case WXK_NUMPAD_UP: DoSelect(row < 0 ? at(0) : at(row - 1), true); return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: DoSelect(row < 0 ? at(0) : at(row + 1), true); return;
    case WXK_HOME:
    case WXK_NUMPAD_HOME: DoSelect(at(0), true); return;
    case WXK_END:
    case WXK_NUMPAD_END: DoSelect(at(rows - 1), true); return;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: DoSelect(at(row - page), true); return;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: DoSelect(at(row + page), true); return;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (!m_current)
            return;
        // Left first collapses an expanded item, then climbs to its parent, but never selects the
        // hidden root.
        if (m_current->expanded)
            Collapse(IdOf(m_current));
        else if (m_current->parent && !IsHiddenRoot(m_current->parent))
            DoSelect(m_current->parent, true);
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        // Right expands a collapsed item, then steps into its first child. An item with a button
        // but no children yet is only expanded.
        if (!m_current || !ItemHasChildren(IdOf(m_current)))
            return;
        if (!m_current->expanded)
            Expand(IdOf(m_current));
        else if (!m_current->children.empty())
            DoSelect(m_current->children.front().get(), true);
        return;
    default: break;
    }
    if (keyCode == WXK_F10 && event.ShiftDown()) {
        ShowMenuForSelection();
        return;
    }
    if (keyCode == WXK_TAB) {
        // The control takes every key; Tab still moves on.
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    const wxChar c = event.GetUnicodeKey();
    // Printable characters without modifiers search by prefix. Control characters and DEL (127) go
    // on to default handling.
    if (c >= 32 && c != 127 && !event.HasAnyModifiers()) {
        FindByPrefix(c);
        return;
    }
    event.Skip();
}

} // namespace ui
