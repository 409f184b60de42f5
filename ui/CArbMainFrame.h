#pragma once
// The main window: menu bar, the standard and the filter toolbar with their
// drop-down buttons, the status panes, the splitter that holds the tree and
// the list, and the docking output window, all laid out by wxAUI. It shows
// the progress of long insertions in the status bar (WM_PROGRESS_START,
// _STEP, _END from the nodes) and, when closed while workers run, waits
// for them. Its place, the splitter's position and whether the output
// window is shown are kept when it goes and come back in the next one
// (shellcore/MainFrameLayout.h); a kept place on no screen is not used.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/treectrl.h>

#include "platform/Dispatcher.h"
#include "platform/ShellPorts.h"
#include "shellcore/CommandTextMap.h"
#include "shellcore/CustomizeCommands.h"
#include "shellcore/FrameMenuSource.h"
#include "ui/ShellFrame.h"
#include "ui/ToolbarCustomizing.h"
#include "widgets/CResizableState.h"
#include "widgets/ThemeAttributes.h"

class CArbDocument;
class CArbListView;
class CArbStatusBar;
class CArbTreeView;
class CBCGPopupMenuEx;
class CCommandComboBox;
class COutputBar;
class COutputList;
class CProgressBar;
class CToolbarCustomizeDlg;
class MouseDragWatch;

