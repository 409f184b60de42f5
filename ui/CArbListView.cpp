/*
 * The list pane is a virtual report list whose rows, each carrying a node pointer, are kept by a
 * list port that also serves the model as list control and list-view port. Create binds the
 * control's events and installs the ports, and OnInitialUpdate builds the image lists, columns and
 * root node and loads the servers. CListViewState holds the sort column and direction; sorting
 * reorders the port's rows by keys computed once per row. A click on a selected row arms a timer
 * that opens an in-place value edit, and the edit's end stores the text only after finding the
 * node again by its id. Context menus come from the single row's node, or from the document for
 * several rows, and keys are tried against the menu accelerators before the view's own handling.
 */
#include "ui/CArbListView.h"

#include <unordered_map>

#include <wx/clipbrd.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/splitter.h>

#include "base/Utf8.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/profiles/CAppConfig.h"
#include "model/entries/BinaryValueLoad.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CEntryObject.h"
#include "model/entries/CRootObject.h"
#include "model/nodes/ListViewOperations.h"
#include "model/services/NodeRegistry.h"
#include "model/nodes/TreeViewOperations.h"
#include "platform/Messages.h"
#include "platform/ResourceText.h"
#include "platform/ShellPorts.h"
#include "shellcore/FrameCommands.h"
#include "ui/MenuAccelerators.h"
#include "ui/NodeMenus.h"
#include "ui/ShellFrame.h"
#include "ui/WxListPort.h"
#include "ui/WxShellPorts.h"
#include "widgets/CInPlaceEdit.h"
#include "widgets/DialogFontScale.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WxCommandIds.h"

namespace {

// Resource string ids of the column titles, in column order; OnInitialUpdate and
// DefaultColumnWidths index this by column number.
constexpr unsigned kColumnTitles[CListViewState::kColumnCount] = {ids::kStrNameColumn, ids::kStrValueColumn,
                                                                  ids::kStrTypeColumn, ids::kStrSizeColumn};
// What the list control takes of a column's width besides a cell's text
// (with some air), and the gap after the first column's image.
constexpr int kCellMargin = 12;
constexpr int kImageGap = 5;
// Bitmap resource ids of the image strips that CreateImageLists cuts into 16-pixel and 32-pixel
// images.
constexpr unsigned kSmallImages = 210;
constexpr unsigned kLargeImages = 212;
// Image indexes registered with the port as overlays 1 and 2.
constexpr int kOverlay1Image = 26;
constexpr int kOverlay2Image = 29;
// Where the menu opens when it cannot open at the pointer.
constexpr int kMenuOffset = 4;

// Maps a stored view style to the control's type flag; any style other than icon, small icon or
// list, report included, gives report.
long StyleFlagOf(uint32_t style)
{
    switch (style & CListViewState::kStyleMask) {
    case CListViewState::kIcon: return wxLC_ICON;
    case CListViewState::kSmallIcon: return wxLC_SMALL_ICON;
    case CListViewState::kList: return wxLC_LIST;
    default: return wxLC_REPORT;
    }
}

// The tree's selected node, used where the list has no row to give a node (the progress timer and
// a menu with no row selected).
CDataObject* SelectedTreeNode()
{
    return GetSelectedTreeObject();
}

} // namespace

// The list view as the model's list-view port: the animation of the port
// over the list, plus the view's own order of refilled rows.
class CArbListView::ViewPort : public ui::WxListViewPort {
public:
    explicit ViewPort(CArbListView& view) : ui::WxListViewPort(view), m_view(view) {}
    // Sorts refilled rows by the kept column without forcing, so with auto-sort off they keep
    // their order and lose the arrow; it returns true in every case.
    bool SortRefilledRows() override
    {
        m_view.SortByColumn(false);
        return true;
    }
    // Stores the direction for the kept column and saves it, without sorting.
    void TakeSortDirection(platform::SortDirection direction) override
    {
        m_view.TakeSortDirection(direction == platform::SortDirection::Ascending);
    }
    // Sets column and direction and sorts even with auto-sort off; unlike a header click, nothing
    // is saved.
    bool KeepRowsSortedBy(int column, platform::SortDirection direction) override
    {
        m_view.KeepSortedBy(column, direction == platform::SortDirection::Ascending);
        return true;
    }
    // A negative sort column means no column is kept, so there is no direction to report.
    std::optional<platform::SortDirection> KeptSortDirection() const override
    {
        const CListViewState& state = m_view.GetSortState();
        if (state.GetSortColumn() < 0)
            return std::nullopt;
        return state.IsAscending() ? platform::SortDirection::Ascending : platform::SortDirection::Descending;
    }

private:
    CArbListView& m_view;
};

// The sort column and direction come from the saved state, with the config's forget flag passed to
// LoadSortState.
CArbListView::CArbListView(CArbDocument* document) : m_document(document), m_editTimer(this)
{
    m_state.LoadSortState(GetAppConfig().m_bForgetSortColumn != 0);
}

