/*
 * Runs the wizard's last page. It fills its controls from the profile and from fixed defaults,
 * checks the filter and the two limits on Finish, and only then copies every field into the
 * profile and its operation options. A null m_filter marks a page whose controls could not all be
 * found: each handler tests it and then does nothing, and Finish lets the wizard close. Back
 * returns to the host page when the profile binds anonymously.
 */
#include "dialogs/profiles/CProfileEditorLDAPSettings.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "base/Utf8.h"
#include "dialogcore/profiles/ProfileWizardRules.h"
#include "shellcore/CommandTextMap.h"
#include "dialogs/sheets/EditKeys.h"
#include "ids/StringIds.h"
#include "ldap/FilterSyntax.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"
#include "shellwidgets/DataExchange.h"
#include "dialogs/profiles/ProfileAdvancedSheet.h"
#include "model/profiles/CServerProfile.h"

namespace {

// These are the same completion options as the other pages' recent-item lists.
constexpr uint32_t kCompletionOptions = 0x23;
constexpr uint32_t kMbIconExclamation = 0x30;
// This is the largest int, because the limits are stored as int.
constexpr int kMaxLimit = 0x7FFFFFFF;

// The field's number, once CheckFields has taken it.
int ReadLimit(const wxTextCtrl* field)
{
    unsigned long value = 0;
    // Empty or non-numeric text gives 0, and so does a value above the int range, such as
    // 3000000000. Finish calls this only after CheckFields has passed.
    if (!field->GetValue().ToULong(&value) || value > 0x7FFFFFFF)
        return 0;
    return static_cast<int>(value);
}

} // namespace

CProfileEditorLDAPSettings::CProfileEditorLDAPSettings(ProfileWizardOwner& wizard)
    : CProfileWizardPage(wizard, kDialog), m_recentFilters(platform::RegRoot::CurrentUser, RecentFiltersKey())
{
    m_filter = Control<wxTextCtrl>(kIdcFilter);
    m_sizeLimit = Control<wxTextCtrl>(kIdcSizeLimit);
    m_timeLimit = Control<wxTextCtrl>(kIdcTimeLimit);
    m_useSSL = Control<wxCheckBox>(kIdcUseSSL);
    m_connectNow = Control<wxCheckBox>(kIdcConnectNow);
    for (int i = 0; i < 4; ++i)
        m_deref[i] = Control<wxRadioButton>(kIdcDerefNever + i);
    m_chaseReferrals = Control<wxCheckBox>(kIdcChaseReferrals);
    m_passwordHistory = Control<wxCheckBox>(kIdcPasswordHistory);
    m_advanced = Control<wxButton>(kIdcAdvanced);
    // Any missing control disables the whole page: m_filter is cleared so that every later handler
    // sees it as null.
    if (!m_filter || !m_sizeLimit || !m_timeLimit || !m_useSSL || !m_connectNow || !m_deref[0] || !m_deref[1] ||
        !m_deref[2] || !m_deref[3] || !m_chaseReferrals || !m_passwordHistory || !m_advanced) {
        m_filter = nullptr;
        return;
    }

    const CServerProfile& profile = Profile();
    const arbldap::LDAPOperationOptions& options = profile.GetOptions();
    m_filter->ChangeValue(wxString(Utf8ToWideString(profile.GetFilter())));
    // The validators refuse non-digit keys while the limits are typed.
    m_sizeLimit->SetValidator(wxIntegerValidator<unsigned>());
    m_timeLimit->SetValidator(wxIntegerValidator<unsigned>());
    m_sizeLimit->ChangeValue(wxString::Format("%d", options.GetSizeLimit()));
    m_timeLimit->ChangeValue(wxString::Format("%d", options.GetTimeLimit()));
    m_useSSL->SetValue(options.GetUseSSL() != 0);
    // Connect now, the first dereferencing button, referral chasing and password history start
    // from fixed values, not from the profile.
    m_connectNow->SetValue(true);
    m_deref[0]->SetValue(true);
    m_chaseReferrals->SetValue(true);
    m_passwordHistory->SetValue(false);

    m_recentFilters.Bind(static_cast<wxWindow*>(m_filter), kCompletionOptions);
    // Return is the proposals' (taken, or nothing), not Finish.
    KeepReturnInEdit(m_filter);
    m_useSSL->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnUseSSL(); });
    // The button works only where an advanced sheet is available; it is passed this page and the
    // profile.
    m_advanced->Enable(HasAdvancedSheet());
    m_advanced->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunAdvancedSheet(this, Profile()); });
}

