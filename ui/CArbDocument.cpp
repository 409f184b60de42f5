/*
 * Holds the state behind the main window: it owns the root object, the navigation history and the
 * command set, and keeps non-owning pointers to the frame and the tree and list views. Menu and
 * update-UI events reach OnCommand and OnUpdateCommand, which pass every command CDocumentCommands
 * handles through ExecuteCommand; commands that need the views, the frame or a dialog run here,
 * the rest in CDocumentCommands::Execute. The inner Context gives the commands a view of the
 * document (focus, root, list rows, filter box) without the document's own interface. Schema reads
 * end on a worker thread and reach the document only through a weak pointer and the dispatcher.
 */
#include "ui/CArbDocument.h"

#include <wx/window.h>

#include "dialogs/options/CCheckForUpdatesDlg.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/favorites/CFavoritesManagerDlg.h"
#include "dialogs/schema/CSchemaViewerDlg.h"
#include "dialogs/options/OptionsSheet.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/entries/CRootObject.h"
#include "model/entries/CServerObject.h"
#include "model/nodes/ListViewOperations.h"
#include "model/nodes/TreeViewOperations.h"
#include "model/profiles/CAppConfig.h"
#include "platform/Dispatcher.h"
#include "schema/SchemaLoadThread.h"
#include "shellcore/CNavigationHistory.h"
#include "shellcore/FrameCommands.h"
#include "ui/ShellFrame.h"
#include "ui/NodeMenus.h"
#include "widgets/DialogOwner.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WxCommandIds.h"

// Answers for the document through a reference, so it must not outlive the document that owns it.
class CArbDocument::Context : public DocumentContext {
public:
    explicit Context(CArbDocument& document) : m_document(document) {}

    // The view that had the keyboard focus last: when a command runs, a
    // menu, a popup or the toolbar may hold the focus instead.
    ViewFocus GetFocus() const override { return m_document.m_treeLastFocused ? ViewFocus::Tree : ViewFocus::List; }
    bool IsTreeLastFocused() const override { return m_document.m_treeLastFocused; }
    CRootObject* GetRoot() const override { return m_document.m_root.get(); }
    int FindListRow(CDataObject& node) const override { return FindObjectRow(node); }
    bool CanEditListRow(int row) const override
    {
        // Without a list view no row can be edited.
        return m_document.m_listView && m_document.m_listView->CanBeginValueEdit(row);
    }
    std::wstring GetFilterBoxText() const override
    {
        // Stays empty when there is no frame or the frame has no text for the filter command.
        std::wstring text;
        if (m_document.m_frame)
            m_document.m_frame->LookupCommandText(ids::kCmdApplyFilter, text);
        return text;
    }

private:
    CArbDocument& m_document;
};

// The commands take the context and the history by reference, so both must be declared before
// m_commands in the class: members are built in declaration order. m_self holds the document's own
// address so callbacks can keep weak copies of it.
CArbDocument::CArbDocument(ShellFrame* frame)
    : m_frame(frame),
      m_history(std::make_unique<CNavigationHistory>()),
      m_context(std::make_unique<Context>(*this)),
      m_commands(std::make_unique<CDocumentCommands>(*m_context, *m_history)),
      m_self(std::make_shared<CArbDocument*>(this))
{
    // A navigation's arrival is the program's move, not the user's choice.
    SetNavigationObserver([this](bool arriving) {
        // The observer is called in true/false pairs around an arrival, which bracket the
        // history's quiet selection.
        if (arriving)
            m_history->BeginQuietSelection();
        else
            m_history->EndQuietSelection();
    });
    Bind(wxEVT_MENU, &CArbDocument::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &CArbDocument::OnUpdateCommand, this);
    // A schema read ends on its worker: the panes are redrawn on the
    // user-interface thread, when the document is still there then.
    SetRefreshSelectedServerInfo([self = std::weak_ptr<CArbDocument*>(m_self)] {
        // Send throws DispatcherClosed once the dispatcher is closed; the refresh is then dropped.
        try {
            platform::Send([self] {
                // The lock fails once the document, and with it m_self, is destroyed, so a late
                // schema read redraws nothing.
                if (std::shared_ptr<CArbDocument*> document = self.lock())
                    (*document)->RefreshSelectedServerInfo();
            });
        } catch (const platform::DispatcherClosed&) {
        }
    });
}

