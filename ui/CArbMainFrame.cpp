/*
 * The main window. Create loads the menu bar and the two toolbars from resources, then makes the
 * status bar, the document and a splitter with the tree view on the left and the list view on the
 * right. It docks these and the output bar in the AUI manager and restores the saved layout. Menu
 * and update-UI events pass through TryBefore, which offers them to the filter box, the output
 * list, the active view and the document before the frame's own bound handlers. Status texts are
 * only stored by their setters; UpdateStatusPanes draws them on idle, and only what changed. The
 * layout is saved once, in OnClose while the window still shows, or by the destructor when no
 * close ran.
 */
#include "ui/CArbMainFrame.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "base/ReadableText.h"
#include "shellcore/MainFrameLayout.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "shellcore/CustomizeCommands.h"
#include "shellcore/FrameCommands.h"
#include "shellcore/StatusProgress.h"
#include "shellcore/TextFormat.h"
#include "shellcore/DocumentMenuSource.h"
#include "ui/CArbDocument.h"
#include "ui/CArbListView.h"
#include "ui/CArbStatusBar.h"
#include "ui/CArbTreeView.h"
#include "ui/CCommandComboBox.h"
#include "ui/COutputBar.h"
#include "ui/COutputList.h"
#include "ui/CProgressBar.h"
#include "ui/CToolbarCustomizeDlg.h"
#include "ui/CWaitOperationsDlg.h"
#include "ui/MouseDragWatch.h"
#include "shellcore/CRecentItemsList.h"
#include "shellwidgets/CBCGPopupMenuEx.h"
#include "shellwidgets/CContextMenuManager.h"
#include "shellwidgets/CMenuEditBoxButton.h"
#include "shellwidgets/HelpFunctions.h"
#include "shellwidgets/HtmlHelpProxy.h"
#include "widgets/WhatsThisMode.h"
#include "widgets/FirstShow.h"
#include "widgets/ThemedToolBar.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WhenMapped.h"
#include "widgets/WxCommandIds.h"

namespace {

constexpr uint32_t kMainFrameResource = 138; // the main window's resource id, as help knows it
constexpr unsigned kMenuMain = 138;
constexpr unsigned kMenuToolbars = 150;
constexpr unsigned kToolbarMain = 138;
constexpr unsigned kToolbarSecond = 222;
constexpr unsigned kIconServerPane = 384;
constexpr unsigned kIconSecure = 300;
constexpr unsigned kIconNotSecure = 302;
constexpr unsigned kIconProgram = 138;
constexpr int kSplitterPosition = 220;

const char kPaneMainToolbar[] = "standard";
const char kPaneSecondToolbar[] = "filter";
const char kPaneViews[] = "views";
const char kPaneOutput[] = "output";

// Drops every non-separator item whose command the predicate hides, in this menu and, recursively,
// in its submenus. An item that holds a submenu is kept even when all of its items go.
void RemoveCommandsFrom(wxMenu* menu, bool (*hidden)(uint32_t))
{
    // Counting down from the last position: destroying item i leaves positions 0 to i-1 where they
    // were, so no item is skipped.
    for (size_t i = menu->GetMenuItemCount(); i-- > 0;) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (item->GetSubMenu())
            RemoveCommandsFrom(item->GetSubMenu(), hidden);
        else if (!item->IsSeparator() && hidden(ui::CommandOf(item->GetId())))
            menu->Destroy(item);
    }
}

// Destroys the item at position 0 until none is left, so items with submenus go with their
// submenus.
void ClearMenu(wxMenu* menu)
{
    while (menu->GetMenuItemCount() > 0)
        menu->Destroy(menu->FindItemByPosition(0));
}

// The items of a platform menu appended to a wx menu.
void AppendItems(wxMenu* menu, const platform::PopupMenu& items)
{
    for (const platform::MenuItem& item : items.Items()) {
        if (item.IsSeparator()) {
            menu->AppendSeparator();
            continue;
        }
        // The toolkit reads a single & as the mark of the next letter; doubling it shows the text
        // as it is, so "R&D" becomes "R&&D" and is shown as "R&D".
        wxString text(item.text);
        text.Replace("&", "&&");
        menu->Append(ui::WxId(item.command), text)->Enable(item.IsEnabled());
    }
}

// The items of one menu copied into another.
void CopyItems(wxMenu* from, wxMenu* to)
{
    // Only the id, label, help text and kind of each item are copied; the enabled and checked
    // states are not.
    for (size_t i = 0; i < from->GetMenuItemCount(); ++i) {
        wxMenuItem* item = from->FindItemByPosition(i);
        if (item->IsSeparator())
            to->AppendSeparator();
        else
            to->Append(item->GetId(), item->GetItemLabel(), item->GetHelp(), item->GetKind());
    }
}

// Fills the toolbar-list placeholder's menu (anywhere in menu) from menu 150.
bool FillToolbarList(wxMenu* menu)
{
    // The placeholder can sit in any submenu; owner is the menu that directly holds it, and all of
    // that menu's items are replaced.
    wxMenu* owner = nullptr;
    if (!menu->FindItem(ui::WxId(ids::kCmdToolbarList), &owner) || !owner)
        return false;
    // When the resource does not load, the owner is left empty but true is still returned, because
    // the placeholder was found.
    std::unique_ptr<wxMenu> list(ui::LoadPopupMenuResource(kMenuToolbars));
    ClearMenu(owner);
    if (list)
        CopyItems(list.get(), owner);
    return true;
}

} // namespace

CArbMainFrame::CArbMainFrame() = default;

