/*
 * Runs a paste as a background job. It copies each clipboard entry and its subtree under the
 * target by searching the source connection and adding on the target's. It then adds the
 * clipboard's attribute values to the target. For a move, it deletes each source only once its
 * whole subtree was copied and removes the moved values. Any failed step is logged, and the user
 * is asked once whether to go on: yes holds for the rest of the job, no throws to end it. OnFinish
 * refreshes the tree on the UI thread, finding the nodes again by their stored ids.
 */
#include "model/clipboard/CCopyEntriesThread.h"

#include <utility>

#include "base/LogStream.h"
#include "base/NoCase.h"
#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "ldap/LDAPModificationList.h"
#include "ldap/LDAPResponse.h"
#include "ldap/LDAPResultQueue.h"
#include "model/entries/CLDAPObject.h"
#include "model/entries/CServerObject.h"
#include "model/ports/NodeDialogs.h"
#include "model/services/NodeRegistry.h"
#include "platform/ResourceText.h"
#include "model/nodes/TreeViewOperations.h"
#include "model/services/UiThread.h"
#include "schema/LDAPSchema.h"

using namespace arbldap;

namespace {

constexpr int kAnimation = 198;
constexpr uint32_t kYesNoExclamation = 0x34;
constexpr int kAnswerYes = 6;
constexpr int kModAdd = 0;
constexpr int kModDelete = 1;
const char* const kAllEntries = "(objectClass=*)";

std::unique_ptr<CProgressDlg> MakeProgress(CLDAPObject& target)
{
    return target.CreateProgressDialog(LoadResourceText(ids::kStrCopyCaption), LoadResourceText(ids::kStrCopyMainText),
                                       kAnimation);
}

// dn is ancestor or lies below it.
bool IsAtOrBelow(const LDAPDN& dn, const LDAPDN& ancestor)
{
    return ancestor.EndsWith(dn);
}

std::wstring Wide(const std::string& text)
{
    return Utf8ToWideString(text);
}

int ResultCodeOf(const LDAPResponse* response)
{
    auto* result = dynamic_cast<const LDAPResultResponse*>(response);
    return result ? result->GetResultCode() : kLDAPOther;
}

} // namespace

CCopyEntriesThread::CCopyEntriesThread(CLDAPObject& target, const CArbClipboardContext& content, CServerObject* source)
    : CLDAPOperationThread(&target, MakeProgress(target)),
      m_content(std::make_unique<CArbClipboardContext>(content)),
      m_targetDN(target.GetDN().GetText()),
      m_targetId(target.GetNodeId()),
      m_move(content.GetOperation() == kClipboardMove)
{
    CServerObject* server = target.GetServerObject();
    if (server)
        m_serverId = server->GetNodeId();
    // m_source is set only for a server other than the target's, and SourceConnection then returns
    // it whenever m_sourceServerId is not kNoNode.
    if (source && source != server) {
        m_source = source->GetConnection();
        m_sourceServerId = source->GetNodeId();
    }
    RefPtr<CLDAPSchema> schema = target.GetSchema();
    // On Active Directory, CreateEntry drops objectGUID from copied entries.
    m_activeDirectory = schema && schema->GetServerKind() == kServerActiveDirectory;
}

CCopyEntriesThread::~CCopyEntriesThread() = default;

const LDAPConnectionPtr& CCopyEntriesThread::SourceConnection() const
{
    return m_sourceServerId != kNoNode ? m_source : GetConnection();
}

LDAPAttributeList CCopyEntriesThread::FilterAttributes(const LDAPAttributeList& attributes)
{
    LDAPAttributeList filtered;
    // The name is compared without letter case; all other attributes keep their order.
    for (const LDAPAttribute& attribute : attributes)
        if (!EqualNoCase(attribute.GetName(), "objectGUID"))
            filtered.Add(attribute);
    return filtered;
}

// --- the work ---

