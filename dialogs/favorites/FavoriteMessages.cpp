/*
 * Turns a favourite check's verdict into the dialog's answer. An accepted check passes at once. A
 * taken name or a DN that does not parse shows its message and puts the focus back on that edit. A
 * DN another favourite holds asks a question, and the answer decides.
 */
#include "dialogs/favorites/FavoriteMessages.h"

#include <wx/window.h>

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"

namespace {
constexpr uint32_t kMbIconExclamation = 0x30;

// If the dialog has no child with that id, nothing gets the focus and the message still stands.
void FocusOn(wxWindow& dialog, int id)
{
    if (wxWindow* edit = dialog.FindWindow(id))
        edit->SetFocus();
}
} // namespace

bool ReportFavoriteCheck(wxWindow& dialog, const dialogcore::FavoriteCheck& check, int nameId, int dnId,
                         const std::string& name, const std::string& dn)
{
    switch (check.verdict) {
    case dialogcore::FavoriteVerdict::Accept: return true;
    case dialogcore::FavoriteVerdict::NameTaken:
        platform::ShowMessageBox(FormatResourceText(ids::kStrFavoriteNameTaken, {Utf8ToWideString(name)}),
                                 platform::kMbOk);
        FocusOn(dialog, nameId);
        return false;
    case dialogcore::FavoriteVerdict::BadDN:
        platform::ShowMessageBox(FormatResourceText(ids::kStrFavoriteNotADN, {Utf8ToWideString(dn)}),
                                 platform::kMbOk | kMbIconExclamation);
        FocusOn(dialog, dnId);
        return false;
    case dialogcore::FavoriteVerdict::DuplicateDN:
        return platform::ShowMessageBox(FormatResourceText(ids::kStrFavoriteDNHeld, {Utf8ToWideString(check.holder)}),
                                        platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
    }
    // Reached only with a verdict outside the four cases, which refuses the OK.
    return false;
}