class CArbMainFrame : public wxFrame,
                      public ShellFrame,
                      public ToolbarCustomizing,
                      public platform::MessageReceiver,
                      private CResizableState {
public:
    CArbMainFrame();
    ~CArbMainFrame() override;

    // Makes the window and its bars. False when a bar, the splitter or a
    // view cannot be made; the caller then destroys the window.
    bool Create();
    // Shown the first time with its own size allotted (widgets/FirstShow.h).
    bool Show(bool show = true) override;

    // Menu 138 without the hidden commands, About named by string 102, the
    // toolbar list in place of its placeholder. The caller owns it.
    static wxMenuBar* LoadMainMenu();

    wxFrame& GetFrameWindow() override { return *this; }
    void StoreCommandText(uint32_t command, const wxString& text) override;
    bool LookupCommandText(uint32_t command, std::wstring& text) const override;
    void SetFilterText(const wxString& text) override;
    CCommandComboBox* GetFilterCombo() const { return m_filterCombo; }

    void ShowOutputBar();
    void ShowPane(const char* name, bool show);
    bool IsPaneShown(const char* name) const;
    COutputList* GetOutputList() const;

    wxTreeCtrlBase* GetTreeCtrl() const { return m_tree; }
    CArbTreeView* GetTreeView() const { return m_treeView; }
    CArbDocument* GetDocument() const { return m_document.get(); }
    // The view that takes commands first: the one that had the focus last.
    wxWindow* GetActiveView() const;
    // The keyboard given to the frame goes on to its active view.
    void SetFocus() override;
    wxListCtrl* GetListCtrl() const;
    // The view in the splitter's right pane.
    CArbListView* GetListView() const { return m_list; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    wxAuiToolBar* GetMainToolBar() const { return m_mainToolBar; }
    wxAuiToolBar* GetSecondToolBar() const { return m_secondToolBar; }
    CArbStatusBar* GetArbStatusBar() const { return m_statusBar; }
    CProgressBar* GetProgressBar() const { return m_progress.get(); }
    wxAuiManager& GetAuiManager() { return m_aui; }

    // The toolbars as a person customises them (ui/CArbMainFrameToolbars.cpp),
    // by their place in the docking layout: 0 the standard one, 1 the filter
    // one. What they hold and whether they show is kept in the settings
    // store at each change (shellcore/ToolbarState.h).
    size_t GetToolbarCount() const override { return m_toolbars.size(); }
    wxAuiToolBar* GetToolbar(size_t bar) const { return m_toolbars[bar].bar; }
    wxString GetToolbarTitle(size_t bar) const override;
    // The buttons' commands in order, 0 for a separator.
    std::vector<uint32_t> GetToolbarButtons(size_t bar) const;
    bool IsToolbarShown(size_t bar) const override;
    void ShowToolbar(size_t bar, bool show) override;
    // The toolbar's buttons from its resource alone, menu buttons and the
    // filter box among them.
    void ResetToolbar(size_t bar) override;
    // The command put on the toolbar before the button at index (at the end
    // past the last); a command already on a toolbar moves there.
    void PlaceToolbarCommand(size_t bar, size_t index, uint32_t command) override;
    void MoveToolbarButton(size_t fromBar, size_t fromIndex, size_t toBar, size_t toIndex);
    void RemoveToolbarButton(size_t bar, size_t index);
    // Where a button dropped at that point of the screen goes; false when
    // the point is on no toolbar shown.
    bool ToolbarDropPlace(const wxPoint& screen, size_t& bar, size_t& index) const override;
    // The commands offered, by category, the current node's own under Edit.
    std::vector<CommandCategory> GetCustomizeCategories() const override;
    // The command's image on a toolbar; invalid when it has only its text.
    wxBitmap GetCommandImage(uint32_t command) const override;
    // While the customisation dialog is open.
    bool IsCustomizing() const { return m_customizeDlg != nullptr; }
    CToolbarCustomizeDlg* GetCustomizeDialog() const { return m_customizeDlg; }
    // Called by the dialog as it goes.
    void CustomizeDialogGone() override { m_customizeDlg = nullptr; }

    void SetPaneText1(const wxString& text) override;
    void SetPaneText2(const wxString& text) override;
    void SetPaneValue(int value) override;
    void SetMessageText(const wxString& text) override;
    void ShowNothingSelected() override;

    // The drop-down lists' contents and actions; none: the lists are empty.
    void SetMenuSource(std::shared_ptr<CFrameMenuSource> source) { m_menuSource = std::move(source); }
    // Runs the list rules on a popup about to open (favourites, entry
    // templates, history, the toolbar list). False: it is not shown.
    bool PreparePopupMenu(wxMenu* menu);
    void PrepareContextMenu(CBCGPopupMenuEx& menu) override;

    void OnMessage(platform::MessageId id, uintptr_t wParam, intptr_t lParam,
                   std::unique_ptr<platform::MessagePayload> payload) override;

    wxVisualAttributes GetDefaultAttributes() const override;

protected:
    // Commands go to the active view, the document, then the frame (and the
    // application after it).
    bool TryBefore(wxEvent& event) override;

private:
    wxWindow* GetLayoutWindow() override { return this; }
    void SaveLayout();
    void KeepSashWhenSized(int position);
    void FitSecondToolBar();
    bool CreateToolBars();
    wxAuiToolBar* LoadToolBar(unsigned id);
    // Toolbars (ui/CArbMainFrameToolbars.cpp).
    struct ToolLook {
        wxBitmapBundle bitmap;
        wxString label;
        wxString help;
    };
    const ToolLook& LookOf(uint32_t command) const;
    bool IsPlaceableCommand(uint32_t command) const;
    void NoteToolLooks(wxAuiToolBar& bar, std::vector<uint32_t>& buttons);
    void FillToolbar(size_t bar, const std::vector<uint32_t>& buttons);
    void LoadToolbarStates();
    void SaveToolbarStates() const;
    void BindToolbarDrags();
    void OnToolbarLeftDown(wxMouseEvent& event);
    void OnCustomize(wxCommandEvent& event);
    void UpdateStatusPanes();

    void OnClose(wxCloseEvent& event);
    void OnToolDropDown(wxAuiToolBarEvent& event);
    void OnToolBarRightClick(wxAuiToolBarEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void UpdateCheckMarks(wxMenu* menu);
    void OnToggleBar(wxCommandEvent& event);
    void OnUpdateToggleBar(wxUpdateUIEvent& event);
    void OnHideOutput(wxCommandEvent& event);
    void OnViewStyle(wxCommandEvent& event);
    void OnUpdateViewStyle(wxUpdateUIEvent& event);
    void OnClipboardCommand(wxCommandEvent& event);
    void OnRangeCommand(wxCommandEvent& event);
    void OnNothing(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnIdleStatus(wxIdleEvent& event);
    void OnHelpCommand(wxCommandEvent& event);
    void OnContextHelp(wxCommandEvent& event);
    // A click of "What's This?" gives the popup of the part clicked; any
    // other help request opens the main window's page.
    void OnHelp(wxHelpEvent& event);

    wxAuiManager m_aui;
    ThemeAttributes m_theme;
    bool m_focusGivenAtStart = false;
    wxSplitterWindow* m_splitter = nullptr;
    std::shared_ptr<CArbDocument> m_document;
    std::shared_ptr<platform::DocumentPort> m_previousDocumentPort;
    CArbTreeView* m_treeView = nullptr;
    wxTreeCtrlBase* m_tree = nullptr;
    CArbListView* m_list = nullptr;
    wxAuiToolBar* m_mainToolBar = nullptr;
    wxAuiToolBar* m_secondToolBar = nullptr;
    CCommandComboBox* m_filterCombo = nullptr;
    CArbStatusBar* m_statusBar = nullptr;
    COutputBar* m_outputBar = nullptr;
    struct ToolbarSlot {
        unsigned resource;
        wxAuiToolBar* bar;
        const char* pane;
        std::vector<uint32_t> resourceButtons;
    };
    std::vector<ToolbarSlot> m_toolbars;
    mutable std::map<uint32_t, ToolLook> m_toolLooks;
    CToolbarCustomizeDlg* m_customizeDlg = nullptr;
    std::unique_ptr<MouseDragWatch> m_buttonDrag;
    std::unique_ptr<CProgressBar> m_progress;
    CCommandTextMap m_commandTexts;
    std::shared_ptr<CFrameMenuSource> m_menuSource;
    platform::ReceiverRegistration m_registration;

    wxString m_paneText1, m_paneText2, m_shownText1, m_shownText2;
    int m_paneValue = 0;
    int m_shownValue = -1;
    // Only a window made whole keeps its layout, once: on the screen at its
    // close, or as it goes when it was never closed.
    enum class LayoutToKeep { None, Pending, Kept };
    LayoutToKeep m_layoutToKeep = LayoutToKeep::None;
    // A fit of the filter toolbar is asked for after a size change.
    bool m_fitPending = false;
    // Set while "What's This?" waits for its click.
    bool m_helpMode = false;
};

// Made and laid out, not shown; null when its creation failed.
CArbMainFrame* CreateMainFrame();