bool CArbListView::Create(wxWindow* parent, wxWindowID id)
{
    // Report view is virtual: the port keeps the rows and the control shows them.
    if (!CListViewBase::Create(parent, id, wxDefaultPosition, wxSize(100, 100), wxLC_REPORT | wxLC_VIRTUAL))
        return false;
    // The ports exist before any handler is bound, as every handler reaches the rows only through
    // m_port.
    InstallPorts();

    Bind(wxEVT_LIST_COL_CLICK, &CArbListView::OnColumnClick, this);
    Bind(wxEVT_LIST_COL_BEGIN_DRAG, &CArbListView::OnColumnBeginDrag, this);
    Bind(wxEVT_LIST_COL_END_DRAG, &CArbListView::OnColumnEndDrag, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CArbListView::OnItemActivated, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CArbListView::OnSelectionChanged, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CArbListView::OnSelectionChanged, this);
    Bind(wxEVT_LIST_END_LABEL_EDIT, &CArbListView::OnEndValueEdit, this);
    // Clearing every row cancels an open edit first, since its row goes; Skip lets the control go
    // on.
    Bind(wxEVT_LIST_DELETE_ALL_ITEMS, [this](wxListEvent& event) {
        EndValueEdit(true);
        event.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, &CArbListView::OnContextMenu, this);
    Bind(wxEVT_SIZE, &CArbListView::OnSize, this);
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            // A box or a menu that came up meanwhile has the keyboard: no
            // editor behind it.
            wxWindow* focus = wxWindow::FindFocus();
            if (focus == GetListWindow() || focus == this)
                BeginValueEdit(m_editPoint);
        },
        m_editTimer.GetId());
    // Commands reach the view through the window that has the focus.
    wxWindow* rows = GetListWindow();
    // Copy, cut and paste go on to the document, which acts on the selection.
    rows->Bind(wxEVT_MENU, &CArbListView::OnClearClipboard, this, ui::WxId(ids::kCmdEditClear));

    rows->Bind(wxEVT_KEY_DOWN, &CArbListView::OnKeyDown, this);
    // Counts right presses on each child window, rows and header alike; OnContextMenu uses the
    // count to show one mouse menu per press.
    for (wxWindow* child : GetChildren())
        child->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& event) {
            ++m_rightPresses;
            event.Skip();
        });
    // A right press on a row that is not selected makes it the selection
    // and gives the list the keyboard, whichever pane had it: the menu that
    // follows is that row's.
    rows->Bind(wxEVT_RIGHT_DOWN, [this, rows](wxMouseEvent& event) {
        // A pending click edit is dropped so its timer cannot open an editor under the menu.
        CancelPendingEdit();
        int flags = 0;
        const long row = HitTest(event.GetPosition(), flags);
        if (row >= 0 && GetItemState(row, wxLIST_STATE_SELECTED) == 0) {
            // The open edit is ended with cancel false before the selection moves off its row.
            EndValueEdit(false);
            SelectSingleItem(static_cast<int>(row), true);
        }
        if (row >= 0 && wxWindow::FindFocus() != rows)
            rows->SetFocus();
        event.Skip();
    });
    rows->Bind(wxEVT_LEFT_DOWN, &CArbListView::OnLeftDown, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &CArbListView::OnLeftDoubleClick, this);
    rows->Bind(wxEVT_SET_FOCUS, &CArbListView::OnSetFocus, this);
    // Losing the focus drops a pending click edit.
    rows->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        CancelPendingEdit();
        event.Skip();
    });
    // The toolkit may give the focus to the control rather than its rows.
    Bind(wxEVT_SET_FOCUS, &CArbListView::OnSetFocus, this);

    // Registering makes the list reachable for the document's commands; the destructor clears it
    // only if this view is still the one registered.
    if (m_document)
        m_document->SetListView(this);
    return true;
}

CArbListView::~CArbListView()
{
    // The timer stops first so no edit starts during teardown; the current view style is saved for
    // the next start.
    m_editTimer.Stop();
    CListViewState::SaveListStyle(GetViewStyle());
    if (m_document && m_document->GetListView() == this)
        m_document->SetListView(nullptr);
    RemovePorts();
}

void CArbListView::InstallPorts()
{
    // The port holds the rows and their data pointers, and the text and label providers give the
    // virtual control each cell's text.
    m_port = std::make_shared<ui::WxListPort>(*this);
    m_port->SetTextProvider(&ListColumnText);
    m_port->SetLabelProvider(&ListLabelText);
    m_viewPort = std::make_shared<ViewPort>(*this);
    platform::SetListControl(m_port);
    platform::SetListViewPort(m_viewPort);
    // The registration gives the view a receiver id, published as the list-view app window.
    m_registration = platform::ReceiverRegistration(*this);
    platform::SetAppWindow(platform::AppWindow::ListView, m_registration.Id());
}

