/*
 * Opens the tree from a start node down to a target DN. FindStartNode, on the user-interface
 * thread, first follows items the tree already holds, from the server's base DN or a naming
 * context; DoWork then searches each remaining DN of the path, inserts each entry found under the
 * current node and moves there. m_current carries the walk's busy mark and status text,
 * m_currentDN is the DN searched next and m_level counts its parts. Finish reads the reached
 * node's attributes, shows it and reports the first DN that was not found.
 */
#include "model/entries/CNavigateThread.h"

#include "model/entries/EntryJobs.h"

#include <utility>

#include "base/LogStream.h"
#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "ldap/FormatLDAPError.h"
#include "ldap/LDAPEntry.h"
#include "ldap/LDAPResponse.h"
#include "ldap/LDAPResultQueue.h"
#include "model/entries/CEntryObject.h"
#include "model/entries/CServerObject.h"
#include "model/services/NodeRegistry.h"
#include "platform/ResourceText.h"
#include "model/nodes/TreeViewOperations.h"
#include "model/services/UiThread.h"
#include "schema/LDAPSchema.h"

using namespace arbldap;

namespace {

// CheckResult reports result codes from 1 up to this value; any other code passes without a
// report.
constexpr int kLastReportedCode = 96;

std::shared_ptr<platform::TreePort> Tree()
{
    return platform::GetTreeControl();
}

void ExpandItem(CDataObject& node)
{
    std::shared_ptr<platform::TreePort> tree = Tree();
    if (tree && node.GetTreeItem())
        tree->Expand(node.GetTreeItem(), platform::TreeExpand::Expand);
}

// The entry or server node an item carries, or null.
CEntryObject* EntryOrServer(platform::TreeItem item)
{
    CDataObject* node = GetTreeItemObject(item);
    if (!node || (node->GetType() != kNodeEntry && node->GetType() != kNodeServer))
        return nullptr;
    return dynamic_cast<CEntryObject*>(node);
}

// dn is ancestor or lies below it. Compared as values: the target as the
// user wrote it, the tree's DNs as the server sends them ("\2C" for "\,").
bool IsAtOrBelow(const LDAPDN& dn, const LDAPDN& ancestor)
{
    return EndsWithDNValue(ancestor, dn);
}

} // namespace

CNavigateThread::CNavigateThread(CEntryObject& start, LDAPDN target)
    : CChildrenFetchThread(&start, start.GetServerObject(), ExpandArg::ChildrenAndAttributes),
      m_target(std::move(target)),
      m_start(&start)
{
    // Kept so Finish can tell whether the user selected another node while the walk ran.
    if (CDataObject* selected = GetSelectedTreeObject())
        m_selectedAtStart = selected->GetNodeId();
    m_server = start.GetServerObject();
    if (m_server)
        m_server = m_server->GetServerObject();
    const LDAPOperationOptions* options = GetConnection() ? GetConnection()->GetOptions() : nullptr;
    m_options = options ? std::make_unique<LDAPOperationOptions>(*options) : std::make_unique<LDAPOperationOptions>();
    m_options->SetTimeLimit(0);
    m_options->SetSizeLimit(0);
    m_options->SetDeref(0);
    // The server lies on every path: one that runs a job of its own stops
    // the walk before it starts.
    if (m_server && m_server != m_start && m_server->IsBusy())
        m_failed = true;
    else
        SetCurrentNode(m_server);
}

CNavigateThread::~CNavigateThread() = default;

// Any node busy with another job blocks the walk; the start passes whatever its state.
bool CNavigateThread::IsStartOrFree(const CDataObject& node)
{
    return &node == m_start || !node.IsBusy();
}

// Moves the walk's marks: the previous node, unless it is the start or the new node, loses its
// overlay, busy state, status text and this job, and the new node gains them and is expanded. Null
// only takes this job from the current node and leaves no current node.
bool CNavigateThread::SetCurrentNode(CEntryObject* node)
{
    if (!node) {
        if (m_current && m_current->GetJob().get() == this)
            m_current->SetJob(nullptr);
        m_current = nullptr;
        return false;
    }
    m_previous = m_current;
    m_current = node;
    if (m_previous && m_previous != m_start && m_previous != node) {
        m_previous->SetOverlayImage(0);
        m_previous->ResetBusy();
        m_previous->ResetStatusText();
        if (m_previous->GetJob().get() == this)
            m_previous->SetJob(nullptr);
    }
    node->SetOverlayImage(1);
    node->SetBusy();
    // Made in the constructor, the job is not yet owned: DoWork names it then.
    if (std::shared_ptr<CLDAPThread> self = weak_from_this().lock())
        node->SetJob(self);
    ExpandItem(*node);
    node->SetStatusText(FormatResourceText(ids::kStrGoingTo, {Utf8ToWideString(m_target.GetText())}));
    return true;
}

