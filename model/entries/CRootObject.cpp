/*
 * The tree's single top node, whose children are server nodes built from the profile subkeys in
 * the current user's settings. LoadChildren rebuilds them in place on the calling thread. Refresh
 * collapses the item and hands the reload to a tree refresh job. ShowContents fills the list with
 * one row per existing child item. The New command runs the profile wizard, saves the new profile
 * and inserts its server. The busy state guards each reload, so two of them cannot overlap.
 */
#include "model/entries/CRootObject.h"

#include <vector>

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/entries/CServerObject.h"
#include "model/nodes/CTreeRefreshThread.h"
#include "model/nodes/ListSorting.h"
#include "model/nodes/ListViewOperations.h"
#include "model/profiles/ProfileKeys.h"
#include "model/ports/ProfileWizard.h"
#include "platform/ResourceText.h"
#include "model/templates/TemplateKeys.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/CStdRegistry.h"

namespace {

// Icon passed to the root's single message property page.
constexpr int kPageIcon = 138;

// May return null, so every caller here checks the result before using it.
std::shared_ptr<platform::TreePort> Tree()
{
    return platform::GetTreeControl();
}

} // namespace

CRootObject::CRootObject()
{
    SetCaption(LoadResourceText(ids::kStrRootFullName));
    SetDisplayName(LoadResourceText(ids::kStrRootDisplayName));
    SetValueText(LoadResourceText(ids::kStrRootValueText));
}

std::wstring CRootObject::GetFullName() const
{
    return LoadResourceText(ids::kStrRootFullName);
}

std::wstring CRootObject::GetTypeName() const
{
    return LoadResourceText(ids::kStrRootTypeName);
}

std::wstring CRootObject::GetPropertiesTitle() const
{
    return LoadResourceText(ids::kStrRootPropertiesTitle);
}

std::unique_ptr<platform::PopupMenu> CRootObject::BuildContextMenu()
{
    std::unique_ptr<platform::PopupMenu> menu = CDataObject::BuildContextMenu();
    menu->AppendSeparator();
    menu->AppendItem(ids::kCmdNewServerProfile, LoadResourceText(ids::kStrNewServerProfile));
    AppendPropertiesCommand(*menu);
    return menu;
}

PropertyPageList CRootObject::AddPropertyPages()
{
    PropertyPageList pages;
    // The page's value is the number of child items counted under the class name CServerObject;
    // for example, three stored profiles show "3".
    pages.push_back(std::make_unique<MessagePropertiesPage>(
        this, kPageIcon, LoadResourceText(ids::kStrRootPageDescription),
        std::to_wstring(CountChildItems("CServerObject")), LoadResourceText(ids::kStrRootPageDetail),
        LoadResourceText(ids::kStrRootPageTitle)));
    return pages;
}

void CRootObject::Refresh(RefreshArg how)
{
    // While a load or refresh is running the root stays busy, and a second request is simply
    // dropped.
    if (IsBusy())
        return;
    SetBusy();
    // Cleared before the job starts, so the root does not count as loaded while it is being
    // reloaded.
    SetChildrenLoaded(false);
    if (std::shared_ptr<platform::TreePort> tree = Tree(); tree && GetTreeItem())
        tree->Expand(GetTreeItem(), platform::TreeExpand::Collapse);
    StartJob(std::make_shared<CTreeRefreshThread>(this, how));
}

void CRootObject::LoadChildren(LoadChildrenArg)
{
    if (IsBusy())
        return;
    // Old rows and child items are removed first, so a reload never lists a server twice.
    RemoveAllRows();
    DeleteChildItems(GetTreeItem());
    // A root that is not yet in the tree is inserted at the tree's top, so the servers have a
    // parent item.
    if (!GetTreeItem())
        InsertIntoViews(platform::kTreeRoot, kInsertTreeItem);
    // Busy for the whole load, so a nested Refresh or LoadChildren call returns at once.
    SetBusy();
    // Only tree items are inserted here; ShowContents builds the list rows from them afterwards.
    LoadServers(kInsertTreeItem);
    ShowContents(ShowContentsArg::Open);
    Expand(ExpandArg::ChildrenAndAttributes);
    if (std::shared_ptr<platform::TreePort> tree = Tree(); tree && GetTreeItem())
        tree->Expand(GetTreeItem(), platform::TreeExpand::Expand);
    ResetBusy();
    // The servers are all there: the busy root's Expand could not say so.
    SetChildrenLoaded(true);
    UpdateChildIndicator();
}