// Teardown runs in a fixed order: the dialog and the drag watch, the layout, the progress bar, the
// views, the document, then the registrations and the docking manager.
CArbMainFrame::~CArbMainFrame()
{
    // The dialog goes with the frame's other windows, after this.
    if (m_customizeDlg)
        m_customizeDlg->ForgetFrame();
    m_customizeDlg = nullptr;
    m_buttonDrag.reset();
    // Pending means Create finished but OnClose never saved, so the layout is saved here. A failed
    // Create never reaches Pending and saves nothing.
    if (m_layoutToKeep == LayoutToKeep::Pending)
        SaveLayout();
    // The progress bar lives inside the status bar's message pane and goes before that window
    // does.
    m_progress.reset();
    // The views go first: the tree's nodes before the document's root.
    if (m_splitter) {
        // Detached first so that the manager keeps no pane for a deleted window.
        m_aui.DetachPane(m_splitter);
        delete m_splitter;
        m_splitter = nullptr;
    }
    // These are raw pointers into the splitter's children, which were deleted with it.
    m_tree = nullptr;
    m_treeView = nullptr;
    m_list = nullptr;
    m_menuSource.reset();
    if (m_document) {
        // Puts back the port that was installed before this document took its place, before the
        // document itself is released.
        platform::SetDocumentPort(std::move(m_previousDocumentPort));
        m_document.reset();
    }
    // The main-frame slot is cleared only while it still names this frame's receiver, so a
    // registration made by another window is left alone.
    if (platform::GetAppWindow(platform::AppWindow::MainFrame) == m_registration.Id())
        platform::SetAppWindow(platform::AppWindow::MainFrame, platform::kNoReceiver);
    m_registration.Reset();
    // Uninitialised last, after every pane it managed is gone.
    m_aui.UnInit();
}

wxMenuBar* CArbMainFrame::LoadMainMenu()
{
    wxMenuBar* bar = ui::LoadMenuBarResource(kMenuMain);
    if (!bar)
        return nullptr;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        wxMenu* menu = bar->GetMenu(i);
        // Hidden commands are removed first, then the toolbar-list placeholder of each top menu is
        // filled from kMenuToolbars.
        RemoveCommandsFrom(menu, IsHiddenMenuCommand);
        FillToolbarList(menu);
    }
    // The About label comes from the string resource when that string is not empty; otherwise the
    // menu resource's own label stays.
    if (wxMenuItem* about = bar->FindItem(ui::WxId(ids::kCmdAppAbout))) {
        wxString text = ui::ResourceString(ids::kStrAbout);
        if (!text.empty())
            about->SetItemLabel(text);
    }
    return bar;
}

wxAuiToolBar* CArbMainFrame::LoadToolBar(unsigned id)
{
    // The template for id must load first. The object name follows from the id: 222 gives
    // "toolbar222".
    if (!ui::LoadXrc("toolbar", id))
        return nullptr;
    // Made from the template into a toolbar of ours; a template that made
    // nothing leaves it without a window, and it is deleted here.
    auto bar = std::make_unique<ThemedToolBar>();
    // The toolbar is created with this frame as parent; on failure the unique_ptr deletes it.
    if (!wxXmlResource::Get()->LoadObject(bar.get(), this, wxString::Format("toolbar%u", id), "wxAuiToolBar") ||
        !bar->GetHandle())
        return nullptr;
    // From here the frame owns it as a child window.
    return bar.release();
}

// Returns false when either toolbar fails to load, and Create then fails as a whole.
bool CArbMainFrame::CreateToolBars()
{
    m_mainToolBar = LoadToolBar(kToolbarMain);
    if (!m_mainToolBar)
        return false;
    m_mainToolBar->SetName(ui::ResourceString(ids::kStrMainToolbar));
    // A missing second toolbar is a failed window too: a frame without it
    // would have no status bar or output window either.
    m_secondToolBar = LoadToolBar(kToolbarSecond);
    if (!m_secondToolBar)
        return false;
    // The second toolbar gets a fixed window id, so that it can be found by id rather than by
    // pointer.
    m_secondToolBar->SetId(ui::WxId(kSecondToolbarWindowId));
    m_secondToolBar->SetName(ui::ResourceString(ids::kStrSecondToolbar));

    // Each toolbar's button list is read from the loaded bar and kept in m_toolbars with its
    // resource id and pane name. Index 0 is the main toolbar and index 1 the second, as
    // FillToolbar, ShowToolbar and IsToolbarShown take them.
    std::vector<uint32_t> mainButtons, secondButtons;
    NoteToolLooks(*m_mainToolBar, mainButtons);
    NoteToolLooks(*m_secondToolBar, secondButtons);
    m_toolbars = {{kToolbarMain, m_mainToolBar, kPaneMainToolbar, mainButtons},
                  {kToolbarSecond, m_secondToolBar, kPaneSecondToolbar, secondButtons}};
    FillToolbar(0, mainButtons);
    // The second toolbar starts without the hidden commands; only its reset
    // brings them back.
    secondButtons.erase(std::remove_if(secondButtons.begin(), secondButtons.end(), IsHiddenToolbarCommand),
                        secondButtons.end());
    FillToolbar(1, secondButtons);
    // Both bars send drop-down arrow clicks and right clicks to the frame.
    for (wxAuiToolBar* bar : {m_mainToolBar, m_secondToolBar}) {
        bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CArbMainFrame::OnToolDropDown, this);
        bar->Bind(wxEVT_AUITOOLBAR_RIGHT_CLICK, &CArbMainFrame::OnToolBarRightClick, this);
    }
    BindToolbarDrags();
    return true;
}

bool CArbMainFrame::Show(bool show)
{
    // The frame is given its size before the toolkit first shows it, so it does not appear at a
    // passing size.
    if (show)
        AllotSizeBeforeFirstShow(this);
    return wxFrame::Show(show);
}

wxVisualAttributes CArbMainFrame::GetDefaultAttributes() const
{
    // m_theme supplies the attributes and calls the base class through the lambda when it needs
    // them; Create makes it forget them when the colours change.
    return m_theme.Get([this] { return wxFrame::GetDefaultAttributes(); });
}