void CNavigateThread::SetCurrentDN(const LDAPDN& dn)
{
    m_currentDN = dn;
    m_level = dn.GetPartCount();
}

// Example: target "cn=c,ou=b,o=a" (3 parts) and current DN "o=a" (level 1): level becomes 2, part
// 3-2=1 is "ou=b", and the current DN becomes "ou=b,o=a". At the full count nothing changes.
void CNavigateThread::NextLevel()
{
    const size_t count = m_target.GetPartCount();
    if (m_level >= count)
        return;
    ++m_level;
    LDAPDN next;
    next = m_target.GetPart(count - m_level);
    next += m_currentDN;
    m_currentDN = std::move(next);
}

// --- finding the start ---

CEntryObject* CNavigateThread::FindStartNode()
{
    // With a base DN above the target the walk starts at that base; with a base DN elsewhere the
    // server's items are searched for an ancestor of the target; with none, a naming context must
    // hold the target. Returns the node reached, possibly the server set in the constructor, or
    // null.
    if (!m_server)
        return nullptr;
    const LDAPDN base = m_server->GetBaseDN();
    if (base.GetPartCount() != 0 && IsAtOrBelow(m_target, base)) {
        SetCurrentNode(m_server);
        if (m_target.GetPartCount() == base.GetPartCount()) {
            SetCurrentDN(m_server->GetDN());
        } else {
            SetCurrentDN(base);
            NextLevel();
            WalkExistingItems(m_server->GetTreeItem());
        }
    } else if (base.GetPartCount() != 0) {
        // The current DN takes the whole target, so NextLevel adds nothing and only items that are
        // ancestors of the target match.
        SetCurrentDN(m_target);
        WalkExistingItems(m_server->GetTreeItem());
    } else {
        FindNamingContextNode();
        if (m_failed)
            return nullptr;
        if (m_namingContext) {
            if (SameDNValue(m_target, m_current->GetDN())) {
                SetCurrentDN(m_current->GetDN());
            } else {
                NextLevel();
                WalkExistingItems(m_current->GetTreeItem());
            }
        }
    }
    return m_current;
}

// The first naming-context entry under the server that holds the target is taken; if it is busy
// the walk fails rather than trying another.
void CNavigateThread::FindNamingContextNode()
{
    std::shared_ptr<platform::TreePort> tree = Tree();
    if (!tree || !m_server)
        return;
    for (platform::TreeItem child = tree->GetChildItem(m_server->GetTreeItem()); child;
         child = tree->GetNextSiblingItem(child)) {
        CEntryObject* node = EntryOrServer(child);
        if (!node || node->GetType() != kNodeEntry || !node->IsNamingContext())
            continue;
        const LDAPDN dn = node->GetDN();
        if (dn.GetPartCount() > m_target.GetPartCount() || !IsAtOrBelow(m_target, dn))
            continue;
        if (!IsStartOrFree(*node)) {
            m_failed = true;
            return;
        }
        SetCurrentNode(node);
        m_namingContext = true;
        SetCurrentDN(dn);
        return;
    }
}

// Descends through the first child at each level whose DN the current DN lies at or below; a level
// with no such child ends the descent at the node reached so far.
void CNavigateThread::WalkExistingItems(platform::TreeItem item)
{
    std::shared_ptr<platform::TreePort> tree = Tree();
    if (!tree || !item)
        return;
    for (platform::TreeItem child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child)) {
        CEntryObject* node = EntryOrServer(child);
        if (!node)
            continue;
        const LDAPDN dn = node->GetDN();
        if (dn.GetPartCount() == 0 || !IsAtOrBelow(m_currentDN, dn))
            continue;
        SetCurrentDN(dn);
        if (!IsStartOrFree(*node)) {
            m_failed = true;
            return;
        }
        SetCurrentNode(node);
        // A node an earlier walk passed through holds its path's items
        // without being loaded: they are followed all the same.
        if (SameDNValue(m_target, m_currentDN))
            return;
        NextLevel();
        WalkExistingItems(node->GetTreeItem());
        return;
    }
}

// --- the levels ---

