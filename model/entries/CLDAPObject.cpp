/*
 * Holds the LDAP side of a tree node: its connection, schema, DN and custom search filter, all
 * guarded by m_ldapLock, plus bit flags kept in an atomic word. The DN is stored either as plain
 * text that is parsed on demand, or parsed whole with a cache of readable texts when it is long. A
 * custom filter is a shared string: the node that set it owns it, and nodes below may share the
 * same pointer without owning it. Removing a filter climbs to the owning node, drops the filter
 * there, takes the parent's filter instead and refreshes. The file also navigates to a typed DN
 * through a replaceable job maker, searches tree items by DN, fills the document's status panes
 * and adds entry templates.
 */
#include "model/entries/CLDAPObject.h"

#include "base/Installed.h"

#include "model/entries/EntryJobs.h"

#include <utility>

#include "base/NoCase.h"
#include "base/ReadableText.h"
#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "ldap/LDAPUrl.h"
#include "model/profiles/CAppConfig.h"
#include "model/profiles/CServerProfile.h"
#include "model/values/FormatDN.h"
#include "model/ports/NodeDialogs.h"
#include "platform/ResourceText.h"
#include "model/nodes/ServerLink.h"
#include "model/nodes/TreeViewOperations.h"
#include "model/templates/CEntryTemplateGroup.h"
#include "platform/ShellPorts.h"

using namespace arbldap;

namespace {

// An empty maker here means NavigateToDN starts the default MakeNavigateJob.
Installed<CLDAPObject::NavigateJobMaker> g_navigateJobMaker;

// A null node counts as neither.
bool IsEntryOrServer(const CDataObject* node)
{
    return node && (node->GetType() == kNodeEntry || node->GetType() == kNodeServer);
}

} // namespace

// Made only for DNs longer than kReadableCharacters: the readable heads of the leaf type, the leaf
// value and the formatted whole DN.
struct CLDAPObject::LongDN {
    std::wstring type, value, whole;
};

CLDAPObject::CLDAPObject(const ServerLink& server, const CDataObject* source) : CDataObject(source)
{
    SetServerObject(server);
}

CLDAPObject::~CLDAPObject() = default;

// fetch_or and fetch_and change one bit atomically, so setters of different flags on other threads
// do not lose each other's bits.
void CLDAPObject::SetLdapFlag(uint32_t flag, bool on)
{
    if (on)
        m_ldapFlags.fetch_or(flag);
    else
        m_ldapFlags.fetch_and(~flag);
}

bool CLDAPObject::IsBound() const
{
    return (m_ldapFlags.load() & kBound) != 0;
}

void CLDAPObject::SetBound(bool bound)
{
    SetLdapFlag(kBound, bound);
}

bool CLDAPObject::IsContentsFetched() const
{
    return (m_ldapFlags.load() & kContentsFetched) != 0;
}

void CLDAPObject::SetContentsFetched(bool fetched)
{
    SetLdapFlag(kContentsFetched, fetched);
}

bool CLDAPObject::OwnsConnectionReference() const
{
    return (m_ldapFlags.load() & kOwnsReference) != 0;
}

void CLDAPObject::SetOwnsConnectionReference(bool owns)
{
    SetLdapFlag(kOwnsReference, owns);
}

// Copied under the lock, so the caller holds its own reference even if SetConnection runs
// meanwhile.
LDAPConnectionPtr CLDAPObject::GetConnection() const
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    return m_connection;
}

void CLDAPObject::SetConnection(const LDAPConnectionPtr& connection)
{
    LDAPConnectionPtr previous;
    {
        std::lock_guard<SmallLock> lock(m_ldapLock);
        previous = std::exchange(m_connection, connection);
    }
    // Released outside the lock: the last release ends the session.
}

RefPtr<CLDAPSchema> CLDAPObject::GetSchema() const
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    return m_schema;
}

void CLDAPObject::SetSchema(const RefPtr<CLDAPSchema>& schema)
{
    // previous takes the old schema, so it is released only after the lock's scope ends.
    RefPtr<CLDAPSchema> previous;
    {
        std::lock_guard<SmallLock> lock(m_ldapLock);
        previous = std::exchange(m_schema, schema);
    }
}

// A parsed DN is copied under the lock; plain text is copied out and parsed after the lock is
// released, so parsing never holds m_ldapLock.
LDAPDN CLDAPObject::GetDN() const
{
    std::string text;
    {
        std::lock_guard<SmallLock> lock(m_ldapLock);
        if (m_dnWhole)
            return *m_dnWhole;
        text = m_dnText;
    }
    return LDAPDN(text);
}