void CArbListView::RemovePorts()
{
    // The entry is cleared only while it still names this view, so a later list view's
    // registration is left in place.
    if (platform::GetAppWindow(platform::AppWindow::ListView) == m_registration.Id())
        platform::SetAppWindow(platform::AppWindow::ListView, platform::kNoReceiver);
    m_registration.Reset();
    platform::SetListViewPort(nullptr);
    platform::SetListControl(nullptr);
}

wxWindow* CArbListView::GetListWindow() const
{
    // The rows live in a window of the control's own; the header in another.
    for (wxWindow* child : GetChildren()) {
        // m_mainWin is compared only as an address; when no child matches, the control itself
        // serves as the rows' window.
        if (static_cast<void*>(child) == static_cast<void*>(m_mainWin))
            return child;
    }
    return const_cast<CArbListView*>(this);
}

// --- start-up ---

void CArbListView::CreateImageLists()
{
    struct ImageList {
        unsigned bitmap;
        int size;
        int which;
    };
    // Each strip becomes square images of its size with white as the mask; a strip that fails to
    // load leaves that image list unset, and DefaultColumnWidths then adds no image room.
    for (const ImageList& l :
         {ImageList{kSmallImages, 16, wxIMAGE_LIST_SMALL}, ImageList{kLargeImages, 32, wxIMAGE_LIST_NORMAL}}) {
        wxBitmap strip = ui::LoadBitmapResource("bitmap", l.bitmap);
        if (!strip.IsOk())
            continue;
        auto* images = new wxImageList(l.size, l.size, true, 1);
        images->Add(strip, *wxWHITE);
        AssignImageList(images, l.which);
    }
    // The overlays are set even when no image list was made.
    m_port->SetOverlayImage(1, kOverlay1Image);
    m_port->SetOverlayImage(2, kOverlay2Image);
}

void CArbListView::OnInitialUpdate()
{
    // Images come first because DefaultColumnWidths measures the small images' width.
    CreateImageLists();
    // The widths computed here are handed to LoadColumnWidths as its defaults.
    const CListViewState::Widths widths = CListViewState::LoadColumnWidths(DefaultColumnWidths());
    for (int column = 0; column < CListViewState::kColumnCount; ++column)
        InsertColumn(column, ui::ResourceString(kColumnTitles[column]), wxLIST_FORMAT_LEFT, widths[column]);
    SetViewStyle(CListViewState::LoadListStyle());

    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    // node keeps the raw pointer because root is moved into the document when there is one.
    auto root = std::make_unique<CRootObject>();
    CRootObject* node = root.get();
    if (m_document)
        m_document->SetRootObject(std::move(root));
    node->InsertIntoViews(platform::kTreeRoot, kInsertTreeItem);
    // root still owns the node only when there is no document; without a tree item it is deleted
    // on return, and with one it is released to the tree.
    if (root) {
        // Without a document the tree owns it, once it has an item.
        if (!node->GetTreeItem())
            return;
        root.release();
    }
    // Servers load under the root, then the root is selected, opened, expanded and its child
    // indicator updated.
    node->LoadServers(kInsertTreeItem);
    if (tree)
        tree->SelectItem(node->GetTreeItem());
    node->ShowContents(ShowContentsArg::Open);
    node->Expand(ExpandArg::ChildrenAndAttributes);
    node->UpdateChildIndicator();
}

CListViewState::Widths CArbListView::DefaultColumnWidths()
{
    // Every entry shows these operational names; they must be told apart.
    const std::vector<wxString> typical[CListViewState::kColumnCount] = {
        {"createTimestamp", "creatorsName", "modifyTimestamp", "modifiersName"},
        {},
        {ui::ResourceString(ids::kStrEntryType), ui::ResourceString(ids::kStrTextType),
         ui::ResourceString(ids::kStrBinaryType), ui::ResourceString(ids::kStrOperationalType)},
        {ui::ResourceString(ids::kStrSizeUnknown)},
    };
    // Only the name column adds the small image's width plus kImageGap, and nothing when there is
    // no small image list.
    wxImageList* images = GetImageList(wxIMAGE_LIST_SMALL);
    const int image = images ? images->GetSize().x + kImageGap : 0;
    CListViewState::Widths widths;
    for (int column = 0; column < CListViewState::kColumnCount; ++column) {
        // Each column's title is measured along with its typical texts; the value column has only
        // its title.
        std::vector<wxString> texts = typical[column];
        texts.push_back(ui::ResourceString(kColumnTitles[column]));
        // Example: if the name column's widest text measures 120 pixels and the small images are
        // 16 wide, room is 120 + 12 + 16 + 5 = 153.
        const int room = WidestText(*this, texts) + kCellMargin + (column == kNameColumn ? image : 0);
        // The larger of the font-scaled default and the measured room wins, so no column starts
        // narrower than its default.
        widths[column] = std::max(ScaleFromDialogFont(CListViewState::kDefaultWidths[column]), room);
    }
    return widths;
}

// --- rows ---

