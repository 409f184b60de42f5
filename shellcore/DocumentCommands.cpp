/*
 * Decides which node the document's commands act on and carries out those commands against the
 * tree and list controls. GetCurrentObject gives the lowest selected list row when the list
 * decides focus, and otherwise the tree's selected item, the caret; OwnerOf maps an attribute row
 * to its owning node. IsNode and IsListAttributeOfIdleEntry test the node conditions that the
 * command table names. Execute dispatches each command id and mostly checks its target again
 * rather than relying on the enabled state. Reconnect records a server id and a DN, and
 * ResumeAfterReconnect returns early until that server is bound, idle and loaded, then walks back
 * to the DN once.
 */
#include "shellcore/DocumentCommands.h"

#include <algorithm>
#include <cwctype>
#include <optional>

#include "base/Utf8.h"
#include "ids/CommandIds.h"
#include "model/profiles/CAppConfig.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CEntryObject.h"
#include "model/entries/CRootObject.h"
#include "model/entries/CServerObject.h"
#include "model/clipboard/ClipboardPaste.h"
#include "model/nodes/ListSorting.h"
#include "model/nodes/ListViewOperations.h"
#include "model/services/NodeRegistry.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/Dispatcher.h"
#include "platform/Messages.h"
#include "platform/ShellPorts.h"
#include "schema/LDAPSchema.h"
#include "shellcore/CNavigationHistory.h"
#include "shellcore/FrameCommands.h"

