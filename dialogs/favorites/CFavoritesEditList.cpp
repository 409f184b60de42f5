#include "dialogs/favorites/CFavoritesEditList.h"

void CFavoritesEditList::OnEditItem(int index)
{
    if (index == GetNewItemRow())
        m_owner.NewFavorite(std::wstring());
    else
        CEditListBoxEx::OnEditItem(index);
}

void CFavoritesEditList::OnClickButton(size_t index)
{
    switch (GetButtonCommand(index)) {
    case kCmdNew: m_owner.NewFavorite(std::wstring()); break;
    case kCmdEditFavorite: m_owner.EditFavorite(); break;
    default: CEditListBoxEx::OnClickButton(index); break;
    }
}

bool CFavoritesEditList::OnEndEditLabel(int index, const wxString& text)
{
    return m_owner.AcceptRename(GetItemText(index).ToStdWstring(), text.ToStdWstring());
}

void CFavoritesEditList::OnSelectionChanged()
{
    m_owner.ShowSelectedDN();
}

bool CFavoritesEditList::OnTypeOnNewItemRow(const wxString& text)
{
    // The selected empty row looks like a field: what is typed there is the
    // new favourite's name.
    m_owner.NewFavorite(text.ToStdWstring());
    return true;
}

bool CFavoritesEditList::OnBeginEditNewItemRow()
{
    // A name alone would make a row without a DN, which is no favourite:
    // the add dialog asks for both, once the list is done with the click.
    CallAfter([this] { m_owner.NewFavorite(std::wstring()); });
    return true;
}