int CArbListView::InsertObjectRow(CDataObject& node, int index)
{
    // Inserting a row at index is done by UpdateRowText, whose result is returned.
    return UpdateRowText(node, index);
}

void CArbListView::RemoveAllRows()
{
    ::RemoveAllRows();
}

CDataObject* CArbListView::GetRowObject(long row) const
{
    // Each row's data is the node pointer stored with it, cast back here.
    return static_cast<CDataObject*>(m_port->GetItemData(static_cast<int>(row)));
}

int CArbListView::FindItemByData(const void* data) const
{
    return m_port->FindItemByData(data);
}

int CArbListView::FindObjectRow(CDataObject& node)
{
    // The lock is recursive, so a thread already holding m_rowLock can look a row up again.
    std::lock_guard<std::recursive_mutex> lock(m_rowLock);
    return ::FindObjectRow(node);
}

void CArbListView::SelectSingleItem(int index, bool clearOthers)
{
    // Selected and focused go together so the row is both the selection and the caret; with
    // clearOthers every selected row loses both first, then index gets them.
    const uint32_t mask = platform::kListSelected | platform::kListFocused;
    if (clearOthers) {
        for (int row : m_port->GetSelectedRows())
            m_port->SetItemState(row, 0, mask);
    }
    m_port->SetItemState(index, mask, mask);
}

std::vector<CDataObject*> CArbListView::GetSelectedObjects() const
{
    std::vector<CDataObject*> nodes;
    // In the port's row order; a row with no data adds a null entry.
    for (int row : m_port->GetSelectedRows())
        nodes.push_back(GetRowObject(row));
    return nodes;
}

uint32_t CArbListView::GetViewStyle() const
{
    // The reverse of StyleFlagOf; any other type flag reads as report.
    switch (GetWindowStyleFlag() & wxLC_MASK_TYPE) {
    case wxLC_ICON: return CListViewState::kIcon;
    case wxLC_SMALL_ICON: return CListViewState::kSmallIcon;
    case wxLC_LIST: return CListViewState::kList;
    default: return CListViewState::kReport;
    }
}

void CArbListView::SetViewStyle(uint32_t style)
{
    // An open edit ends first, since a style change refills the control under it.
    EndValueEdit(false);
    const long flag = StyleFlagOf(style);
    // When the type flag is already the one asked for, nothing changes, not even the arrow.
    if ((GetWindowStyleFlag() & wxLC_MASK_TYPE) == flag)
        return;
    // The arrow and its direction are read before the change and shown again afterward, only in
    // report view, the style with a header.
    const int arrow = GetSortIndicator();
    const bool ascending = IsAscendingSortIndicator();
    // Only report view is virtual; the control cannot change that with rows
    // in it, so the port empties it and fills it again.
    long flags = GetWindowStyleFlag() & ~(wxLC_MASK_TYPE | wxLC_VIRTUAL);
    // Example: switching to wxLC_LIST clears wxLC_REPORT and wxLC_VIRTUAL and sets wxLC_LIST;
    // switching back to report sets both report and virtual.
    flags |= flag == wxLC_REPORT ? wxLC_REPORT | wxLC_VIRTUAL : flag;
    // The port brackets the style change so it can empty the control and fill it again.
    m_port->BeginStyleChange();
    SetWindowStyleFlag(flags);
    m_port->EndStyleChange();
    if (arrow >= 0 && InReportView())
        ShowSortIndicator(arrow, ascending);
}

bool CArbListView::IsReportStyle() const
{
    return GetViewStyle() == CListViewState::kReport;
}

bool CArbListView::IsIconStyle() const
{
    return GetViewStyle() == CListViewState::kIcon;
}

// --- sorting and columns ---

void CArbListView::SortByColumn(bool force)
{
    const int column = m_state.GetSortColumn();
    // The port's rows: the control may not have been told of the latest yet.
    const int rows = m_port->GetItemCount();
    // No rows, no sort column, or an unforced sort with auto-sort off: the arrow is removed and
    // the rows keep their order.
    if (rows == 0 || column < 0 || !(force || GetAppConfig().m_bAutoSortList)) {
        RemoveSortIndicator();
        return;
    }
    // Each row's key once; the sort compares keys.
    std::unordered_map<const void*, ListRowKey> keys;
    for (int row = 0; row < rows; ++row) {
        CDataObject* node = GetRowObject(row);
        // A row without a node gets no key and compares as a default key.
        if (!node)
            continue;
        std::wstring text;
        switch (column) {
        case kNameColumn: text = node->GetCaption(); break;
        case kValueColumn: text = node->GetValueText(); break;
        case kTypeColumn: text = node->GetTypeName(); break;
        // The size column leaves the text empty; its key still carries the node's type and size.
        default: break;
        }
        keys[node] = ListRowKey(node->GetType(), text, static_cast<int32_t>(node->GetSize()));
    }
    const bool ascending = m_state.IsAscending();
    const ListRowKey none;
    // The comparator gets two rows' data pointers and looks up their keys; keys and none are
    // locals that outlive SortItems.
    m_port->SortItems([&](void* a, void* b) {
        auto ka = keys.find(a);
        auto kb = keys.find(b);
        return CompareListRows(ka == keys.end() ? none : ka->second, kb == keys.end() ? none : kb->second, column,
                               ascending);
    });
    ShowSortArrow();
}