std::string CLDAPObject::GetDNText() const
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    return m_dnWhole ? m_dnWhole->GetText() : m_dnText;
}

bool CLDAPObject::HasDN() const
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    return m_dnWhole ? !m_dnWhole->GetText().empty() : !m_dnText.empty();
}

LDAPRDN CLDAPObject::GetFirstRDN() const
{
    std::string text;
    {
        std::lock_guard<SmallLock> lock(m_ldapLock);
        if (m_dnWhole)
            return m_dnWhole->GetFirstPart();
        text = m_dnText;
    }
    return LDAPDN::FirstPartOf(text);
}

// Long DNs return their cached heads, so the megabyte-sized text is never formatted again. Any
// other request than leaf type or leaf value returns the whole DN.
std::wstring CLDAPObject::GetShownDN(DNText which) const
{
    {
        std::lock_guard<SmallLock> lock(m_ldapLock);
        if (m_longDN) {
            switch (which) {
            case DNText::LeafType: return m_longDN->type;
            case DNText::LeafValue: return m_longDN->value;
            default: return m_longDN->whole;
            }
        }
    }
    // Short enough to be shown whole.
    switch (which) {
    case DNText::LeafType: return Utf8ToWideString(GetFirstRDN().GetType());
    case DNText::LeafValue: return Utf8ToWideString(GetFirstRDN().GetValue());
    default: return Utf8ToWideString(FormatDN(GetDN()));
    }
}

void CLDAPObject::SetDN(const LDAPDN& dn)
{
    StoreDN(dn);
}

// Same as SetDN but moves dn in, which avoids copying a large parsed DN.
void CLDAPObject::TakeDN(LDAPDN dn)
{
    StoreDN(std::move(dn));
}

// There are three cases. A long DN is kept parsed together with its LongDN. A DN that was not
// parsed from text is kept parsed as well. Any other DN keeps only its text. The three fields are
// swapped together under one lock so readers never see a mix of old and new.
void CLDAPObject::StoreDN(LDAPDN dn)
{
    // A DN longer than a window shows is kept whole, parsed: parsing a
    // megabyte's text again at each GetDN takes tens of ms.
    std::unique_ptr<const LongDN> shown;
    if (dn.GetText().size() > kReadableCharacters) {
        const LDAPRDN& leaf = dn.GetFirstPart();
        shown.reset(new LongDN{ReadableUtf8Head(leaf.GetType()), ReadableUtf8Head(leaf.GetValue()),
                               ReadableUtf8Head(FormatDN(dn))});
    }
    std::unique_ptr<LDAPDN> whole;
    std::string text;
    if (shown || !dn.IsParsedFromText())
        whole = std::make_unique<LDAPDN>(std::move(dn));
    else
        text = dn.GetText();
    {
        std::lock_guard<SmallLock> lock(m_ldapLock);
        // The swaps leave the old values in the locals, so they are freed after the lock is
        // released.
        m_dnText.swap(text);
        m_dnWhole.swap(whole);
        m_longDN.swap(shown);
    }
    // An entry is named by its DN.
    ForgetParentOrder();
}

// --- custom filter ---

bool CLDAPObject::HasCustomFilter() const
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    return m_customFilter != nullptr;
}

// A node can hold a filter shared from its parent without owning it. Only an owned filter counts
// here.
bool CLDAPObject::OwnsCustomFilter() const
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    return m_ownsFilter && m_customFilter;
}

std::string CLDAPObject::GetCustomFilter() const
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    return m_customFilter ? *m_customFilter : std::string();
}

std::shared_ptr<const std::string> CLDAPObject::GetCustomFilterText() const
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    return m_customFilter;
}

// The order is the custom filter, then the server profile's filter, then an empty string when
// there is no profile.
std::string CLDAPObject::GetEffectiveFilter() const
{
    if (std::shared_ptr<const std::string> custom = GetCustomFilterText())
        return *custom;
    if (CServerProfile* server = GetServerProfile())
        return server->GetFilter();
    return std::string();
}

std::wstring CLDAPObject::GetFilterText() const
{
    return Utf8ToWideString(GetEffectiveFilter());
}

// Gives the filter this node would inherit, which is the parent's effective filter. Returns false
// when the parent is not an entry or server node.
bool CLDAPObject::GetSearchFilter(std::string& filter) const
{
    auto* parent = dynamic_cast<const CLDAPObject*>(GetParentNode());
    if (!IsEntryOrServer(parent))
        return false;
    filter = parent->GetEffectiveFilter();
    return true;
}