void CCopyEntriesThread::DoWork()
{
    if (IsTargetRefused())
        return;
    const int state = m_content->GetState();
    // A single entry has an empty list and no attributes by GetState's rule, so only its DN is
    // copied.
    if (state == kClipboardEntry) {
        CopySubtree(m_content->GetDN().GetText(), m_targetDN, true, false);
        return;
    }
    // In the other states the context's own DN is not copied: only the listed entries are, then
    // the values. Cancellation is checked between top-level entries.
    for (const LDAPDN& dn : m_content->GetDNList()) {
        if (IsCancelled())
            ThrowIfBreak();
        CopySubtree(dn.GetText(), m_targetDN, true, false);
    }
    CopyAttributes();
}

bool CCopyEntriesThread::IsTargetRefused()
{
    // The DNs of another server say nothing about the target's.
    if (m_sourceServerId != kNoNode)
        return false;
    const LDAPDN target(m_targetDN);
    const int state = m_content->GetState();
    const LDAPDN* inside = nullptr;
    if (state == kClipboardEntry && IsAtOrBelow(target, m_content->GetDN()))
        inside = &m_content->GetDN();
    for (const LDAPDN& dn : m_content->GetDNList())
        if (!inside && IsAtOrBelow(target, dn))
            inside = &dn;
    // Values onto the entry they came from: a move would delete what it added.
    if (!inside && (state == kClipboardValues || state == kClipboardEntriesAndValues) && target == m_content->GetDN())
        inside = &m_content->GetDN();
    if (!inside)
        return false;
    if (IJobNode* node = GetNode())
        node->ReportInformation(
            FormatResourceText(ids::kStrCopyInsideSource, {Wide(m_targetDN), Wide(inside->GetText())}), std::wstring());
    return true;
}

// top means the source itself is searched and copied first, and copied says whether the source's
// own copy exists. The result is true only if every entry below was copied and, for a move,
// deleted. Example: source cn=a,o=x onto o=y creates cn=a,o=y, then child cn=b,cn=a,o=x as
// cn=b,cn=a,o=y, with its children under that copy.
bool CCopyEntriesThread::CopySubtree(const std::string& source, const std::string& targetParent, bool top, bool copied)
{
    std::string copy = targetParent; // the source's copy: its children go there
    if (top) {
        LDAPEntryList found;
        if (!Search(source, 0, found))
            return false;
        if (found.IsEmpty()) {
            // No base entry: no throws to end the job, yes skips this source.
            if (!AskContinue())
                throw LDAPException(kLDAPOther);
            return false;
        }
        copied = CreateEntry(*found.begin(), targetParent);
        copy = LDAPDN(source).GetFirstPart().GetText() + "," + targetParent;
    }
    LDAPEntryList children;
    // The children of a source whose own copy failed are still tried, but its subtree counts as
    // incomplete.
    bool complete = Search(source, 1, children) && copied;
    for (const LDAPEntry& child : children) {
        const bool childCopied = CreateEntry(child, copy);
        const std::string childCopy = LDAPDN(child.GetDN()).GetFirstPart().GetText() + "," + copy;
        // The recursion is called before && complete, so after one failure the remaining children
        // are still copied.
        complete = CopySubtree(child.GetDN(), childCopy, false, childCopied) && complete;
    }
    // Children are deleted in the recursion before their parent here. A failed child keeps every
    // entry above it.
    if (m_move && complete)
        complete = DeleteEntry(source);
    return complete;
}

bool CCopyEntriesThread::Search(const std::string& dn, int scope, LDAPEntryList& entries)
{
    // For scope 0 an empty list is returned as success even when fetching failed, and CopySubtree
    // asks about the missing entry.
    entries.Clear();
    const LDAPConnectionPtr& connection = SourceConnection();
    if (!connection)
        throw LDAPException(kLDAPParamError);
    try {
        DeleteCurrentQueue();
        ConnectAtSafePoint(*connection);
        SetCurrentQueue(connection->Search(dn, scope, kAllEntries, StringList(), false));
        if (FetchEntries(entries) || scope == 0)
            return true; // the base entry's absence is asked about by the caller
    } catch (const LDAPException&) {
        LogLine(LoadResourceText(ids::kStrCopySearchFailed));
        if (!AskContinue())
            throw;
        return false;
    }
    // The children are not all known: the subtree is not complete.
    LogLine(LoadResourceText(ids::kStrCopySearchFailed));
    if (!AskContinue())
        throw LDAPException(kLDAPOther);
    return false;
}