void CArbListView::ShowSortArrow()
{
    const int column = m_state.GetSortColumn();
    // A kept column the control does not have gets no arrow.
    if (column >= 0 && column < GetColumnCount())
        ShowSortIndicator(column, m_state.IsAscending());
    else
        RemoveSortIndicator();
}

void CArbListView::ColumnClick(int column)
{
    // The click updates the state, which is saved, then sorts even with auto-sort off.
    m_state.ClickColumn(column);
    m_state.SaveSortState(GetAppConfig().m_bForgetSortColumn != 0);
    SortByColumn(true);
}

void CArbListView::KeepSortedBy(int column, bool ascending)
{
    m_state.SetSort(column, ascending);
    SortByColumn(true);
}

void CArbListView::TakeSortDirection(bool ascending)
{
    // Only the direction changes for the kept column; it is saved but the rows are not sorted
    // again.
    m_state.SetSort(m_state.GetSortColumn(), ascending);
    m_state.SaveSortState(GetAppConfig().m_bForgetSortColumn != 0);
}

void CArbListView::SaveColumnWidths()
{
    // Columns the control lacks keep their default widths.
    CListViewState::Widths widths = CListViewState::kDefaultWidths;
    for (int column = 0; column < CListViewState::kColumnCount && column < GetColumnCount(); ++column)
        widths[column] = GetColumnWidth(column);
    CListViewState::SaveColumnWidths(widths);
}

void CArbListView::OnColumnClick(wxListEvent& event)
{
    // An open edit ends before the sort moves its row.
    EndValueEdit(false);
    ColumnClick(event.GetColumn());
}

void CArbListView::OnColumnBeginDrag(wxListEvent& event)
{
    // A column resize cancels an open edit.
    EndValueEdit(true);
    event.Skip();
}

void CArbListView::OnColumnEndDrag(wxListEvent& event)
{
    event.Skip();
    // The control takes the new width once the event is handled.
    CallAfter([this] {
        SaveColumnWidths();
        // The open editor follows the new column width.
        PositionEditor();
    });
}

// --- opening and keys ---

void CArbListView::OpenObject(CDataObject& node)
{
    // A node with a tree item opens by selecting that item and showing its contents.
    if (platform::TreeItem item = node.GetTreeItem()) {
        if (std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl())
            tree->SelectItem(item);
        node.ShowContents(ShowContentsArg::Open);
        return;
    }
    // A password opens the password manager, as its menu's first item does.
    if (node.GetType() == kNodeAttribute)
        if (auto* attribute = dynamic_cast<CAttrObject*>(&node))
            attribute->OpenValue();
    node.ShowContents(ShowContentsArg::Open);
}

void CArbListView::OnItemActivated(wxListEvent& event)
{
    // Activation stops a pending click edit so the editor does not open over the opened row.
    m_editTimer.Stop();
    if (CDataObject* node = GetRowObject(event.GetIndex()))
        OpenObject(*node);
}

bool CArbListView::HandleKeyDown(int keyCode, int modifiers)
{
    // Key-downs reach the view only through the rows' window, which has the
    // focus then.
    std::vector<int> selected = m_port->GetSelectedRows();
    // Without a selected row that has a node, the key goes on to the control.
    if (selected.empty())
        return false;
    CDataObject* node = GetRowObject(selected.front());
    if (!node)
        return false;
    // Chords are the menus' accelerators.
    if (modifiers & (wxMOD_ALT | wxMOD_CONTROL))
        return false;
    switch (keyCode) {
    case WXK_TAB:
        // Tab moves the focus to the splitter's first pane; the key is taken even when the parent
        // is no splitter.
        if (auto* splitter = dynamic_cast<wxSplitterWindow*>(GetParent()); splitter && splitter->GetWindow1())
            splitter->GetWindow1()->SetFocus();
        return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: OpenObject(*node); return true;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: {
        const int kind = node->GetType();
        // Information, error and server rows are deleted after a question, then the next check
        // returns false and the key goes on.
        if (kind == kNodeInformation || kind == kNodeError || kind == kNodeServer)
            node->Delete(DeleteArg::AskFirst);
        if (kind != kNodeAttribute)
            return false;
        // One value asks for itself; several go as Delete Selected does.
        if (selected.size() == 1)
            node->Delete(DeleteArg::AskFirst);
        else if (m_document)
            m_document->ExecuteCommand(ids::kCmdDeleteSelected);
        return true;
    }
    case WXK_F2:
        // F2 runs the document's rename, which does nothing while that command is disabled.
        if (m_document)
            m_document->ExecuteCommand(ids::kCmdRename);
        return true;
    default: return false;
    }
}

