/*
 * Entry nodes of the directory tree: their names come from the first RDN of their DN, their state
 * bits sit in the atomic m_entryFlags, and their attribute nodes sit in lists created on first
 * write and guarded by m_attributesLock. Opening or reloading a node marks it busy and starts a
 * child fetch job. That job frees the old attribute nodes, makes new ones from the server's
 * answer, drops normal ones that repeat an operational one, and then asks for the views to be
 * refilled. The views are only touched on the user-interface thread, where the node's child rows
 * come first and its attribute rows follow. Menus, modify jobs and LDIF export are also started
 * from here.
 */
#include "model/entries/CEntryObject.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "base/NoCase.h"
#include "base/ReadableText.h"
#include "base/TextFunctions.h"
#include "base/Utf8.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CBinAttrObject.h"
#include "model/entries/COperationalAttrObject.h"
#include "model/profiles/CServerProfile.h"
#include "model/entries/EntryJobs.h"
#include "model/entries/CTextAttrObject.h"
#include "model/nodes/CTreeRefreshThread.h"
#include "model/values/FormatDN.h"
#include "model/ports/LdifExport.h"
#include "model/nodes/ListSorting.h"
#include "model/nodes/ListViewOperations.h"
#include "model/ports/NodeDialogs.h"
#include "model/ports/NodePropertyPages.h"
#include "platform/ResourceText.h"
#include "model/nodes/TreeViewOperations.h"
#include "model/services/UiThread.h"
#include "model/values/ValueText.h"
#include "platform/Dispatcher.h"
#include "platform/ShellPorts.h"
#include "schema/SchemaCache.h"

using namespace arbldap;

namespace {

constexpr int kLdifProgressValue = 368;
// The LDAP modify operation code for deleting values, used by RemovePasswordValue.
constexpr int kLDAPModDelete = 1;
// Period of the list view's progress timer, which is started when a fetch begins while this node
// is the current one.
constexpr uint32_t kListWaitPeriodMs = 4000;
// More attribute rows than this show the main frame's progress bar.
constexpr size_t kProgressRowThreshold = 100;
// How many attribute nodes are made or compared between two looks at a job's stop request.
constexpr size_t kNodesBetweenStopLooks = 1024;

// part 0 converts the RDN's whole text, part 1 its type, and any other part its value; each is
// converted from UTF-8 to wide text.
std::wstring FirstRdnText(const LDAPRDN& rdn, int part)
{
    switch (part) {
    case 0: return Utf8ToWideString(rdn.GetText());
    case 1: return Utf8ToWideString(rdn.GetType());
    default: return Utf8ToWideString(rdn.GetValue());
    }
}

// Used only for the progress bar messages that InsertAttributeRows sends while it fills the list.
void PostToMainFrame(platform::MessageId id, uintptr_t wParam, intptr_t lParam)
{
    platform::Post(platform::GetAppWindow(platform::AppWindow::MainFrame), id, wParam, lParam);
}

} // namespace

// A naming context gets both flags. kNamingContextPending is cleared by Expand, and while it is
// set GetSize reports an unknown size. A schema passed in wins; otherwise the schema cache gives
// the one for the connection's host (the fetch job passes none for referral children). Without a
// connection no schema is set.
CEntryObject::CEntryObject(const LDAPConnectionPtr& connection, LDAPDN dn, const ServerLink& server, bool namingContext,
                           bool ownsReference, const RefPtr<CLDAPSchema>& schema)
    : CLDAPObject(server)
{
    NameByDN();
    TakeDN(std::move(dn));
    if (namingContext)
        m_entryFlags |= kNamingContextPending | kNamingContextNode;
    SetOwnsConnectionReference(ownsReference);
    SetConnection(connection);
    SetContentsFetched(false);
    if (connection)
        SetSchema(schema ? schema : GetSchemaCache()->GetSchemaForHost(connection.get()));
    // An entry shares the bound connection of its server.
    SetBound(true);
}

// Sets only the DN, through the base class, so kNamedByDN is not set here. Captions and texts then
// come from CLDAPObject unless the flag is set later.
CEntryObject::CEntryObject(const LDAPDN& dn, const ServerLink& server) : CLDAPObject(server)
{
    CLDAPObject::SetDN(dn);
}

