// Label editing in LazyTreeCtrl.

#include "widgets/LazyTreeCtrl.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/textctrl.h>

#include "widgets/LazyTreeCtrlLabelEditor.h"
#include "widgets/LazyTreeItem.h"

namespace ui {

wxTextCtrl* LazyTreeCtrl::EditLabel(const wxTreeItemId& item, wxClassInfo*)
{
    wxCHECK_MSG(item.IsOk(), nullptr, "invalid tree item");
    Item* it = ItemOf(item);
    if (m_editor)
        FinishEdit(false);
    if (!SendEvent(wxEVT_TREE_BEGIN_LABEL_EDIT, it))
        return nullptr;
    EnsureVisible(item);
    wxRect rect;
    if (!GetBoundingRect(item, rect, true))
        return nullptr;
    rect.width = std::max(rect.width + 4 * m_lineHeight, 100);
    // Room to type, but not past the pane's edge: an editor reaching past it
    // would scroll the tree sideways as it takes the focus.
    rect.width = std::max(rect.width - std::max(0, rect.GetRight() + 4 - GetClientSize().x), rect.width / 2);
    rect.Inflate(2, 2);
    m_editing = it;
    GetViewStart(&m_viewBeforeEdit.x, &m_viewBeforeEdit.y);
    m_editor = new LabelEditor(this, TextOf(it), rect);
    m_editor->SetFocus();
    m_editor->SelectAll();
    return m_editor;
}

wxTextCtrl* LazyTreeCtrl::GetEditControl() const
{
    return m_editor;
}

void LazyTreeCtrl::EndEditLabel(const wxTreeItemId&, bool discardChanges)
{
    FinishEdit(discardChanges);
}

void LazyTreeCtrl::FinishEdit(bool cancelled)
{
    if (!m_editor)
        return;
    LabelEditor* editor = m_editor;
    Item* item = m_editing;
    const wxString text = editor->GetValue();
    const bool hadFocus = wxWindow::FindFocus() == editor;
    m_editor = nullptr;
    m_editing = nullptr;
    editor->Hide();
    // Not now: this may run inside the editor's own event.
    wxTheApp->ScheduleForDestruction(editor);
    if (hadFocus)
        SetFocus();
    // The tree as it was before the edit, whatever the editor scrolled.
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    if (x != m_viewBeforeEdit.x)
        Scroll(m_viewBeforeEdit.x, y);
    if (!item)
        return;
    wxTreeEvent event(wxEVT_TREE_END_LABEL_EDIT, this, IdOf(item));
    event.SetLabel(text);
    event.SetEditCanceled(cancelled);
    // The handler may delete items: the edited one is followed.
    m_editing = item;
    GetEventHandler()->ProcessEvent(event);
    item = m_editing;
    m_editing = nullptr;
    if (item && !cancelled && event.IsAllowed())
        SetItemText(IdOf(item), text);
}

void LazyTreeCtrl::OnEditTimer(wxTimerEvent&)
{
    Item* item = m_editCandidate;
    m_editCandidate = nullptr;
    if (item && item == m_current && HasFocus())
        EditLabel(IdOf(item));
}

} // namespace ui
