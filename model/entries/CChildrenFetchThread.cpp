#include "model/entries/CChildrenFetchThread.h"

#include "model/entries/EntryJobs.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <utility>

#include "base/NoCase.h"
#include "ids/StringIds.h"
#include "ldap/FormatLDAPError.h"
#include "ldap/LDAPEntry.h"
#include "ldap/LDAPResponse.h"
#include "ldap/LDAPResultQueue.h"
#include "model/profiles/CAppConfig.h"
#include "model/entries/CEntryObject.h"
#include "model/entries/CServerObject.h"
#include "model/entries/CChildInserter.h"
#include "model/nodes/ListViewOperations.h"
#include "model/nodes/ListSorting.h"
#include "platform/ResourceText.h"
#include "model/nodes/TreeViewOperations.h"
#include "model/services/UiThread.h"
#include "schema/SyntaxCatalogue.h"

using namespace arbldap;

namespace {

constexpr int kLDAPNoSuchAttribute = 16;
// One insertion holds the user-interface thread about this long at most
// (the clock is read after each kInsertedAtOnce children).
constexpr std::chrono::milliseconds kInsertTime(15);
constexpr size_t kInsertedAtOnce = 128;

int ResultCodeOf(const LDAPResponse* response)
{
    auto* result = dynamic_cast<const LDAPResultResponse*>(response);
    return result ? result->GetResultCode() : kLDAPSuccess;
}

} // namespace

CChildrenFetchThread::CChildrenFetchThread(CEntryObject* node, CServerObject* server, ExpandArg how)
    : CLDAPOperationThread(node, nullptr), m_server(server), m_mode(how)
{
    if (!node)
        return;
    if (node->GetType() == kNodeEntry)
        m_baseDN = node->GetDN();
    else if (CServerObject* owner = node->GetServerObject())
        m_baseDN = owner->GetDN();
    SetNodeOverlay(1);

    m_schema = node->GetSchema();
    bool subschema = false;
    if (m_schema && m_schema->GetLoadState() != kSchemaFetchInProgress) {
        int kind = m_schema->GetServerKind();
        if (kind == kServerOpenLDAP2 || kind == kServerExchange || kind == kServerSecureWay)
            subschema = IsSubschemaDN(m_schema->GetContent()->GetRootInfo().subschemaDN);
    }
    m_scope = m_baseDN.GetText().empty() || subschema ? 0 : 1;

    if (server) {
        m_attributes = server->GetAttributes();
        m_extraOperational = server->GetExtraOperationalAttributes();
    }
    m_filter = node->GetEffectiveFilter();
    m_parentFilter = node->GetCustomFilterText();
}

CChildrenFetchThread::~CChildrenFetchThread() = default;

bool CChildrenFetchThread::IsSubschemaDN(const std::string& dn) const
{
    return m_baseDN == LDAPDN(dn);
}

CEntryObject& CChildrenFetchThread::Node()
{
    auto* node = dynamic_cast<CEntryObject*>(GetNode());
    if (!node)
        ThrowIfBreak();
    return *node;
}

void CChildrenFetchThread::DoWork()
{
    const std::wstring searching = LoadResourceText(ids::kStrSearchingChildren);
    // Reads sent ahead and not taken go with the work, on this thread.
    struct DropReads {
        CChildrenFetchThread& job;
        ~DropReads() { job.DropAttributeReads(); }
    } dropReads{*this};
    if (m_mode == ExpandArg::AttributesOnly) {
        OnSearchDone();
        m_attributeEntry.reset();
        return;
    }
    RunOnUiThread([this] { NoteHeldChildren(); });
    for (;;) {
        SetNodeStatusText(searching);
        StringList attributes;
        bool exchange = m_schema && m_schema->GetServerKind() == kServerExchange;
        attributes.Add(m_retry || exchange ? "objectclass" : "1.1");

        std::unique_ptr<LDAPResponse> result = RunChildSearch(m_baseDN, m_scope, attributes, true);
        m_resultCode = ResultCodeOf(result.get());
        if (m_resultCode == kLDAPNoSuchAttribute && m_entryCount == 0 && !m_retry) {
            m_retry = true;
            DeleteCurrentQueue();
            m_attributeEntry.reset();
            DropAttributeReads();
            continue;
        }
        try {
            OnSearchDone();
        } catch (...) {
            KeptResponse() = std::move(result);
            throw;
        }
        KeptResponse() = std::move(result);
        return;
    }
}