bool CCopyEntriesThread::FetchEntries(LDAPEntryList& entries)
{
    // Search entries are added as they arrive and stay in the list even when false is returned.
    // References are skipped. A null response or an unexpected type ends with false.
    entries.Clear();
    if (!GetCurrentQueue())
        return false;
    for (;;) {
        std::unique_ptr<LDAPResponse> response = WaitForNextResponse();
        if (!response) {
            DeleteCurrentQueue();
            return false;
        }
        switch (response->GetMessageType()) {
        case kLDAPSearchEntry: {
            const LDAPEntry& entry = static_cast<LDAPEntryResponse&>(*response).GetEntry();
            SetStatusText(L"Fetch : " + Wide(entry.GetDN()));
            entries.Add(entry);
            break;
        }
        case kLDAPSearchResult: {
            const int code = ResultCodeOf(response.get());
            DeleteCurrentQueue();
            return code == kLDAPSuccess;
        }
        case kLDAPSearchReference: break;
        default: DeleteCurrentQueue(); return false;
        }
    }
}

int CCopyEntriesThread::RunRequest(std::unique_ptr<LDAPResultQueue> queue)
{
    DeleteCurrentQueue();
    SetCurrentQueue(std::move(queue));
    std::unique_ptr<LDAPResponse> response = WaitForNextResponse();
    const int code = ResultCodeOf(response.get());
    DeleteCurrentQueue();
    return code;
}

// Never returns true: either false after a yes, or it throws. So "code == kLDAPSuccess ||
// StepFailed(...)" yields whether the step worked.
bool CCopyEntriesThread::StepFailed(unsigned stringId, const std::string& dn, int resultCode)
{
    LogLine(FormatResourceText(stringId, {Wide(dn), Wide(GetLDAPErrorText(resultCode))}));
    if (!AskContinue())
        throw LDAPException(resultCode);
    return false;
}

// Entries are always added on the target's connection, while searches and deletes use
// SourceConnection. An empty DN gives false without asking.
bool CCopyEntriesThread::CreateEntry(const LDAPEntry& entry, const std::string& targetParent)
{
    const LDAPDN dn(entry.GetDN());
    if (dn.GetPartCount() == 0)
        return false;
    // The new DN is the entry's first RDN placed under targetParent, the same rule CopySubtree
    // uses for where the children go.
    const std::string newDN = dn.GetFirstPart().GetText() + "," + targetParent;
    LDAPAttributeList attributes =
        m_activeDirectory ? FilterAttributes(entry.GetAttributes()) : LDAPAttributeList(entry.GetAttributes());
    SetStatusText(L"Create: " + Wide(newDN));
    const int code = RunRequest(GetConnection()->Add(LDAPEntry(newDN, new LDAPAttributeList(std::move(attributes)))));
    m_changed = m_changed || code == kLDAPSuccess;
    return code == kLDAPSuccess || StepFailed(ids::kStrCopyCreateFailed, newDN, code);
}

bool CCopyEntriesThread::DeleteEntry(const std::string& dn)
{
    SetStatusText(L"Delete: " + Wide(dn));
    const LDAPConnectionPtr& connection = SourceConnection();
    if (!connection)
        throw LDAPException(kLDAPParamError);
    const int code = RunRequest(connection->Delete(dn));
    m_changed = m_changed || code == kLDAPSuccess;
    return code == kLDAPSuccess || StepFailed(ids::kStrCopyDeleteFailed, dn, code);
}