CArbDocument::~CArbDocument()
{
    // Both process-wide callbacks capture this document; they are cleared here so neither can call
    // into it after it is gone.
    SetNavigationObserver(nullptr);
    m_root.reset();
    SetRefreshSelectedServerInfo(nullptr);
}

void CArbDocument::SetRootObject(std::unique_ptr<CRootObject> root)
{
    m_root = std::move(root);
}

CRootObject* CArbDocument::GetRootObject() const
{
    return m_root.get();
}

void CArbDocument::SetTreeView(IDocumentTreeView* view)
{
    m_treeView = view;
}

IDocumentTreeView* CArbDocument::GetTreeView() const
{
    return m_treeView;
}

void CArbDocument::SetListView(IDocumentListView* view)
{
    m_listView = view;
}

IDocumentListView* CArbDocument::GetListView() const
{
    return m_listView;
}

ShellFrame* CArbDocument::GetFrame() const
{
    return m_frame;
}

void CArbDocument::SetLastFocusedView(bool tree)
{
    m_treeLastFocused = tree;
}

bool CArbDocument::IsTreeLastFocused() const
{
    return m_treeLastFocused;
}

const std::string& CArbDocument::GetNodeMenuClass() const
{
    return m_nodeMenuClass;
}

void CArbDocument::SetNodeMenuClass(const std::string& className)
{
    m_nodeMenuClass = className;
}

void CArbDocument::UpdateNodeMenu(CDataObject* node)
{
    // A null node keeps the current menu; so does a node of the class the menu was last built for,
    // e.g. moving between two entries of one class rebuilds nothing.
    if (!node || m_nodeMenuClass == node->GetRuntimeClassName())
        return;
    m_nodeMenuClass = node->GetRuntimeClassName();
    // Not while a command from the menu bar may still be running.
    if (m_menuRebuildPending)
        return;
    // The flag merges several class changes in one round into one rebuild, which reads the current
    // object only when it runs.
    m_menuRebuildPending = true;
    CallAfter([this] {
        m_menuRebuildPending = false;
        RebuildMainMenu();
    });
}

CDataObject* CArbDocument::GetTreeItemObject(platform::TreeItem item) const
{
    return ::GetTreeItemObject(item);
}

CDataObject* CArbDocument::GetSelectedTreeObject() const
{
    return ::GetSelectedTreeObject();
}

int CArbDocument::GetFirstSelectedListIndex() const
{
    return m_commands->GetFirstSelectedListIndex();
}

CDataObject* CArbDocument::GetSelectedListObject() const
{
    return m_commands->GetFirstSelectedListObject();
}

bool CArbDocument::IsListFocused() const
{
    // Both focus checks follow the last-focused flag, not the window that holds the keyboard focus
    // now.
    return m_context->GetFocus() == ViewFocus::List;
}

bool CArbDocument::IsTreeFocused() const
{
    return m_context->GetFocus() == ViewFocus::Tree;
}

CDataObject* CArbDocument::GetCurrentObject() const
{
    return m_commands->GetCurrentObject();
}

void CArbDocument::RefreshSelectedServerInfo()
{
    // Only the selected tree node is asked; it updates the document's information only when it is
    // current.
    if (CDataObject* node = GetSelectedTreeObject())
        node->UpdateDocumentInfoIfCurrent();
    // Values shown before the schema came may read otherwise now (a
    // plug-in chosen by their syntax).
    if (wxWindow* list = m_listView ? m_listView->GetListWindow() : nullptr)
        list->Refresh();
}

CLDAPSchema* CArbDocument::GetCurrentSchema() const
{
    return m_commands->GetCurrentSchema();
}

void CArbDocument::SetPaneText1(const std::wstring& text)
{
    m_paneText1 = text;
    if (m_frame)
        m_frame->SetPaneText1(wxString(text));
}

void CArbDocument::SetPaneText2(const std::wstring& text)
{
    m_paneText2 = text;
    if (m_frame)
        m_frame->SetPaneText2(wxString(text));
}

void CArbDocument::SetPaneValue(int value)
{
    m_paneValue = value;
    if (m_frame)
        m_frame->SetPaneValue(value);
}

void CArbDocument::SetMessageText(const std::wstring& text)
{
    if (m_frame)
        m_frame->SetMessageText(wxString(text));
}