// Taking the lock means the nodes are freed only after any thread that holds it has let go.
CEntryObject::~CEntryObject()
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    m_attributes.reset();
}

// --- flags ---

bool CEntryObject::IsNamingContext() const
{
    return (m_entryFlags.load() & kNamingContextNode) != 0;
}

bool CEntryObject::IsEntryView() const
{
    return (m_entryFlags.load() & kEntryView) != 0;
}

// Atomic or and and, so that flag bits set at the same time from other threads are not lost.
void CEntryObject::SetEntryView(bool on)
{
    if (on)
        m_entryFlags.fetch_or(kEntryView);
    else
        m_entryFlags.fetch_and(~uint32_t(kEntryView));
}

// --- texts ---

void CEntryObject::SetDN(const LDAPDN& dn)
{
    // A renamed node takes its captions from the new DN again.
    CLDAPObject::SetDN(dn);
    NameByDN();
}

void CEntryObject::NameByDN()
{
    m_entryFlags.fetch_or(kNamedByDN);
}

std::wstring CEntryObject::GetCaption() const
{
    return IsNamedByDN() ? FirstRdnText(GetFirstRDN(), 1) : CLDAPObject::GetCaption();
}

std::wstring CEntryObject::GetValueText() const
{
    return IsNamedByDN() ? FirstRdnText(GetFirstRDN(), 2) : CLDAPObject::GetValueText();
}

std::wstring CEntryObject::GetDisplayName() const
{
    if (!IsNamedByDN())
        return CLDAPObject::GetDisplayName();
    const LDAPRDN rdn = GetFirstRDN();
    // For a first RDN whose type is ou and value is Sales, this gives ou=Sales.
    return FirstRdnText(rdn, 1) + L"=" + FirstRdnText(rdn, 2);
}

std::wstring CEntryObject::GetShownText(ShownText which) const
{
    // The full name is the whole DN, whether or not the node is named by its DN.
    if (which == ShownText::FullName)
        return GetShownDN(DNText::Whole);
    if (!IsNamedByDN())
        return CLDAPObject::GetShownText(which);
    switch (which) {
    case ShownText::DisplayName:
        // Only the display name is passed through ReadableHead; the caption and the value text are
        // the leaf type and value as they are.
        return ReadableHead(GetShownDN(DNText::LeafType) + L"=" + GetShownDN(DNText::LeafValue));
    case ShownText::Caption: return GetShownDN(DNText::LeafType);
    default: return GetShownDN(DNText::LeafValue);
    }
}

int CEntryObject::GetImage(bool selected) const
{
    // A filter taken over from an ancestor; the owner shows an overlay instead.
    if (HasCustomFilter() && !OwnsCustomFilter())
        return selected ? 23 : 10;
    return selected ? 22 : 9;
}

std::wstring CEntryObject::GetFullName() const
{
    return Utf8ToWideString(FormatDN(GetDN()));
}

std::wstring CEntryObject::GetTypeName() const
{
    return LoadResourceText(ids::kStrEntryType);
}

std::wstring CEntryObject::GetPropertiesTitle() const
{
    return LoadResourceText(ids::kStrEntryPropertiesTitle);
}

PropertyPageList CEntryObject::AddPropertyPages()
{
    PropertyPageList pages;
    pages.push_back(std::make_unique<NodeDetailsPage>(NodeDetailsPage::Entry, this));
    return pages;
}

std::wstring CEntryObject::GetRDNText() const
{
    return FirstRdnText(GetDN().GetFirstPart(), 0);
}

std::wstring CEntryObject::GetRDNType() const
{
    return FirstRdnText(GetDN().GetFirstPart(), 1);
}

std::wstring CEntryObject::GetRDNValue() const
{
    return FirstRdnText(GetDN().GetFirstPart(), 2);
}

