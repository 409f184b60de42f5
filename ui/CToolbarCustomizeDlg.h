#pragma once
// The toolbars' customisation, a modeless dialog of the main window that
// goes when closed. Its Commands page lists the commands by category (the
// menus', the current node's own under Edit); a command dragged onto a
// toolbar stands where it is dropped, and Add puts the selected one at the
// end of the toolbar chosen beside it. Its Toolbars page shows and hides
// each toolbar and resets one to its resource's buttons. While it is open
// the toolbars' buttons are dragged without Alt: to another place, or off
// the toolbars to go.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/dialog.h>

#include "shellcore/CustomizeCommands.h"

class ToolbarCustomizing;
class MouseDragWatch;
class wxButton;
class wxCheckListBox;
class wxChoice;
class wxImageList;
class wxListBox;
class wxListCtrl;
class wxNotebook;

class CToolbarCustomizeDlg : public wxDialog {
public:
    // The controls' ids, for the help and the tests.
    enum ControlId {
        kPages = 1001,
        kCategories,
        kCommands,
        kTarget,
        kAdd,
        kToolbars,
        kReset,
    };

    CToolbarCustomizeDlg(wxWindow& parent, ToolbarCustomizing& frame);
    ~CToolbarCustomizeDlg() override;

    // The frame goes first: nothing is told to it any more.
    void ForgetFrame() { m_frame = nullptr; }
    // The Toolbars page shows each toolbar's shown state again.
    void ShowToolbarStates();

    wxNotebook* GetPages() const { return m_pages; }
    wxListBox* GetCategoryList() const { return m_categoryList; }
    wxListCtrl* GetCommandList() const { return m_commandList; }
    wxCheckListBox* GetToolbarList() const { return m_toolbarList; }
    // The commands the list shows, in its order.
    const std::vector<CommandText>& GetShownCommands() const;

private:
    void ShowCategory(int category);
    uint32_t SelectedCommand() const;
    void OnPress(wxMouseEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnToolbarChecked(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    ToolbarCustomizing* m_frame;
    std::vector<CommandCategory> m_categories;
    wxNotebook* m_pages = nullptr;
    wxListBox* m_categoryList = nullptr;
    wxListCtrl* m_commandList = nullptr;
    std::unique_ptr<wxImageList> m_images;
    wxChoice* m_target = nullptr;
    wxButton* m_add = nullptr;
    wxCheckListBox* m_toolbarList = nullptr;
    wxButton* m_reset = nullptr;
    std::unique_ptr<MouseDragWatch> m_drag;
};
