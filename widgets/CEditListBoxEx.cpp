/*
 * Keeps the rows in a report-style list control whose last row is always an empty new-item row, so
 * GetCount and GetNewItemRow both come from the item count minus one. Buttons, their packed
 * accelerators and their commands are stored by button index. A click, or a matching key caught by
 * the char hook, reaches OnClickButton, which carries out the built-in commands. Label-edit events
 * go through the virtual hooks, and a name accepted on the new-item row turns it into a real row
 * and appends a fresh empty one.
 */
#include "widgets/CEditListBoxEx.h"

#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

struct KeyName {
    int key;
    const char* name;
};

// Names tried before function keys and printable characters; a key found here is named by this
// table alone.
const KeyName kKeyNames[] = {
    {WXK_INSERT, "Insert"}, {WXK_DELETE, "Delete"},  {WXK_BACK, "Backspace"},
    {WXK_RETURN, "Enter"},  {WXK_ESCAPE, "Esc"},     {WXK_SPACE, "Space"},
    {WXK_TAB, "Tab"},       {WXK_UP, "Up"},          {WXK_DOWN, "Down"},
    {WXK_LEFT, "Left"},     {WXK_RIGHT, "Right"},    {WXK_HOME, "Home"},
    {WXK_END, "End"},       {WXK_PAGEUP, "Page Up"}, {WXK_PAGEDOWN, "Page Down"},
};

} // namespace

CEditListBoxEx::CEditListBoxEx(wxWindow* parent, wxWindowID id, const wxString& caption)
{
    Create(parent, id, caption);
}

bool CEditListBoxEx::Create(wxWindow* parent, wxWindowID id, const wxString& caption)
{
    // On failure no children are built and m_list stays null, which AddButton and GetCount check.
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_THEME))
        return false;
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_bar = new wxBoxSizer(wxHORIZONTAL);
    m_caption = new wxStaticText(this, wxID_ANY, caption);
    // The caption takes the spare width, so buttons added later line up at the bar's right end.
    m_bar->Add(m_caption, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    column->Add(m_bar, 0, wxEXPAND | wxALL, 2);
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 120),
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS | wxBORDER_NONE);
    m_list->InsertColumn(0, wxString());
    // Always the last row; the index checks below treat GetCount() as this row.
    m_list->InsertItem(0, wxString()); // the new-item row
    column->Add(m_list, 1, wxEXPAND);
    SetSizer(column);

    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CEditListBoxEx::OnActivated, this);
    m_list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &CEditListBoxEx::OnBeginLabel, this);
    m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, &CEditListBoxEx::OnEndLabel, this);
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &CEditListBoxEx::OnSelected, this);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, &CEditListBoxEx::OnSelected, this);
    m_list->Bind(wxEVT_SIZE, &CEditListBoxEx::OnSize, this);
    m_list->Bind(wxEVT_CHAR, &CEditListBoxEx::OnChar, this);
    // Bound on the panel, so the hook sees key presses before the focused list handles them.
    Bind(wxEVT_CHAR_HOOK, &CEditListBoxEx::OnCharHook, this);
    return true;
}

wxString CEditListBoxEx::AcceleratorName(int key, int flags)
{
    wxString name;
    // Modifiers always come in the order Ctrl, Alt, Shift, so Alt with Up gives "Alt+Up" and Ctrl
    // with Shift and F5 gives "Ctrl+Shift+F5".
    if (flags & wxACCEL_CTRL)
        name += "Ctrl+";
    if (flags & wxACCEL_ALT)
        name += "Alt+";
    if (flags & wxACCEL_SHIFT)
        name += "Shift+";
    for (const KeyName& known : kKeyNames)
        if (known.key == key)
            return name + known.name;
    if (key >= WXK_F1 && key <= WXK_F24)
        return name + wxString::Format("F%d", key - WXK_F1 + 1);
    // Printable ASCII other than space is shown in upper case, so 'a' gives "A". Any other key
    // falls back to the library's own name for it.
    if (key > ' ' && key < 127)
        return name + wxString(wxUniChar(static_cast<unsigned>(wxToupper(key))));
    return name + wxAcceleratorEntry(0, key).ToString();
}