bool CEntryObject::PromptDelete()
{
    // A busy node refuses without asking. Otherwise the result is true only when the user answers
    // yes.
    if (IsBusy())
        return false;
    return platform::ShowMessageBox(LoadResourceText(ids::kStrDeleteEntry),
                                    platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
}

// --- menus ---

CommandList& CEntryObject::GetCommandList(CommandList& list)
{
    GetDefaultCommandList(list);
    list.push_back({0, 0});
    list.push_back({ids::kCmdExportLDIF, ids::kStrExportLDIF});
    return list;
}

// server picks the tail of the menu: a new profile and delete, or the favorites and go-to-DN
// items. The sort item offers the order opposite to the one the entry-view flag records, so it
// shows descending after a fetch has set the flag.
void CEntryObject::BuildCommonMenu(platform::PopupMenu& menu, bool server)
{
    menu.AppendItem(ids::kCmdRefresh, LoadResourceText(ids::kStrRefreshNode));
    menu.AppendItem(ids::kCmdApplyFilter, GetFilterText());
    if (HasCustomFilter())
        menu.AppendItem(ids::kCmdRemoveFilter, L"Remove Custom Filter");
    if (IsEntryView())
        menu.AppendItem(ids::kCmdSortDescending, LoadResourceText(ids::kStrSortDescending));
    else
        menu.AppendItem(ids::kCmdSortAscending, LoadResourceText(ids::kStrSortAscending));
    menu.AppendSeparator();
    AppendClipboardCommands(menu, 0);
    menu.AppendSeparator();
    if (server) {
        menu.AppendItem(ids::kCmdNewServerProfile, LoadResourceText(ids::kStrNewServerProfile));
        menu.AppendItem(ids::kCmdDelete, LoadResourceText(ids::kStrDelete));
    } else {
        menu.AppendItem(ids::kCmdReconnect, LoadResourceText(ids::kStrAddToFavorites));
        menu.AppendSeparator();
        menu.AppendItem(ids::kCmdGoToDN, LoadResourceText(ids::kStrGoToDN));
    }
    menu.AppendSeparator();
    menu.AppendItem(ids::kCmdExportLDIF, LoadResourceText(ids::kStrExportLDIF));
    menu.AppendSeparator();
    menu.AppendItem(ids::kCmdAbort, LoadResourceText(ids::kStrAbort));
    AppendPropertiesCommand(menu);
}

std::unique_ptr<platform::PopupMenu> CEntryObject::BuildContextMenu()
{
    auto menu = std::make_unique<platform::PopupMenu>();
    BuildCommonMenu(*menu, false);
    return menu;
}

// --- opening and loading ---

void CEntryObject::ShowContents(ShowContentsArg how)
{
    if (IsBusy())
        return;
    // The views are refreshed without a fetch when the children are loaded, or when only
    // attributes are asked for and they were fetched already. Anything else starts an expand.
    if (IsChildrenLoaded() || (IsContentsFetched() && how == ShowContentsArg::AttributesOnly))
        UpdateViews();
    else
        Expand(ExpandFor(how));
}

void CEntryObject::Expand(ExpandArg how)
{
    if (IsBusy() || IsChildrenLoaded())
        return;
    StartChildrenFetch(how);
    // The flag is set as soon as the job is started, so a second Expand returns early. An
    // attributes-only fetch leaves it clear, so a later expand still fetches the children.
    SetChildrenLoaded(how != ExpandArg::AttributesOnly);
    // Cleared only after a fetch has been started, after which GetSize may report a size.
    m_entryFlags.fetch_and(~uint32_t(kNamingContextPending));
}

void CEntryObject::StartListWaitTimer()
{
    platform::SetTimer(platform::GetAppWindow(platform::AppWindow::ListView), platform::kListProgressTimer,
                       kListWaitPeriodMs);
}

// Returns false without starting anything when the node is already busy. The busy mark is set
// before the job starts, so the job sees it.
bool CEntryObject::StartChildrenFetch(ExpandArg how)
{
    if (IsBusy())
        return false;
    SetBusy();
    if (IsCurrent())
        StartListWaitTimer();
    CServerObject* server = GetServerObject();
    StartJob(MakeChildrenFetchJob(this, server, how));
    return true;
}

void CEntryObject::LoadChildren(LoadChildrenArg how)
{
    if (IsBusy())
        return;
    SetBusy();
    SetOverlayImage(1);
    CServerObject* server = GetServerObject();
    // The child fetch of a load that keeps the children reads the values only.
    const ExpandArg fetch = how == LoadChildrenArg::Anew ? ExpandArg::ChildrenAndAttributes : ExpandArg::AttributesOnly;
    // Taken for a fresh load and for a reload of loaded children: the item text goes back to
    // type=value, the node's own list row shows its RDN value, and a current node's rows are
    // cleared before the job refills them.
    if (how == LoadChildrenArg::Anew || IsChildrenLoaded()) {
        platform::TreeItem item = GetTreeItem();
        if (how == LoadChildrenArg::Anew)
            DeleteChildItems(item);
        if (std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl(); tree && item)
            tree->SetItemText(item, GetRDNType() + L"=" + GetRDNValue());
        int row = FindObjectRow(*this);
        if (row >= 0)
            if (std::shared_ptr<platform::ListPort> list = platform::GetListControl())
                list->SetItemText(row, 1, GetRDNValue());
        if (IsCurrent()) {
            RemoveAllRows();
            StartListWaitTimer();
        }
        // The loaded flag is clear while the job is made and started and set right after, so a
        // later Expand does not start a second fetch.
        SetChildrenLoaded(false);
        StartJob(MakeChildrenFetchJob(this, server, fetch));
        SetChildrenLoaded(true);
    } else {
        StartJob(MakeChildrenFetchJob(this, server, fetch));
    }
}

void CEntryObject::Refresh(RefreshArg how)
{
    // Refused while busy, while the node is in use (use count one or more) or while jobs are
    // blocked. In those cases nothing changes and the node is not marked busy.
    if (IsBusy() || GetUseCount() >= 1 || IsJobBlocked())
        return;
    SetBusy();
    if (how == RefreshArg::Collapse)
        if (std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl(); tree && GetTreeItem())
            tree->Expand(GetTreeItem(), platform::TreeExpand::Collapse);
    StartJob(std::make_shared<CTreeRefreshThread>(this, how));
}

uint32_t CEntryObject::GetSize() const
{
    // Only normal attribute nodes are summed; operational ones never count toward the size.
    if ((m_entryFlags.load() & kNamingContextPending) || !IsChildrenLoaded())
        return kSizeUnknown;
    std::lock_guard<SmallLock> lock(m_attributesLock);
    uint32_t sum = 0;
    for (const std::unique_ptr<CAttrObject>& node : Normal())
        sum += node->GetSize();
    return sum;
}

bool CEntryObject::ShowsOperationalAttributes() const
{
    const CServerProfile* server = GetServerProfile();
    // False without a profile; any non-zero setting counts as shown.
    return server && server->GetShowOperationalAttributes() != 0;
}

size_t CEntryObject::GetAttributeCount() const
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    // Operational nodes count only when the profile shows them, the same rule InsertAttributeRows
    // uses for its rows.
    return Normal().size() + (ShowsOperationalAttributes() ? Operational().size() : 0);
}

