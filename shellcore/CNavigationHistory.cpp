/*
 * Keeps a bounded back-and-forward list of tree places, each a server id and a DN, with m_position
 * marking the current one. AddEntry records the user's selections, dropping the entries ahead and
 * the oldest beyond the depth. Back, Forward and their By variants move the position and call
 * Navigate, which selects and opens that place in the tree. AddEntry records nothing while the
 * quiet count is above zero, which NavigatingScope holds around Navigate's own selections.
 */
#include "shellcore/CNavigationHistory.h"

#include <algorithm>

#include "base/LogStream.h"
#include "ldap/LDAPDN.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CServerObject.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/RegistryKey.h"
#include "shellcore/RegistryPaths.h"
#include "shellcore/TextFormat.h"

namespace {

const wchar_t kDepthValue[] = L"HistoryDepth";
const wchar_t kNotConnected[] =
    L"ERROR: There's no connection detected. Please connect to %s and repeat the operation.";

bool IsNullGuid(const GUID& guid)
{
    return guid == GUID();
}

platform::TreeItem FirstRootItem(platform::TreePort& tree)
{
    return tree.GetRootItem();
}

// Selections made while it lives are the history's own moves, not the user's.
class NavigatingScope {
public:
    // Pairs BeginQuietSelection with EndQuietSelection, so every exit from Navigate ends the quiet
    // part.
    explicit NavigatingScope(CNavigationHistory& history) : m_history(history) { m_history.BeginQuietSelection(); }
    ~NavigatingScope() { m_history.EndQuietSelection(); }

private:
    CNavigationHistory& m_history;
};

} // namespace

CNavigationHistory::CNavigationHistory(bool loadDepth)
{
    if (loadDepth)
        LoadDepth();
    else
        m_depth = kDefaultDepth;
}

void CNavigationHistory::AddEntry(platform::TreeItem item)
{
    if (!item)
        return;
    // While quiet, or while m_navigating is set, the selection is not recorded and the flag is
    // cleared, so the flag swallows at most one selection.
    if (m_quiet > 0 || m_navigating) {
        m_navigating = false;
        return;
    }
    CDataObject* node = GetTreeItemObject(item);
    // Error and information nodes are not places to return to.
    if (!node || node->GetType() == kNodeError || node->GetType() == kNodeInformation)
        return;
    HistoryEntry entry;
    // A root entry keeps a default-constructed server id and an empty DN. Other nodes need a
    // server, and an attribute is recorded by its owner's DN.
    if (node->GetType() != kNodeRoot) {
        CServerObject* server = node->GetServerObject();
        if (!server)
            return;
        entry.server = server->GetId();
        if (auto* ldap = dynamic_cast<CLDAPObject*>(node))
            entry.dn = ldap->GetDNText();
        else if (auto* attribute = dynamic_cast<CAttrObject*>(node); attribute && attribute->GetOwner())
            entry.dn = attribute->GetOwner()->GetDNText();
    }
    AddEntry(entry);
}

void CNavigationHistory::AddEntry(const HistoryEntry& entry)
{
    // A new entry after going back drops every entry ahead of the current one.
    if (m_position + 1 < m_entries.size())
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(m_position) + 1, m_entries.end());
    // The oldest entries go until one slot is left under the depth: with depth 3 and A, B, C held,
    // adding D gives B, C, D at position 2.
    while (!m_entries.empty() && m_entries.size() > m_depth - 1)
        m_entries.erase(m_entries.begin());
    m_entries.push_back(entry);
    m_position = m_entries.size() - 1;
}

void CNavigationHistory::EndQuietSelection()
{
    if (m_quiet > 0 && --m_quiet == 0)
        m_navigating = false;
}

bool CNavigationHistory::CanGoBack() const
{
    return m_position > 0 && m_position < m_entries.size();
}

bool CNavigationHistory::CanGoForward() const
{
    return m_position + 1 < m_entries.size();
}

void CNavigationHistory::Back()
{
    BackBy(0);
}

void CNavigationHistory::Forward()
{
    ForwardBy(0);
}

void CNavigationHistory::BackBy(size_t steps)
{
    // BackBy(i) matches index i of GetBackEntries, and steps 0 goes one back. From position 3,
    // BackBy(2) lands on 0, while BackBy(3) does nothing.
    if (!CanGoBack() || steps + 1 > m_position)
        return;
    m_position -= steps + 1;
    Navigate();
}

void CNavigationHistory::ForwardBy(size_t steps)
{
    // From position 1 of 5 entries, ForwardBy(2) lands on 4; ForwardBy(3) would reach 5 and is
    // ignored.
    if (!CanGoForward() || m_position + steps + 1 >= m_entries.size())
        return;
    m_position += steps + 1;
    Navigate();
}

std::vector<HistoryEntry> CNavigationHistory::GetBackEntries() const
{
    std::vector<HistoryEntry> list;
    // Lists newest first, from the entry just before the current one down to index 0. min keeps a
    // position past the end in range.
    for (size_t i = std::min(m_position, m_entries.size()); i-- > 0;)
        list.push_back(m_entries[i]);
    return list;
}

std::vector<HistoryEntry> CNavigationHistory::GetForwardEntries() const
{
    std::vector<HistoryEntry> list;
    for (size_t i = m_position + 1; i < m_entries.size(); ++i)
        list.push_back(m_entries[i]);
    return list;
}

