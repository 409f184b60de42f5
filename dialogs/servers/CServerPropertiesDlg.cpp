/*
 * The connection page fills its edits from the server node's profile, and any later edit marks the
 * page modified. When the page becomes current again, the port is reloaded from the node. Leaving
 * the page checks the port and the base DN, and an empty host refuses Apply. On Apply each field
 * is written back to the node, the node's tree item gets the new name, host and DN are added to
 * the recent lists, and the profile is saved.
 */
#include "dialogs/servers/CServerPropertiesDlg.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "base/Utf8.h"
#include "dialogs/sheets/DNFieldCheck.h"
#include "dialogs/sheets/EditKeys.h"
#include "dialogcore/profiles/ProfileWizardRules.h"
#include "dialogcore/servers/ServerSettingsRules.h"
#include "ids/StringIds.h"
#include "model/entries/CServerObject.h"
#include "platform/ControlPorts.h"
#include "platform/RegistryKey.h"
#include "platform/ShellPorts.h"
#include "schema/LDAPSchema.h"
#include "shellwidgets/DataExchange.h"

namespace {

constexpr uint32_t kAutoCompleteOptions = 0x23;
constexpr uint32_t kMbIconExclamation = 0x30;
const wchar_t* const kNoHost = L"Please specify a host!";

} // namespace

CServerPropertiesDlg::CServerPropertiesDlg(wxWindow* book, CServerObject* node) : m_node(node)
{
    // The controls are not looked up here; OnInitDialog finds them by id.
    CreatePage(book, kDlgServerProperties);
}

CServerPropertiesDlg::~CServerPropertiesDlg()
{
    // The autocompletion is detached while the edits still exist, because the page's child windows
    // are destroyed later, by the base class.
    m_recentHosts.Unbind();
    m_recentDNs.Unbind();
}

bool CServerPropertiesDlg::OnInitDialog()
{
    m_name = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcProfileName));
    m_host = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcHost));
    m_port = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcPort));
    m_baseDN = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcBaseDN));
    m_version = dynamic_cast<wxChoice*>(FindWindow(kIdcVersion));
    // If any control is missing, init fails before anything is filled or bound. The null checks in
    // the other methods then treat the page as never set up.
    if (!m_name || !m_host || !m_port || !m_baseDN || !m_version)
        return false;

    RefPtr<CLDAPSchema> schema = m_node->GetSchema();
    // The kind and URL edits are optional. With no schema on the node, the kind reads "N/A".
    if (auto* kind = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcServerKind)))
        kind->ChangeValue(schema ? wxString::FromUTF8(schema->GetServerKindName()) : wxString("N/A"));
    // ChangeValue sends no text event, and the handlers are bound only afterwards, so filling the
    // page does not mark it modified.
    m_name->ChangeValue(wxString(m_node->GetProfileName()));
    m_host->ChangeValue(wxString(m_node->GetHostName()));
    m_port->ChangeValue(wxString::Format("%d", m_node->GetPort()));
    m_baseDN->ChangeValue(wxString::FromUTF8(m_node->GetBaseDN().GetText()));
    // Version 2 selects the first entry and any other version selects the second. OnApply maps
    // back the same way: stored 3 gives selection 1, which applies as 3.
    m_version->SetSelection(m_node->GetVersion() == 2 ? 0 : 1);
    if (auto* url = dynamic_cast<wxTextCtrl*>(FindWindow(kIdcServerURL)))
        url->ChangeValue(wxString(m_node->GetURL()));

    // Every text or choice change marks the page modified, and the sheet uses that flag to enable
    // Apply.
    for (wxTextCtrl* edit : {m_name, m_host, m_port, m_baseDN})
        edit->Bind(wxEVT_TEXT, &CServerPropertiesDlg::OnChanged, this);
    m_version->Bind(wxEVT_CHOICE, &CServerPropertiesDlg::OnChanged, this);

    KeepReturnInEdit(m_host);
    KeepReturnInEdit(m_baseDN);
    // Recent hosts and DNs are read from the current user's registry and offered for completion.
    // OnApply adds each applied value.
    m_recentHosts.Open(platform::RegRoot::CurrentUser, RecentHostsKey());
    m_recentHosts.Bind(m_host, kAutoCompleteOptions);
    m_recentDNs.Open(platform::RegRoot::CurrentUser, RecentDNsKey());
    m_recentDNs.Bind(m_baseDN, kAutoCompleteOptions);
    return true;
}

void CServerPropertiesDlg::OnChanged(wxCommandEvent&)
{
    SetModified(true);
}

bool CServerPropertiesDlg::CheckPort()
{
    // The port text is read from its edit and checked against kMinPort and kMaxPort. The result is
    // true only when the exchange recorded no failure.
    CDataExchange dx(this, true);
    int port = 0;
    DDX_Text(&dx, kIdcPort, port);
    DDV_MinMaxInt(&dx, port, kMinPort, kMaxPort);
    return !dx.Failed();
}

bool CServerPropertiesDlg::OnSetActive()
{
    // The settings page may have moved the port with its secure box.
    if (m_port) {
        // The modified flag is saved and put back around the reload, so showing the node's port
        // does not count as a user edit.
        bool modified = IsModified();
        m_port->ChangeValue(wxString::Format("%d", m_node->GetPort()));
        SetModified(modified);
        // The result is ignored here. A bad port is only reported now, and OnKillActive still
        // keeps the user on the page.
        CheckPort();
    }
    return CPropertyPage::OnSetActive();
}

bool CServerPropertiesDlg::OnKillActive()
{
    // Before init, leaving is allowed. Otherwise the base DN is checked only when the port passes,
    // so at most one message appears.
    return !m_port || (CheckPort() && CheckDNField(m_baseDN, ids::kStrBaseDNNotADN));
}

bool CServerPropertiesDlg::CanApply() const
{
    // An uninitialised page has no host to check, so it never refuses.
    return !m_host || !m_host->GetValue().empty();
}

void CServerPropertiesDlg::ReportRefusal()
{
    platform::ShowMessageBox(kNoHost, platform::kMbOk);
    m_host->SetFocus();
}

bool CServerPropertiesDlg::OnApply()
{
    // The controls were never found, so there is nothing to store.
    if (!m_name)
        return CPropertyPage::OnApply();
    // Refused before anything is stored: a cancelled sheet then leaves the
    // profile and the tree as they were.
    if (!CanApply()) {
        ReportRefusal();
        return false;
    }
    std::wstring name = m_name->GetValue().ToStdWstring();
    m_node->SetProfileName(name);
    // The tree item is renamed only when a tree control exists and the node has an item in it.
    if (std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl(); tree && m_node->GetTreeItem())
        tree->SetItemText(m_node->GetTreeItem(), name);

    std::wstring host = m_host->GetValue().ToStdWstring();
    m_node->SetHostName(host);
    m_recentHosts.AddString(host);
    // No range check is needed here: the sheet runs OnKillActive on the current page before
    // applying, and any other page was checked when it was left.
    m_node->SetPort(ParseDecimalOrZero(m_port->GetValue().ToStdWstring()));
    std::wstring baseDN = m_baseDN->GetValue().ToStdWstring();
    m_node->SetBaseDN(arbldap::LDAPDN(WideToUtf8Text(baseDN)));
    m_recentDNs.AddString(baseDN);
    m_node->SetVersion(m_version->GetSelection() == 0 ? 2 : 3);
    // Every setter runs first, so the profile is saved once with all fields.
    m_node->SaveProfile();
    return CPropertyPage::OnApply();
}
