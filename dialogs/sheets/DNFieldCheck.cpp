/*
 * Checks a DN field's text and, on refusal, tells the user and puts them back in the field to
 * retype it.
 */
#include "dialogs/sheets/DNFieldCheck.h"

#include <wx/window.h>
#include <wx/textentry.h>

#include "dialogcore/favorites/FavoriteRules.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"

namespace {
constexpr uint32_t kMbIconExclamation = 0x30;
}

bool CheckDNField(wxWindow* field, unsigned messageId)
{
    auto* entry = dynamic_cast<wxTextEntry*>(field);
    // A window that is not a text entry has nothing to check and passes.
    if (!entry)
        return true;
    const wxString typed = entry->GetValue();
    if (dialogcore::IsFavoriteDN(typed.utf8_string()))
        return true;
    platform::ShowMessageBox(FormatResourceText(messageId, {typed.ToStdWstring()}),
                             platform::kMbOk | kMbIconExclamation);
    field->SetFocus();
    entry->SelectAll();
    return false;
}