CServerObject* CNavigationHistory::FindServerByGUID(const GUID& guid)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree)
        return nullptr;
    // Only the root item's direct children are searched, and among them only server nodes.
    for (platform::TreeItem item = tree->GetChildItem(FirstRootItem(*tree)); item;
         item = tree->GetNextSiblingItem(item)) {
        CDataObject* node = GetTreeItemObject(item);
        if (!node || node->GetType() != kNodeServer)
            continue;
        auto* server = dynamic_cast<CServerObject*>(node);
        if (server && server->GetId() == guid)
            return server;
    }
    return nullptr;
}

void CNavigationHistory::Navigate()
{
    if (m_position >= m_entries.size())
        return;
    const HistoryEntry entry = m_entries[m_position];
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!tree)
        return;
    // Every selection made from here on is the move itself; the flag ends
    // with it, so a move that stops early does not swallow the user's next
    // selection.
    NavigatingScope scope(*this);
    // Root entries are told from server entries by their default-constructed server id.
    if (IsNullGuid(entry.server)) {
        // Selected first: the selection change empties the list it fills.
        const platform::TreeItem rootItem = FirstRootItem(*tree);
        if (CDataObject* root = GetTreeItemObject(rootItem)) {
            if (tree->GetSelectedItem() != rootItem)
                tree->SelectItem(rootItem);
            root->ShowContents(ShowContentsArg::Open);
        }
        return;
    }
    CServerObject* server = FindServerByGUID(entry.server);
    if (!server)
        return;
    // A server whose children are not loaded counts as unconnected: the log asks the user to
    // connect, and nothing is selected.
    if (!server->IsChildrenLoaded()) {
        LogLine(FormatText(kNotConnected, {server->GetCaption()}));
        return;
    }
    CDataObject* selected = GetSelectedTreeObject();
    // When the selection lies outside this server or at the root, the walk starts from the server
    // itself.
    if (!selected || selected->GetType() == kNodeRoot || selected->GetServerObject() != server) {
        if (tree->GetSelectedItem() != server->GetTreeItem())
            tree->SelectItem(server->GetTreeItem());
        selected = server;
        // Arrived: the list shows the server as a click on it does.
        if (entry.dn == server->GetDNText()) {
            server->ShowContents(ShowContentsArg::Open);
            return;
        }
    }
    auto* start = dynamic_cast<CLDAPObject*>(selected);
    if (!start)
        start = server;
    // A node that is busy or already has a job is not asked to walk, so the move ends here.
    if (!start->IsBusy() && !start->GetJob())
        start->NavigateToDN(arbldap::LDAPDN(entry.dn));
}

void CNavigationHistory::SetDepth(uint32_t depth)
{
    if (depth == m_depth)
        return;
    // Shrinking trims only when there are more entries than the new depth; growing keeps every
    // entry and only raises the limit.
    if (depth < m_depth && m_entries.size() > depth) {
        // Only the entries beyond the new depth go, taken from both ends in
        // proportion to what lies on each side of the current one.
        size_t drop = m_entries.size() - depth;
        size_t before = std::min(m_position, m_entries.size() - 1);
        size_t after = m_entries.size() - 1 - before;
        size_t fromOld = 0;
        size_t fromNew = 0;
        if (after == 0) {
            fromOld = drop;
        } else if (before == 0) {
            fromNew = drop;
        } else if (before == after) {
            fromOld = drop / 2;
            fromNew = drop - fromOld;
        } else {
            size_t larger = std::max(before, after);
            size_t smaller = std::min(before, after);
            // With 10 entries at position 7 cut to depth 4: drop is 6, before 7, after 2 and the
            // ratio 3.5. The smaller side gives 1 and the larger 5, so entries 5 to 8 stay and the
            // position becomes 2.
            double ratio = static_cast<double>(larger) / static_cast<double>(smaller);
            // A ratio under 2 is raised to 2, so the smaller side gives at most half.
            if (ratio > 1.0 && ratio < 2.0)
                ratio = 2.0;
            size_t fromSmaller = static_cast<size_t>(static_cast<double>(drop) / ratio);
            size_t fromLarger = drop - fromSmaller;
            fromOld = before < after ? fromSmaller : fromLarger;
            fromNew = before < after ? fromLarger : fromSmaller;
        }
        // Neither side gives more than it has; the current entry stays.
        if (fromOld > before) {
            fromNew += fromOld - before;
            fromOld = before;
        }
        if (fromNew > after) {
            fromOld = std::min(before, fromOld + fromNew - after);
            fromNew = after;
        }
        m_entries.erase(m_entries.end() - static_cast<std::ptrdiff_t>(fromNew), m_entries.end());
        m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(fromOld));
        m_position = before - fromOld;
    }
    m_depth = depth;
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    if (key.CreateKey(g_strSettingsKey))
        key.Write(kDepthValue, depth);
}

void CNavigationHistory::LoadDepth()
{
    uint32_t depth = kDefaultDepth;
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    uint32_t stored = 0;
    // A stored depth outside kMinDepth to kMaxDepth, or a failed read, falls back to
    // kDefaultDepth.
    if (key.Open(g_strSettingsKey) && key.Read(kDepthValue, stored) && stored >= kMinDepth && stored <= kMaxDepth)
        depth = stored;
    SetDepth(depth);
}
