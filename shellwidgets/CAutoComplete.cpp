/*
 * Hooks a text field's text and key-down events. A text change is completed after its event has
 * been handled, Ctrl+Enter rewrites the text through the quick-complete format, and Up or Down
 * opens a combo box's list. Every value this class sets itself is wrapped in an OwnChange, so the
 * text event it causes is not taken for typing.
 */
#include "shellwidgets/CAutoComplete.h"

#include <wx/combobox.h>
#include <wx/textentry.h>
#include <wx/window.h>

CAutoComplete::CAutoComplete(IEnumString& source, uint32_t options, const std::wstring& quickCompleteFormat)
    : m_source(&source), m_rules(source, options, quickCompleteFormat)
{
    WatchEvent(wxEVT_TEXT);
    WatchEvent(wxEVT_KEY_DOWN);
}

bool CAutoComplete::Init(wxWindow* edit)
{
    // Init must succeed before the hook delivers events: WindowProc and Complete use m_entry.
    m_entry = dynamic_cast<wxTextEntry*>(edit);
    if (!m_entry)
        return false;
    return HookWindow(edit);
}

bool CAutoComplete::WindowProc(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_TEXT) {
        if (!m_rules.IsApplyingOwnChange()) {
            const std::wstring typed = m_entry->GetValue().ToStdWstring();
            // The field finishes its own change (caret, selection) first.
            CallAfter([this, typed] { Complete(typed); });
        }
        return Default(event);
    }
    // Only text and key-down events are watched, so anything reaching here is a key event.
    auto& key = static_cast<wxKeyEvent&>(event);
    const int code = key.GetKeyCode();
    if ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && key.GetModifiers() == wxMOD_CONTROL) {
        std::wstring completed;
        if (m_rules.QuickComplete(m_entry->GetValue().ToStdWstring(), completed)) {
            // The guard is held while the value is set, so the resulting text event skips
            // completion.
            CInlineCompletion::OwnChange own(m_rules);
            m_entry->ChangeValue(wxString(completed));
            m_entry->SetInsertionPointEnd();
            return true;
        }
    }
    // Plain Up or Down only, and only for a combo box with entries; otherwise the key goes to the
    // field as usual.
    if ((code == WXK_UP || code == WXK_DOWN) && !key.HasAnyModifiers() && m_rules.IsEnabled() &&
        m_rules.OpensListOnUpDown()) {
        auto* combo = dynamic_cast<wxComboBox*>(GetHookedWindow());
        if (combo && combo->GetCount() > 0) {
            combo->Popup();
            return true;
        }
    }
    return Default(event);
}

void CAutoComplete::Complete(const std::wstring& typed)
{
    // Typing went on meanwhile: the later change completes.
    if (!GetHookedWindow() || m_entry->GetValue().ToStdWstring() != typed)
        return;
    // The rules may refuse, as while characters are being removed, and then the field keeps what
    // was typed.
    CompletedText completed;
    if (!m_rules.OnTextChanged(typed, completed))
        return;
    CInlineCompletion::OwnChange own(m_rules);
    m_entry->ChangeValue(wxString(completed.text));
    // The added part is selected, so further typing replaces it.
    m_entry->SetSelection(completed.selectFrom, completed.selectTo);
}
