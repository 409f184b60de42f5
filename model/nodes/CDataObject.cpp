/*
 * Implements the default behaviour of every view node. Construction registers the node with
 * NodeRegistry and may copy view state from a source; destruction unregisters it and detaches any
 * job still running. State bits live in one atomic word changed by atomic or/and. Texts sit in a
 * lazily made block guarded by m_lock, together with the weak job reference. Tree and list work
 * goes through platform ports fetched per call, and each helper gives up when a port or the node's
 * tree item is missing. Status changes reach the frame through RunOnUiThread, and only while the
 * node is the selected one.
 */
#include "model/nodes/CDataObject.h"

#include <utility>

#include "base/ReadableText.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "jobs/CProgressDlg.h"
#include "model/services/NodeRegistry.h"
#include "model/ports/ProgressDialogFactory.h"
#include "model/ports/PropertySheetPort.h"
#include "platform/ResourceText.h"
#include "model/services/UiThread.h"
#include "platform/Dispatcher.h"
#include "platform/Messages.h"
#include "platform/ShellPorts.h"

namespace {

// The list column UpdateSizeText writes.
constexpr int kSizeColumn = 3;

// Fetched on every use; it may be null, and every caller checks.
std::shared_ptr<platform::TreePort> Tree()
{
    return platform::GetTreeControl();
}

} // namespace

// The id comes from registering this before the body runs. The source's flags are masked to busy
// and children-loaded, so the abort, job-block and in-order bits always start clear.
CDataObject::CDataObject(const CDataObject* source) : m_id(NodeRegistry::Add(this))
{
    if (source) {
        m_treeItem = source->m_treeItem.load();
        m_flags = source->m_flags.load() & (kBusy | kChildrenLoaded);
        m_server = source->m_server.load();
        m_serverNode = source->m_serverNode.load();
        m_serverProfile = source->m_serverProfile.load();
        // Through the getters: a source may name itself without stored texts.
        const std::wstring displayName = source->GetDisplayName();
        const std::wstring caption = source->GetCaption();
        // The text block is made only when there is something to copy, keeping m_texts null for
        // nodes that never name themselves.
        if (!displayName.empty() || !caption.empty()) {
            Texts& texts = TextsToSet();
            texts.displayName = displayName;
            texts.caption = caption;
        }
    }
    // With no source the node has no tree item yet, so the status is not published. It is
    // published only when a tree item was copied.
    ResetStatusText();
}

CDataObject::~CDataObject()
{
    // Unregistered first, so lookups by id stop finding the node before it is torn down.
    NodeRegistry::Remove(m_id);
    // A job that outlives its node must not reach it any more.
    if (std::shared_ptr<CLDAPThread> job = GetJob())
        job->DetachFromNode();
}

// --- flags ---

void CDataObject::SetFlag(uint32_t flag, bool on)
{
    // Atomic or/and: a job thread and the UI thread setting different bits at once cannot lose
    // each other's change.
    if (on)
        m_flags.fetch_or(flag);
    else
        m_flags.fetch_and(~flag);
}

bool CDataObject::IsBusy() const
{
    return HasFlag(kBusy);
}

void CDataObject::SetBusy()
{
    SetFlag(kBusy, true);
}

void CDataObject::ResetBusy()
{
    SetFlag(kBusy, false);
}

bool CDataObject::IsChildrenLoaded() const
{
    return HasFlag(kChildrenLoaded);
}

void CDataObject::SetChildrenLoaded(bool loaded)
{
    SetFlag(kChildrenLoaded, loaded);
}

bool CDataObject::IsAborting() const
{
    return HasFlag(kAborting);
}

void CDataObject::SetAborting()
{
    SetFlag(kAborting, true);
}

void CDataObject::ResetAbort()
{
    SetFlag(kAborting, false);
}

void CDataObject::ClearAbortRequested()
{
    SetFlag(kAbortStarted, false);
}

bool CDataObject::IsAbortRequested() const
{
    return HasFlag(kAbortStarted);
}

void CDataObject::SetJobBlock(bool block)
{
    SetFlag(kJobBlock, block);
}

bool CDataObject::IsJobBlocked() const
{
    return HasFlag(kJobBlock);
}

// --- jobs ---

void CDataObject::Abort()
{
    // Test and set in one step: two callers racing start one abort job.
    uint32_t flags = m_flags.load();
    // If the exchange fails, flags is reloaded and the test runs again. For example, two callers
    // both read 0; one stores kAbortStarted, and the other's exchange fails, rereads the flag and
    // returns without starting a second abort job.
    do {
        if (flags & (kAborting | kAbortStarted))
            return;
    } while (!m_flags.compare_exchange_weak(flags, flags | kAbortStarted));
    auto abortJob = std::make_shared<CAbortThread>(this);
    abortJob->CreateThread();
}

