/*
 * Runs the profile wizard modally under the dialog owner. Cancelled, it returns null and leaves
 * connectAtOnce untouched.
 */
#include "dialogs/profiles/WxProfileWizard.h"


#include "dialogs/profiles/CProfileEditorWizard.h"
#include "widgets/DialogOwner.h"

std::unique_ptr<CServerProfile> WxProfileWizard::CreateProfile(const std::wstring& caption, bool& connectAtOnce)
{
    CProfileEditorWizard wizard(caption, ui::DialogOwner());
    if (wizard.RunModal() != wxID_OK)
        return nullptr;
    connectAtOnce = wizard.GetConnectNow();
    return wizard.ReleaseProfile();
}