bool CArbMainFrame::Create()
{
    if (!wxFrame::Create(nullptr, wxID_ANY, ui::ResourceString(ids::kStrCaption), wxDefaultPosition, wxSize(980, 700)))
        return false;
    // Registered as a receiver so that the workers' progress messages reach OnMessage, and named
    // as the main frame so they can be addressed to it.
    m_registration = platform::ReceiverRegistration(*this);
    platform::SetAppWindow(platform::AppWindow::MainFrame, m_registration.Id());
    m_aui.SetManagedWindow(this);
    // A missing icon resource leaves the frame without an icon rather than failing Create.
    wxBitmap icon = ui::LoadBitmapResource("icon", kIconProgram);
    if (icon.IsOk()) {
        wxIcon frameIcon;
        frameIcon.CopyFromBitmap(icon);
        SetIcon(frameIcon);
    }

    wxMenuBar* menu = LoadMainMenu();
    if (!menu)
        return false;
    SetMenuBar(menu);
    if (!CreateToolBars())
        return false;

    // Made after the toolbars; its message pane is where menu help text and the progress bar go.
    m_statusBar = new CArbStatusBar(this);
    SetStatusBar(m_statusBar);
    SetStatusBarPane(CArbStatusBar::kMessage);
    m_statusBar->SetStatusText(ui::ResourceString(ids::kStrReady), CArbStatusBar::kMessage);
    m_statusBar->SetPaneIcon(CArbStatusBar::kServer, ui::LoadBitmapResource("icon", kIconServerPane));
    // Keeps the progress bar fitted to its pane as the status bar is resized; Skip lets the bar
    // lay out its own panes as well.
    m_statusBar->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        if (m_progress)
            m_progress->Layout();
        e.Skip();
    });

    // The document is created before the views, which take a raw pointer to it. The port it
    // replaces is kept so that the destructor can restore it.
    m_document = std::make_shared<CArbDocument>(this);
    m_previousDocumentPort = platform::SetDocumentPort(m_document);
    m_menuSource = std::make_shared<CDocumentMenuSource>(m_document->GetCommands(), m_document->GetHistory());
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3D);
    m_treeView = new CArbTreeView(m_splitter, m_document.get());
    m_tree = m_treeView;
    // Held in a unique_ptr until Create has made it a child of the splitter, so a failure here
    // deletes it.
    auto list = std::make_unique<CArbListView>(m_document.get());
    if (!list->Create(m_splitter))
        return false;
    m_list = list.release(); // the splitter's child now
    const MainFrameLayout layout = LoadMainFrameLayout();
    // The minimum pane size also enters the width that KeepSashWhenSized waits for.
    m_splitter->SetMinimumPaneSize(20);
    // The saved sash position is used when there is one, otherwise kSplitterPosition.
    if (!m_splitter->SplitVertically(m_tree, m_list, layout.splitterPosition.value_or(kSplitterPosition)))
        return false;

    m_outputBar = new COutputBar();
    if (!m_outputBar->Create(this, ui::WxId(ids::kCmdOutputBar)))
        return false;

    // Both toolbars start in row 0 at the top, the main one first; FitSecondToolBar later moves
    // the second one between rows 0 and 1.
    m_aui.AddPane(m_mainToolBar, wxAuiPaneInfo()
                                     .Name(kPaneMainToolbar)
                                     .Caption(ui::ResourceString(ids::kStrMainToolbar))
                                     .ToolbarPane()
                                     .Top()
                                     .Row(0)
                                     .Position(0));
    m_aui.AddPane(m_secondToolBar, wxAuiPaneInfo()
                                       .Name(kPaneSecondToolbar)
                                       .Caption(ui::ResourceString(ids::kStrSecondToolbar))
                                       .ToolbarPane()
                                       .Top()
                                       .Row(0)
                                       .Position(1));
    m_aui.AddPane(m_splitter, wxAuiPaneInfo().Name(kPaneViews).CenterPane());
    // The output bar is docked at the bottom and shown only when the saved layout says so.
    m_aui.AddPane(m_outputBar, wxAuiPaneInfo()
                                   .Name(kPaneOutput)
                                   .Caption(ui::ResourceString(ids::kStrOutput))
                                   .Bottom()
                                   .BestSize(150, 150)
                                   .MinSize(-1, 60)
                                   .CloseButton(true)
                                   .Gripper(true)
                                   .Show(layout.outputBarShown.value_or(false)));
    // Toolbar states are loaded before the manager's first Update, and the saved window state
    // after it.
    LoadToolbarStates();
    m_aui.Update();
    LoadWindowState(kMainFrameSection, false);
    // A new window's sash too: the frame is small for a moment as it is mapped.
    KeepSashWhenSized(layout.splitterPosition.value_or(kSplitterPosition));
    // NoteNormalRect records the window's rectangle on every size or move. m_fitPending turns a
    // burst of size events into a single FitSecondToolBar call, run once the events are handled.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        NoteNormalRect();
        e.Skip();
        if (!m_fitPending) {
            m_fitPending = true;
            CallAfter([this] { FitSecondToolBar(); });
        }
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
        NoteNormalRect();
        e.Skip();
    });

    Bind(wxEVT_CLOSE_WINDOW, &CArbMainFrame::OnClose, this);
    // Left to the toolkit, a new window's keyboard goes to its first control,
    // the toolbar, where the arrows only move it on; a person starts in the
    // tree. Given as the window is first activated: the keyboard is the
    // window's own by then.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive() && !m_focusGivenAtStart) {
            m_focusGivenAtStart = true;
            SetFocus();
        }
    });
    m_theme.ForgetOnColourChange(*this);
    Bind(wxEVT_MENU_OPEN, &CArbMainFrame::OnMenuOpen, this);
    Bind(wxEVT_IDLE, &CArbMainFrame::OnIdleStatus, this);
    // Each bar toggle gets both its command and its update-UI handler, which sets the check mark.
    for (uint32_t id :
         {ids::kCmdOutputBar, ids::kCmdSecondToolbarToggle, ids::kCmdViewToolbar, ids::kCmdViewStatusBar}) {
        Bind(wxEVT_MENU, &CArbMainFrame::OnToggleBar, this, ui::WxId(id));
        Bind(wxEVT_UPDATE_UI, &CArbMainFrame::OnUpdateToggleBar, this, ui::WxId(id));
    }
    Bind(wxEVT_MENU, &CArbMainFrame::OnHideOutput, this, ui::WxId(ids::kCmdHideOutput));
    // Every id from kCmdViewSmallIcon through kCmdViewByName goes to OnViewStyle and
    // OnUpdateViewStyle.
    Bind(wxEVT_MENU, &CArbMainFrame::OnViewStyle, this, ui::WxId(ids::kCmdViewSmallIcon),
         ui::WxId(ids::kCmdViewByName));
    Bind(wxEVT_UPDATE_UI, &CArbMainFrame::OnUpdateViewStyle, this, ui::WxId(ids::kCmdViewSmallIcon),
         ui::WxId(ids::kCmdViewByName));
    for (uint32_t id : {ids::kCmdEditCopy, ids::kCmdEditCut, ids::kCmdEditPaste})
        Bind(wxEVT_MENU, &CArbMainFrame::OnClipboardCommand, this, ui::WxId(id));
    // One range covers the favourites, templates and history commands; OnRangeCommand sorts out
    // which sub-range an id is in and ignores ids that are in none.
    Bind(wxEVT_MENU, &CArbMainFrame::OnRangeCommand, this, static_cast<int>(kFavoriteCommands.first),
         static_cast<int>(kHistoryForwardCommands.last));
    // These commands are taken and do nothing, so they go no further.
    for (uint32_t id : {ids::kCmdNothing, ids::kCmdNoAction32908, ids::kCmdNoAction32909})
        Bind(wxEVT_MENU, &CArbMainFrame::OnNothing, this, ui::WxId(id));
    Bind(wxEVT_MENU, &CArbMainFrame::OnExit, this, ui::WxId(ids::kCmdAppExit));
    Bind(wxEVT_MENU, &CArbMainFrame::OnCustomize, this, ui::WxId(ids::kCmdCustomize));
    Bind(wxEVT_MENU, &CArbMainFrame::OnHelpCommand, this, ui::WxId(ids::kCmdHelpFinder));
    Bind(wxEVT_MENU, &CArbMainFrame::OnHelpCommand, this, ui::WxId(ids::kCmdHelpIndex));
    Bind(wxEVT_MENU, &CArbMainFrame::OnHelpCommand, this, ui::WxId(ids::kCmdHelp));
    Bind(wxEVT_MENU, &CArbMainFrame::OnHelpCommand, this, ui::WxId(ids::kCmdDefaultHelp));
    Bind(wxEVT_MENU, &CArbMainFrame::OnContextHelp, this, ui::WxId(ids::kCmdContextHelp));
    Bind(wxEVT_HELP, &CArbMainFrame::OnHelp, this);
    // The status panes are drawn once now and then on each idle.
    UpdateStatusPanes();
    // The list's initial update, which makes the root node, runs last, when the frame, the
    // document and the status bar are all in place.
    m_list->OnInitialUpdate();
    // From here on the layout is saved at close or destruction.
    m_layoutToKeep = LayoutToKeep::Pending;
    return true;
}

