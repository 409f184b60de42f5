/*
 * Binds a server node's referral, dereferencing, SSL, time and size limit options, its default
 * filter and its password-history flag to a page built from a resource. OnInitDialog loads the
 * values and fails if a control is missing; OnSetActive ties the SSL box to protocol version 3;
 * OnKillActive checks the limits and the filter; and OnApply writes everything back, moves the
 * port if SSL changed and saves the profile. A recent-items list stored in the current user's
 * registry both autocompletes the filter edit and records each applied filter.
 */
#include "dialogs/servers/CLDAPSettingsPropertiesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <limits>

#include "base/Utf8.h"
#include "dialogs/servers/CAdvancedPropertySheet.h"
#include "dialogs/sheets/EditKeys.h"
#include "dialogcore/profiles/ProfileWizardRules.h"
#include "dialogcore/servers/ServerSettingsRules.h"
#include "ldap/FilterSyntax.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"
#include "ids/StringIds.h"
#include "model/entries/CServerObject.h"
#include "platform/RegistryKey.h"
#include "schema/LDAPSchema.h"
#include "shellwidgets/DataExchange.h"
#include "shellwidgets/UiResources.h"

namespace {

constexpr uint32_t kAutoCompleteOptions = 0x23;
constexpr uint32_t kMbIconExclamation = 0x30;
// The limits go to the server as its protocol's non-negative integers.
constexpr int kMaxLimit = std::numeric_limits<int32_t>::max();


} // namespace

// The page is created inside the book as soon as the object is made.
CLDAPSettingsPropertiesDlg::CLDAPSettingsPropertiesDlg(wxWindow* book, CServerObject* node) : m_node(node)
{
    CreatePage(book, kDlgLDAPSettings);
}

CLDAPSettingsPropertiesDlg::~CLDAPSettingsPropertiesDlg()
{
    // Detaches the recent-filters list from the filter edit before the page goes.
    m_recentFilters.Unbind();
}

bool CLDAPSettingsPropertiesDlg::OnInitDialog()
{
    m_referrals = dynamic_cast<wxChoice*>(FindWindow(kIdcReferrals));
    m_deref = dynamic_cast<wxChoice*>(FindWindow(kIdcDeref));
    m_useSSL = dynamic_cast<wxCheckBox*>(FindWindow(kIdcUseSSL));
    m_timeLimit = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcTimeLimit));
    m_sizeLimit = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcSizeLimit));
    m_filter = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcFilter));
    m_passwordHistory = dynamic_cast<wxCheckBox*>(FindWindow(kIdcPasswordHistory));
    if (!m_referrals || !m_deref || !m_useSSL || !m_timeLimit || !m_sizeLimit || !m_filter || !m_passwordHistory)
        return false;

    const arbldap::LDAPOperationOptions& options = m_node->GetOptions();
    // Choice 0 means chase referrals and 1 means don't; OnApply reads it back the same way.
    m_referrals->SetSelection(options.GetChaseReferrals() ? 0 : 1);
    // The dereference setting is used directly as the choice index.
    m_deref->SetSelection(options.GetDeref());
    // ChangeValue sends no text event, and the handlers are bound only later, so loading does not
    // mark the page modified.
    m_filter->ChangeValue(wxString::FromUTF8(m_node->GetFilter()));
    m_timeLimit->ChangeValue(wxString::Format("%d", options.GetTimeLimit()));
    m_sizeLimit->ChangeValue(wxString::Format("%d", options.GetSizeLimit()));
    m_useSSL->SetValue(options.GetUseSSL());
    m_passwordHistory->SetValue(m_node->IsPasswordHistoryEnabled() != 0);
    RefPtr<CLDAPSchema> schema = m_node->GetSchema();
    // The box is shown only for a loaded schema of the Netscape kind; a hidden box is still read
    // and stored by OnApply.
    m_passwordHistory->Show(schema && schema->GetLoadState() != 0 && schema->GetServerKind() == kNetscapeServerKind);

    for (wxTextCtrl* edit : {m_timeLimit, m_sizeLimit, m_filter})
        edit->Bind(wxEVT_TEXT, &CLDAPSettingsPropertiesDlg::OnChanged, this);
    for (wxChoice* list : {m_referrals, m_deref})
        list->Bind(wxEVT_CHOICE, &CLDAPSettingsPropertiesDlg::OnChanged, this);
    for (wxCheckBox* box : {m_useSSL, m_passwordHistory})
        box->Bind(wxEVT_CHECKBOX, &CLDAPSettingsPropertiesDlg::OnChanged, this);
    if (wxWindow* advanced = FindWindow(kIdcAdvanced)) {
        advanced->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdvanced(); });
    }

    KeepReturnInEdit(m_filter);
    m_recentFilters.Open(platform::RegRoot::CurrentUser, RecentFiltersKey());
    m_recentFilters.Bind(m_filter, kAutoCompleteOptions);
    return true;
}