void CArbListView::OnKeyDown(wxKeyEvent& event)
{
    // Whatever the key does comes before the edit of a click.
    CancelPendingEdit();
    ShellFrame* frame = m_document ? m_document->GetFrame() : nullptr;
    // A key taken by a menu accelerator goes no further.
    if (frame && ui::RunMenuAccelerator(frame->GetFrameWindow(), event))
        return;
    if (!HandleKeyDown(event.GetKeyCode(), event.GetModifiers()))
        event.Skip();
}

void CArbListView::OnLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    long row = HitTest(event.GetPosition(), flags);
    // Selection is read before the control handles the click, so only a click on an already
    // selected row arms the edit.
    const bool wasSelected = row >= 0 && GetItemState(row, wxLIST_STATE_SELECTED) != 0;
    event.Skip();
    m_editTimer.Stop();
    if (wasSelected) {
        // A double click opens the row instead.
        m_editPoint = event.GetPosition();
        // The timer waits one double-click interval, or 500 ms when the system gives none, so a
        // double click can stop it first.
        m_editTimer.StartOnce(
            wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) > 0 ? wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) : 500);
    }
}

void CArbListView::OnLeftDoubleClick(wxMouseEvent& event)
{
    // A double click stops the edit timer and goes on to the control, which activates the row.
    m_editTimer.Stop();
    event.Skip();
}

void CArbListView::OnSetFocus(wxFocusEvent& event)
{
    // Focus in the list makes it the target of the commands, and the node menu follows its first
    // selected row.
    event.Skip();
    if (m_document)
        m_document->SetLastFocusedView(false);
    UpdateNodeMenu();
}

void CArbListView::OnSelectionChanged(wxListEvent& event)
{
    event.Skip();
    // Any change of selection ends an open edit.
    if (m_editor)
        EndValueEdit(false);
    // While the view port suspends selection handling the node menu is left as it is.
    if (m_viewPort && m_viewPort->IsSelectionHandlingSuspended())
        return;
    UpdateNodeMenu();
}

void CArbListView::UpdateNodeMenu()
{
    // No selected row leaves the node menu unchanged.
    std::vector<int> selected = m_port->GetSelectedRows();
    if (selected.empty())
        return;
    CDataObject* node = GetRowObject(selected.front());
    if (!node || !m_document)
        return;
    // Only a different runtime class asks the document to rebuild the node menu.
    if (m_document->GetNodeMenuClass() != node->GetRuntimeClassName())
        m_document->UpdateNodeMenu(node);
}

// --- context menu ---

std::unique_ptr<wxMenu> CArbListView::BuildContextMenu()
{
    std::vector<CDataObject*> selected = GetSelectedObjects();
    std::unique_ptr<wxMenu> menu;
    CDataObject* node = nullptr;
    // Several rows take the document's menu; one row takes its node's menu, and no row takes the
    // tree's selected node's menu.
    if (selected.size() > 1) {
        if (m_document)
            menu = m_document->BuildListContextMenu();
    } else {
        node = selected.empty() ? SelectedTreeNode() : selected.front();
        std::unique_ptr<platform::PopupMenu> items = node ? node->BuildContextMenu() : nullptr;
        if (items)
            menu = ui::MakeWxMenu(*items);
    }
    if (!menu)
        return nullptr;
    // The commands act on the rows from here on.
    if (m_document && !selected.empty())
        m_document->SetLastFocusedView(false);
    // NodeMenuScope is held with node, null for several rows, while the items are updated through
    // the rows' window.
    ui::NodeMenuScope scope(*GetListWindow(), node);
    ui::UpdateMenuItems(*menu, *GetListWindow());
    return menu;
}