// The splitter takes its size in steps as the frame is laid out, and under a
// window manager again as the frame is mapped, narrower for a moment; the
// toolkit clamps the sash then and keeps it there. The kept position is asked
// again once the frame is mapped and the splitter is wide enough for it,
// unless the person has dragged the sash by then (the toolkit reports its own
// clamps as changes too, but only a drag as changing).
void CArbMainFrame::KeepSashWhenSized(int position)
{
    // Three handlers share one state through the shared_ptr, and it only moves forward. A handler
    // that sees Done does nothing more, though it stays bound.
    enum class Sash { WaitingForMap, WaitingForWidth, Done };
    auto state = std::make_shared<Sash>(Sash::WaitingForMap);
    // Waits until the splitter is wide enough for the sash and the right pane's minimum. With
    // position 220, a 5-pixel sash and the minimum of 20 it needs 245 pixels.
    auto applyIfWide = [this, state, position](int width) {
        if (width < position + m_splitter->GetSashSize() + m_splitter->GetMinimumPaneSize())
            return;
        *state = Sash::Done;
        // Deferred until the size event is handled, so that the splitter's own layout for this
        // size cannot clamp the sash again; it checks the splitter still exists and is split.
        CallAfter([this, position] {
            if (m_splitter && m_splitter->IsSplit())
                m_splitter->SetSashPosition(position);
        });
    };
    // A drag by the person wins: the saved position is no longer applied.
    m_splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [state](wxSplitterEvent& event) {
        *state = Sash::Done;
        event.Skip();
    });
    // Sizes before mapping are ignored; the map callback looks at the width first.
    m_splitter->Bind(wxEVT_SIZE, [state, applyIfWide](wxSizeEvent& event) {
        event.Skip();
        if (*state == Sash::WaitingForWidth)
            applyIfWide(event.GetSize().x);
    });
    // Once mapped, it starts waiting for width and tries the current width at once.
    CallWhenMapped(this, [this, state, applyIfWide] {
        if (*state != Sash::WaitingForMap)
            return;
        *state = Sash::WaitingForWidth;
        applyIfWide(m_splitter->GetSize().x);
    });
}

// The docking layout cuts a toolbar at the window's edge: as docked toolbars
// do, the filter toolbar goes down to a row of its own when it no longer
// fits beside the standard one, and comes back when it does.
void CArbMainFrame::FitSecondToolBar()
{
    // Cleared first, so that the next size event schedules a new fit.
    m_fitPending = false;
    wxAuiPaneInfo& second = m_aui.GetPane(kPaneSecondToolbar);
    wxAuiPaneInfo& main = m_aui.GetPane(kPaneMainToolbar);
    // Acts only when both toolbars are docked at the top and the second one is shown; a floating
    // or hidden toolbar is left where it is.
    if (!second.IsOk() || !main.IsOk() || !second.IsShown() || !second.IsDocked() || !main.IsDocked() ||
        second.dock_direction != wxAUI_DOCK_TOP || main.dock_direction != wxAUI_DOCK_TOP)
        return;
    // The main toolbar's width counts only when it is shown in row 0. For example, main 300 and
    // second 400 need 700: in a 650-wide client the second goes to row 1, and at 800 it comes back
    // to row 0.
    const bool mainInRow = main.IsShown() && main.dock_row == 0;
    const int needed = (mainInRow ? main.best_size.x : 0) + second.best_size.x;
    const int row = mainInRow && needed > GetClientSize().x ? 1 : 0;
    if (second.dock_row == row)
        return;
    // In row 1 it is alone at position 0; back in row 0 it goes at position 1, after the main
    // toolbar.
    second.Row(row).Position(row == 0 ? 1 : 0);
    m_aui.Update();
}

void CArbMainFrame::SaveLayout()
{
    SaveWindowState(kMainFrameSection, false);
    MainFrameLayout layout;
    // An unsplit splitter saves no position, so the next start falls back to kSplitterPosition.
    if (m_splitter && m_splitter->IsSplit())
        layout.splitterPosition = m_splitter->GetSashPosition();
    layout.outputBarShown = IsPaneShown(kPaneOutput);
    SaveMainFrameLayout(layout);
    SaveToolbarStates();
}