// --- attribute nodes ---

void CEntryObject::AddAttributeNode(std::unique_ptr<CAttrObject> node, bool operational)
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    // The lists are created on the first node added.
    AttributeLists& lists = ListsToSet();
    (operational ? lists.operational : lists.normal).push_back(std::move(node));
}

bool CEntryObject::CreateAttributeNodes(const LDAPAttributeList& attributes, bool operational,
                                        const std::function<bool()>& stopRequested)
{
    // The schema is read once for the whole list.
    RefPtr<CLDAPSchema> schema = GetSchema();
    size_t made = 0;
    for (const LDAPAttribute& attribute : attributes) {
        // Binary is decided per attribute, not per value. Operational values never take the binary
        // class, whatever this gives.
        bool binary = (schema && schema->IsBinaryAttribute(attribute.GetBaseName())) || attribute.IsNotPrintable();
        for (std::string_view bytes : attribute.GetValues()) {
            // Stop is looked at only on every 1024th value: a 1000-value entry never looks, a
            // 3000-value entry looks at 1024 and 2048. On false, the nodes made so far stay in the
            // lists.
            if (stopRequested && ++made % kNodesBetweenStopLooks == 0 && stopRequested())
                return false;
            const std::string value(bytes);
            std::unique_ptr<CAttrObject> node;
            if (operational)
                node = std::make_unique<COperationalAttrObject>(this, attribute.GetName(), value);
            else if (binary)
                node = std::make_unique<CBinAttrObject>(this, attribute.GetName(), value);
            else
                node = std::make_unique<CTextAttrObject>(this, attribute.GetName(), value);
            // The lock is taken once per node, so readers can see a partly filled list meanwhile.
            AddAttributeNode(std::move(node), operational);
        }
    }
    return true;
}