std::unique_ptr<LDAPResponse> CChildrenFetchThread::RunChildSearch(const LDAPDN& base, int scope,
                                                                   const StringList& attributes, bool thenAttributes)
{
    const LDAPConnectionPtr& connection = GetConnection();
    if (!connection)
        throw LDAPException(kLDAPParamError);
    DeleteCurrentQueue();
    ConnectAtSafePoint(*connection);
    SetCurrentQueue(connection->Search(base.GetText(), scope, m_filter, attributes, false, connection->GetOptions()));
    SetNodeOverlay(1);
    // What arrived stays in the tree, whatever ends the search.
    struct Flush {
        CChildrenFetchThread& job;
        ~Flush()
        {
            try {
                job.WaitForChildren();
            } catch (...) {
            }
        }
    } flush{*this};
    // Kept from one response to the next: the queue sets it only when it
    // changes, so the connection's count is not touched per entry.
    LDAPConnectionPtr over;
    const LDAPConnectionPtr own;
    for (;;) {
        std::unique_ptr<LDAPResponse> response = WaitForNextResponse(&over);
        if (!response) {
            DeleteCurrentQueue();
            return nullptr;
        }
        switch (response->GetMessageType()) {
        case kLDAPSearchEntry:
            ++m_entryCount;
            OnEntry(static_cast<LDAPEntryResponse&>(*response).GetEntry(), over == connection ? own : over);
            break;
        case kLDAPSearchResult:
            DeleteCurrentQueue();
            if (thenAttributes)
                StartAttributeReads();
            // The tree may take the last children long after the last entry
            // came: a stop asked meanwhile ends the job here.
            if (!WaitForChildren())
                ThrowIfBreak();
            return response;
        default: break; // references were followed by the queue, or could not be
        }
    }
}

void CChildrenFetchThread::OnEntry(const LDAPEntry& entry, const LDAPConnectionPtr& connection)
{
    // The node is made on the inserter's thread, while this one reads on.
    InsertChild(ChildSource{entry.GetDN(), connection, false});
}

void CChildrenFetchThread::NoteHeldChildren()
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    auto* node = dynamic_cast<CEntryObject*>(GetNode());
    if (!tree || !node || !node->GetTreeItem())
        return;
    for (platform::TreeItem item = tree->GetChildItem(node->GetTreeItem()); item; item = tree->GetNextSiblingItem(item))
        if (auto* child = dynamic_cast<CLDAPObject*>(GetTreeItemObject(item)))
            m_heldChildren.push_back(child->GetDN());
}

bool CChildrenFetchThread::IsHeldChild(const LDAPDN& dn) const
{
    for (const LDAPDN& held : m_heldChildren)
        if (SameDNValue(held, dn))
            return true;
    return false;
}

std::unique_ptr<CEntryObject> CChildrenFetchThread::MakeChild(const ChildSource& source)
{
    LDAPDN dn = LDAPDN::ChildOf(source.dn, m_baseDN);
    if (source.dn.empty() || dn == m_baseDN || IsHeldChild(dn))
        return nullptr;
    // A stopped job's backlog is dropped, not made.
    if (!GetNode() || IsCancelled())
        return nullptr;
    const bool referral = source.connection != nullptr;
    auto child =
        std::make_unique<CEntryObject>(referral ? source.connection : GetConnection(), std::move(dn), m_server,
                                       source.namingContext, referral, referral ? RefPtr<CLDAPSchema>() : m_schema);
    // The parent's custom filter as it was when the job started.
    if (m_parentFilter)
        child->ShareCustomFilter(m_parentFilter);
    return child;
}

void CChildrenFetchThread::InsertChild(ChildSource source)
{
    if (m_pendingChildren.empty())
        m_pendingChildren.reserve(kChildBatchSize);
    m_pendingChildren.push_back(std::move(source));
    const auto now = std::chrono::steady_clock::now();
    if (m_pendingChildren.size() >= kChildBatchSize || now - m_lastFlush >= std::chrono::milliseconds(kChildBatchMs))
        FlushChildren();
}

void CChildrenFetchThread::FlushChildren()
{
    CChildInserter::Batch batch;
    batch.swap(m_pendingChildren);
    if (batch.empty())
        return;
    m_lastFlush = std::chrono::steady_clock::now();
    if (!m_inserter)
        m_inserter = std::make_unique<CChildInserter>(
            [this](const ChildSource& source) { return MakeChild(source); },
            [this](CChildInserter::Nodes& nodes, const ArrivalOrder& order) { InsertNodes(nodes, order); },
            [this] { return IsStopAsked(); });
    m_inserter->Queue(std::move(batch));
}