void CArbMainFrame::OnHelpCommand(wxCommandEvent& event)
{
    switch (ui::CommandOf(event.GetId())) {
    // Help Topics and Index open fixed contexts; any other bound help command shows the main
    // window's page.
    case ids::kCmdHelpFinder: ShowHelpContext(this, help::kContextTopics); break;
    case ids::kCmdHelpIndex: ShowHelpContext(this, help::kContextIndex); break;
    default: // the framework's help: the main window's page
        ShowHelpForId(this, kMainFrameResource, help::kWindowContexts, help::kWindowContextsSize);
        break;
    }
}

void CArbMainFrame::OnContextHelp(wxCommandEvent&)
{
    // A second request while what's-this mode runs is ignored.
    if (help::WhatsThisRuns())
        return;
    // RunWhatsThis returns only when the mode has ended, so the flag is set around the call. The
    // help event from a click in the mode finds it set and reads the click's position.
    m_helpMode = true;
    help::RunWhatsThis(this);
    // Ended without a click (Escape): the next help request is not one.
    m_helpMode = false;
}

void CArbMainFrame::OnHelp(wxHelpEvent& event)
{
    // Outside what's-this mode, F1 shows the main window's page.
    if (!m_helpMode) {
        ShowHelpForId(this, kMainFrameResource, help::kWindowContexts, help::kWindowContextsSize);
        return;
    }
    m_helpMode = false;
    const wxPoint point = event.GetPosition();
    auto within = [&point](const wxWindow* w) {
        return w && w->IsShownOnScreen() && w->GetScreenRect().Contains(point);
    };
    // The part is the first of tree, list, output bar and status bar whose on-screen rectangle
    // holds the point; a hidden window is passed over.
    help::ClickedPart part = help::ClickedPart::Other;
    if (within(m_tree))
        part = help::ClickedPart::Tree;
    else if (within(GetListCtrl()))
        part = help::ClickedPart::List;
    else if (within(m_outputBar))
        part = help::ClickedPart::OutputBar;
    else if (within(m_statusBar))
        part = help::ClickedPart::StatusBar;
    // A toolbar's button answers for its command, the rest for the window.
    uint32_t id = kMainFrameResource;
    // A click on a toolbar button with a positive id asks help for that button's command instead
    // of the window's id.
    for (wxAuiToolBar* bar : {m_mainToolBar, m_secondToolBar})
        if (within(bar))
            if (wxAuiToolBarItem* tool =
                    bar->FindToolByPosition(bar->ScreenToClient(point).x, bar->ScreenToClient(point).y))
                if (tool->GetId() > 0)
                    id = ui::CommandOf(tool->GetId());
    HelpRequest request;
    request.controlId = static_cast<int>(id);
    request.window = this;
    request.point = point;
    // The popup's file and topic are chosen from the id and the part clicked.
    const help::PopupChoice popup = help::ChooseMainWindowPopup(id, part);
    ShowPopupHelp(request, popup.file, help::kCommandPopupTopics, help::kCommandPopupTopicsSize, popup.topic,
                  help::kDisplayTextPopup);
}

wxListCtrl* CArbMainFrame::GetListCtrl() const
{
    return m_list;
}

wxWindow* CArbMainFrame::GetActiveView() const
{
    // The tree when it was the last to have the focus, otherwise the list's window; null before
    // the document exists.
    if (!m_document)
        return nullptr;
    if (m_document->IsTreeLastFocused())
        return m_treeView;
    IDocumentListView* list = m_document->GetListView();
    return list ? list->GetListWindow() : nullptr;
}

void CArbMainFrame::SetFocus()
{
    wxWindow* view = GetActiveView();
    // A view that is not on screen cannot take the focus, so the frame takes it instead.
    if (view && view->IsShownOnScreen())
        view->SetFocus();
    else
        wxFrame::SetFocus();
}

bool CArbMainFrame::TryBefore(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Only command and update-UI events are routed here; all others go the toolkit's way at once.
    if (type != wxEVT_MENU && type != wxEVT_UPDATE_UI)
        return wxFrame::TryBefore(event);
    // The filter box takes the clipboard accelerators while it has the focus.
    const uint32_t command = ui::CommandOf(event.GetId());
    // A command, from a toolbar too, comes before the edit a click on a
    // selected row would start.
    if (type == wxEVT_MENU && m_list)
        m_list->CancelPendingEdit();
    if (command == ids::kCmdEditCopy || command == ids::kCmdEditCut || command == ids::kCmdEditPaste) {
        wxWindow* focus = wxWindow::FindFocus();
        // With the focus in the filter box, the event goes the frame's way and reaches
        // OnClipboardCommand, which acts on the box's text; the views never see it.
        if (m_filterCombo && focus && (focus == m_filterCombo || focus->GetParent() == m_filterCombo))
            return wxFrame::TryBefore(event);
        // The output window copies its own lines while it has the focus.
        COutputList* output = GetOutputList();
        // The output list handles copy itself only while it has the focus; if it does not handle
        // the event, routing goes on.
        if (output && focus == output && output->GetEventHandler()->ProcessEventLocally(event))
            return true;
    }
    // The menu bar's filter item is where the filter is typed: the box.
    if (type == wxEVT_MENU && command == ids::kCmdApplyFilter && m_filterCombo) {
        auto* menu = dynamic_cast<wxMenu*>(event.GetEventObject());
        // Only an item of the menu bar moves the focus to the filter box and selects its text; the
        // same command from elsewhere is routed on.
        if (menu && menu->GetMenuBar()) {
            m_filterCombo->SetFocus();
            m_filterCombo->SelectAll();
            return true;
        }
    }
    // The active view is asked first, then the document, then the frame's own handlers.
    if (wxWindow* view = GetActiveView())
        if (view->GetEventHandler()->ProcessEventLocally(event))
            return true;
    if (m_document && m_document->ProcessEventLocally(event))
        return true;
    return wxFrame::TryBefore(event);
}

void CArbMainFrame::StoreCommandText(uint32_t command, const wxString& text)
{
    // Text typed in a menu's edit box (see PrepareContextMenu) is kept per command and read back
    // by LookupCommandText.
    m_commandTexts.Store(command, text.ToStdWstring());
}