void CDataObject::StartJob(const std::shared_ptr<CLDAPThread>& job)
{
    if (!job)
        return;
    // A blocked job is never stored, so GetJob and the destructor's detach never see it.
    if (IsJobBlocked()) {
        job->FinishUnstarted();
        return;
    }
    // Stored before its thread starts, so the job is already reachable through GetJob when it
    // first runs.
    SetJob(job);
    job->CreateThread();
}

std::shared_ptr<CLDAPThread> CDataObject::GetJob() const
{
    std::lock_guard<SmallLock> lock(m_lock);
    // The node holds the job weakly: this is null once the job has ended and been released
    // elsewhere.
    return m_job.lock();
}

void CDataObject::SetJob(const std::shared_ptr<CLDAPThread>& job)
{
    std::lock_guard<SmallLock> lock(m_lock);
    m_job = job;
}

CRefCountedEvent* CDataObject::GetEvent() const
{
    return m_event.load();
}

void CDataObject::SetEvent(CRefCountedEvent* event)
{
    m_event = event;
}

arbldap::LDAPConnectionPtr CDataObject::GetConnection() const
{
    return nullptr;
}

// --- tree and list ---

bool CDataObject::IsCurrent() const
{
    platform::TreeItem item = GetTreeItem();
    if (!item)
        return false;
    // Any exception from the tree port counts as not current.
    try {
        std::shared_ptr<platform::TreePort> tree = Tree();
        return tree && tree->GetSelectedItem() == item;
    } catch (...) {
        return false;
    }
}

platform::TreeItem CDataObject::GetTreeItem() const
{
    return platform::TreeItem{m_treeItem.load()};
}

void CDataObject::SetTreeItem(platform::TreeItem item)
{
    m_treeItem = item.handle;
}

platform::TreeItem CDataObject::GetParentItem() const
{
    platform::TreeItem item = GetTreeItem();
    std::shared_ptr<platform::TreePort> tree = Tree();
    if (!item || !tree)
        return platform::TreeItem{};
    return tree->GetParentItem(item);
}

void* CDataObject::GetItemData()
{
    return static_cast<void*>(this);
}

void CDataObject::GetTreeItemInfo(platform::TreeInsert& insert, platform::TreeItem parent) const
{
    insert.parent = parent;
    insert.at = platform::TreeInsertAt::Last;
    insert.text.clear();
    insert.textCallback = true;
    // For example, a CTextAttrObject gives image 3 and selected image 16.
    insert.image = GetImage(false);
    insert.selectedImage = GetImage(true);
    // An expand button until the children are known; UpdateChildIndicator
    // corrects it once they are.
    insert.children = IsChildrenLoaded() ? 0 : 1;
    insert.data = const_cast<CDataObject*>(this)->GetItemData();
}

platform::ListItem CDataObject::FillListItem() const
{
    platform::ListItem item;
    // The texts, the caption first, are asked of the node when the row is
    // shown (ListColumnText): a long list makes none for rows never seen.
    item.textCallback = true;
    item.image = GetImage(false);
    item.data = const_cast<CDataObject*>(this)->GetItemData();
    item.state = 0x1F00;
    item.stateMask = 0xFF00;
    return item;
}

// A busy node is left untouched. Otherwise the children are marked loaded even when there is no
// tree or tree item to expand.
void CDataObject::Expand(ExpandArg)
{
    if (IsBusy())
        return;
    platform::TreeItem item = GetTreeItem();
    if (std::shared_ptr<platform::TreePort> tree = Tree(); tree && item)
        tree->Expand(item, platform::TreeExpand::Expand);
    SetChildrenLoaded(true);
}

void CDataObject::Refresh(RefreshArg)
{
    if (IsBusy())
        return;
    SetChildrenLoaded(false);
}

void CDataObject::LoadChildren(LoadChildrenArg) {}

// False tells the caller nothing happened: there is no parent, or the parent is busy.
bool CDataObject::RouteCommandNew()
{
    CDataObject* parent = GetParentNode();
    if (!parent || parent->IsBusy())
        return false;
    parent->OnCommandNew();
    return true;
}

void CDataObject::UpdateChildIndicator()
{
    platform::TreeItem item = GetTreeItem();
    std::shared_ptr<platform::TreePort> tree = Tree();
    // Taken from the item's actual child items, not from the children-loaded bit.
    if (item && tree)
        tree->SetChildIndicator(item, tree->ItemHasChildren(item) ? 1 : 0);
}

void CDataObject::SetChildIndicator(int children)
{
    platform::TreeItem item = GetTreeItem();
    std::shared_ptr<platform::TreePort> tree = Tree();
    if (item && tree)
        tree->SetChildIndicator(item, children);
}

