/*
 * The bind identity page loads the user DN and the save-password and anonymous flags from the
 * server node; both password edits start empty. Ticking anonymous stores the four other fields'
 * contents in the m_kept members, then empties and disables the fields; unticking puts the
 * contents back. Leaving the page checks the DN only while its edit is enabled, and Apply is
 * refused when a non-empty password differs from its repetition. OnApply writes the DN, a
 * non-empty password and both flags to the node and saves the profile.
 */
#include "dialogs/servers/ServerCredentailsPropertiesDlg.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogs/sheets/DNFieldCheck.h"
#include "dialogs/sheets/EditKeys.h"
#include "ids/StringIds.h"
#include "model/entries/CServerObject.h"
#include "platform/RegistryKey.h"
#include "platform/ShellPorts.h"
#include "shellwidgets/UiResources.h"

namespace {

constexpr uint32_t kAutoCompleteOptions = 0x23;
constexpr uint32_t kMbIconExclamation = 0x30;

} // namespace

ServerCredentailsPropertiesDlg::ServerCredentailsPropertiesDlg(wxWindow* book, CServerObject* node) : m_node(node)
{
    // The controls are looked up by id later, in OnInitDialog.
    CreatePage(book, kDlgServerCredentials);
}

ServerCredentailsPropertiesDlg::~ServerCredentailsPropertiesDlg()
{
    // The DN autocompletion is removed while the edit still exists.
    m_recentDNs.Unbind();
}

bool ServerCredentailsPropertiesDlg::OnInitDialog()
{
    m_userDN = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcUserDN));
    m_password = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcPassword));
    m_passwordAgain = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcPasswordAgain));
    m_savePassword = dynamic_cast<wxCheckBox*>(FindWindow(kIdcSavePassword));
    m_anonymous = dynamic_cast<wxCheckBox*>(FindWindow(kIdcAnonymousBind));
    // If any control is missing, init fails, and the later null checks treat the page as never set
    // up.
    if (!m_userDN || !m_password || !m_passwordAgain || !m_savePassword || !m_anonymous)
        return false;

    m_userDN->ChangeValue(wxString::FromUTF8(m_node->GetUserDN().GetText()));
    // The stored flags are integers, and any non-zero value ticks the box.
    m_savePassword->SetValue(m_node->GetSavePassword() != 0);
    m_anonymous->SetValue(m_node->GetAnonymousBind() != 0);
    // Shown as stored: nothing changed yet, so Apply stays off.
    if (m_anonymous->GetValue())
        ShowAnonymousState();

    for (wxTextCtrl* edit : {m_userDN, m_password, m_passwordAgain})
        edit->Bind(wxEVT_TEXT, &ServerCredentailsPropertiesDlg::OnChanged, this);
    m_savePassword->Bind(wxEVT_CHECKBOX, &ServerCredentailsPropertiesDlg::OnChanged, this);
    // A lambda is needed because OnAnonymousSwitched takes no event. It marks the page modified
    // and then updates the fields.
    m_anonymous->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAnonymousSwitched(); });

    KeepReturnInEdit(m_userDN);
    // Recent DNs come from the current user's registry and are offered for completion in the user
    // DN edit.
    m_recentDNs.Open(platform::RegRoot::CurrentUser, RecentDNsKey());
    m_recentDNs.Bind(m_userDN, kAutoCompleteOptions);
    return true;
}

void ServerCredentailsPropertiesDlg::OnChanged(wxCommandEvent&)
{
    SetModified(true);
}

void ServerCredentailsPropertiesDlg::OnAnonymousSwitched()
{
    SetModified(true);
    ShowAnonymousState();
}

void ServerCredentailsPropertiesDlg::ShowAnonymousState()
{
    // The box already holds its new value when this runs.
    bool anonymous = m_anonymous->GetValue();
    for (wxWindow* field : std::initializer_list<wxWindow*>{m_userDN, m_password, m_passwordAgain, m_savePassword})
        field->Enable(!anonymous);
    if (anonymous) {
        // Turning anonymous on keeps the current contents and then clears the fields. For example,
        // a typed "cn=x" moves into m_keptUserDN and the edit shows empty until the box is
        // unticked. At init with anonymous stored on, the DN loaded from the node is kept the same
        // way.
        m_keptUserDN = m_userDN->GetValue().ToStdWstring();
        m_keptPassword = m_password->GetValue().ToStdWstring();
        m_keptPasswordAgain = m_passwordAgain->GetValue().ToStdWstring();
        m_keptSavePassword = m_savePassword->GetValue();
        m_userDN->ChangeValue(wxString());
        m_password->ChangeValue(wxString());
        m_passwordAgain->ChangeValue(wxString());
        m_savePassword->SetValue(false);
    } else {
        // Turning anonymous off puts back what was kept. If anonymous was never on, the kept
        // strings are empty.
        m_userDN->ChangeValue(wxString(m_keptUserDN));
        m_password->ChangeValue(wxString(m_keptPassword));
        m_passwordAgain->ChangeValue(wxString(m_keptPasswordAgain));
        m_savePassword->SetValue(m_keptSavePassword);
    }
}

bool ServerCredentailsPropertiesDlg::CanApply() const
{
    // Before init nothing is refused. An empty password is always accepted whatever the repetition
    // holds, because it leaves the stored password. Otherwise both edits must match exactly: "a"
    // against "" is refused, while "" against "a" passes.
    return !m_password || m_password->GetValue().empty() || m_password->GetValue() == m_passwordAgain->GetValue();
}

void ServerCredentailsPropertiesDlg::ReportRefusal()
{
    // The box shows OK with the exclamation flag, and the focus goes to the first password edit.
    platform::ShowMessageBox(ui::ResourceString(ids::kStrPasswordsDiffer).ToStdWstring(),
                             platform::kMbOk | kMbIconExclamation);
    m_password->SetFocus();
}

bool ServerCredentailsPropertiesDlg::OnKillActive()
{
    // A disabled DN edit means anonymous bind is on and the edit is empty, so it is not checked.
    return !m_userDN || !m_userDN->IsEnabled() || CheckDNField(m_userDN, ids::kStrUserDNNotADN);
}

bool ServerCredentailsPropertiesDlg::OnApply()
{
    if (!m_userDN)
        return CPropertyPage::OnApply();
    // Refused before anything is stored, the user DN included.
    if (!CanApply()) {
        ReportRefusal();
        return false;
    }
    std::wstring userDN = m_userDN->GetValue().ToStdWstring();
    // The DN is stored even when it is empty, as it is under anonymous bind.
    m_node->SetUserDN(arbldap::LDAPDN(WideToUtf8Text(userDN)));
    m_recentDNs.AddString(userDN);
    std::wstring password = m_password->GetValue().ToStdWstring();
    // An empty password keeps the stored one.
    if (!password.empty())
        m_node->SetPassword(WideToUtf8Text(password));
    bool anonymous = m_anonymous->GetValue();
    if (!anonymous) {
        m_node->SetSavePassword(m_savePassword->GetValue() ? 1 : 0);
    } else {
        // Once anonymous bind is applied, the kept values are dropped, so unticking later shows
        // empty fields. The save-password flag is then stored as 1.
        m_keptUserDN.clear();
        m_keptPassword.clear();
        m_keptPasswordAgain.clear();
        m_keptSavePassword = false;
        m_node->SetSavePassword(1);
    }
    m_node->SetAnonymousBind(anonymous ? 1 : 0);
    // The profile is saved once, after every setter has run.
    m_node->SaveProfile();
    return CPropertyPage::OnApply();
}