CProfileEditorLDAPSettings::~CProfileEditorLDAPSettings()
{
    m_recentFilters.Unbind();
}

void CProfileEditorLDAPSettings::OnSetActive()
{
    Wizard().SetWizardButtons(kWizBack | kWizFinish);
    // SSL is offered only for protocol version 3 or later, as chosen on the host page.
    if (m_filter)
        m_useSSL->Enable(Profile().GetVersion() >= 3);
}

void CProfileEditorLDAPSettings::OnUseSSL()
{
    if (!m_filter)
        return;
    CServerProfile& profile = Profile();
    bool on = m_useSSL->GetValue();
    // The port changes at the click, not at Finish, so a user who goes Back sees the switched
    // port, since the host page reloads it from the profile.
    profile.SetPort(PortAfterSslSwitch(on, profile.GetPort()));
    profile.GetOptions().SetUseSSL(on);
}

int CProfileEditorLDAPSettings::OnWizardBack()
{
    if (Profile().GetAnonymousBind())
        return ProfileWizardOwner::kHostPage;
    return kNeighbour;
}

int CProfileEditorLDAPSettings::ReadDeref() const
{
    // Gives the index of the first checked button, 0 to 3; when none is checked, the first one (0)
    // is used.
    for (int i = 0; i < 4; ++i)
        if (m_deref[i]->GetValue())
            return i;
    return 0;
}

bool CProfileEditorLDAPSettings::CheckFields()
{
    // A filter the library cannot read fails every search of the server.
    const wxString filter = m_filter->GetValue();
    // The filter is checked first, so a bad filter is reported before the limits are looked at.
    if (!arbldap::IsReadableFilter(filter.utf8_string())) {
        platform::ShowMessageBox(FormatResourceText(ids::kStrBadFilter, {filter.ToStdWstring()}),
                                 platform::kMbOk | kMbIconExclamation);
        m_filter->SetFocus();
        m_filter->SelectAll();
        return false;
    }
    // In saving mode the fields' text is read into ints and held to the range 0 to the int
    // maximum.
    CDataExchange dx(this, true);
    for (int id : {kIdcSizeLimit, kIdcTimeLimit}) {
        // An empty field is no number: the server's settings page refuses
        // it too, where 0 would mean no limit at all.
        int limit = 0;
        DDX_Text(&dx, id, limit);
        DDV_MinMaxInt(&dx, limit, 0, kMaxLimit);
    }
    // Gives false when either limit failed.
    return !dx.Failed();
}

bool CProfileEditorLDAPSettings::OnWizardFinish()
{
    if (!m_filter)
        return true;
    // Nothing reaches the profile unless every check passes.
    if (!CheckFields())
        return false;
    CServerProfile& profile = Profile();
    arbldap::LDAPOperationOptions& options = profile.GetOptions();
    profile.SetFilter(WideToUtf8Text(m_filter->GetValue().ToStdWstring()));
    // The limits are read again from the text, because the ints that CheckFields read are not
    // kept.
    options.SetSizeLimit(ReadLimit(m_sizeLimit));
    options.SetTimeLimit(ReadLimit(m_timeLimit));
    // SSL is written again from the box, although OnUseSSL has already set it on each click.
    options.SetUseSSL(m_useSSL->GetValue());
    options.SetChaseReferrals(m_chaseReferrals->GetValue());
    profile.SetPasswordHistoryEnabled(m_passwordHistory->GetValue() ? 1 : 0);
    options.SetDeref(ReadDeref());
    return true;
}

void CProfileEditorLDAPSettings::RecordRecentItems()
{
    if (m_filter)
        m_recentFilters.AddString(TrimWhiteSpace(m_filter->GetValue().ToStdWstring()));
}

bool CProfileEditorLDAPSettings::GetConnectNow() const
{
    // Gives false when the box could not be found.
    return m_connectNow && m_connectNow->GetValue();
}