bool CArbMainFrame::LookupCommandText(uint32_t command, std::wstring& text) const
{
    return m_commandTexts.Lookup(command, text);
}

void CArbMainFrame::SetFilterText(const wxString& text)
{
    // Does nothing until the second toolbar and its filter box exist.
    if (m_secondToolBar && m_filterCombo)
        m_filterCombo->SetFilterText(text);
}

void CArbMainFrame::ShowPane(const char* name, bool show)
{
    wxAuiPaneInfo& pane = m_aui.GetPane(name);
    // An unknown pane name is ignored.
    if (!pane.IsOk())
        return;
    pane.Show(show);
    m_aui.Update();
}

bool CArbMainFrame::IsPaneShown(const char* name) const
{
    // GetPane is not const, so the manager is cast; nothing is changed here.
    const wxAuiPaneInfo& pane = const_cast<wxAuiManager&>(m_aui).GetPane(name);
    return pane.IsOk() && pane.IsShown();
}

void CArbMainFrame::ShowOutputBar()
{
    ShowPane(kPaneOutput, true);
}

COutputList* CArbMainFrame::GetOutputList() const
{
    return m_outputBar ? m_outputBar->GetList() : nullptr;
}

void CArbMainFrame::SetPaneText1(const wxString& text)
{
    // The pane setters only store the values; UpdateStatusPanes draws them on the next idle.
    m_paneText1 = text;
}

void CArbMainFrame::SetPaneText2(const wxString& text)
{
    m_paneText2 = text;
}

void CArbMainFrame::SetPaneValue(int value)
{
    m_paneValue = value;
}

void CArbMainFrame::SetMessageText(const wxString& text)
{
    // While a progress bar covers the message pane the text is dropped; it is made readable before
    // it is shown.
    if (m_statusBar && !m_progress)
        m_statusBar->SetStatusText(ReadableText(text.ToStdWstring()), CArbStatusBar::kMessage);
}

void CArbMainFrame::ShowNothingSelected()
{
    SetTitle(ui::ResourceString(ids::kStrCaption));
    SetMessageText(ui::ResourceString(ids::kStrReady));
    SetPaneText1(wxString());
    SetPaneText2(wxString());
    SetPaneValue(0);
    SetFilterText(wxString());
    // Drawn at once rather than waiting for idle.
    UpdateStatusPanes();
}

void CArbMainFrame::UpdateStatusPanes()
{
    if (!m_statusBar)
        return;
    // The server pane is also redrawn on every call while its text is empty.
    if (m_shownText1 != m_paneText1 || m_shownText1.empty()) {
        m_statusBar->SetPaneTextWithIcon(CArbStatusBar::kServer, m_paneText1);
        m_shownText1 = m_paneText1;
    }
    if (m_shownText2 != m_paneText2) {
        m_statusBar->SetStatusText(m_paneText2, CArbStatusBar::kSchema);
        m_shownText2 = m_paneText2;
    }
    // Any nonzero value counts as secure: 5 and 1 both give 1 and the secure icon, so the icon is
    // reloaded only when it actually changes.
    int value = m_paneValue != 0 ? 1 : 0;
    if (value != m_shownValue) {
        m_statusBar->SetPaneIcon(CArbStatusBar::kSecure,
                                 ui::LoadBitmapResource("icon", value ? kIconSecure : kIconNotSecure));
        m_shownValue = value;
    }
}

void CArbMainFrame::OnIdleStatus(wxIdleEvent& event)
{
    UpdateStatusPanes();
    // The document's idle work runs after the panes are drawn; Skip lets other idle handlers run
    // too.
    if (m_document)
        m_document->OnIdle();
    event.Skip();
}

// False means the menu is not to be shown. The first item is a placeholder that tells which list
// fills the menu; a menu whose first item is no placeholder is left as it is.
bool CArbMainFrame::PreparePopupMenu(wxMenu* menu)
{
    if (!menu)
        return false;
    // The toolbar-list menu needs no other filling.
    if (FillToolbarList(menu))
        return true;
    if (menu->GetMenuItemCount() == 0)
        return true;
    bool result = true;
    uint32_t first = ui::CommandOf(menu->FindItemByPosition(0)->GetId());
    platform::PopupMenu items;
    if (first == ids::kCmdFavoritesPlaceholder) {
        ClearMenu(menu);
        std::vector<std::wstring> texts;
        CFrameMenuSource::Availability a =
            m_menuSource ? m_menuSource->GetFavorites(texts) : CFrameMenuSource::Availability::NoNode;
        // NoList refuses the menu. A List with no entries shows one disabled "no favourites" item.
        // NoNode leaves the menu empty, and callers skip empty menus.
        if (a == CFrameMenuSource::Availability::NoList) {
            result = false;
        } else if (a == CFrameMenuSource::Availability::List) {
            if (texts.empty())
                menu->Append(ids::kStrNoFavorites, ui::ResourceString(ids::kStrNoFavorites))->Enable(false);
            FillRangeMenu(items, kFavoriteCommands, texts);
            AppendItems(menu, items);
        }
    } else if (first == ids::kCmdTemplatesPlaceholder) {
        ClearMenu(menu);
        std::vector<std::wstring> server, global;
        if (m_menuSource)
            m_menuSource->GetTemplates(server, global);
        // Server templates come first, then global ones, in the order OnRangeCommand expects when
        // it maps an item back to its list.
        server.insert(server.end(), global.begin(), global.end());
        if (server.empty())
            menu->Append(ids::kStrNoTemplates, ui::ResourceString(ids::kStrNoTemplates))->Enable(false);
        FillRangeMenu(items, kTemplateCommands, server);
        AppendItems(menu, items);
    } else if (first == ids::kCmdBackPlaceholder || first == ids::kCmdForwardPlaceholder) {
        bool back = first == ids::kCmdBackPlaceholder;
        ClearMenu(menu);
        std::vector<std::wstring> texts =
            m_menuSource ? m_menuSource->GetHistoryTexts(back) : std::vector<std::wstring>();
        // An empty history refuses the menu, so no empty Back or Forward menu is shown.
        if (texts.empty())
            return false;
        FillRangeMenu(items, back ? kHistoryBackCommands : kHistoryForwardCommands, texts);
        AppendItems(menu, items);
    }
    return result;
}