void CNavigateThread::DoWork()
{
    // Only now does the job have an owner, so the node found in the constructor is given the job
    // here.
    if (m_current && m_current != m_start)
        m_current->SetJob(shared_from_this());
    if (m_failed) {
        m_start->ReportInformation(LoadResourceText(ids::kStrPathBusy), std::wstring());
        return;
    }
    if (m_target.GetPartCount() == 0) {
        // The root DSE ends on the server's node, whatever base it shows.
        m_currentDN = m_current ? m_current->GetDN() : m_target;
        Finish();
        return;
    }
    bool found = false;
    // The tree is read and changed only on the user-interface thread; when that call does not run,
    // ThrowIfBreak decides whether the job stops.
    if (!RunOnUiThread([&] { found = FindStartNode() != nullptr; }))
        ThrowIfBreak();
    if (m_failed) {
        if (m_current) {
            m_current->ReportInformation(LoadResourceText(ids::kStrPathBusy), std::wstring());
            m_current->SetOverlayImage(0);
            m_current->ResetBusy();
        }
        SetCurrentNode(nullptr);
        return;
    }
    if (!m_current)
        SetCurrentNode(m_server);
    if (!m_current)
        return;
    if (SameDNValue(m_target, m_current->GetDN())) {
        Finish();
        return;
    }
    // When m_currentDN still names the current node, the first search must be one level below it.
    if (SameDNValue(m_currentDN, m_current->GetDN()))
        NextLevel();
    // The nodes on the way get the path's items only: they count as loaded
    // once they were read whole, when they are shown.
    ExpandItem(*m_current);

    const LDAPConnectionPtr& connection = GetConnection();
    if (!connection)
        throw LDAPException(kLDAPParamError);
    for (;;) {
        StringList attributes;
        RefPtr<CLDAPSchema> schema = m_current->GetSchema();
        // Asks for no attributes ("1.1") while following the path; after a retry, or when the
        // schema reports kServerExchange, it asks for objectclass instead.
        attributes.Add(!HasRetried() && schema && schema->GetServerKind() != kServerExchange ? "1.1" : "objectclass");
        DeleteCurrentQueue();
        ConnectAtSafePoint(*connection);
        SetCurrentQueue(connection->Search(m_currentDN.GetText(), 0, m_filter, attributes, false, m_options.get()));
        bool nextLevel = false;
        while (!nextLevel) {
            std::unique_ptr<LDAPResponse> response = WaitForNextResponse();
            if (!response) {
                Finish();
                return;
            }
            switch (response->GetMessageType()) {
            case kLDAPSearchEntry:
                // Each entry found moves the walk one level: it is inserted under the current
                // node, becomes the current node, and a new search starts at the next DN.
                ++m_levelEntries;
                OnEntry(static_cast<LDAPEntryResponse&>(*response).GetEntry(), LDAPConnectionPtr());
                KeptResponse() = std::move(response);
                if (SameDNValue(m_currentDN, m_target)) {
                    Finish();
                    return;
                }
                NextLevel();
                nextLevel = true;
                break;
            // The search ended without an entry at this DN, so the path stops here. Its result is
            // kept only when nothing was kept yet; an entry kept from an earlier level is dropped
            // instead.
            case kLDAPSearchResult:
                if (!KeptResponse())
                    KeptResponse() = std::move(response);
                else
                    KeptResponse().reset();
                Finish();
                return;
            default: break;
            }
        }
    }
}

// Made off the user-interface thread and inserted on it; when the parent has no item or the insert
// fails, the node is freed on return and null comes back.
CEntryObject* CNavigateThread::InsertEntry(const LDAPDN& dn, const LDAPConnectionPtr& connection, CDataObject& parent)
{
    auto node = std::make_unique<CEntryObject>(connection, dn, m_server, false, false);
    CEntryObject* inserted = nullptr;
    RunOnUiThread([&] {
        if (!parent.GetTreeItem() || !InsertObjectItem(*node, parent.GetTreeItem()))
            return;
        inserted = node.release(); // the tree owns it from here
        parent.UpdateChildIndicator();
    });
    return inserted;
}

void CNavigateThread::OnEntry(const LDAPEntry& entry, const LDAPConnectionPtr&)
{
    if (!m_current)
        return;
    CEntryObject* node = InsertEntry(LDAPDN(entry.GetDN()), m_current->GetConnection(), *m_current);
    if (!node)
        ThrowIfBreak();
    ExpandItem(*m_current);
    SetCurrentNode(node);
}

CEntryObject* CNavigateThread::ReadTargetDirectly()
{
    // Only from a node one part deep: the target is read in one request and, if that succeeds,
    // inserted straight under the server node, skipping the levels between.
    if (!m_current || m_current->GetDN().GetPartCount() != 1 || !m_server)
        return nullptr;
    if (!ReadEntryAttributes(m_target, false)) {
        if (IsCancelled())
            ThrowIfBreak();
        return nullptr;
    }
    return InsertEntry(m_target, GetConnection(), *m_server);
}

