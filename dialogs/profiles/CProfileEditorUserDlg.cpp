/*
 * The wizard's user page: it loads the bind DN, the password and the save-password choice from the
 * profile. It writes them back only on Next or Finish, after the DN has been checked, so a refused
 * DN leaves the profile as it was. Its recent-DN proposals come from the same list key as the host
 * page's base DN list, so both fields offer the same entries.
 */
#include "dialogs/profiles/CProfileEditorUserDlg.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogcore/profiles/ProfileWizardRules.h"
#include "ids/StringIds.h"
#include "shellcore/CommandTextMap.h"
#include "dialogs/sheets/DNFieldCheck.h"
#include "dialogs/sheets/EditKeys.h"
#include "model/profiles/CServerProfile.h"

namespace {

constexpr uint32_t kCompletionOptions = 0x23;

} // namespace

CProfileEditorUserDlg::CProfileEditorUserDlg(ProfileWizardOwner& wizard)
    : CProfileWizardPage(wizard, kDialog), m_recentDNs(platform::RegRoot::CurrentUser, RecentDNsKey())
{
    m_userDN = Control<wxTextCtrl>(kIdcUserDN);
    m_password = Control<wxTextCtrl>(kIdcPassword);
    m_savePassword = Control<wxCheckBox>(kIdcSavePassword);
    // When a control is missing, the fields stay empty and get no proposals.
    if (!m_userDN || !m_password || !m_savePassword)
        return;
    const CServerProfile& profile = Profile();
    m_userDN->ChangeValue(wxString(Utf8ToWideString(profile.GetUserDN().GetText())));
    m_password->ChangeValue(wxString(Utf8ToWideString(profile.GetPassword())));
    m_savePassword->SetValue(profile.GetSavePassword() != 0);
    m_recentDNs.Bind(static_cast<wxWindow*>(m_userDN), kCompletionOptions);
    // Return is the proposals' (taken, or nothing), not the wizard's.
    KeepReturnInEdit(m_userDN);
}

CProfileEditorUserDlg::~CProfileEditorUserDlg()
{
    m_recentDNs.Unbind();
}

void CProfileEditorUserDlg::OnSetActive()
{
    // Next and Finish stay available whatever the fields hold; the DN is judged only when one of
    // them is pressed.
    Wizard().SetWizardButtons(kWizBack | kWizNext | kWizFinish);
    if (m_userDN)
        m_userDN->SetFocus();
}

void CProfileEditorUserDlg::Store()
{
    if (!m_userDN)
        return;
    CServerProfile& profile = Profile();
    profile.SetPassword(WideToUtf8Text(m_password->GetValue().ToStdWstring()));
    profile.SetSavePassword(m_savePassword->GetValue() ? 1 : 0);
    // The DN is stored as typed, without trimming, while the recent list keeps a trimmed copy.
    profile.SetUserDN(arbldap::LDAPDN(WideToUtf8Text(m_userDN->GetValue().ToStdWstring())));
}

bool CProfileEditorUserDlg::CheckUserDN()
{
    // A page without its DN field passes the check.
    return !m_userDN || CheckDNField(m_userDN, ids::kStrUserDNNotADN);
}

int CProfileEditorUserDlg::OnWizardNext()
{
    if (!CheckUserDN())
        return kStay;
    // Nothing is stored when the check fails, because the function has already returned.
    Store();
    return kNeighbour;
}

bool CProfileEditorUserDlg::OnWizardFinish()
{
    if (!CheckUserDN())
        return false;
    Store();
    return true;
}

void CProfileEditorUserDlg::RecordRecentItems()
{
    // The entry is trimmed, in the same way the host page records its entries.
    if (m_userDN)
        m_recentDNs.AddString(TrimWhiteSpace(m_userDN->GetValue().ToStdWstring()));
}