void CArbMainFrame::PrepareContextMenu(CBCGPopupMenuEx& menu)
{
    // Replaces the filter entry of a context menu with an edit box seeded with the entry's text;
    // the text typed there is stored through StoreCommandText, with recent entries kept under
    // RecentFiltersKey.
    const PopupMenuEntry* filter = menu.FindCommand(ui::WxId(ids::kCmdApplyFilter));
    // While the toolbars are customised the item stays a plain one.
    if (!filter || IsCustomizing())
        return;
    auto box = std::make_unique<CMenuEditBoxButton>(
        ids::kCmdApplyFilter, ui::ResourceString(ids::kStrFilterItem).ToStdWstring(), filter->text,
        [this](uint32_t command, const std::wstring& text) { StoreCommandText(command, wxString(text)); }, 0);
    box->SetRecentItemsKey(RecentFiltersKey());
    menu.ReplaceWithEditBox(std::move(box));
}

void CArbMainFrame::OnToolDropDown(wxAuiToolBarEvent& event)
{
    auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
    // A click on a button rather than on its arrow is skipped, so the button's own command runs.
    if (!bar || !event.IsDropDownClicked()) {
        event.Skip();
        return;
    }
    const uint32_t command = ui::CommandOf(event.GetToolId());
    // The toolbar list and the favourites are not offered while the
    // toolbars are being customised.
    if (IsCustomizing() && command == ids::kCmdFavorites)
        return;
    // A button with no menu (id 0), a menu refused by PreparePopupMenu or an empty menu shows
    // nothing.
    const unsigned menuId = MenuOfMenuButton(command);
    std::unique_ptr<wxMenu> menu(menuId ? ui::LoadPopupMenuResource(menuId) : nullptr);
    if (!menu || !PreparePopupMenu(menu.get()) || menu->GetMenuItemCount() == 0)
        return;
    // The button stays pressed while its menu is shown; PopupMenu returns only once the menu
    // closes.
    bar->SetToolSticky(event.GetToolId(), true);
    wxRect r = bar->GetToolRect(event.GetToolId());
    bar->PopupMenu(menu.get(), r.GetBottomLeft());
    bar->SetToolSticky(event.GetToolId(), false);
}

void CArbMainFrame::OnToolBarRightClick(wxAuiToolBarEvent&)
{
    if (IsCustomizing())
        return;
    // A right click on either toolbar shows the toolbars menu at the mouse, except while the
    // toolbars are customised.
    std::unique_ptr<wxMenu> menu = ui::GetContextMenuManager().LoadMenu(kMenuToolbars);
    if (!menu)
        return;
    PopupMenu(menu.get(), ScreenToClient(wxGetMousePosition()));
}

void CArbMainFrame::OnMenuOpen(wxMenuEvent& event)
{
    // A menu comes before the edit a click on a selected row would start.
    if (m_list)
        m_list->CancelPendingEdit();
    // Each opening menu gets its toolbar list filled and its check marks set item by item.
    if (wxMenu* menu = event.GetMenu()) {
        FillToolbarList(menu);
        UpdateCheckMarks(menu);
        // The toolbar list is refused while the toolbars are customised.
        for (wxMenuItem* item : menu->GetMenuItems())
            if (wxMenu* sub = item->GetSubMenu(); sub && sub->FindItem(ui::WxId(ids::kCmdCustomize)))
                item->Enable(!IsCustomizing());
    }
    // Skipped so that the toolkit still does its own handling of the opening.
    event.Skip();
}

// The toolkit's own update sets a check mark by command id on the first item
// of that id, so of View > Output and the Output of View > Toolbars only one
// followed the bar, and the other turned over at each click. Each item of the
// menu opening gets its own.
void CArbMainFrame::UpdateCheckMarks(wxMenu* menu)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (!item->IsCheckable() || item->IsRadio())
            continue;
        // An update-UI event is sent for each item through the frame's handlers, and the item is
        // checked only when a handler set a check state.
        wxUpdateUIEvent update(item->GetId());
        update.SetEventObject(menu);
        if (ProcessWindowEvent(update) && update.GetSetChecked())
            item->Check(update.GetChecked());
    }
}

void CArbMainFrame::OnToggleBar(wxCommandEvent& event)
{
    switch (ui::CommandOf(event.GetId())) {
    case ids::kCmdOutputBar: ShowPane(kPaneOutput, !IsPaneShown(kPaneOutput)); break;
    case ids::kCmdSecondToolbarToggle: ShowToolbar(1, !IsToolbarShown(1)); break;
    case ids::kCmdViewToolbar: ShowToolbar(0, !IsToolbarShown(0)); break;
    case ids::kCmdViewStatusBar:
        if (m_statusBar) {
            // The status bar's show state is toggled and a size event sent, so the client area is
            // laid out again around it.
            m_statusBar->Show(!m_statusBar->IsShown());
            SendSizeEvent();
        }
        break;
    }
}

void CArbMainFrame::OnUpdateToggleBar(wxUpdateUIEvent& event)
{
    switch (ui::CommandOf(event.GetId())) {
    case ids::kCmdOutputBar: event.Check(IsPaneShown(kPaneOutput)); break;
    case ids::kCmdSecondToolbarToggle: event.Check(IsPaneShown(kPaneSecondToolbar)); break;
    case ids::kCmdViewToolbar: event.Check(IsPaneShown(kPaneMainToolbar)); break;
    case ids::kCmdViewStatusBar: event.Check(m_statusBar && m_statusBar->IsShown()); break;
    }
}

void CArbMainFrame::OnHideOutput(wxCommandEvent&)
{
    ShowPane(kPaneOutput, false);
    // Closing the output pane gives the focus back to the active view.
    SetFocus();
}

namespace {
// The list control style that each view command selects; any other id maps to 0, which matches no
// list style, so its item is left unchecked.
long StyleOfCommand(uint32_t id)
{
    switch (id) {
    case ids::kCmdViewSmallIcon: return wxLC_SMALL_ICON;
    case ids::kCmdViewLargeIcon: return wxLC_ICON;
    case ids::kCmdViewList: return wxLC_LIST;
    case ids::kCmdViewDetails: return wxLC_REPORT;
    default: return 0;
    }
}
// The list view's style bits (0 icons, 1 report, 2 small icons, 3 list).
uint32_t StyleBitsOfCommand(uint32_t id)
{
    switch (id) {
    case ids::kCmdViewSmallIcon: return 2;
    case ids::kCmdViewLargeIcon: return 0;
    case ids::kCmdViewList: return 3;
    default: return 1;
    }
}
} // namespace

