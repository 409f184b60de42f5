/*
 * Holds an edit-box menu item's text and, on demand, its text control with the completion attached
 * to it. CreateEdit makes the control. EndEdit either puts the stored contents back into the
 * control or takes its trimmed text into the contents, the recent list and the owner.
 */
#include "shellwidgets/CMenuEditBoxButton.h"

#include <wx/textctrl.h>

#include "shellcore/CommandTextMap.h"
#include "shellwidgets/CAutoComplete.h"
#include "widgets/WxCommandIds.h"

namespace {

// Append inline, and Up and Down would drop a list down; no proposals under
// the field (their window would take the menu's focus).
constexpr uint32_t kEditCompletionOptions = 0x22;
const wchar_t* const kEditQuickComplete = L"(%s)";

// Zero or negative widths fall back to kDefaultEditWidth; for example, 0 gives 150.
int WidthOrDefault(int width)
{
    return width > 0 ? width : CMenuEditBoxButton::kDefaultEditWidth;
}

} // namespace

CMenuEditBoxButton::CMenuEditBoxButton(uint32_t command, const std::wstring& label, const std::wstring& contents,
                                       TextCallback callback, int width)
    : m_command(command),
      m_label(label),
      m_contents(contents),
      m_callback(std::move(callback)),
      m_width(WidthOrDefault(width))
{
}

// The target string is written on each end that takes the text, so it must outlive this item.
CMenuEditBoxButton::CMenuEditBoxButton(uint32_t command, const std::wstring& label, const std::wstring& contents,
                                       std::wstring* target, int width)
    : m_command(command), m_label(label), m_contents(contents), m_target(target), m_width(WidthOrDefault(width))
{
}

CMenuEditBoxButton::~CMenuEditBoxButton()
{
    DestroyEdit();
}

void CMenuEditBoxButton::DestroyEdit()
{
    // The completion is dropped before the control it hooks is destroyed.
    m_completion.reset();
    if (m_edit) {
        m_edit->Destroy();
        m_edit = nullptr;
    }
}

void CMenuEditBoxButton::SetContents(const std::wstring& text)
{
    // An unchanged text leaves the control alone; otherwise ChangeValue sets it without sending a
    // text event.
    if (text == m_contents)
        return;
    m_contents = text;
    if (m_edit)
        m_edit->ChangeValue(wxString(m_contents));
}

wxTextCtrl* CMenuEditBoxButton::CreateEdit(wxWindow* parent, const wxRect& rect)
{
    // Any earlier control is destroyed first, so the item owns at most one edit window.
    DestroyEdit();
    // The control carries the command's toolkit id, and wxTE_PROCESS_ENTER makes Enter produce a
    // text-enter event in the control.
    auto* edit = new wxTextCtrl(parent, ui::WxId(m_command), wxString(m_contents), rect.GetPosition(), rect.GetSize(),
                                wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
    edit->Hide();
    m_edit = edit;
    if (!m_recentKey.empty())
        m_recent.Open(platform::RegRoot::CurrentUser, m_recentKey);
    m_completion = std::make_unique<CAutoComplete>(m_recent, kEditCompletionOptions, kEditQuickComplete);
    // When the control cannot be hooked, it works without completion.
    if (!m_completion->Init(edit))
        m_completion.reset();
    return m_edit;
}

void CMenuEditBoxButton::EndEdit(EditEnd end)
{
    // Restore leaves the contents, the recent list and the owner untouched.
    if (end == EditEnd::Restore) {
        if (m_edit)
            m_edit->ChangeValue(wxString(m_contents));
        return;
    }
    // Without a control, the stored contents are trimmed and handed on.
    if (m_edit)
        m_contents = TrimWhiteSpace(m_edit->GetValue().ToStdWstring());
    else
        m_contents = TrimWhiteSpace(m_contents);
    // Empty text is not recorded but still reaches the owner.
    if (!m_contents.empty())
        m_recent.AddString(m_contents);
    // The target comes before the callback; each constructor sets only one of the two.
    if (m_target)
        *m_target = m_contents;
    else if (m_callback)
        m_callback(m_command, m_contents);
}