bool CEditListBoxEx::AddButton(const wxBitmap& icon, const wxString& tooltip, int key, int flags, int command)
{
    if (!m_list)
        return false;
    // Ids count up from 2 in button order.
    auto* button = new wxBitmapButton(this, static_cast<wxWindowID>(m_buttons.size() + 2), icon, wxDefaultPosition,
                                      wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
    if (!tooltip.empty())
        button->SetToolTip(key ? tooltip + " (" + AcceleratorName(key, flags) + ")" : tooltip);
    // The button never takes the focus, so the list keeps it and its keys still reach OnCharHook.
    button->SetCanFocus(false);
    const size_t index = m_buttons.size();
    // The lambda holds the button's index at the time it was added, which is its place in
    // m_buttons and m_accelerators.
    button->Bind(wxEVT_BUTTON, [this, index](wxCommandEvent&) { OnClickButton(index); });
    if (m_buttonSize == wxSize())
        m_buttonSize = button->GetBestSize();
    m_buttons.push_back(button);
    // One entry per button, 0 when it has no key, so indexes stay aligned with m_buttons. Only the
    // low 16 bits of the key are kept, as OnCharHook does for pressed keys.
    m_accelerators.push_back(key ? (static_cast<uint32_t>(flags) << 16) | static_cast<uint32_t>(key & 0xFFFF) : 0);
    // Only nonzero commands are stored; GetButtonCommand gives kCmdNone for the rest.
    if (command)
        m_commands[index] = command;
    m_bar->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
    Layout();
    return true;
}

uint32_t CEditListBoxEx::GetButtonAccelerator(size_t index) const
{
    return index < m_accelerators.size() ? m_accelerators[index] : 0;
}

int CEditListBoxEx::GetButtonCommand(size_t index) const
{
    auto found = m_commands.find(index);
    return found == m_commands.end() ? kCmdNone : found->second;
}

int CEditListBoxEx::GetCount() const
{
    // The new-item row is not counted, and the count is 0 without a window.
    return m_list ? m_list->GetItemCount() - 1 : 0;
}

int CEditListBoxEx::AddItem(const wxString& text, const void* data)
{
    // This is the new-item row's index, so the text goes in just before it and pushes it down one.
    const int index = GetCount();
    m_list->InsertItem(index, text);
    m_list->SetItemPtrData(index, reinterpret_cast<wxUIntPtr>(data));
    FitColumn();
    return index;
}

void CEditListBoxEx::RemoveItem(int index)
{
    // The new-item row is out of range here and cannot be removed.
    if (index >= 0 && index < GetCount()) {
        // A running rename is cancelled before its row goes away.
        EndRename();
        m_list->DeleteItem(index);
    }
}

wxString CEditListBoxEx::GetItemText(int index) const
{
    return index >= 0 && index < GetCount() ? m_list->GetItemText(index) : wxString();
}

void CEditListBoxEx::SetItemText(int index, const wxString& text)
{
    if (index >= 0 && index < GetCount())
        m_list->SetItemText(index, text);
}

const void* CEditListBoxEx::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? reinterpret_cast<const void*>(m_list->GetItemData(index)) : nullptr;
}

void CEditListBoxEx::SetItemData(int index, const void* data)
{
    if (index >= 0 && index < GetCount())
        m_list->SetItemPtrData(index, reinterpret_cast<wxUIntPtr>(data));
}