void CArbMainFrame::OnViewStyle(wxCommandEvent& event)
{
    if (!m_list)
        return;
    uint32_t id = ui::CommandOf(event.GetId());
    // View By Name does nothing here; it is bound only so that its item is enabled.
    if (id == ids::kCmdViewByName)
        return;
    // A running value edit ends, keeping its text, before the style changes under it.
    m_list->EndValueEdit(false);
    if (id == ids::kCmdViewLineUp) {
        // Line Up snaps the icons to the grid and leaves the style as it is.
        m_list->Arrange(wxLIST_ALIGN_SNAP_TO_GRID);
        return;
    }
    m_list->SetViewStyle(StyleBitsOfCommand(id));
}

void CArbMainFrame::OnUpdateViewStyle(wxUpdateUIEvent& event)
{
    if (!m_list) {
        event.Enable(false);
        return;
    }
    uint32_t id = ui::CommandOf(event.GetId());
    long style = m_list->GetWindowStyleFlag() & wxLC_MASK_TYPE;
    if (id == ids::kCmdViewLineUp) {
        // Line Up is enabled only in the two icon styles.
        event.Enable(style == wxLC_ICON || style == wxLC_SMALL_ICON);
        return;
    }
    event.Enable(true);
    if (id != ids::kCmdViewByName)
        event.Check(style == StyleOfCommand(id));
}

void CArbMainFrame::OnClipboardCommand(wxCommandEvent& event)
{
    // While the filter box has the focus the accelerators act on its text.
    wxWindow* focus = wxWindow::FindFocus();
    // TryBefore lets these commands through to here only while the filter box or one of its
    // children has the focus; otherwise Skip passes the event on.
    if (m_filterCombo && focus && (focus == m_filterCombo || focus->GetParent() == m_filterCombo)) {
        switch (ui::CommandOf(event.GetId())) {
        case ids::kCmdEditCopy: m_filterCombo->Copy(); break;
        case ids::kCmdEditCut: m_filterCombo->Cut(); break;
        case ids::kCmdEditPaste: m_filterCombo->Paste(); break;
        }
        return;
    }
    event.Skip();
}

void CArbMainFrame::OnRangeCommand(wxCommandEvent& event)
{
    uint32_t id = ui::CommandOf(event.GetId());
    if (!m_menuSource)
        return;
    // Each range turns the id into a position within its own list: favourites open, history moves
    // that many steps back or forward.
    if (kFavoriteCommands.Contains(id)) {
        m_menuSource->OpenFavorite(kFavoriteCommands.IndexOf(id));
    } else if (kTemplateCommands.Contains(id)) {
        // The template menu listed the server templates and then the global ones, so both counts
        // are passed for ChooseTemplate to find which list, and which entry of it, the id points
        // at.
        std::vector<std::wstring> server, global;
        m_menuSource->GetTemplates(server, global);
        TemplateChoice choice = ChooseTemplate(id, server.size(), global.size());
        if (choice.found)
            m_menuSource->CreateFromTemplate(choice.global, choice.index);
    } else if (kHistoryBackCommands.Contains(id)) {
        m_menuSource->MoveInHistory(true, kHistoryBackCommands.IndexOf(id));
    } else if (kHistoryForwardCommands.Contains(id)) {
        m_menuSource->MoveInHistory(false, kHistoryForwardCommands.IndexOf(id));
    }
}

void CArbMainFrame::OnNothing(wxCommandEvent&) {}

void CArbMainFrame::OnExit(wxCommandEvent&)
{
    Close();
}

void CArbMainFrame::OnMessage(platform::MessageId id, uintptr_t wParam, intptr_t lParam,
                              std::unique_ptr<platform::MessagePayload>)
{
    switch (id) {
    case platform::WM_PROGRESS_START:
        // A start while a bar is shown is ignored.
        if (!m_progress && m_statusBar) {
            auto bar = std::make_unique<CProgressBar>();
            if (bar->Create(ui::ResourceString(ids::kStrProgressStart), static_cast<int>(wParam), ProgressRange(lParam),
                            false, CArbStatusBar::kMessage, m_statusBar))
                m_progress = std::move(bar);
        }
        break;
    case platform::WM_PROGRESS_STEP:
        // Each step shows the percentage made from wParam and lParam, then steps the bar; steps
        // without a bar are ignored.
        if (m_progress) {
            m_progress->SetText(FormatText(ui::ResourceString(ids::kStrProgressStep).ToStdWstring(),
                                           {ProgressPercent(static_cast<int64_t>(wParam), lParam)}));
            m_progress->StepIt();
        }
        break;
    // Ending frees the message pane for texts again.
    case platform::WM_PROGRESS_END: m_progress.reset(); break;
    default: break;
    }
}

void CArbMainFrame::OnClose(wxCloseEvent& event)
{
    // With workers still running the person is asked to wait. Cancel stops the close only when it
    // can be vetoed; otherwise the close goes on.
    if (GetRunningThreadCount() > 0) {
        CWaitOperationsDlg wait(this);
        if (wait.ShowModal() == wxID_CANCEL && event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    // Kept while the window still shows: hidden as it is destroyed, its
    // frame is no longer on the display, and the toolkit's own rectangle
    // may lack the frame's borders.
    if (m_layoutToKeep == LayoutToKeep::Pending) {
        SaveLayout();
        // Kept stops the destructor from saving the layout a second time.
        m_layoutToKeep = LayoutToKeep::Kept;
    }
    m_progress.reset();
    // Destroy is deferred by the toolkit; the destructor does the rest of the teardown.
    Destroy();
}

CArbMainFrame* CreateMainFrame()
{
    // The UI resources are set up before the frame loads any menu, toolbar or string.
    ui::InitUiResources();
    auto* frame = new CArbMainFrame();
    if (!frame->Create()) {
        // A frame whose Create failed is destroyed, and null is returned.
        frame->Destroy();
        return nullptr;
    }
    return frame;
}