namespace {

// The document's commands that do nothing when run.
constexpr uint32_t kNoActionCommands[] = {ids::kCmdNoAction32848, ids::kCmdEntryTemplates, ids::kCmdNoAction32852,
                                          ids::kCmdNoAction32854, ids::kCmdNoAction32856,  ids::kCmdNoAction32857,
                                          ids::kCmdNoAction32858, ids::kCmdNoAction32864,  ids::kCmdNoAction32876,
                                          ids::kCmdNoAction32878};

bool IsNoActionCommand(uint32_t command)
{
    // A linear search over the ten ids; Execute's default case returns this result, so these
    // commands are reported as handled although they do nothing.
    return std::find(std::begin(kNoActionCommands), std::end(kNoActionCommands), command) !=
           std::end(kNoActionCommands);
}

std::wstring Trim(const std::wstring& text)
{
    size_t first = 0;
    while (first < text.size() && std::iswspace(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    // Trims whitespace at both ends, as iswspace judges it. Example: "  (cn=a) " gives "(cn=a)".
    // With all-whitespace text, first reaches the size, last stops at first, and the result is
    // empty.
    return text.substr(first, last - first);
}

bool IsDirectoryNode(const CDataObject* node)
{
    return node && (node->GetType() == kNodeEntry || node->GetType() == kNodeServer);
}

// The attributes-loaded flag: the node's contents were fetched (a server:
// it was opened).
bool IsAttributesLoaded(const CDataObject& node)
{
    auto* ldap = dynamic_cast<const CLDAPObject*>(&node);
    // A node that is not an LDAP object counts as not loaded.
    return ldap && ldap->IsAttributesLoaded();
}

// A team member, or the team directory's server.
bool IsTeamDirectoryNode(const CDataObject& node)
{
    // IsNode rejects these nodes for every condition, whatever their kind.
    if (node.GetType() == kNodeTeamMember)
        return true;
    if (node.GetType() == kNodeServer)
        if (auto* server = dynamic_cast<const CServerObject*>(&node))
            return server->IsTeamProfile();
    return false;
}

std::string DNText(const CDataObject& node)
{
    auto* ldap = dynamic_cast<const CLDAPObject*>(&node);
    // Empty for a node that is not an LDAP object; Reconnect treats an empty DN as nothing to
    // return to.
    return ldap ? ldap->GetDNText() : std::string();
}

bool HasDN(const CDataObject& node)
{
    auto* ldap = dynamic_cast<const CLDAPObject*>(&node);
    return ldap && ldap->HasDN();
}

// The node's children were the server's naming contexts (its DN is empty
// and the option shows them).
bool HoldsNamingContexts(const CDataObject& node)
{
    auto* ldap = dynamic_cast<const CLDAPObject*>(&node);
    // True only when the node has no DN, the show-naming-contexts option is on, and its contents
    // were fetched.
    return ldap && !ldap->HasDN() && GetAppConfig().m_bShowNamingContexts.load() != 0 && ldap->IsContentsFetched();
}

std::shared_ptr<platform::TreePort> Tree()
{
    // May be null; every caller checks before using it.
    return platform::GetTreeControl();
}

} // namespace

CDocumentCommands::CDocumentCommands(const DocumentContext& context, CNavigationHistory& history)
    : m_context(context), m_history(history)
{
}

CDataObject* CDocumentCommands::GetCaretObject() const
{
    // The caret is the tree selection, whichever view has focus.
    return GetSelectedTreeObject();
}

int CDocumentCommands::GetFirstSelectedListIndex() const
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (!list)
        return -1;
    std::vector<int> rows = list->GetSelectedRows();
    // Gives the lowest selected index, not the first in the order of selection: rows {5, 2, 7}
    // give 2. It gives -1 when there is no list control or no selection.
    return rows.empty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

CDataObject* CDocumentCommands::GetFirstSelectedListObject() const
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    int row = GetFirstSelectedListIndex();
    // The row's item data is taken as a CDataObject pointer.
    return list && row >= 0 ? static_cast<CDataObject*>(list->GetItemData(row)) : nullptr;
}

std::vector<CDataObject*> CDocumentCommands::GetSelectedListObjects() const
{
    std::vector<CDataObject*> nodes;
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (!list)
        return nodes;
    std::vector<int> rows = list->GetSelectedRows();
    // Sorted so the nodes come out in list order; rows whose item data is null are skipped, so the
    // result can be shorter than the selection.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (auto* node = static_cast<CDataObject*>(list->GetItemData(row)))
            nodes.push_back(node);
    return nodes;
}

bool CDocumentCommands::IsListDeciding() const
{
    ViewFocus focus = m_context.GetFocus();
    // When neither view has focus, the view focused last decides: the list, unless the tree was
    // focused last.
    return focus == ViewFocus::Neither ? !m_context.IsTreeLastFocused() : focus == ViewFocus::List;
}

CDataObject* CDocumentCommands::GetCurrentObject() const
{
    if (IsListDeciding()) {
        // When the list decides but has no selected row, the caret is used instead.
        if (CDataObject* row = GetFirstSelectedListObject())
            return row;
    }
    return GetCaretObject();
}

CLDAPSchema* CDocumentCommands::GetCurrentSchema() const
{
    CDataObject* node = GetCurrentObject();
    if (!node)
        return nullptr;
    const CLDAPObject* holder = nullptr;
    // Servers and entries hold their own schema, an attribute uses its owner's, and error and
    // information messages use their server's unless they hang directly under the root; any other
    // kind gives null.
    switch (node->GetType()) {
    case kNodeServer:
    case kNodeEntry: holder = dynamic_cast<const CLDAPObject*>(node); break;
    case kNodeAttribute:
        if (auto* attribute = dynamic_cast<const CAttrObject*>(node))
            holder = attribute->GetOwner();
        break;
    case kNodeError:
    case kNodeInformation: {
        CDataObject* parent = node->GetParentNode();
        if (parent && parent->GetType() != kNodeRoot)
            holder = node->GetServerObject();
        break;
    }
    default: break;
    }
    return holder ? holder->GetSchema().get() : nullptr;
}

bool CDocumentCommands::IsTeamNode(const CDataObject& node) const
{
    return IsTeamDirectoryNode(node);
}

CDataObject* CDocumentCommands::OwnerOf(CDataObject* node) const
{
    // Only attributes are mapped; any other node, and null, comes back unchanged.
    if (node && node->GetType() == kNodeAttribute)
        if (auto* attribute = dynamic_cast<CAttrObject*>(node))
            return attribute->GetOwner();
    return node;
}

bool CDocumentCommands::IsNode(CDataObject* node, const NodeCondition& condition)
{
    // The kind is tested first, then each flag that is asked for. Example: Entry(Idle | Loaded) on
    // a loaded but busy entry passes the Loaded test and fails the Idle one.
    if (!node || IsTeamDirectoryNode(*node) || node->GetType() != condition.kind)
        return false;
    if (Asks(condition.state, NodeState::Loaded) && !IsAttributesLoaded(*node))
        return false;
    if (Asks(condition.state, NodeState::Idle) && node->IsBusy())
        return false;
    if (Asks(condition.state, NodeState::HasDN) && !HasDN(*node))
        return false;
    return true;
}

bool CDocumentCommands::IsListAttributeOfIdleEntry(ListValueOwner owners) const
{
    // Decided by the view focused last, not by the current focus; None never matches.
    if (owners == ListValueOwner::None || m_context.IsTreeLastFocused())
        return false;
    auto* attribute = dynamic_cast<CAttrObject*>(GetFirstSelectedListObject());
    if (!attribute || attribute->GetType() != kNodeAttribute)
        return false;
    CEntryObject* owner = attribute->GetOwner();
    // A team member owner and a busy owner are turned away for every owner setting.
    if (!owner || owner->GetType() == kNodeTeamMember || owner->IsBusy())
        return false;
    // An entry owner passes every setting; a server owner needs EntryOrServer, or
    // EntryOrServerWithBaseDN with a non-empty base DN.
    if (owner->GetType() == kNodeServer) {
        if (owners == ListValueOwner::Entry)
            return false;
        if (owners == ListValueOwner::EntryOrServerWithBaseDN) {
            auto* server = dynamic_cast<CServerObject*>(owner);
            if (!server || server->GetBaseDN().GetText().empty())
                return false;
        }
    }
    return true;
}

bool CDocumentCommands::SortChangesOrder(bool ascending) const
{
    // The entry view flag tells the order the children stand in now.
    auto* entry = dynamic_cast<CEntryObject*>(GetCaretObject());
    std::shared_ptr<platform::TreePort> tree = Tree();
    // With fewer than two children, no sort can change anything.
    if (!entry || !tree || tree->GetChildCount(entry->GetTreeItem()) < 2)
        return false;
    // Sort stores its direction in the view flag, so when the flag differs from the one asked for,
    // the tree order would turn. Example: the flag is true (ascending) and descending is asked
    // for, giving true.
    if (entry->IsEntryView() != ascending)
        return true;
    // The tree stands so already; a list sorted by a column the other way
    // still turns.
    std::shared_ptr<platform::ListViewPort> view = platform::GetListViewPort();
    const std::optional<platform::SortDirection> kept = view ? view->KeptSortDirection() : std::nullopt;
    const platform::SortDirection wanted =
        ascending ? platform::SortDirection::Ascending : platform::SortDirection::Descending;
    // Without a kept direction the list has no column sort, so nothing would turn.
    return kept && *kept != wanted;
}

RefreshArg CDocumentCommands::RefreshArgument(CDataObject& node)
{
    if (!IsDirectoryNode(&node))
        return RefreshArg::KeepExpanded;
    // An entry or server collapses on refresh unless its children are not loaded and it holds
    // naming contexts; any other node stays expanded.
    return !node.IsChildrenLoaded() && HoldsNamingContexts(node) ? RefreshArg::KeepExpanded : RefreshArg::Collapse;
}

RenameTarget CDocumentCommands::GetRenameTarget() const
{
    RenameTarget target;
    CDataObject* current = GetCurrentObject();
    CDataObject* node = OwnerOf(current);
    if (!node)
        return target;
    target.node = node;
    if (IsListDeciding()) {
        // A value is edited in its own row, the first selected one.
        const bool value = current->GetType() == kNodeAttribute;
        // A value uses the first selected row; an entry or server looks up its own row. When a row
        // is found but cannot be edited, the kind stays None and the tree is not tried.
        int row = value ? GetFirstSelectedListIndex() : m_context.FindListRow(*node);
        if (row >= 0) {
            if (m_context.CanEditListRow(row)) {
                target.kind = RenameTarget::ListRow;
                target.row = row;
            }
            return target;
        }
    }
    // The tree takes a new name for an idle server only.
    if (node->GetType() == kNodeServer && node->CanRenameInTree() && !node->IsBusy() && node->GetTreeItem())
        target.kind = RenameTarget::TreeItem;
    return target;
}

bool CDocumentCommands::CanDeleteSelected(const std::vector<CDataObject*>& nodes) const
{
    // Entries are not deleted by this command, so a selection holding one
    // would be confirmed and then left alone.
    if (nodes.empty())
        return false;
    bool attributes = false;
    for (CDataObject* node : nodes) {
        // A single entry or team member row disables the whole command.
        if (node->GetType() == kNodeEntry || node->GetType() == kNodeTeamMember)
            return false;
        if (node->GetType() == kNodeAttribute)
            attributes = true;
    }
    if (attributes) {
        // Attribute rows also need a caret that exists and is not busy.
        CDataObject* caret = GetCaretObject();
        if (!caret || caret->IsBusy())
            return false;
    }
    return true;
}

bool CDocumentCommands::DeleteSelected(const std::vector<CDataObject*>& nodes)
{
    // Confirmation is asked once for the whole selection, after the checks; declining it deletes
    // nothing.
    if (!CanDeleteSelected(nodes) || !CDataObject::ConfirmDelete())
        return false;
    std::vector<CAttrObject*> attributes;
    // Rows go as nodes are deleted: work from the list taken before.
    for (CDataObject* node : nodes) {
        if (node->GetType() == kNodeAttribute) {
            if (auto* attribute = dynamic_cast<CAttrObject*>(node))
                attributes.push_back(attribute);
        } else if (!node->Delete(DeleteArg::Confirmed)) {
            if (std::shared_ptr<platform::ListPort> list = platform::GetListControl())
                for (int row = 0; row < list->GetItemCount(); ++row)
                    list->SetItemState(row, 0, platform::kListSelected);
        }
    }
    if (!attributes.empty())
        attributes.front()->DeleteValues(attributes, true);
    return true;
}

std::vector<CDataObject*> CDocumentCommands::PropertiesSelection() const
{
    if (!IsListDeciding())
        return {};
    std::vector<CDataObject*> nodes = GetSelectedListObjects();
    // A single selected row gives an empty result, as no selection does, so the properties check
    // passes null.
    if (nodes.size() < 2)
        return {};
    return nodes;
}

bool CDocumentCommands::ApplyFilter(const std::wstring& text)
{
    std::wstring filter = Trim(text);
    auto* node = dynamic_cast<CLDAPObject*>(GetCurrentObject());
    // Nothing is set when the trimmed text is empty, the node is not an entry or server, or the
    // text equals the filter already in effect; because of the trimming, " (cn=a)" counts as equal
    // to "(cn=a)".
    if (filter.empty() || !IsDirectoryNode(node) || filter == node->GetFilterText())
        return false;
    node->SetCustomFilter(filter);
    return true;
}

bool CDocumentCommands::RemoveFilter(std::wstring& filter)
{
    auto* node = dynamic_cast<CLDAPObject*>(GetCurrentObject());
    if (!IsDirectoryNode(node))
        return false;
    node->OnRemoveCustomFilter();
    std::string text;
    // After removal, the filter argument gets the node's search filter converted from UTF-8, or
    // empty text when GetSearchFilter reports none.
    filter = node->GetSearchFilter(text) ? Utf8ToWideString(text) : std::wstring();
    return true;
}

bool CDocumentCommands::Sort(bool ascending)
{
    std::shared_ptr<platform::TreePort> tree = Tree();
    CDataObject* node = GetCaretObject();
    if (!tree || !IsDirectoryNode(node))
        return false;
    // The entry's view flag is the one the sort commands keep.
    if (auto* entry = dynamic_cast<CEntryObject*>(node))
        entry->SetEntryView(ascending);
    std::vector<void*> children;
    for (platform::TreeItem child = tree->GetChildItem(node->GetTreeItem()); child;
         child = tree->GetNextSiblingItem(child))
        children.push_back(tree->GetItemData(child));
    // Ranks are built once from the children's display names; for descending, the comparator swaps
    // its arguments.
    ItemRanks ranks(children, [](void* item) { return static_cast<CDataObject*>(item)->GetDisplayName(); });
    tree->SortChildren(node->GetTreeItem(),
                       [&ranks, ascending](void* a, void* b) { return ascending ? ranks(a, b) : ranks(b, a); });
    // Descending is not the order a refresh keeps.
    node->SetChildrenInOrder(ascending);
    FollowTreeOrder(*node, ascending ? platform::SortDirection::Ascending : platform::SortDirection::Descending);
    return true;
}

void CDocumentCommands::ResumeAfterReconnect()
{
    // Zero means no return is pending.
    if (m_returnServer == 0)
        return;
    auto* server = dynamic_cast<CServerObject*>(NodeRegistry::Find(m_returnServer));
    // Gone, or the user went elsewhere: no walk back.
    if (!server || !server->IsCurrent()) {
        m_returnServer = 0;
        m_returnDN.clear();
        return;
    }
    // Between the bind and the fetch, and while a prompt is open, it waits.
    if (server->IsBusy() || server->GetJob() || !server->IsBound() || !server->IsChildrenLoaded())
        return;
    // The DN is copied and the pending state cleared before navigating, so the walk back is made
    // only once.
    const std::string dn = m_returnDN;
    m_returnServer = 0;
    m_returnDN.clear();
    server->NavigateToDN(arbldap::LDAPDN(dn));
}

bool CDocumentCommands::ExecuteNodeMenuCommand(CDataObject& node, uint32_t command)
{
    // Only Reconnect is taken here: for an entry or server node of a non-team server, it adds the
    // node's DN to the server's favourites. The static_cast relies on the IsDirectoryNode test
    // having passed.
    if (command != ids::kCmdReconnect)
        return false;
    CServerObject* server = node.GetServerObject();
    if (server && IsDirectoryNode(&node) && !server->IsTeamProfile())
        server->AddToFavorites(static_cast<CLDAPObject&>(node).GetDN());
    return true;
}

bool CDocumentCommands::Execute(uint32_t command)
{
    // The current node, its owner and the caret are read once, before any command changes the
    // selection.
    CDataObject* current = GetCurrentObject();
    CDataObject* owner = OwnerOf(current);
    CDataObject* caret = GetCaretObject();
    switch (command) {
    case ids::kCmdRefresh:
        // RefreshArgument decides whether the owner collapses or stays expanded.
        if (owner)
            owner->Refresh(RefreshArgument(*owner));
        return true;
    case ids::kCmdDelete:
        if (current)
            current->Delete(DeleteArg::AskFirst);
        return true;
    case ids::kCmdNewServerProfile:
        if (CRootObject* root = m_context.GetRoot())
            root->OnCommandNew();
        return true;
    case ids::kCmdExportLDIF:
        if (auto* entry = dynamic_cast<CEntryObject*>(owner); entry && !IsTeamNode(*entry))
            entry->ExportLDIF();
        return true;
    case ids::kCmdAbort:
        if (caret)
            caret->Abort();
        return true;
    case ids::kCmdUpOneLevel:
        if (std::shared_ptr<platform::TreePort> tree = Tree(); tree && caret) {
            platform::TreeItem parent = tree->GetParentItem(caret->GetTreeItem());
            if (parent) {
                tree->SelectItem(parent);
                // The caret is read again because SelectItem has moved the tree selection to the
                // parent.
                if (CDataObject* node = GetCaretObject())
                    node->ShowContents(ShowContentsArg::Open);
            }
        }
        return true;
    case ids::kCmdSaveValue:
        if (auto* attribute = dynamic_cast<CAttrObject*>(GetFirstSelectedListObject()))
            attribute->SaveValueToFile();
        return true;
    case ids::kCmdLoadValue:
        // The list view loads it, as it does for a sender of its own.
        platform::Post(platform::GetAppWindow(platform::AppWindow::ListView), platform::WM_LOAD_BINARY_VALUE, 0, 0);
        return true;
    case ids::kCmdGoToDN:
        if (auto* ldap = dynamic_cast<CLDAPObject*>(caret))
            ldap->OnGoToDN();
        return true;
    case ids::kCmdReconnect:
        if (owner)
            if (CServerObject* server = owner->GetServerObject(); server && !server->IsBusy()) {
                // The server's items go with the old connection: show the server meanwhile.
                if (std::shared_ptr<platform::TreePort> tree = Tree(); tree && server->GetTreeItem())
                    tree->SelectItem(server->GetTreeItem());
                // Example: an entry "ou=x,dc=y" under a server whose DN is "dc=y" differs, so it
                // is stored; reconnecting from the server itself stores nothing. Any earlier
                // pending return is dropped first.
                const std::string dn = DNText(*owner);
                m_returnServer = 0;
                m_returnDN.clear();
                if (!dn.empty() && dn != server->GetDN().GetText()) {
                    m_returnServer = server->GetNodeId();
                    m_returnDN = dn;
                }
                // ResumeAfterReconnect carries out the stored walk back once this reload has
                // finished.
                server->LoadChildren(LoadChildrenArg::Anew);
            }
        return true;
    // Enabled by the table for a loaded server, but running it does nothing.
    case ids::kCmdServerCommand: return true;
    case ids::kCmdRemoveMessage:
        if (current && (current->GetType() == kNodeError || current->GetType() == kNodeInformation))
            current->Delete(DeleteArg::AskFirst);
        return true;
    case ids::kCmdOpenValue:
        if (auto* attribute = dynamic_cast<CAttrObject*>(GetFirstSelectedListObject()))
            attribute->OpenValue();
        return true;
    case ids::kCmdDeleteSelected: DeleteSelected(GetSelectedListObjects()); return true;
    case ids::kCmdBack:
        // Back and Forward check for an idle caret again, as their enabled checks do.
        if (!caret || !caret->IsBusy())
            m_history.Back();
        return true;
    case ids::kCmdForward:
        if (!caret || !caret->IsBusy())
            m_history.Forward();
        return true;
    case ids::kCmdSortDescending: Sort(false); return true;
    case ids::kCmdSortAscending: Sort(true); return true;
    case ids::kCmdEditCopy: Copy(); return true;
    case ids::kCmdEditPaste:
        if (CLDAPObject* target = GetPasteTarget())
            PasteClipboardOnto(*target);
        return true;
    case ids::kCmdEditCut:
    case ids::kCmdEditClear: return true;
    // Unknown ids return false, and the no-action ids return true.
    default: return IsNoActionCommand(command);
    }
}