const CEntryObject::AttributeNodeList& CEntryObject::Normal() const
{
    // A shared empty list stands in until the lists exist, so that readers never create them;
    // callers hold m_attributesLock.
    static const AttributeNodeList none;
    return m_attributes ? m_attributes->normal : none;
}

const CEntryObject::AttributeNodeList& CEntryObject::Operational() const
{
    static const AttributeNodeList none;
    return m_attributes ? m_attributes->operational : none;
}

CEntryObject::AttributeLists& CEntryObject::ListsToSet()
{
    // Callers hold m_attributesLock.
    if (!m_attributes)
        m_attributes = std::make_unique<AttributeLists>();
    return *m_attributes;
}

void CEntryObject::ReleaseAttributeNodes()
{
    // The nodes are swapped out under the lock and destroyed outside it, so the lock is not held
    // while the user-interface thread works.
    AttributeNodeList normal;
    AttributeNodeList operational;
    {
        std::lock_guard<SmallLock> lock(m_attributesLock);
        if (m_attributes) {
            normal.swap(m_attributes->normal);
            operational.swap(m_attributes->operational);
        }
    }
    if (normal.empty() && operational.empty())
        return;
    // The list may show them: their rows go with them, on the UI thread.
    bool done = RunOnUiThread([&] {
        std::shared_ptr<platform::ListPort> list = platform::GetListControl();
        for (AttributeNodeList* nodes : {&normal, &operational}) {
            for (std::unique_ptr<CAttrObject>& node : *nodes) {
                if (list) {
                    int row = list->FindItemByData(node->GetItemData());
                    if (row >= 0)
                        list->DeleteItem(row);
                }
                node.reset();
            }
        }
    });
    (void)done;
}

bool CEntryObject::RemoveDuplicateAttributeNodes(const std::function<bool()>& stopRequested)
{
    // Declared outside the locked scope, so the dropped nodes are destroyed only after the lock is
    // released.
    AttributeNodeList removed;
    {
        std::lock_guard<SmallLock> lock(m_attributesLock);
        if (!m_attributes)
            return true;
        // Name and value, case folded, of every operational node: one look
        // per normal node, however many values the entry has.
        auto key = [](const CAttrObject& node) {
            std::string text = node.GetName();
            // The NUL keeps name and value apart, so name ab with value c and name a with value bc
            // give different keys.
            text += '\0';
            text += node.GetValue();
            // Only ASCII letters are folded. A normal node CN=Ann and an operational node cn=ann
            // both give the key cn, NUL, ann, so the normal one goes.
            for (char& c : text)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            return text;
        };
        std::unordered_set<std::string> operational;
        size_t looked = 0;
        for (const std::unique_ptr<CAttrObject>& op : m_attributes->operational) {
            // Stop is looked at only while the set is built. Returning there leaves both lists
            // unchanged; the partition below runs to its end once started.
            if (stopRequested && ++looked % kNodesBetweenStopLooks == 0 && stopRequested())
                return false;
            operational.insert(key(*op));
        }
        if (operational.empty())
            return true;
        AttributeNodeList& normal = m_attributes->normal;
        // stable_partition keeps the remaining normal nodes in their order and moves the
        // duplicates to the tail.
        auto keep = std::stable_partition(normal.begin(), normal.end(), [&](const std::unique_ptr<CAttrObject>& n) {
            return operational.count(key(*n)) == 0;
        });
        std::move(keep, normal.end(), std::back_inserter(removed));
        normal.erase(keep, normal.end());
    }
    return true;
}

void CEntryObject::RemoveAttributeNodes(const std::string& name)
{
    AttributeNodeList removed;
    {
        std::lock_guard<SmallLock> lock(m_attributesLock);
        // Creates the lists when there are none; the name is compared without case in both lists.
        AttributeLists& lists = ListsToSet();
        for (AttributeNodeList* nodes : {&lists.normal, &lists.operational}) {
            auto keep = std::stable_partition(nodes->begin(), nodes->end(), [&](const std::unique_ptr<CAttrObject>& n) {
                return !EqualNoCase(n->GetName(), name);
            });
            std::move(keep, nodes->end(), std::back_inserter(removed));
            nodes->erase(keep, nodes->end());
        }
    }
    // Runs after the lock is released; the removed nodes are freed on return.
    UpdateViews();
}