int CEditListBoxEx::GetSelItem() const
{
    // The first selected row, which single selection makes the only one.
    return m_list ? static_cast<int>(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

void CEditListBoxEx::SelectItem(int index)
{
    // Unlike the other row calls, this accepts GetCount(), the new-item row.
    if (index < 0 || index > GetCount())
        return;
    m_list->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(index);
}

void CEditListBoxEx::CreateNewItem()
{
    SelectItem(GetNewItemRow());
    m_list->SetFocus();
    // Starting the edit raises the begin-edit event, where OnBeginLabel may veto it through
    // OnBeginEditNewItemRow.
    m_list->EditLabel(GetNewItemRow());
}

void CEditListBoxEx::BeginRename(int index)
{
    // Checked before the range test, which would reject this index.
    if (index == GetNewItemRow()) {
        CreateNewItem();
        return;
    }
    if (index < 0 || index >= GetCount())
        return;
    m_list->SetFocus();
    m_list->EditLabel(index);
}

void CEditListBoxEx::EndRename()
{
    // EndEditLabel(true) cancels the edit, so OnEndLabel returns without taking the text.
    if (m_list && m_list->GetEditControl())
        m_list->EndEditLabel(true);
}

void CEditListBoxEx::DeleteSelected()
{
    const int index = GetSelItem();
    if (index < 0 || index >= GetCount())
        return;
    // The editor would stay on the row that moves up into the place.
    EndRename();
    m_list->DeleteItem(index);
    // Selects the row that moved up into the place, or else the new last row. With 3 rows,
    // deleting index 2 selects 1; deleting the only row gives -1, which SelectItem ignores.
    // OnSelectionChanged is then called directly.
    SelectItem(index < GetCount() ? index : GetCount() - 1);
    OnSelectionChanged();
}

void CEditListBoxEx::SwapRows(int a, int b)
{
    // Only text and pointer data change places; the caller moves the selection.
    const wxString text = m_list->GetItemText(a);
    const wxUIntPtr data = m_list->GetItemData(a);
    m_list->SetItemText(a, m_list->GetItemText(b));
    m_list->SetItemPtrData(a, m_list->GetItemData(b));
    m_list->SetItemText(b, text);
    m_list->SetItemPtrData(b, data);
}

void CEditListBoxEx::MoveSelected(bool up)
{
    const int index = GetSelItem();
    const int other = up ? index - 1 : index + 1;
    // Both rows must be real rows, so the new-item row never moves and no row goes below it.
    if (index < 0 || index >= GetCount() || other < 0 || other >= GetCount())
        return;
    EndRename();
    SwapRows(index, other);
    SelectItem(other);
}

void CEditListBoxEx::ClickButton(size_t index)
{
    if (index < m_buttons.size())
        OnClickButton(index);
}

void CEditListBoxEx::OnClickButton(size_t index)
{
    // Commands outside the enum, and buttons without one, do nothing here.
    switch (GetButtonCommand(index)) {
    case kCmdNew: CreateNewItem(); break;
    case kCmdRename: BeginRename(GetSelItem()); break;
    case kCmdDelete: DeleteSelected(); break;
    case kCmdMoveUp: MoveSelected(true); break;
    case kCmdMoveDown: MoveSelected(false); break;
    default: break;
    }
}

void CEditListBoxEx::OnEditItem(int index)
{
    BeginRename(index);
}

bool CEditListBoxEx::OnEndEditLabel(int, const wxString&)
{
    // Every rename is accepted by default.
    return true;
}

void CEditListBoxEx::OnCharHook(wxKeyEvent& event)
{
    // While a rename runs its editor has the keys.
    if (!m_list || m_list->GetEditControl() || !m_list->HasFocus()) {
        event.Skip();
        return;
    }
    int flags = 0;
    if (event.ControlDown())
        flags |= wxACCEL_CTRL;
    if (event.AltDown())
        flags |= wxACCEL_ALT;
    if (event.ShiftDown())
        flags |= wxACCEL_SHIFT;
    // Packed the same way as in AddButton, so stored entries compare directly; the first button
    // that matches wins.
    const uint32_t pressed = (static_cast<uint32_t>(flags) << 16) | static_cast<uint32_t>(event.GetKeyCode() & 0xFFFF);
    for (size_t i = 0; i < m_accelerators.size(); ++i) {
        // Zero entries belong to buttons without a key and never match.
        if (m_accelerators[i] && m_accelerators[i] == pressed) {
            OnClickButton(i);
            return;
        }
    }
    // An unmatched key goes on to the list as usual.
    event.Skip();
}

void CEditListBoxEx::OnChar(wxKeyEvent& event)
{
    // Space and the control keys keep their list meaning (space opens the row).
    const wxChar typed = event.GetUnicodeKey();
    // The hook is asked last. It is asked only for a printable character above space, with no
    // modifiers, no editor open and the new-item row selected. When it takes the character, the
    // event is not skipped, so the list's own type-ahead search never sees it.
    if (typed == WXK_NONE || typed <= ' ' || typed == WXK_DELETE || event.HasModifiers() || m_list->GetEditControl() ||
        GetSelItem() != GetNewItemRow() || !OnTypeOnNewItemRow(wxString(typed)))
        event.Skip();
}

void CEditListBoxEx::OnActivated(wxListEvent& event)
{
    OnEditItem(static_cast<int>(event.GetIndex()));
}

void CEditListBoxEx::OnBeginLabel(wxListEvent& event)
{
    // Only an edit on the new-item row can be vetoed here, and only when the subclass says it
    // makes the item itself.
    if (static_cast<int>(event.GetIndex()) == GetNewItemRow() && OnBeginEditNewItemRow())
        event.Veto();
}

void CEditListBoxEx::OnEndLabel(wxListEvent& event)
{
    const int index = static_cast<int>(event.GetIndex());
    // A cancel, including one from EndRename, leaves the row as it was.
    if (event.IsEditCancelled())
        return;
    const wxString text = event.GetLabel();
    if (index == GetNewItemRow()) {
        // Named, the new-item row becomes a row and a new one follows it.
        if (text.empty() || !OnEndEditLabel(index, text)) {
            event.Veto();
            return;
        }
        // The accepted row starts with no data. The fresh empty row after it becomes the new-item
        // row, so GetCount grows by one.
        m_list->SetItemPtrData(index, 0);
        m_list->InsertItem(index + 1, wxString());
        return;
    }
    if (!OnEndEditLabel(index, text))
        event.Veto();
}

void CEditListBoxEx::OnSelected(wxListEvent& event)
{
    // Skipped so the list's own handling of both selection and deselection goes on.
    event.Skip();
    OnSelectionChanged();
}

void CEditListBoxEx::OnSize(wxSizeEvent& event)
{
    // Skipped so the list still lays itself out for the new size.
    event.Skip();
    FitColumn();
}

void CEditListBoxEx::FitColumn()
{
    // The single column fills the client width less 2, but never less than 40: a width of 200
    // gives 198, and 30 gives 40.
    if (m_list)
        m_list->SetColumnWidth(0, std::max(40, m_list->GetClientSize().x - 2));
}