void CArbListView::ShowContextMenu(const wxPoint& screenPoint)
{
    EndValueEdit(false);
    std::vector<int> selected = m_port->GetSelectedRows();
    if (selected.empty()) {
        // The tree's menu for its selected item stands in.
        IDocumentTreeView* tree = m_document ? m_document->GetTreeView() : nullptr;
        std::shared_ptr<platform::TreePort> port = platform::GetTreeControl();
        if (tree && port && port->GetSelectedItem())
            tree->ShowItemContextMenu(port->GetSelectedItem(), true);
        return;
    }
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    if (!menu)
        return;
    wxWindow* rows = GetListWindow();
    wxPoint at;
    bool inSelection = false;
    // A mouse menu opens at the pointer only when the pointer is over a selected row; a keyboard
    // menu or a press elsewhere opens beside the first selected row's label.
    if (screenPoint != wxDefaultPosition) {
        int flags = 0;
        long row = HitTest(rows->ScreenToClient(screenPoint), flags);
        inSelection = row >= 0 && GetItemState(row, wxLIST_STATE_SELECTED) != 0;
        // The hit test uses the rows' window's coordinates, while the menu point is in the view's
        // own.
        at = ScreenToClient(screenPoint);
    }
    if (!inSelection) {
        wxRect label;
        if (GetItemRect(selected.front(), label, wxLIST_RECT_LABEL))
            at = label.GetTopLeft() + wxPoint(kMenuOffset, kMenuOffset);
        // Example: a first selected row scrolled above the view has a label top below zero, so the
        // menu opens at (4, 4).
        if (!wxRect(GetClientSize()).Contains(at))
            at = wxPoint(kMenuOffset, kMenuOffset);
    }
    // A single row's menu is its node's; the node is looked up again after
    // the menu's own loop, as it may have gone meanwhile.
    const NodeId single =
        selected.size() == 1 && GetRowObject(selected.front()) ? GetRowObject(selected.front())->GetNodeId() : kNoNode;
    int chosen = wxID_NONE;
    {
        // The scope closes before the chosen command runs.
        ui::NodeMenuScope scope(*GetListWindow(), single != kNoNode ? NodeRegistry::Find(single) : nullptr);
        ShellFrame* frame = m_document ? m_document->GetFrame() : nullptr;
        chosen = ui::TrackContextMenu(*this, *menu, at, [frame](CBCGPopupMenuEx& popup) {
            if (frame)
                frame->PrepareContextMenu(popup);
        });
    }
    // A dismissed menu does nothing.
    if (chosen == wxID_NONE)
        return;
    // A single row whose node still exists runs the command on that node.
    if (CDataObject* node = single != kNoNode ? NodeRegistry::Find(single) : nullptr) {
        ui::RunNodeMenuCommand(*this, *node, ui::CommandOf(chosen));
        return;
    }
    // A single row whose node has gone drops the command.
    if (single != kNoNode)
        return;
    // For several rows the command goes as a menu event along the view's own event route.
    wxCommandEvent command(wxEVT_MENU, chosen);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

void CArbListView::OnContextMenu(wxContextMenuEvent& event)
{
    // A menu asked for by the mouse: once for each right press.
    if (event.GetPosition() != wxDefaultPosition) {
        // Example: after two right presses m_rightPresses is 2; the first mouse menu event sets
        // m_menuPress to 2 and a second for that press returns here.
        if (m_menuPress == m_rightPresses)
            return;
        m_menuPress = m_rightPresses;
    }
    ShowContextMenu(event.GetPosition());
}

// The Clear command on the rows empties the system clipboard, and is skipped when the clipboard
// cannot be opened.
void CArbListView::OnClearClipboard(wxCommandEvent&)
{
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
}

// --- in-place edit ---

bool CArbListView::CanEditValue(CDataObject* node, std::wstring& text) const
{
    // Binary, operational, password and read-only attributes, and any node that is no attribute,
    // are refused.
    auto* attribute = dynamic_cast<CAttrObject*>(node);
    if (!attribute || attribute->IsBinary() || attribute->IsOperational() || attribute->IsPasswordValue() ||
        attribute->IsReadOnly())
        return false;
    CEntryObject* owner = attribute->GetOwner();
    // Nor may a value be edited while its owning entry is busy or missing.
    if (!owner || owner->IsBusy())
        return false;
    // Only a value shown as it is stored: what is typed replaces it whole.
    text = attribute->GetValueText();
    // text is filled only for attributes that reach this point; a shown text that differs from the
    // decoded stored value refuses the edit.
    return Utf8ToWideString(attribute->GetValue()) == text;
}

bool CArbListView::CanBeginValueEdit(int row) const
{
    std::wstring text;
    // Also false outside report view or for a row out of range.
    return IsReportStyle() && row >= 0 && row < GetItemCount() && CanEditValue(GetRowObject(row), text);
}

void CArbListView::BeginValueEdit(const wxPoint& point)
{
    if (!IsReportStyle())
        return;
    int flags = 0;
    long row = HitTest(point, flags);
    if (row < 0 || !(flags & wxLIST_HITTEST_ONITEM))
        return;
    // Only the focused row, the caret, opens an editor on a click.
    if (!(GetItemState(row, wxLIST_STATE_FOCUSED) & wxLIST_STATE_FOCUSED))
        return;
    BeginValueEdit(static_cast<int>(row));
}

void CArbListView::BeginValueEdit(int row)
{
    // An open editor ends first; a non-report style, a row out of range or a refused value then
    // stops.
    EndValueEdit(false);
    if (!IsReportStyle() || row < 0 || row >= GetItemCount())
        return;
    CDataObject* node = GetRowObject(row);
    std::wstring text;
    if (!CanEditValue(node, text))
        return;
    // The row becomes the only selected and focused row and is scrolled into view before its cell
    // is measured.
    SelectSingleItem(row, true);
    EnsureVisible(row);
    wxRect cell;
    if (!GetSubItemRect(row, kValueColumn, cell))
        return;
    // Scrolled horizontally so that the cell begins inside the view.
    if (cell.x < 0 || cell.x > GetClientSize().x - 10) {
        // Example: a cell at x = -40 scrolls the list by -40 and is measured again.
        ScrollList(cell.x, 0);
        GetSubItemRect(row, kValueColumn, cell);
    }
    // The edit starts from the value whole, never from the head the cell
    // shows of a long one or its written-out direction marks.
    m_editText = text;
    m_editName = node->GetCaption();
    // The node is kept by id so OnEndValueEdit can tell whether it still exists.
    m_editNode = node->GetNodeId();
    wxWindow* rows = GetListWindow();
    // The cell is in the control's coordinates; the rows' window's offset is taken off for the
    // editor there.
    cell.SetPosition(cell.GetPosition() - rows->GetPosition());
    auto* editor = new CInPlaceEdit(row, kValueColumn, wxString(text));
    if (!editor->Create(this, rows, wxID_ANY, cell)) {
        delete editor;
        return;
    }
    // The toolkit's one-line box holds some 65,000 characters: a value it
    // cut would be stored cut.
    if (editor->GetValue().ToStdWstring() != text) {
        // The editor is cancelled and the user is told the value's length after the event.
        editor->Finish(true);
        SayAfterEdit(FormatResourceText(ids::kStrValueTooLongToEdit, {std::to_wstring(text.size())}));
        return;
    }
    // Only an editor that holds the whole value is kept.
    m_editor = editor;
}

void CArbListView::EndValueEdit(bool cancel)
{
    // An editor already ending is not finished a second time.
    if (m_editor && !m_editor->IsEnding()) {
        // Only a cancel with changed text loses typing, and that is told after the event.
        const bool changed = cancel && m_editor->GetValue().ToStdWstring() != m_editText;
        m_editor->Finish(cancel);
        if (changed)
            SayAfterEdit(FormatResourceText(ids::kStrValueEditNotStored, {m_editName}));
    }
    m_editor = nullptr;
}

void CArbListView::CancelPendingEdit()
{
    m_editTimer.Stop();
}

void CArbListView::SayAfterEdit(const std::wstring& text)
{
    // Not inside the focus change or the refill that ended the edit.
    CallAfter([text] { platform::ShowMessageBox(text, platform::kMbOk | platform::kMbIconError); });
}

void CArbListView::PositionEditor()
{
    // Nothing to move when no editor is open or it is ending.
    if (!m_editor || m_editor->IsEnding())
        return;
    wxRect cell;
    if (!GetSubItemRect(m_editor->GetItem(), kValueColumn, cell))
        return;
    cell.SetPosition(cell.GetPosition() - GetListWindow()->GetPosition());
    // The editor keeps its width when wider than the cell, so a narrowed column never shrinks it.
    m_editor->SetSize(cell.x, cell.y, std::max(cell.width, m_editor->GetSize().x), cell.height);
}

void CArbListView::OnEndValueEdit(wxListEvent& event)
{
    // The editor is gone once the control reports the edit's end.
    m_editor = nullptr;
    if (event.IsEditCancelled())
        return;
    const std::wstring text = event.GetLabel().ToStdWstring();
    // Unchanged text stores nothing, and empty text is refused with a message.
    if (text == m_editText)
        return;
    if (text.empty()) {
        SayAfterEdit(LoadResourceText(ids::kStrValueEditEmpty));
        return;
    }
    // The row may have been refilled meanwhile: the node is looked up again,
    // and its value must still be the one that was edited.
    auto* attribute = dynamic_cast<CAttrObject*>(NodeRegistry::Find(m_editNode));
    std::wstring now;
    // Example: if a refill during the edit removed the row, FindItemByData gives -1 and the value
    // is not stored; the same happens when the stored value changed meanwhile or ReplaceValue
    // fails.
    if (!attribute || FindItemByData(attribute) < 0 || !CanEditValue(attribute, now) || now != m_editText ||
        !attribute->ReplaceValue(WideToUtf8Text(text)))
        SayAfterEdit(FormatResourceText(ids::kStrValueEditNotStored, {m_editName}));
}

void CArbListView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Repositioned after the control has taken its new size.
    CallAfter([this] { PositionEditor(); });
}

// --- messages ---

void CArbListView::OnMessage(platform::MessageId id, uintptr_t wParam, intptr_t lParam,
                             std::unique_ptr<platform::MessagePayload> payload)
{
    // The list progress timer shows the progress of the tree's selected node; other timers go on
    // to the shared handler.
    if (id == platform::WM_TIMER) {
        if (wParam == platform::kListProgressTimer) {
            if (CDataObject* node = SelectedTreeNode())
                node->ShowProgress();
            return;
        }
    }
    if (id == platform::WM_LOAD_BINARY_VALUE) {
        // Loading a binary value from a file acts on the first selected row.
        const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (row >= 0)
            LoadBinaryValueFromFile(GetRowObject(row));
        return;
    }
    // All other messages, payload included, go to the shared list-view handler.
    HandleListViewMessage(id, wParam, lParam, payload);
}
