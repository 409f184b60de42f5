/*
 * A server node is at once the entry node for the profile's base DN and the profile itself, so
 * changing the host, port, name or user DN also updates its texts. Both constructors finish in
 * Initialize, which makes a fresh, unbound connection from the profile. Opening runs ShowContents,
 * then LoadServerRoot, which takes the password from the profile or a dialog, then a bind job.
 * Once bound, the node follows the entry path and uses the host's schema. Delete removes the
 * stored profile first, then starts a job that removes the whole subtree.
 */
#include "model/entries/CServerObject.h"

#include "base/Utf8.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "jobs/CProgressDlg.h"
#include "model/entries/EntryJobs.h"
#include "model/profiles/CAppConfig.h"
#include "model/values/FormatDN.h"
#include "model/nodes/ListViewOperations.h"
#include "model/services/FavoritesSaving.h"
#include "model/ports/NodeDialogs.h"
#include "model/ports/NodePropertyPages.h"
#include "model/profiles/ProfileKeys.h"
#include "platform/ResourceText.h"
#include "model/nodes/CTreeRefreshThread.h"
#include "model/templates/TemplateKeys.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/SettingsStore.h"
#include "platform/ShellPorts.h"
#include "schema/SchemaCache.h"

using namespace arbldap;

// The base DN goes to the entry part, and the templates are read under the new profile's key.
CServerObject::CServerObject(const CServerProfile& profile)
    : CEntryObject(profile.GetBaseDN(), this),
      CServerProfile(profile),
      m_templates(std::wstring(), profile.GetKeyPath(true) + kTemplatesSubKey)
{
    Initialize();
}

// The entry part starts with an empty DN; Initialize sets it once LoadProfile has read the base
// DN.
CServerObject::CServerObject(const std::wstring& keyName)
    : CEntryObject(LDAPDN(), this), m_templates(std::wstring(), kProfilesKey + keyName + kTemplatesSubKey)
{
    // The id is set before LoadProfile reads the profile.
    SetIdFromString(keyName);
    LoadProfile();
    Initialize();
}

void CServerObject::Initialize()
{
    SetCaption(GetProfileName());
    SetDisplayName(GetProfileName());
    ResetBusy();
    SetDN(GetBaseDN());
    SetOwnsConnectionReference(true);
    SetServerObject(this);
    // CreateConnection also sets the DN again and marks the node as unbound.
    CreateConnection();
    // For example, host srv with port 389 shows "srv:389".
    SetValueText(GetHostName() + L":" + std::to_wstring(GetPort()));
}

CServerObject::~CServerObject()
{
    // The options belong to the profile part, which goes first.
    if (LDAPConnectionPtr connection = GetConnection())
        connection->ApplyOptions(nullptr);
}

void CServerObject::CreateConnection()
{
    // The host name is converted to UTF-8 for the connection.
    LDAPConnectionPtr connection = LDAPConnection::Create(WideToUtf8Text(GetHostName()), GetPort());
    // The connection points at the profile's options; the destructor clears this pointer before
    // the profile part is destroyed.
    connection->ApplyOptions(&GetOptions());
    connection->SetProtocolVersion(GetVersion());
    SetConnection(connection);
    SetDN(GetBaseDN());
    // A new connection stays unbound until the bind job runs.
    SetBound(false);
}

// --- texts ---

void CServerObject::SetDN(const LDAPDN& dn)
{
    // Calls CLDAPObject directly, passing over the entry-object layer.
    CLDAPObject::SetDN(dn);
}

std::wstring CServerObject::GetFullName() const
{
    return GetURL();
}

std::wstring CServerObject::GetShownText(ShownText which) const
{
    return CDataObject::GetShownText(which);
}

std::wstring CServerObject::GetTypeName() const
{
    return LoadResourceText(ids::kStrServerTypeName);
}

std::wstring CServerObject::GetPropertiesTitle() const
{
    return LoadResourceText(ids::kStrServerPropertiesTitle);
}

bool CServerObject::GetSearchFilter(std::string& filter) const
{
    // Always returns true, even when the profile's filter is empty.
    filter = GetFilter();
    return true;
}

void CServerObject::UpdateHostTexts()
{
    std::wstring text = GetHostName() + L":" + std::to_wstring(GetPort());
    SetDisplayName(text);
    SetValueText(text);
}

void CServerObject::SetHostName(const std::wstring& host)
{
    CServerProfile::SetHostName(host);
    UpdateHostTexts();
}

void CServerObject::SetPort(int port)
{
    CServerProfile::SetPort(port);
    UpdateHostTexts();
}

void CServerObject::SetUserDN(const LDAPDN& dn)
{
    CServerProfile::SetUserDN(dn);
    // Only the document info shown for the current node is refreshed; the node's own texts stay as
    // they are.
    UpdateDocumentInfoIfCurrent();
}

