/*
 * Keeps a context menu's highlight and edit state apart from any window, turning keys and clicks
 * into a PopupMenuAction the caller carries out. OnKey and OnClick route through MoveBy, OnLetter
 * and Activate, and each of these checks indices with CanHighlight, so separators, disabled items
 * and out-of-range indices are never highlighted. m_highlighted is -1 for none; m_editing is set
 * by Activate on an edit-box item and cleared by Enter, Escape or EndEditing.
 */
#include "widgetcore/CBCGPopupMenuExModel.h"

#include <cwctype>
#include <utility>

CBCGPopupMenuExModel::CBCGPopupMenuExModel(std::vector<PopupMenuEntry> entries) : m_entries(std::move(entries)) {}

bool CBCGPopupMenuExModel::CanHighlight(int index) const
{
    return index >= 0 && index < static_cast<int>(m_entries.size()) && !m_entries[index].IsSeparator() &&
           m_entries[index].enabled;
}

bool CBCGPopupMenuExModel::Highlight(int index)
{
    if (m_editing)
        return false;
    // -1 clears with no check; any other index must pass CanHighlight, else the highlight stays.
    if (index != -1 && !CanHighlight(index))
        return false;
    m_highlighted = index;
    return true;
}

PopupMenuAction CBCGPopupMenuExModel::Activate(int index)
{
    if (!CanHighlight(index))
        return PopupMenuAction::None;
    m_highlighted = index;
    if (m_entries[index].IsEditBox()) {
        m_editing = true;
        return PopupMenuAction::StartEdit;
    }
    return PopupMenuAction::Run;
}

PopupMenuAction CBCGPopupMenuExModel::MoveBy(int step)
{
    const int count = static_cast<int>(m_entries.size());
    if (count == 0)
        return PopupMenuAction::None;
    int index = m_highlighted;
    // With nothing highlighted, the start sits just outside the list, so the first step lands on 0
    // going down or count-1 going up.
    if (index < 0)
        index = step > 0 ? -1 : count;
    for (int tried = 0; tried < count; ++tried) {
        // Adding count before the second modulo keeps a negative remainder in range: with 5
        // entries, 0 stepped by -1 gives (-1 % 5 + 5) % 5 = 4. At most count tries, so a menu with
        // nothing highlightable returns None.
        index = ((index + step) % count + count) % count;
        if (CanHighlight(index)) {
            m_highlighted = index;
            return PopupMenuAction::Highlight;
        }
    }
    return PopupMenuAction::None;
}

PopupMenuAction CBCGPopupMenuExModel::OnLetter(wchar_t letter)
{
    const wchar_t wanted = static_cast<wchar_t>(std::towupper(letter));
    if (wanted == 0)
        return PopupMenuAction::None;
    std::vector<int> matches;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
        if (CanHighlight(i) && AccessLetter(m_entries[i].text) == wanted)
            matches.push_back(i);
    if (matches.empty())
        return PopupMenuAction::None;
    if (matches.size() == 1)
        return Activate(matches.front());
    // Several items share the letter: it walks among them.
    for (int index : matches)
        if (index > m_highlighted) {
            m_highlighted = index;
            return PopupMenuAction::Highlight;
        }
    m_highlighted = matches.front();
    return PopupMenuAction::Highlight;
}

PopupMenuAction CBCGPopupMenuExModel::OnKey(PopupMenuKey key, wchar_t character)
{
    if (m_editing) {
        switch (key) {
        case PopupMenuKey::Enter: m_editing = false; return PopupMenuAction::TakeEdit;
        case PopupMenuKey::Escape: m_editing = false; return PopupMenuAction::CancelEdit;
        case PopupMenuKey::Alt: return PopupMenuAction::None;
        default: return PopupMenuAction::PassToEdit;
        }
    }
    switch (key) {
    case PopupMenuKey::Up: return MoveBy(-1);
    case PopupMenuKey::Down: return MoveBy(1);
    // Clearing first makes MoveBy start outside the list, so Home lands on the first highlightable
    // item and End on the last.
    case PopupMenuKey::Home: m_highlighted = -1; return MoveBy(1);
    case PopupMenuKey::End: m_highlighted = -1; return MoveBy(-1);
    case PopupMenuKey::Enter: return Activate(m_highlighted);
    case PopupMenuKey::Escape: return PopupMenuAction::Close;
    case PopupMenuKey::Character: return OnLetter(character);
    case PopupMenuKey::Alt:
    case PopupMenuKey::Other: return PopupMenuAction::None;
    }
    return PopupMenuAction::None;
}

PopupMenuAction CBCGPopupMenuExModel::OnClick(int index)
{
    if (m_editing) {
        // A click on another item while editing leaves the edit as it is.
        return PopupMenuAction::None;
    }
    return Activate(index);
}

bool CBCGPopupMenuExModel::MakeEditBox(int id, const std::wstring& label)
{
    for (PopupMenuEntry& entry : m_entries)
        if (!entry.IsSeparator() && entry.id == id) {
            entry.kind = PopupMenuEntry::Kind::EditBox;
            entry.text = label;
            return true;
        }
    return false;
}

wchar_t CBCGPopupMenuExModel::AccessLetter(const std::wstring& text)
{
    const size_t end = text.find(L'\t');
    // The i + 1 bounds stop a trailing '&', or one just before the tab, from giving a letter.
    for (size_t i = 0; i + 1 < text.size() && i + 1 < end; ++i) {
        if (text[i] != L'&')
            continue;
        // A doubled '&' is a literal ampersand: in "Save && &Quit" the letter is Q.
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towupper(text[i + 1]));
    }
    return 0;
}