void CRootObject::LoadServers(uint32_t flags)
{
    // For example, with the list-row bit in flags the list is emptied, so each server's new row is
    // the only one.
    if (flags & kInsertListRow)
        RemoveAllRows();
    // Read through a reading key: a settings file that may only be read
    // still lists its profiles.
    CStdRegistry key(platform::RegRoot::CurrentUser, true);
    // When the key is missing, it is created through a writable key and the load ends with no
    // servers.
    if (!key.Open(kProfilesKey)) {
        CStdRegistry(platform::RegRoot::CurrentUser, false).CreateKey(kProfilesKey);
        return;
    }
    std::vector<std::wstring> names;
    key.ReadSubKeys(names);
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    // Updates are locked so the list redraws once, after every server has been added.
    if (list)
        list->LockUpdates();
    for (const std::wstring& name : names) {
        // The shared templates key, stored with a trailing backslash, sits beside the profiles but
        // is not a profile.
        if (name + L"\\" == kCommonTemplatesKey)
            continue;
        auto server = std::make_unique<CServerObject>(name);
        // A profile that could not be read yields no node; the unique pointer deletes it.
        if (server->IsLoadFailed())
            continue;
        server->InsertIntoViews(GetTreeItem(), flags);
        // When no tree item was made, the unique pointer still deletes the node at the end of the
        // iteration.
        if (server->GetTreeItem())
            server.release(); // the tree owns it from here
    }
    if (list)
        list->UnlockUpdates();
}

void CRootObject::ShowContents(ShowContentsArg)
{
    // The list is rebuilt from the child tree items, not from the settings.
    RemoveAllRows();
    std::shared_ptr<platform::TreePort> tree = Tree();
    platform::TreeItem item = GetTreeItem();
    if (!tree || !item)
        return;
    for (platform::TreeItem child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child))
        if (CDataObject* node = GetTreeItemObject(child))
            UpdateRowText(*node, -1);
    // Sorted once, after all the rows are in.
    SortRefilledList(0, true);
    tree->SelectItem(item);
}

bool CRootObject::RouteCommandNew()
{
    // Returning false tells the caller the command was not handled while the root is busy.
    if (IsBusy())
        return false;
    OnCommandNew();
    return true;
}

void CRootObject::OnCommandNew()
{
    std::shared_ptr<ProfileWizardPort> wizard = GetProfileWizardPort();
    bool connectAtOnce = false;
    // A missing wizard port or a cancelled wizard means no profile, and nothing more happens.
    std::unique_ptr<CServerProfile> profile =
        wizard ? wizard->CreateProfile(LoadResourceText(ids::kStrWizardCaption), connectAtOnce) : nullptr;
    if (!profile)
        return;
    auto owned = std::make_unique<CServerObject>(*profile);
    // Saved before insertion, so the profile is already in the settings when the node is placed.
    owned->SaveProfile();
    // The tree owns the node once it holds its item; otherwise the node is deleted below.
    CServerObject* server = owned.release();
    server->InsertIntoViews(GetTreeItem(), kInsertTreeItem | kInsertListRow);
    if (!server->GetTreeItem()) {
        delete server; // no tree took it
        return;
    }
    UpdateChildIndicator();
    if (std::shared_ptr<platform::TreePort> tree = Tree())
        tree->SelectItem(server->GetTreeItem());
    RemoveAllRows();
    // Opening binds the connection, but only when the wizard asked to connect at once.
    if (connectAtOnce)
        server->ShowContents(ShowContentsArg::Open);
}