bool CChildrenFetchThread::WaitForChildren()
{
    FlushChildren();
    const bool allIn = !m_inserter || m_inserter->Wait([this] { return IsStopRequested(); });
    // The tree drops what it is handed once a stop is asked: the job ends
    // there, not as a read done.
    if (allIn && IsStopAsked())
        IsStopRequested();
    return allIn && !IsStopAsked();
}

void CChildrenFetchThread::InsertNodes(CChildInserter::Nodes& nodes, const ArrivalOrder& order)
{
    // A stopped job's node is restored without what had not gone in yet.
    if (IsStopAskedOnUiThread())
        return;
    auto* node = dynamic_cast<CEntryObject*>(GetNode());
    platform::TreeItem parent = node ? node->GetTreeItem() : platform::TreeItem{};
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!parent || !tree)
        return;
    // One layout and one ensure-visible for the batch, not one per child.
    platform::ScopedUpdateLock lock(*tree);
    node->SetChildrenInOrder(false);
    // Children of an item left closed are not brought into view: that would
    // open it. One opened by its expand button (before or while they come)
    // shows them, as any other open does.
    const bool ensureVisible =
        EnsuresVisible(*tree, parent) && (m_mode != ExpandArg::ChildrenUnexpanded || tree->IsExpanded(parent));
    std::vector<CDataObject*> inserted;
    inserted.reserve(nodes.size());
    // The rest waits for the next call, after a turn of the event loop.
    const auto end = std::chrono::steady_clock::now() + kInsertTime;
    size_t taken = 0;
    while (taken < nodes.size()) {
        if (taken % kInsertedAtOnce == 0 && taken != 0 && std::chrono::steady_clock::now() >= end)
            break;
        std::unique_ptr<CEntryObject>& child = nodes[taken++];
        // A child the tree did not take leaves the order unknown.
        if (!InsertObjectItem(*child, parent, *tree, ensureVisible)) {
            m_arrival.Lose();
            continue;
        }
        inserted.push_back(child.release());
        if (!m_firstChild) {
            m_firstChild = true;
            node->UpdateChildIndicator();
        }
    }
    // The order was watched as the nodes were made: the insertion's whole.
    if (taken == nodes.size())
        m_arrival.Append(order);
    nodes.erase(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(taken));
    GrowChildRows(*node, inserted);
}

void CChildrenFetchThread::OnSearchDone()
{
    CEntryObject& node = Node();
    // The server answers while the node is made ready.
    StartAttributeReads();
    node.ReleaseAttributeNodes();
    const std::wstring reading = LoadResourceText(ids::kStrReadingAttributes);
    // One trip to the user-interface thread for all three.
    auto show = [&] {
        if (IsStopAskedOnUiThread())
            return;
        ShowGrownRows(node);
        if (m_mode == ExpandArg::ChildrenAndAttributes) {
            std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
            platform::TreeItem item = node.GetTreeItem();
            if (tree && item)
                tree->Expand(item, platform::TreeExpand::Expand);
        }
        SetNodeStatusText(reading);
    };
    if (!RunOnUiThread(show))
        show();

    const LDAPAttributeList* attributes = ReadEntryAttributes(m_baseDN, false);
    if (!attributes) {
        if (IsCancelled())
            ThrowIfBreak();
        return;
    }
    auto stopRequested = [this] { return IsStopRequested(); };
    if (!node.CreateAttributeNodes(*attributes, false, stopRequested))
        ThrowIfBreak();
    attributes = ReadEntryAttributes(m_baseDN, true);
    if (!attributes) {
        if (IsCancelled())
            ThrowIfBreak();
        return;
    }
    if (!node.CreateAttributeNodes(*attributes, true, stopRequested) ||
        !node.RemoveDuplicateAttributeNodes(stopRequested))
        ThrowIfBreak();
    m_attributeEntry.reset();

    if (GetAppConfig().m_bShowNamingContexts.load() && m_baseDN.GetText().empty()) {
        StringList contexts;
        node.GetNamingContexts(contexts);
        for (const std::string& context : contexts)
            InsertChild(ChildSource{context, LDAPConnectionPtr(), true});
        if (!WaitForChildren())
            ThrowIfBreak();
        if (contexts.IsEmpty())
            FetchRootChildren();
    }

    const int resultCode = m_resultCode;
    RunOnUiThread([&] {
        // A stopped read is not worth the sorting and the views' filling,
        // which take their time for a big node.
        if (resultCode != kLDAPSuccess || IsStopAskedOnUiThread())
            return;
        // Children held before came unwatched.
        if (!m_heldChildren.empty())
            m_arrival.Lose();
        // The list shows the children in the tree's order: the tree's first.
        if (SortTreeChildren(node.GetTreeItem(), &m_arrival))
            ForgetGrownRows(node);
        // Fetched in ascending order, as the view flag says.
        node.SetEntryView(true);
        if (node.IsCurrent())
            node.UpdateViews();
    });
    // A stop asked while the screen took the nodes ends the job here, unread.
    if (IsStopRequested())
        ThrowIfBreak();
    node.SetContentsFetched(true);
}