CAttrObject* CEntryObject::FindAttributeNode(const std::string& name) const
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    // Normal nodes are searched before operational ones, and the first match wins. The pointer
    // stays owned by this entry and holds only until the lists change.
    for (const AttributeNodeList* nodes : {&Normal(), &Operational()}) {
        for (const std::unique_ptr<CAttrObject>& node : *nodes) {
            if (EqualNoCase(node->GetName(), name))
                return node.get();
        }
    }
    return nullptr;
}

size_t CEntryObject::GetAttributeNodeCount() const
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    return Normal().size();
}

std::vector<CAttrObject*> CEntryObject::GetAttributeNodes(bool operational) const
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    std::vector<CAttrObject*> nodes;
    for (const std::unique_ptr<CAttrObject>& node : operational ? Operational() : Normal())
        nodes.push_back(node.get());
    return nodes;
}

void CEntryObject::GetNamingContexts(StringList& contexts) const
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    for (const AttributeNodeList* nodes : {&Normal(), &Operational()}) {
        for (const std::unique_ptr<CAttrObject>& node : *nodes) {
            if (!EqualNoCase(node->GetName(), "namingcontexts"))
                continue;
            const std::string& value = node->GetValue();
            // Only spaces are trimmed, and blank values are skipped. For example, "  dc=x  " gives
            // "dc=x". Results are appended to contexts, which is not cleared first.
            size_t first = value.find_first_not_of(' ');
            if (first == std::string::npos)
                continue;
            size_t last = value.find_last_not_of(' ');
            contexts.Add(value.substr(first, last - first + 1));
        }
    }
}

void CEntryObject::GetObjectClasses(StringList& classes) const
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    for (const std::unique_ptr<CAttrObject>& node : Normal()) {
        if (EqualNoCase(node->GetName(), "objectclass"))
            classes.Add(WideToUtf8Text(node->GetValueText()));
    }
}

std::vector<CAttrObject*> CEntryObject::GetCertificateNodes() const
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    std::vector<CAttrObject*> nodes;
    for (const std::unique_ptr<CAttrObject>& node : Normal()) {
        // Compared by base name rather than by full attribute name.
        std::string base = node->GetBaseName();
        if (EqualNoCase(base, "usercertificate") || EqualNoCase(base, "cacertificate"))
            nodes.push_back(node.get());
    }
    return nodes;
}

std::unique_ptr<LDAPEntry> CEntryObject::CollectAttributes() const
{
    // Made before the lock is taken. Only normal nodes go in, one attribute per node.
    auto entry = std::make_unique<LDAPEntry>(GetDN().GetText());
    std::lock_guard<SmallLock> lock(m_attributesLock);
    for (const std::unique_ptr<CAttrObject>& node : Normal())
        entry->GetAttributes().Add(LDAPAttribute(node->GetName(), node->GetValue()));
    return entry;
}

std::wstring CEntryObject::OperationalText(const char* name) const
{
    std::lock_guard<SmallLock> lock(m_attributesLock);
    for (const std::unique_ptr<CAttrObject>& node : Operational()) {
        if (EqualNoCase(node->GetName(), name))
            return node->GetValueText();
    }
    // The timestamp getters compare against this same text to skip formatting.
    return L"N/A";
}

std::wstring CEntryObject::GetModifiersNameText() const
{
    return OperationalText("modifiersName");
}

std::wstring CEntryObject::GetCreatorsNameText() const
{
    return OperationalText("creatorsName");
}

std::wstring CEntryObject::GetModifyTimestampText() const
{
    std::wstring text = OperationalText("modifyTimestamp");
    return text == L"N/A" ? text : FormatGeneralizedTime(WideToUtf8Text(text));
}

std::wstring CEntryObject::GetCreateTimestampText() const
{
    std::wstring text = OperationalText("createTimestamp");
    return text == L"N/A" ? text : FormatGeneralizedTime(WideToUtf8Text(text));
}

// --- changes ---

bool CEntryObject::ApplyModifications(const LDAPModificationList& modifications, bool refresh)
{
    // False when there is nothing to change, the node is busy or it has no connection; the job
    // then is not started.
    if (modifications.IsEmpty() || IsBusy() || !GetConnection())
        return false;
    StartJob(MakeModifyJob(this, modifications, refresh));
    return true;
}