const std::wstring& CArbDocument::GetPaneText1() const
{
    return m_paneText1;
}

const std::wstring& CArbDocument::GetPaneText2() const
{
    return m_paneText2;
}

int CArbDocument::GetPaneValue() const
{
    return m_paneValue;
}

void CArbDocument::RebuildMainMenu()
{
    wxMenuBar* bar = m_frame ? m_frame->GetFrameWindow().GetMenuBar() : nullptr;
    // With no frame or no menu bar there is nothing to rebuild.
    if (!bar)
        return;
    CDataObject* node = GetCurrentObject();
    // Falls back to the root when nothing is current; with no root either, the node menu is left
    // empty.
    if (!node)
        node = m_root.get();
    std::unique_ptr<platform::PopupMenu> items = node ? node->CreateCommandMenu(false) : nullptr;
    std::unique_ptr<wxMenu> menu = items ? ui::MakeWxMenu(*items) : std::make_unique<wxMenu>();
    const wxString title = ui::ResourceString(ids::kStrNodeMenu);
    // The node menu is found by its title. The bar takes ownership of the new menu through
    // release; Replace hands back the old one, which is deleted here. When no such menu exists it
    // goes in at index 1, second in the bar.
    int position = ui::FindTopMenuItem(bar, title);
    if (position >= 0) {
        delete bar->Replace(static_cast<size_t>(position), menu.release(), title);
    } else {
        bar->Insert(1, menu.release(), title);
    }
}

std::unique_ptr<wxMenu> CArbDocument::BuildListContextMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ui::WxId(ids::kCmdRefresh), ui::ResourceString(ids::kStrRefresh));
    menu->Append(ui::WxId(ids::kCmdEditCut), ui::ResourceString(ids::kStrCut));
    menu->Append(ui::WxId(ids::kCmdEditCopy), ui::ResourceString(ids::kStrCopy));
    menu->Append(ui::WxId(ids::kCmdEditPaste), ui::ResourceString(ids::kStrPaste));
    menu->AppendSeparator();
    // Delete is offered only while the tree's selected item is its root item; with no tree control
    // it is left out.
    std::shared_ptr<platform::TreePort> tree = platform::GetTreeControl();
    if (tree) {
        platform::TreeItem caret = tree->GetSelectedItem();
        if (caret && caret == tree->GetRootItem())
            menu->Append(ui::WxId(ids::kCmdDeleteSelected), ui::ResourceString(ids::kStrDeleteSelected));
    }
    menu->AppendSeparator();
    menu->Append(ui::WxId(ids::kCmdProperties), ui::ResourceString(ids::kStrProperties));
    return menu;
}

CNavigationHistory& CArbDocument::GetHistory()
{
    return *m_history;
}

CDocumentCommands& CArbDocument::GetCommands()
{
    return *m_commands;
}

bool CArbDocument::UpdateCommand(uint32_t command, bool& enabled)
{
    // False lets OnUpdateCommand and OnCommand skip the event, so other handlers can take the
    // command.
    if (!CDocumentCommands::Handles(command))
        return false;
    enabled = m_commands->IsEnabled(command);
    return true;
}

bool CArbDocument::ExecuteCommand(uint32_t command)
{
    if (!CDocumentCommands::Handles(command))
        return false;
    // An accelerator reaches a command whose item is disabled too.
    if (!m_commands->IsEnabled(command))
        return true;
    // Rename, delete, filters, properties and the dialogs need the views, the frame or a window
    // owner; every other handled command goes to CDocumentCommands.
    switch (command) {
    case ids::kCmdRename: Rename(); break;
    case ids::kCmdDeleteSelected: DeleteSelected(); break;
    case ids::kCmdApplyFilter: ApplyFilter(); break;
    case ids::kCmdRemoveFilter: RemoveFilter(); break;
    case ids::kCmdProperties: ShowProperties(); break;
    case ids::kCmdSchemaViewer: OpenSchemaViewer(); break;
    case ids::kCmdOptions: OpenOptions(); break;
    case ids::kCmdCheckForUpdates: OpenUpdateCheck(); break;
    case ids::kCmdFavorites: OpenFavorites(); break;
    default: m_commands->Execute(command); break;
    }
    return true;
}

void CArbDocument::OnIdle()
{
    m_commands->ResumeAfterReconnect();
}