void CServerObject::Rename(const std::wstring& name)
{
    SetProfileName(name);
    // The tree item and the list row name the profile by its new name.
    SetCaption(name);
    SetDisplayName(name);
    // Saved at once, so the new name persists in the settings.
    SaveProfile();
}

// --- menus and pages ---

CommandList& CServerObject::GetCommandList(CommandList& list)
{
    // The server's own commands follow the default ones, in two groups.
    GetDefaultCommandList(list);
    list.push_back({0, 0});
    list.push_back({ids::kCmdNewServerProfile, ids::kStrNewServerProfile});
    list.push_back({ids::kCmdDelete, ids::kStrDelete});
    list.push_back({0, 0});
    list.push_back({ids::kCmdExportLDIF, ids::kStrExportLDIF});
    return list;
}

std::unique_ptr<platform::PopupMenu> CServerObject::BuildContextMenu()
{
    auto menu = std::make_unique<platform::PopupMenu>();
    // Built from the common menu alone, not from the entry's menu.
    BuildCommonMenu(*menu, true);
    return menu;
}

PropertyPageList CServerObject::AddPropertyPages()
{
    PropertyPageList pages;
    // The four server pages come first, followed by the entry's own pages.
    pages.push_back(std::make_unique<NodeDetailsPage>(NodeDetailsPage::Server, this));
    pages.push_back(std::make_unique<NodeDetailsPage>(NodeDetailsPage::ServerCredentials, this));
    pages.push_back(std::make_unique<NodeDetailsPage>(NodeDetailsPage::LDAPSettings, this));
    pages.push_back(std::make_unique<NodeDetailsPage>(NodeDetailsPage::ServerMonitor, this));
    for (std::unique_ptr<NodePropertyPage>& page : CEntryObject::AddPropertyPages())
        pages.push_back(std::move(page));
    return pages;
}

int CServerObject::ShowProperties(const std::vector<CDataObject*>* selection)
{
    int result = CEntryObject::ShowProperties(selection);
    // A result of 1 reloads the server collapsed, so changed settings take effect on the next
    // bind.
    if (result == 1)
        Refresh(RefreshArg::Collapse);
    return result;
}

bool CServerObject::Delete(DeleteArg how)
{
    // With AskFirst the user must confirm; any other argument deletes without asking.
    if (IsBusy() || (how == DeleteArg::AskFirst && !PromptDelete()))
        return false;
    // The profile goes first: one the settings keep stays in the tree, as it
    // will be there at the next start.
    if (!DeleteProfile()) {
        // The error message names the settings file's path.
        const std::string file = platform::GetSettingsRoot(platform::RegRoot::CurrentUser)->GetPath();
        platform::ShowMessageBox(
            FormatResourceText(ids::kStrProfileNotDeleted, {GetProfileName(), Utf8ToWideString(file)}),
            platform::kMbOk | platform::kMbIconError);
        return false;
    }
    // Removal of the node itself is left to the job, so this returns before the removal is done.
    StartJob(MakeServerTreeWalkJob(this));
    return true;
}

void CServerObject::Refresh(RefreshArg how)
{
    if (IsBusy())
        return;
    // Collapse closes the tree item first; any other argument leaves it as it is.
    if (how == RefreshArg::Collapse)
        if (std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl(); tree && GetTreeItem())
            tree->Expand(GetTreeItem(), platform::TreeExpand::Collapse);
    StartJob(std::make_shared<CTreeRefreshThread>(this, how));
}