void CNavigateThread::LoadNodeAttributes(CEntryObject& node)
{
    // Skipped when the node already has attribute nodes. Otherwise the user attributes, then the
    // operational ones, become nodes and duplicates are removed; a stop request during any step
    // goes to ThrowIfBreak.
    if (node.GetAttributeNodeCount() == 0) {
        const LDAPDN dn = node.GetDN();
        if (const LDAPAttributeList* attributes = ReadEntryAttributes(dn, false)) {
            node.ReleaseAttributeNodes();
            auto stopRequested = [this] { return IsStopRequested(); };
            if (!node.CreateAttributeNodes(*attributes, false, stopRequested))
                ThrowIfBreak();
            if (const LDAPAttributeList* operational = ReadEntryAttributes(dn, true)) {
                if (!node.CreateAttributeNodes(*operational, true, stopRequested))
                    ThrowIfBreak();
            }
            if (!node.RemoveDuplicateAttributeNodes(stopRequested))
                ThrowIfBreak();
        }
        if (IsCancelled())
            ThrowIfBreak();
    }
}

void CNavigateThread::OnSearchDone()
{
    if (!m_current)
        return;
    if (!SameDNValue(m_target, m_current->GetDN())) {
        if (CEntryObject* node = ReadTargetDirectly()) {
            SetCurrentNode(node);
            if (!SameDNValue(m_target, node->GetDN()))
                NextLevel();
        }
    }
    // Whatever node the walk reached gets its attributes read and loses the walk's marks.
    ExpandItem(*m_current);
    m_current->SetStatusText(LoadResourceText(ids::kStrReadingTarget));
    LoadNodeAttributes(*m_current);
    m_current->ResetBusy();
    m_current->SetOverlayImage(0);
    m_current->ResetStatusText();
    m_current->UpdateChildIndicator();
}

void CNavigateThread::Finish()
{
    SignalDone();
    // A cancelled job returns before the reached node is read or shown.
    if (CheckCancelled(nullptr, false))
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    OnSearchDone();
    if (!m_current)
        return;
    CEntryObject& current = *m_current;
    ExpandItem(current);
    current.UpdateChildIndicator();
    RunOnUiThread([&] {
        CDataObject* selected = GetSelectedTreeObject();
        if (!selected)
            return;
        // The selection did not change during the walk: the reached node is selected and its
        // contents opened.
        if (selected->GetNodeId() == m_selectedAtStart) {
            SelectNavigatedItem(current.GetTreeItem());
            current.ShowContents(ShowContentsArg::Open);
            return;
        }
        // The user chose a node on the way while the walk held it busy: the
        // choice was refused then, so its contents are shown now. Anywhere
        // else the user's choice stands as it is.
        for (CDataObject* node = &current; node; node = node->GetParentNode()) {
            if (node == selected) {
                selected->ShowContents(ShowContentsArg::Open);
                break;
            }
            if (node == m_start)
                break;
        }
    });
    // m_currentDN differs from the reached node's DN when a level was not found; that DN, or the
    // target when it is empty, is logged and reported at the reached node.
    if (!SameDNValue(m_currentDN, current.GetDN())) {
        const LDAPDN& missing = m_currentDN.GetPartCount() != 0 ? m_currentDN : m_target;
        const std::wstring detail = FormatResourceText(ids::kStrNotFound, {Utf8ToWideString(missing.GetText())});
        LogLine(detail);
        current.ReportInformation(LoadResourceText(ids::kStrNotReached), detail);
    }
    // Kept by id so CheckResult can report at the last node reached.
    m_lastNode = current.GetNodeId();
    SetCurrentNode(nullptr);
}

// --- the end ---

void CNavigateThread::OnError(LDAPException error)
{
    m_start->ReportError(error);
    SetStatusText(FormatLDAPError(error));
}

bool CNavigateThread::CheckResult(int resultCode)
{
    // In range, the error goes to the last node reached, or the start, and to the status line; the
    // method returns true either way.
    if (resultCode < 1 || resultCode > kLastReportedCode)
        return true;
    LDAPException error(resultCode);
    const NodeId last = m_lastNode != kNoNode ? m_lastNode : m_start->GetNodeId();
    // Looked up where nodes are deleted, so it cannot go while it reports.
    RunOnUiThread([&] {
        if (CDataObject* node = NodeRegistry::Find(last))
            node->ReportError(error);
    });
    SetStatusText(FormatLDAPError(error));
    return true;
}

void CNavigateThread::OnFinish()
{
    // A job that ended early leaves the node it was working at as it found it.
    if (m_current && m_current != m_start) {
        m_current->SetOverlayImage(0);
        m_current->ResetBusy();
        m_current->UpdateChildIndicator();
        m_current->ResetStatusText();
    }
    SetCurrentNode(nullptr);
    CChildrenFetchThread::OnFinish();
}

std::shared_ptr<CLDAPThread> MakeNavigateJob(CLDAPObject& from, const arbldap::LDAPDN& dn)
{
    // A node that is not a CEntryObject gets no job (null).
    auto* start = dynamic_cast<CEntryObject*>(&from);
    return start ? std::make_shared<CNavigateThread>(*start, dn) : nullptr;
}