void CArbDocument::OnCommand(wxCommandEvent& event)
{
    // Unhandled ids are skipped on to the next handler rather than swallowed.
    if (!ExecuteCommand(ui::CommandOf(event.GetId())))
        event.Skip();
}

void CArbDocument::OnUpdateCommand(wxUpdateUIEvent& event)
{
    // Left unchanged when UpdateCommand declines the command, and then not used.
    bool enabled = false;
    if (UpdateCommand(ui::CommandOf(event.GetId()), enabled))
        event.Enable(enabled);
    else
        event.Skip();
}

void CArbDocument::Rename()
{
    RenameTarget target = m_commands->GetRenameTarget();
    // A list row is edited in place; a tree item is renamed only when the target names a node.
    if (target.kind == RenameTarget::ListRow && m_listView)
        m_listView->BeginValueEdit(target.row);
    else if (target.kind == RenameTarget::TreeItem && m_treeView && target.node)
        m_treeView->BeginRename(target.node->GetTreeItem());
}

void CArbDocument::DeleteSelected()
{
    // With a list view its own selection is taken; without one, the selection the commands keep.
    std::vector<CDataObject*> nodes =
        m_listView ? m_listView->GetSelectedObjects() : m_commands->GetSelectedListObjects();
    m_commands->DeleteSelected(nodes);
}

void CArbDocument::ApplyFilter()
{
    std::wstring text = m_context->GetFilterBoxText();
    // Only after the filter applies is the box text read again and shown as the filter, trimmed on
    // both sides.
    if (m_frame && m_commands->ApplyFilter(text)) {
        m_frame->LookupCommandText(ids::kCmdApplyFilter, text);
        m_frame->SetFilterText(wxString(text).Trim(true).Trim(false));
    }
}

void CArbDocument::RemoveFilter()
{
    std::wstring filter;
    // The frame's filter text changes only when a filter was removed.
    if (m_commands->RemoveFilter(filter) && m_frame)
        m_frame->SetFilterText(wxString(filter));
}

void CArbDocument::ShowProperties()
{
    CDataObject* node = GetCurrentObject();
    if (!node)
        return;
    // Server nodes take their own path through OpenServerProperties.
    if (node->GetType() == kNodeServer) {
        OpenServerProperties();
        return;
    }
    std::vector<CDataObject*> selection = m_commands->PropertiesSelection();
    // An empty selection is passed as null rather than as an empty list.
    node->ShowProperties(selection.empty() ? nullptr : &selection);
}

void CArbDocument::OpenServerProperties()
{
    CDataObject* node = GetCurrentObject();
    std::vector<CDataObject*> selection = m_commands->PropertiesSelection();
    if (node)
        node->ShowProperties(selection.empty() ? nullptr : &selection);
}

void CArbDocument::OpenSchemaViewer()
{
    CLDAPSchema* schema = GetCurrentSchema();
    // No schema, no viewer.
    if (!schema)
        return;
    // The node keeps the schema; a reload meanwhile must not free it.
    RefPtr<CLDAPSchema> keep(schema);
    // The viewer is owned by the frame's window, or by none when there is no frame.
    CSchemaViewerDlg viewer(schema, m_frame ? &m_frame->GetFrameWindow() : nullptr);
    viewer.DoModal();
}

void CArbDocument::OpenOptions()
{
    // Its result does not matter: the pages saved what they applied.
    std::unique_ptr<CCommonPropertySheet> sheet = CreateOptionsSheet(ui::DialogOwner(), GetAppConfig(), GetHistory());
    // Shown modally; the sheet goes when this method returns.
    sheet->ShowModal();
}

void CArbDocument::OpenUpdateCheck()
{
    CCheckForUpdatesDlg dialog(ui::DialogOwner());
    dialog.DoModal();
}

void CArbDocument::OpenFavorites()
{
    // Only where the command is enabled: an accelerator comes without the
    // menu's check.
    CDataObject* node = GetCurrentObject();
    CServerObject* server = node ? node->GetServerObject() : nullptr;
    // No server above the current node, or a disabled command, opens nothing.
    if (!server || !m_commands->IsEnabled(ids::kCmdFavorites))
        return;
    CFavoritesManagerDlg dialog(*server, ui::DialogOwner());
    dialog.DoModal();
}