void CDataObject::SetOverlayImage(int image)
{
    platform::TreeItem item = GetTreeItem();
    std::shared_ptr<platform::TreePort> tree = Tree();
    if (item && tree)
        tree->SetItemOverlay(item, image);
}

void CDataObject::UpdateSizeText(int row)
{
    std::shared_ptr<platform::ListPort> list = platform::GetListControl();
    if (!list)
        return;
    list->SetItemText(row, kSizeColumn, GetSizeText());
}

std::wstring CDataObject::GetSizeText() const
{
    // Cast to signed, so any size with the top bit set shows the unknown text. For example,
    // kSizeUnknown 0xFFFFFFFF reads as -1 and shows the unknown text, while 42 shows "42".
    const uint32_t size = GetSize();
    return static_cast<int32_t>(size) < 0 ? LoadResourceText(ids::kStrSizeUnknown) : std::to_wstring(size);
}

void CDataObject::ShowProgress()
{
    // Only the current node's jobs may drive the shared list animation.
    if (!IsCurrent())
        return;
    if (std::shared_ptr<platform::ListViewPort> view = platform::GetListViewPort())
        view->ShowAnimation();
}

void CDataObject::HideProgress()
{
    if (!IsCurrent())
        return;
    if (std::shared_ptr<platform::ListViewPort> view = platform::GetListViewPort())
        view->HideAnimation();
    // The list's progress timer is stopped along with the animation.
    platform::KillTimer(platform::GetAppWindow(platform::AppWindow::ListView), platform::kListProgressTimer);
}

// --- texts ---

std::wstring CDataObject::GetDisplayName() const
{
    std::lock_guard<SmallLock> lock(m_lock);
    return m_texts ? m_texts->displayName : std::wstring();
}

std::wstring CDataObject::GetFilterText() const
{
    return L"Filter";
}

std::wstring CDataObject::GetCaption() const
{
    std::lock_guard<SmallLock> lock(m_lock);
    return m_texts ? m_texts->caption : std::wstring();
}

std::wstring CDataObject::GetValueText() const
{
    std::lock_guard<SmallLock> lock(m_lock);
    return m_texts ? m_texts->valueText : std::wstring();
}

// The virtual getters are called, so subclass overrides of any text apply; every other value falls
// to the value text.
std::wstring CDataObject::GetShownText(ShownText which) const
{
    switch (which) {
    case ShownText::DisplayName: return ReadableHead(GetDisplayName());
    case ShownText::FullName: return ReadableHead(GetFullName());
    case ShownText::Caption: return ReadableHead(GetCaption());
    default: return ReadableHead(GetValueText());
    }
}

// Reads the stored strings under the lock instead of copying them out first. The full name is
// never stored, so it yields empty.
std::wstring CDataObject::KeptTextHead(ShownText which) const
{
    std::lock_guard<SmallLock> lock(m_lock);
    if (!m_texts)
        return std::wstring();
    switch (which) {
    case ShownText::DisplayName: return ReadableHead(m_texts->displayName);
    case ShownText::Caption: return ReadableHead(m_texts->caption);
    case ShownText::ValueText: return ReadableHead(m_texts->valueText);
    default: return std::wstring();
    }
}

std::wstring CDataObject::GetTypeName() const
{
    return LoadResourceText(ids::kStrUnknownTypeName);
}

std::wstring CDataObject::GetStatusText() const
{
    {
        std::lock_guard<SmallLock> lock(m_lock);
        // While idle, the ready text is loaded from resources on each call rather than being
        // stored.
        if (m_texts && !m_texts->statusIdle)
            return m_texts->statusText;
    }
    return LoadResourceText(ids::kStrReady);
}

void CDataObject::SetStatusText(const std::wstring& text)
{
    {
        std::lock_guard<SmallLock> lock(m_lock);
        Texts& texts = TextsToSet();
        texts.statusText = text;
        texts.statusIdle = false;
    }
    // The lock is released before publishing, because the published text is read back through
    // GetStatusText, which takes the same lock.
    PublishStatusText(true);
}

void CDataObject::ResetStatusText()
{
    {
        // The idle text is looked up when asked for: every node starts
        // idle, and thousands are made at once on a fetch.
        std::lock_guard<SmallLock> lock(m_lock);
        // With no text block there is nothing to clear, and none is made.
        if (m_texts) {
            m_texts->statusText.clear();
            m_texts->statusIdle = true;
        }
    }
    PublishStatusText(false);
}

void CDataObject::PublishStatusText(bool withDocumentInfo)
{
    // A node outside the tree cannot be current; nodes made on a worker
    // should not wait for the user-interface thread for nothing.
    if (!GetTreeItem())
        return;
    // SetStatusText passes true and ResetStatusText false, so only a real status message also
    // refreshes the document info.
    RunOnUiThread([&] {
        if (!IsCurrent())
            return;
        if (withDocumentInfo)
            UpdateDocumentInfo();
        if (std::shared_ptr<platform::DocumentPort> document = platform::GetDocumentPort())
            document->SetMessageText(GetStatusText());
    });
}