void CCopyEntriesThread::CopyAttributes()
{
    const LDAPAttributeList& attributes = m_content->GetAttributes();
    if (attributes.IsEmpty())
        return;
    LDAPModificationList modifications;
    // All values go in one modify request, so the server takes them all or none.
    for (const LDAPAttribute& attribute : attributes)
        modifications.Add(LDAPModification(attribute, kModAdd));
    int code = RunRequest(GetConnection()->Modify(m_targetDN, modifications));
    if (code != kLDAPSuccess) {
        // Values that were not added stay where they are.
        StepFailed(ids::kStrCopyModifyFailed, m_targetDN, code);
        return;
    }
    m_changed = true;
    if (!m_move)
        return;
    // Only after the add worked, the same values are removed from the source DN on the source
    // connection.
    LDAPModificationList removals;
    for (const LDAPAttribute& attribute : attributes)
        removals.Add(LDAPModification(attribute, kModDelete));
    const std::string& source = m_content->GetDN().GetText();
    if (!SourceConnection())
        throw LDAPException(kLDAPParamError);
    code = RunRequest(SourceConnection()->Modify(source, removals));
    if (code != kLDAPSuccess)
        StepFailed(ids::kStrCopyModifyFailed, source, code);
}

bool CCopyEntriesThread::AskContinue()
{
    // A yes is kept for the whole job; after a no the question is asked again at the next failure.
    if (m_continue)
        return true;
    StopAnimation();
    int answer = 0;
    RunOnUiThread([&] {
        if (std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort())
            answer = dialogs->ShowCheckMessageBox(LoadResourceText(ids::kStrCopyGoOn),
                                                  LoadResourceText(ids::kStrCopyGoOnDetail), ids::kStrCopyGoOn,
                                                  kYesNoExclamation);
    });
    // With no dialog port, answer stays 0, which is not kAnswerYes, so the job stops.
    m_continue = answer == kAnswerYes;
    return m_continue;
}

// --- the end ---

void CCopyEntriesThread::OnFinish()
{
    CLDAPOperationThread::OnFinish();
    // Nothing changed (a refused target among others): the views stay, with
    // what the job reported in them.
    if (IsCancelled() || !m_changed)
        return;
    RunOnUiThread([this] { RefreshNodes(); });
}

// A copy refreshes only the target. A move also refreshes, under the server that holds the
// sources, the source's parent for a single entry or the source DN for lists and values. A move
// inside one side of the same server refreshes just one node, which covers the other.
void CCopyEntriesThread::RefreshNodes()
{
    CDataObject* target = NodeRegistry::Find(m_targetId);
    const bool otherServer = m_sourceServerId != kNoNode;
    // The sources' nodes are below their own server.
    CDataObject* server = NodeRegistry::Find(otherServer ? m_sourceServerId : m_serverId);
    auto refreshDN = [&](const LDAPDN& dn) {
        if (!server)
            return;
        if (CDataObject* node = FindItemByDN(dn, server->GetTreeItem()))
            node->Refresh(RefreshArg::Collapse);
    };
    const LDAPDN targetDN(m_targetDN);
    const LDAPDN& source = m_content->GetDN();
    if (!m_move || (!otherServer && IsAtOrBelow(source, targetDN))) {
        if (target)
            target->Refresh(RefreshArg::Collapse);
        return;
    }
    if (!otherServer && IsAtOrBelow(targetDN, source)) {
        refreshDN(source);
        return;
    }
    if (target)
        target->Refresh(RefreshArg::Collapse);
    if (m_content->GetState() == kClipboardEntry) {
        LDAPDN parent;
        // The parent drops the first part: cn=a,ou=p,o=x gives ou=p,o=x, and a one-part DN gives
        // an empty one.
        for (size_t i = 1; i < source.GetPartCount(); ++i)
            parent.GetParts().push_back(source.GetPart(i));
        parent.ComposeText();
        refreshDN(parent);
    } else {
        refreshDN(source);
    }
}