// Compares without case. With no entry or server parent it is always false, so such a node keeps
// any filter it is given.
bool CLDAPObject::IsFilterEqual(const std::string& filter) const
{
    std::string inherited;
    return GetSearchFilter(inherited) && EqualNoCase(inherited, filter);
}

// Only a node whose children are not loaded yet and whose configuration expands on click stays
// expanded after the refresh.
bool CLDAPObject::ExpandAfterFilterChange() const
{
    return !IsChildrenLoaded() && GetAppConfig().m_bExpandOnClick.load() != 0;
}

// Empty text is ignored. Text equal to the inherited filter removes the custom filter instead. For
// example, if the parent's effective filter is (objectClass=*) and the user enters
// (OBJECTCLASS=*), the filter is removed. Identical text to the current filter is a no-op, and
// this check does respect case. Otherwise a new owned string is stored and the subtree is
// refreshed.
void CLDAPObject::SetCustomFilter(const std::wstring& filter)
{
    if (filter.empty())
        return;
    std::string text = WideToUtf8Text(filter);
    if (IsFilterEqual(text)) {
        RemoveCustomFilter();
        return;
    }
    {
        std::lock_guard<SmallLock> lock(m_ldapLock);
        if (m_customFilter && *m_customFilter == text)
            return;
        m_customFilter = std::make_shared<const std::string>(std::move(text));
        m_ownsFilter = true;
    }
    Refresh(ExpandAfterFilterChange() ? RefreshArg::KeepExpanded : RefreshArg::Collapse);
}

// Only an owned filter is dropped. A filter shared from above stays.
bool CLDAPObject::DropOwnedCustomFilter()
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    if (!m_ownsFilter || !m_customFilter)
        return false;
    m_customFilter.reset();
    m_ownsFilter = false;
    return true;
}

// Acts only on a node that owns its filter and has an entry or server parent. If the parent has no
// custom filter, the node is left with none.
void CLDAPObject::RemoveCustomFilter()
{
    auto* parent = dynamic_cast<CLDAPObject*>(GetParentNode());
    if (!OwnsCustomFilter() || !IsEntryOrServer(parent))
        return;
    DropOwnedCustomFilter();
    InheritCustomFilter(*parent);
    Refresh(ExpandAfterFilterChange() ? RefreshArg::KeepExpanded : RefreshArg::Collapse);
}

// Leaves m_ownsFilter as it is. Equal text keeps the current pointer, and a null filter clears the
// node's filter.
void CLDAPObject::ShareCustomFilter(const std::shared_ptr<const std::string>& filter)
{
    std::lock_guard<SmallLock> lock(m_ldapLock);
    if (m_customFilter && filter && *m_customFilter == *filter)
        return;
    m_customFilter = filter;
}

void CLDAPObject::InheritCustomFilter(const CLDAPObject& parent)
{
    if (std::shared_ptr<const std::string> filter = parent.GetCustomFilterText())
        ShareCustomFilter(filter);
}

// Ownership is tested before the server-node stop, so an owning server node is still found. The
// walk never goes above the server.
CLDAPObject* CLDAPObject::FindFilterOwner() const
{
    if (!HasCustomFilter())
        return nullptr;
    for (CDataObject* node = GetParentNode(); node; node = node->GetParentNode()) {
        auto* ldapNode = dynamic_cast<CLDAPObject*>(node);
        if (ldapNode && ldapNode->OwnsCustomFilter())
            return ldapNode;
        if (node->GetType() == kNodeServer)
            return nullptr;
    }
    return nullptr;
}

// Uses this node when it owns the filter, otherwise the nearest owner above. Nothing happens when
// no owner is found.
void CLDAPObject::OnRemoveCustomFilter()
{
    if (!HasCustomFilter())
        return;
    CLDAPObject* target = OwnsCustomFilter() ? this : FindFilterOwner();
    if (target)
        target->RemoveCustomFilter();
}

// On a node that owns a filter, a request for overlay 0 becomes image 2, so the owned filter stays
// marked.
void CLDAPObject::SetOverlayImage(int image)
{
    if (image == 0 && OwnsCustomFilter())
        image = 2;
    CDataObject::SetOverlayImage(image);
}

// --- texts ---

std::wstring CLDAPObject::GetURL() const
{
    // Built from the profile's host, port and attributes, this node's DN and the effective filter.
    // Without a profile the text is empty.
    CServerProfile* server = GetServerProfile();
    if (!server)
        return std::wstring();
    LDAPUrl url(WideToUtf8Text(server->GetHostName()), server->GetPort(), GetDN().GetText(), server->GetAttributes(), 0,
                GetEffectiveFilter());
    return Utf8ToWideString(url.GetURL());
}