void CDataObject::UpdateDocumentInfoIfCurrent()
{
    if (IsCurrent())
        UpdateDocumentInfo();
}

void CDataObject::UpdateDocumentInfo()
{
    // Walks up through each parent's virtual UpdateDocumentInfo, so an override anywhere on the
    // path answers. Only a parentless base node clears the panes.
    if (CDataObject* parent = GetParentNode()) {
        parent->UpdateDocumentInfo();
        return;
    }
    if (std::shared_ptr<platform::DocumentPort> document = platform::GetDocumentPort()) {
        document->SetPaneText1(std::wstring());
        document->SetPaneText2(std::wstring());
        document->SetPaneValue(0);
    }
}

void CDataObject::SetCaption(const std::wstring& text)
{
    std::lock_guard<SmallLock> lock(m_lock);
    TextsToSet().caption = text;
}

void CDataObject::SetDisplayName(const std::wstring& text)
{
    {
        std::lock_guard<SmallLock> lock(m_lock);
        TextsToSet().displayName = text;
    }
    // Called after the lock is released; it only queues UI-thread work.
    ForgetParentOrder();
}

void CDataObject::ForgetParentOrder()
{
    // A node not in the tree yet is ordered when it is inserted.
    if (!GetTreeItem())
        return;
    // The tree item is read again on the UI thread, since it may have changed or been removed by
    // the time this runs.
    RunOnUiThread([this] {
        std::shared_ptr<platform::TreePort> tree = Tree();
        platform::TreeItem item = GetTreeItem();
        if (!tree || !item)
            return;
        // The parent item's data is the node pointer that GetItemData stored, so it can be cast
        // back here.
        if (auto* parent = static_cast<CDataObject*>(tree->GetItemData(tree->GetParentItem(item))))
            parent->SetChildrenInOrder(false);
    });
}

void CDataObject::SetValueText(const std::wstring& text)
{
    std::lock_guard<SmallLock> lock(m_lock);
    TextsToSet().valueText = text;
}

// The caller must hold m_lock, as every caller does except the constructor.
CDataObject::Texts& CDataObject::TextsToSet()
{
    if (!m_texts)
        m_texts = std::make_unique<Texts>();
    return *m_texts;
}

ServerLink CDataObject::GetServerLink() const
{
    ServerLink link;
    // Each part is loaded on its own from its atomic.
    link.server = m_server.load();
    link.node = m_serverNode.load();
    link.profile = m_serverProfile.load();
    return link;
}

void CDataObject::SetServerObject(const ServerLink& server)
{
    m_server = server.server;
    m_serverNode = server.node;
    m_serverProfile = server.profile;
}

// --- properties and progress ---

PropertyPageList CDataObject::AddPropertyPages()
{
    return PropertyPageList();
}

std::wstring CDataObject::GetPropertiesTitle() const
{
    return std::wstring();
}

namespace {

PropertyPageList PagesFor(CDataObject& node, const std::vector<CDataObject*>* selection)
{
    PropertyPageList pages;
    // With a selection the node's own pages are not asked for: one summary page covers the whole
    // selection.
    if (selection)
        pages.push_back(std::make_unique<MultiTypePage>(*selection));
    else
        pages = node.AddPropertyPages();
    return pages;
}

} // namespace

int CDataObject::ShowProperties(const std::vector<CDataObject*>* selection)
{
    std::wstring title = selection ? LoadResourceText(ids::kStrPropertiesTitle) : GetPropertiesTitle();
    return RunPropertySheet(title, PagesFor(*this, selection));
}

bool CDataObject::CanShowProperties(const std::vector<CDataObject*>* selection)
{
    // Builds the pages only to test them; ShowProperties builds them again.
    return CanShowPropertySheet(PagesFor(*this, selection));
}

std::unique_ptr<CProgressDlg> CDataObject::CreateProgressDialog(const std::wstring& caption, const std::wstring& text,
                                                                int value)
{
    std::unique_ptr<CProgressDlg> dialog = MakeProgressDialog();
    // Null when the factory makes nothing or the status cannot be shown; the dialog is then freed
    // with its unique_ptr.
    if (!dialog || !dialog->ShowStatus(caption, text, value, this))
        return nullptr;
    dialog->PositionBottomRight();
    return dialog;
}

bool CDataObject::ConfirmDelete()
{
    // Only an answer of Yes returns true; any other result counts as No.
    return platform::ShowMessageBox(LoadResourceText(ids::kStrConfirmDelete),
                                    platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
}