void CChildrenFetchThread::StartAttributeReads()
{
    for (int operational = 0; operational < 2 && !m_attributeReadFailure; ++operational) {
        if (m_attributeReads[operational])
            continue;
        try {
            m_attributeReads[operational] = SendAttributeRead(m_baseDN, operational != 0);
        } catch (const LDAPException&) {
            m_attributeReadFailure = std::current_exception();
        }
    }
}

void CChildrenFetchThread::DropAttributeReads()
{
    for (std::unique_ptr<LDAPResultQueue>& queue : m_attributeReads)
        queue.reset();
    m_attributeReadFailure = nullptr;
}

const LDAPAttributeList* CChildrenFetchThread::ReadEntryAttributes(const LDAPDN& dn, bool operational)
{
    std::unique_ptr<LDAPResultQueue> queue;
    if (dn == m_baseDN) {
        queue = std::move(m_attributeReads[operational ? 1 : 0]);
        if (!queue && m_attributeReadFailure)
            std::rethrow_exception(std::exchange(m_attributeReadFailure, nullptr));
    }
    if (!queue)
        queue = SendAttributeRead(dn, operational);
    DeleteCurrentQueue();
    SetCurrentQueue(std::move(queue));
    for (;;) {
        std::unique_ptr<LDAPResponse> response;
        SignalDone();
        try {
            response = GetCurrentQueue()->GetNextResponse();
        } catch (...) {
            bool cancelled = CheckCancelled(&response, false);
            ResetDone();
            if (cancelled)
                return nullptr;
            throw;
        }
        bool cancelled = CheckCancelled(&response, false);
        ResetDone();
        if (cancelled || !response)
            return nullptr;
        switch (response->GetMessageType()) {
        case kLDAPSearchEntry:
            ++m_entryCount;
            m_attributeEntry = std::move(response);
            return &static_cast<LDAPEntryResponse&>(*m_attributeEntry).GetEntry().GetAttributes();
        case kLDAPSearchResult: return nullptr;
        default: break;
        }
    }
}

std::unique_ptr<LDAPResultQueue> CChildrenFetchThread::SendAttributeRead(const LDAPDN& dn, bool operational)
{
    StringList names;
    if (operational) {
        if (m_schema)
            names = GetOperationalAttributeNames();
        for (const std::string& name : m_extraOperational)
            names.Add(name);
        // No names would ask for the user attributes, as if they were operational.
        if (names.IsEmpty())
            names.Add("1.1");
    } else {
        names = m_attributes;
    }
    const LDAPConnectionPtr& connection = GetConnection();
    if (!connection)
        throw LDAPException(kLDAPParamError);
    return connection->Search(dn.GetText(), 0, "(objectclass=*)", names, false, nullptr);
}

void CChildrenFetchThread::FetchRootChildren()
{
    StringList attributes;
    attributes.Add("1.1");
    std::unique_ptr<LDAPResponse> result = RunChildSearch(m_baseDN, 1, attributes);
    m_resultCode = ResultCodeOf(result.get());
}

bool CChildrenFetchThread::CheckResult(int resultCode)
{
    if (resultCode == kLDAPSuccess) {
        if (m_entryCount == 0)
            if (IJobNode* node = GetNode())
                node->ReportInformation(LoadResourceText(ids::kStrNoEntries), std::wstring());
        return true;
    }
    OnError(LDAPException(resultCode));
    return false;
}

void CChildrenFetchThread::ReportCancelled()
{
    CLDAPOperationThread::ReportCancelled();
    if (auto* node = dynamic_cast<CEntryObject*>(GetNode())) {
        node->SetChildrenLoaded(false);
        node->SetContentsFetched(false);
    }
}

void CChildrenFetchThread::OnError(LDAPException error)
{
    if (auto* node = dynamic_cast<CEntryObject*>(GetNode()))
        node->ReportError(error);
    SetStatusText(FormatLDAPError(error));
}

std::shared_ptr<CLDAPThread> MakeChildrenFetchJob(CEntryObject* node, CServerObject* server, ExpandArg how)
{
    return std::make_shared<CChildrenFetchThread>(node, server, how);
}