bool CServerObject::PromptDelete()
{
    if (IsBusy())
        return false;
    // Only a Yes answer confirms the deletion.
    return platform::ShowMessageBox(FormatResourceText(ids::kStrDeleteServer, {GetProfileName()}),
                                    platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
}

void CServerObject::RemoveCustomFilter()
{
    // Nothing is refreshed when the node held no custom filter of its own.
    if (!DropOwnedCustomFilter())
        return;
    // A setting decides whether the subtree comes back expanded or collapsed.
    Refresh(ExpandAfterFilterChange() ? RefreshArg::KeepExpanded : RefreshArg::Collapse);
}

void CServerObject::AddToFavorites(const LDAPDN& dn)
{
    std::string existing;
    // When a DN is already kept under another favourite name, the user is asked before it is added
    // again; any answer but Yes stops here.
    if (GetFavorites().FindByValue(dn, existing)) {
        int answer = platform::ShowMessageBox(FormatResourceText(ids::kStrFavoriteDNHeld, {Utf8ToWideString(existing)}),
                                              platform::kMbYesNo | platform::kMbIconQuestion);
        if (answer != platform::kIdYes)
            return;
    }
    std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
    // The proposed name is the value of the DN's first RDN; for example,
    // ou=Sales,dc=example,dc=com proposes Sales. The dialog may change both name and value.
    std::string name = dn.GetFirstPart().GetValue();
    std::string value = FormatDN(dn);
    if (!dialogs || !dialogs->EditFavorite(GetFavorites(), name, value))
        return;
    AddFavorite(CFavorite(name, value));
    SaveFavoritesOrSay(*this);
}

// --- opening ---

void CServerObject::ShowContents(ShowContentsArg how)
{
    if (IsBusy())
        return;
    const bool attributesOnly = how == ShowContentsArg::AttributesOnly;
    // For example, a bound server opened normally takes the entry path; an AttributesOnly request
    // never does.
    if (IsBound() && !attributesOnly) {
        CEntryObject::ShowContents(how);
        return;
    }
    // An unbound node with loaded children, or an attributes-only request whose contents are
    // already fetched, is only redrawn.
    if (IsChildrenLoaded() || (IsContentsFetched() && attributesOnly)) {
        UpdateViews();
        return;
    }
    // Otherwise the old attribute nodes are released and a bind starts, expanding as how asks.
    ReleaseAttributeNodes();
    LoadServerRoot(ExpandFor(how));
}

bool CServerObject::LoadServerRoot(ExpandArg how)
{
    // Returns false without binding while the node is busy or its jobs are blocked.
    if (IsBusy() || IsJobBlocked())
        return false;
    // A team profile builds its in-memory directory instead of binding, and reports false.
    if (IsTeamProfile()) {
        BuildTeamDirectory(*this);
        SetOverlayImage(0);
        return false;
    }
    HideProgress();
    ReleaseAttributeNodes();

    std::string password;
    // An anonymous bind sends an empty password, a saved password is taken from the profile, and
    // otherwise a dialog asks for one.
    if (GetAnonymousBind()) {
        password.clear();
    } else if (GetSavePassword()) {
        password = GetPassword();
    } else {
        std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
        std::wstring typed;
        bool save = false;
        // No dialog port, or a cancelled dialog, leaves the node empty, unbound and without an
        // overlay.
        if (!dialogs || !dialogs->AskPassword(typed, save)) {
            RemoveAllRows();
            SetBound(false);
            SetOverlayImage(0);
            return false;
        }
        // The dialog's save choice and the typed password are written to the profile, which is
        // then saved.
        SetSavePassword(save ? 1 : 0);
        SetPassword(WideToUtf8Text(typed));
        SaveProfile();
        password = WideToUtf8Text(typed);
    }

    std::unique_ptr<CProgressDlg> progress =
        CreateProgressDialog(LoadResourceText(ids::kStrBindCaption),
                             LoadResourceText(ids::kStrBindConnecting) + GetHostName() + L" ...", kBindProgressValue);
    RemoveAllRows();
    // The progress dialog passes to the job, which owns it from here.
    StartJob(MakeBindJob(this, std::move(progress), how, password));
    return true;
}

bool CServerObject::StartChildrenFetch(ExpandArg how)
{
    // When the node has no schema yet, the host's schema is taken from the shared cache before the
    // fetch.
    if (!GetSchema())
        if (LDAPConnectionPtr connection = GetConnection())
            SetSchema(GetSchemaCache()->GetSchemaForHost(connection.get()));
    return CEntryObject::StartChildrenFetch(how);
}

void CServerObject::LoadChildren(LoadChildrenArg how)
{
    if (IsBusy())
        return;
    SetBusy();
    SetOverlayImage(1);
    // The profile is read again, so a changed name or base DN is used.
    LoadProfile();
    SetCaption(GetProfileName());
    const bool anew = how == LoadChildrenArg::Anew;
    // With an empty base DN the child items are always rebuilt, just as with Anew.
    if (anew || GetBaseDN().GetText().empty())
        DeleteChildItems(GetTreeItem());
    // List rows are cleared only when this node is the one shown.
    if (IsCurrent())
        RemoveAllRows();
    StartListWaitTimer();
    SetChildrenLoaded(false);
    // Anew drops the bind, connection and schema and makes a new connection. Busy is reset first
    // so that LoadServerRoot does not refuse to run.
    if (anew) {
        SetBound(false);
        SetConnection(LDAPConnectionPtr());
        SetSchema(RefPtr<CLDAPSchema>());
        CreateConnection();
        ResetBusy();
        LoadServerRoot(ExpandArg::ChildrenAndAttributes);
        return;
    }
    // Otherwise the children are fetched again on the same connection.
    StartJob(MakeChildrenFetchJob(this, this, ExpandArg::AttributesOnly));
}

// A free accessor for code that holds a server node.
CEntryTemplateGroup& GetServerTemplates(CServerObject& server)
{
    return server.GetTemplates();
}