// Needs the document, the profile and the server node; otherwise the panes are left unchanged.
void CLDAPObject::UpdateDocumentInfo()
{
    std::shared_ptr<platform::DocumentPort> document = platform::GetDocumentPort();
    CServerProfile* server = GetServerProfile();
    CLDAPObject* serverNode = GetServerNode();
    if (!document || !server || !serverNode)
        return;
    std::wstring user = Utf8ToWideString(server->GetUserDN().GetText());
    document->SetPaneText1(user.empty() ? LoadResourceText(ids::kStrAnonymous) : user);

    // Stays empty when the server node has no schema or its load state is none of the four listed.
    std::wstring state;
    if (RefPtr<CLDAPSchema> schema = serverNode->GetSchema()) {
        switch (schema->GetLoadState()) {
        case kSchemaFetchInProgress: state = LoadResourceText(ids::kStrSchemaFetching); break;
        case kSchemaFetchFailed: state = LoadResourceText(ids::kStrSchemaFailed); break;
        case kSchemaDefaultUsed: state = LoadResourceText(ids::kStrSchemaDefault); break;
        case kSchemaLoaded: state = LoadResourceText(ids::kStrSchemaLoaded); break;
        default: break;
        }
    }
    document->SetPaneText2(state);
    // The pane value is 1 for a connection using SSL, 0 otherwise.
    document->SetPaneValue(server->GetOptions().GetUseSSL() ? 1 : 0);
}

// --- going to a DN ---

void CLDAPObject::OnGoToDN()
{
    std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
    std::wstring text;
    // A cancelled dialog or empty text does nothing.
    if (!dialogs || !dialogs->ChooseDN(*this, text) || text.empty())
        return;
    NavigateToDN(LDAPDN(WideToUtf8Text(text)));
}

CLDAPObject::NavigateJobMaker CLDAPObject::SetNavigateJobMaker(NavigateJobMaker maker)
{
    return g_navigateJobMaker.Set(std::move(maker));
}

// A node that is neither entry nor server selects its parent in the tree and hands the DN up. The
// recursion climbs until an entry or server node is reached, and stops silently at a node without
// a parent.
void CLDAPObject::NavigateToDN(const LDAPDN& dn)
{
    if (!IsEntryOrServer(this)) {
        auto* parent = dynamic_cast<CLDAPObject*>(GetParentNode());
        if (!parent)
            return;
        if (std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl())
            tree->SelectItem(parent->GetTreeItem());
        parent->NavigateToDN(dn);
        return;
    }
    NavigateJobMaker maker = g_navigateJobMaker.Get();
    if (maker)
        StartJob(maker(*this, dn));
    else
        StartJob(MakeNavigateJob(*this, dn));
}

// A depth-first search over the tree's child items that returns the first match. It returns null
// for an item whose node is not an entry or server, and prunes any subtree where the EndsWith test
// fails.
CDataObject* FindItemByDN(const arbldap::LDAPDN& dn, platform::TreeItem from)
{
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    auto* node = dynamic_cast<CLDAPObject*>(GetTreeItemObject(from));
    if (!tree || !node || (node->GetType() != kNodeEntry && node->GetType() != kNodeServer))
        return nullptr;
    const arbldap::LDAPDN own = node->GetDN();
    if (own == dn)
        return node;
    // Only a node above dn can hold it.
    if (!own.EndsWith(dn))
        return nullptr;
    for (platform::TreeItem child = tree->GetChildItem(from); child; child = tree->GetNextSiblingItem(child))
        if (CDataObject* found = FindItemByDN(dn, child))
            return found;
    return nullptr;
}

// --- entry templates ---

CEntryTemplate* CLDAPObject::AddServerTemplate(std::unique_ptr<CEntryTemplate> entryTemplate)
{
    // A missing template or server object shows the error box and returns null, and the template
    // is then destroyed.
    CServerObject* server = GetServerObject();
    if (!entryTemplate || !server) {
        ReportTemplateError();
        return nullptr;
    }
    return GetServerTemplates(*server).AddTemplate(std::move(entryTemplate), false, true);
}

CEntryTemplate* CLDAPObject::AddGlobalTemplate(std::unique_ptr<CEntryTemplate> entryTemplate)
{
    if (!entryTemplate) {
        ReportTemplateError();
        return nullptr;
    }
    return GetGlobalTemplates().AddTemplate(std::move(entryTemplate), false, true);
}

void CLDAPObject::ReportTemplateError()
{
    platform::ShowMessageBox(LoadResourceText(ids::kStrNoTemplate), platform::kMbOk | platform::kMbIconError);
}