void CLDAPSettingsPropertiesDlg::OnChanged(wxCommandEvent&)
{
    SetModified(true);
}

bool CLDAPSettingsPropertiesDlg::OnSetActive()
{
    if (m_useSSL) {
        // Secure connections need protocol version 3.
        bool version3 = m_node->GetVersion() == 3;
        // Below version 3 the box is cleared and disabled, so Apply stores SSL as off.
        m_useSSL->SetValue(version3 && m_node->GetOptions().GetUseSSL());
        m_useSSL->Enable(version3);
    }
    return CPropertyPage::OnSetActive();
}

bool CLDAPSettingsPropertiesDlg::OnKillActive()
{
    if (!m_referrals)
        return true;
    CDataExchange dx(this, true);
    // One variable is reused: each field is read, range-checked from 0 to kMaxLimit, and any
    // failure leaves the page shown.
    int limit = 0;
    DDX_Text(&dx, kIdcTimeLimit, limit);
    DDV_MinMaxInt(&dx, limit, 0, kMaxLimit);
    DDX_Text(&dx, kIdcSizeLimit, limit);
    DDV_MinMaxInt(&dx, limit, 0, kMaxLimit);
    if (dx.Failed())
        return false;
    // A filter the library cannot read fails every search of the server.
    const wxString filter = m_filter->GetValue();
    if (arbldap::IsReadableFilter(filter.utf8_string()))
        return true;
    platform::ShowMessageBox(FormatResourceText(ids::kStrBadFilter, {filter.ToStdWstring()}),
                             platform::kMbOk | kMbIconExclamation);
    m_filter->SetFocus();
    m_filter->SelectAll();
    return false;
}

void CLDAPSettingsPropertiesDlg::OnAdvanced()
{
    // Its pages write into the profile; its result does not matter here.
    CAdvancedPropertySheet sheet(ui::ResourceString(ids::kStrAdvancedCaption), this, m_node);
    sheet.ShowModal();
}

bool CLDAPSettingsPropertiesDlg::OnApply()
{
    if (!m_referrals)
        return CPropertyPage::OnApply();
    arbldap::LDAPOperationOptions& options = m_node->GetOptions();
    options.SetChaseReferrals(m_referrals->GetSelection() == 0);
    options.SetDeref(m_deref->GetSelection());
    std::wstring filter = m_filter->GetValue().ToStdWstring();
    m_node->SetFilter(WideToUtf8Text(filter));
    m_recentFilters.AddString(filter);
    // The limits were range-checked in OnKillActive before any Apply, so the parse sees only
    // accepted text.
    options.SetTimeLimit(ParseDecimalOrZero(m_timeLimit->GetValue().ToStdWstring()));
    options.SetSizeLimit(ParseDecimalOrZero(m_sizeLimit->GetValue().ToStdWstring()));
    bool useSSL = m_useSSL->GetValue();
    // The port is changed only when the SSL switch calls for a different one, and before the SSL
    // flag itself is stored.
    int port = PortAfterSslSwitch(useSSL, m_node->GetPort());
    if (port != m_node->GetPort())
        m_node->SetPort(port);
    options.SetUseSSL(useSSL);
    m_node->SetPasswordHistoryEnabled(m_passwordHistory->GetValue() ? 1 : 0);
    // All changes above become lasting only through this save.
    m_node->SaveProfile();
    return CPropertyPage::OnApply();
}