bool CEntryObject::RemovePasswordValue(const std::string& value)
{
    LDAPModificationList modifications;
    // Deletes only this one value of userPassword; the node is refreshed once the job is done.
    modifications.Add(LDAPModification(LDAPAttribute("userPassword", value), kLDAPModDelete));
    return ApplyModifications(modifications, true);
}

// --- the views ---

void CEntryObject::UpdateViews()
{
    if (!RunOnUiThread([this] { UpdateViewsHere(); }))
        return;
}

void CEntryObject::UpdateViewsHere()
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (!list || !tree)
        return;
    // The list's redraw is held for the whole refill.
    platform::ScopedUpdateLock lock(*list);
    HideProgress();
    if (IsChildrenLoaded())
        UpdateChildIndicator();
    // Rows appear only while the node is the selected one.
    if (!IsCurrent()) {
        RemoveAllRows();
        SortRefilledList(0, true);
        return;
    }
    // Child rows go in first; the callback then adds the attribute rows of an entry and sorts the
    // whole list once.
    RefillChildRows(*this, [](CDataObject& owner) {
        if (auto* entry = dynamic_cast<CEntryObject*>(&owner)) {
            entry->InsertAttributeRows();
            entry->HideProgress();
        }
        SortRefilledList(0, true);
    });
}

void CEntryObject::InsertAttributeRows()
{
    if (!IsCurrent())
        return;
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (!list)
        return;
    // Busy is set only for the duration and cleared only if the node was not busy before, so a
    // running job's busy mark survives.
    const bool wasBusy = IsBusy();
    SetBusy();
    {
        std::lock_guard<SmallLock> lock(m_attributesLock);
        // The total counts operational nodes even when they are not shown; more than 100 brings up
        // the main frame's progress bar.
        const size_t total = Normal().size() + Operational().size();
        const bool progress = total > kProgressRowThreshold;
        if (progress)
            PostToMainFrame(platform::WM_PROGRESS_START, 40, static_cast<intptr_t>(total));
        size_t counter = 0;
        auto insert = [&](const AttributeNodeList& nodes) {
            for (const std::unique_ptr<CAttrObject>& node : nodes) {
                // Rows are inserted while m_attributesLock is held, so other threads cannot change
                // the lists meanwhile.
                list->InsertItem(-1, node->FillListItem());
                ++counter;
                if (progress)
                    PostToMainFrame(platform::WM_PROGRESS_STEP, counter, static_cast<intptr_t>(total));
            }
        };
        insert(Normal());
        if (ShowsOperationalAttributes())
            insert(Operational());
        if (progress)
            PostToMainFrame(platform::WM_PROGRESS_END, 0, 0);
    }
    if (!wasBusy)
        ResetBusy();
}

// --- LDIF export ---

void CEntryObject::ExportLDIF()
{
    std::shared_ptr<NodeDialogPort> dialogs = GetNodeDialogPort();
    if (!dialogs)
        return;
    const std::wstring dnText = Utf8ToWideString(GetDN().GetText());
    // The file name is the RDN value made safe for a file name, with .ldif added. The filter
    // offered first is the profile's, or empty without a profile.
    std::wstring fileName = MakeSafeFileName(GetRDNValue()) + L".ldif";
    std::wstring caption = L"LDIF Export [" + dnText + L"]";
    LdifExportChoice choice;
    CServerProfile* profile = GetServerProfile();
    const std::string filter = profile ? profile->GetFilter() : std::string();
    // A cancelled dialog ends the export before anything is written.
    if (!dialogs->AskLdifExport(caption, fileName, filter, choice))
        return;
    LdifExportRequest request;
    request.path = choice.path;
    // Choice 0 maps to LDAP scope 2 (subtree), choice 1 to scope 1 (one level), and any other
    // choice to scope 0 (base).
    request.scope = choice.scope == 0 ? 2 : choice.scope == 1 ? 1 : 0;
    // The output choice is inverted: 0 maps to 1, anything else to 0.
    request.output = choice.output == 0 ? 1 : 0;
    request.firstOption = choice.firstOption;
    request.secondOption = choice.secondOption;
    request.filter = choice.filter;
    std::unique_ptr<CProgressDlg> progress = CreateProgressDialog(
        FormatResourceText(ids::kStrLdifMainText, {dnText}), LoadResourceText(ids::kStrLdifStatus), kLdifProgressValue);
    RunLdifExport(*this, request, std::move(progress));
}
