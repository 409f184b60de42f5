/*
 * Builds a two-page notebook by hand: a Commands page with categories, a command list with icons,
 * a toolbar choice and Add, and a Toolbars page of check boxes with Reset. Each change goes
 * straight to the ToolbarCustomizing frame: a dropped command row, Add, a check or Reset calls it,
 * and the dialog keeps no copy of the toolbars' buttons. The categories are copied once at
 * construction. ForgetFrame can clear the frame pointer, so every call to it is guarded, and the
 * destructor tells the frame the dialog is gone.
 */
#include "ui/CToolbarCustomizeDlg.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ids/CommandIds.h"
#include "ui/ToolbarCustomizing.h"
#include "ui/MouseDragWatch.h"

namespace {

constexpr int kImageSize = 16;
// Static so GetShownCommands can return a reference to it when no category is selected.
const std::vector<CommandText> kNoCommands;

// How the list shows a command that is more than a button on a toolbar.
wxString ListText(const CommandText& command)
{
    // Menu buttons and filter boxes get a marker after their text; plain buttons show the text as
    // it is.
    switch (KindOnToolbar(command.command)) {
    case ToolbarItemKind::MenuButton: return wxString(command.text) + wxString::FromUTF8(" \xE2\x96\xBE");
    case ToolbarItemKind::FilterBox: return wxString(command.text) + " [ ... ]";
    case ToolbarItemKind::Button: break;
    }
    return command.text;
}

} // namespace

CToolbarCustomizeDlg::CToolbarCustomizeDlg(wxWindow& parent, ToolbarCustomizing& frame)
    : wxDialog(&parent, wxID_ANY, "Customize", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_frame(&frame),
      m_categories(frame.GetCustomizeCategories())
{
    m_pages = new wxNotebook(this, kPages);

    auto* commands = new wxPanel(m_pages);
    m_categoryList = new wxListBox(commands, kCategories, wxDefaultPosition, wxSize(150, 240));
    for (const CommandCategory& category : m_categories)
        m_categoryList->Append(category.name);
    m_commandList = new wxListCtrl(commands, kCommands, wxDefaultPosition, wxSize(260, 240),
                                   wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    // One unnamed column with no header, sized to its text in ShowCategory.
    m_commandList->AppendColumn(wxString());
    // SetImageList does not take ownership, so the unique_ptr keeps the images alive; ShowCategory
    // empties and refills them for each category.
    m_images = std::make_unique<wxImageList>(kImageSize, kImageSize, true);
    m_commandList->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
    m_target = new wxChoice(commands, kTarget);
    for (size_t i = 0; i < frame.GetToolbarCount(); ++i)
        m_target->Append(frame.GetToolbarTitle(i));
    m_target->SetSelection(0);
    m_add = new wxButton(commands, kAdd, "&Add");

    auto* lists = new wxFlexGridSizer(2, 2, 4, 10);
    lists->Add(new wxStaticText(commands, wxID_ANY, "Cate&gories:"));
    lists->Add(new wxStaticText(commands, wxID_ANY, "Co&mmands:"));
    lists->Add(m_categoryList, 1, wxEXPAND);
    lists->Add(m_commandList, 1, wxEXPAND);
    lists->AddGrowableRow(1);
    lists->AddGrowableCol(1);
    auto* add = new wxBoxSizer(wxHORIZONTAL);
    add->Add(new wxStaticText(commands, wxID_ANY, "&Toolbar:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    add->Add(m_target, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    add->Add(m_add, 0, wxALIGN_CENTER_VERTICAL);
    auto* commandsPage = new wxBoxSizer(wxVERTICAL);
    commandsPage->Add(lists, 1, wxEXPAND | wxALL, 8);
    commandsPage->Add(new wxStaticText(commands, wxID_ANY,
                                       "Drag a command onto a toolbar, or choose a toolbar and press Add.\n"
                                       "Drag a toolbar's button to move it, or off the toolbar to remove it."),
                      0, wxLEFT | wxRIGHT, 8);
    commandsPage->Add(add, 0, wxALL, 8);
    commands->SetSizer(commandsPage);
    m_pages->AddPage(commands, "Commands");

    auto* toolbars = new wxPanel(m_pages);
    m_toolbarList = new wxCheckListBox(toolbars, kToolbars, wxDefaultPosition, wxSize(200, 120));
    for (size_t i = 0; i < frame.GetToolbarCount(); ++i)
        m_toolbarList->Append(frame.GetToolbarTitle(i));
    m_reset = new wxButton(toolbars, kReset, "&Reset");
    auto* toolbarsPage = new wxBoxSizer(wxHORIZONTAL);
    auto* toolbarsList = new wxBoxSizer(wxVERTICAL);
    toolbarsList->Add(new wxStaticText(toolbars, wxID_ANY, "T&oolbars:"), 0, wxBOTTOM, 4);
    toolbarsList->Add(m_toolbarList, 1, wxEXPAND);
    toolbarsPage->Add(toolbarsList, 1, wxEXPAND | wxALL, 8);
    toolbarsPage->Add(m_reset, 0, wxTOP | wxRIGHT, 28);
    toolbars->SetSizer(toolbarsPage);
    m_pages->AddPage(toolbars, "Toolbars");

    auto* whole = new wxBoxSizer(wxVERTICAL);
    whole->Add(m_pages, 1, wxEXPAND | wxALL, 8);
    auto* close = new wxButton(this, wxID_CLOSE, "Close");
    whole->Add(close, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(whole);
    SetEscapeId(wxID_CLOSE);
    SetAffirmativeId(wxID_CLOSE);
    CentreOnParent();

    m_categoryList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { ShowCategory(e.GetSelection()); });
    // The rows lie in a window of the list's own.
    m_commandList->Bind(wxEVT_LEFT_DOWN, &CToolbarCustomizeDlg::OnPress, this);
    // Presses on the rows reach these child windows rather than the list itself, so OnPress is
    // bound on each child present now.
    for (wxWindow* part : m_commandList->GetChildren())
        part->Bind(wxEVT_LEFT_DOWN, &CToolbarCustomizeDlg::OnPress, this);
    // Add is enabled only while a row with a nonzero command is selected.
    m_commandList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { m_add->Enable(SelectedCommand() != 0); });
    m_add->Bind(wxEVT_BUTTON, &CToolbarCustomizeDlg::OnAdd, this);
    m_toolbarList->Bind(wxEVT_CHECKLISTBOX, &CToolbarCustomizeDlg::OnToolbarChecked, this);
    m_toolbarList->Bind(wxEVT_LISTBOX,
                        [this](wxCommandEvent&) { m_reset->Enable(m_toolbarList->GetSelection() >= 0); });
    m_reset->Bind(wxEVT_BUTTON, &CToolbarCustomizeDlg::OnReset, this);
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    Bind(wxEVT_CLOSE_WINDOW, &CToolbarCustomizeDlg::OnClose, this);

    if (!m_categories.empty()) {
        m_categoryList->SetSelection(0);
        ShowCategory(0);
    }
    // Both buttons start disabled until a command row or a toolbar is selected.
    m_add->Enable(false);
    m_reset->Enable(false);
    ShowToolbarStates();
}

CToolbarCustomizeDlg::~CToolbarCustomizeDlg()
{
    // The drag watch, whose callback calls the frame, is dropped before the frame is told the
    // dialog is gone.
    m_drag.reset();
    if (m_frame)
        m_frame->CustomizeDialogGone();
}

const std::vector<CommandText>& CToolbarCustomizeDlg::GetShownCommands() const
{
    const int category = m_categoryList->GetSelection();
    // No selection (-1) or an index out of range gives the empty list instead of an index into
    // m_categories.
    if (category < 0 || static_cast<size_t>(category) >= m_categories.size())
        return kNoCommands;
    return m_categories[static_cast<size_t>(category)].commands;
}

// The argument is unused: the rows come from the list box's current selection through
// GetShownCommands.
void CToolbarCustomizeDlg::ShowCategory(int)
{
    m_commandList->DeleteAllItems();
    m_images->RemoveAll();
    long row = 0;
    for (const CommandText& command : GetShownCommands()) {
        int image = -1;
        if (m_frame) {
            const wxBitmap bitmap = m_frame->GetCommandImage(command.command);
            // Only bitmaps exactly 16 by 16 go into the image list; any other leaves the row
            // without an icon (-1).
            if (bitmap.IsOk() && bitmap.GetWidth() == kImageSize && bitmap.GetHeight() == kImageSize)
                image = m_images->Add(bitmap);
        }
        m_commandList->InsertItem(row, ListText(command), image);
        // The row keeps its command id as item data, which SelectedCommand and OnPress read back.
        m_commandList->SetItemData(row, static_cast<long>(command.command));
        ++row;
    }
    m_commandList->SetColumnWidth(0, wxLIST_AUTOSIZE);
    if (m_add)
        m_add->Enable(false);
}

uint32_t CToolbarCustomizeDlg::SelectedCommand() const
{
    const long row = m_commandList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // 0 stands for no selected row, and OnAdd treats it as nothing to add.
    return row < 0 ? 0 : static_cast<uint32_t>(m_commandList->GetItemData(row));
}

// A row pressed may be dragged onto a toolbar; the list selects it as usual.
void CToolbarCustomizeDlg::OnPress(wxMouseEvent& event)
{
    // Skipped first so the list still handles the press and selects the row, whichever return is
    // taken below.
    event.Skip();
    auto* part = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!part || !m_frame)
        return;
    // The press may come from a child window, so its point goes through screen coordinates into
    // the list's own client coordinates.
    const wxPoint screen = part->ClientToScreen(event.GetPosition());
    int flags = 0;
    const long row = m_commandList->HitTest(m_commandList->ScreenToClient(screen), flags);
    // Only a press on a row's icon, label or state icon starts a drag.
    if (row < 0 || !(flags & wxLIST_HITTEST_ONITEM))
        return;
    const uint32_t command = static_cast<uint32_t>(m_commandList->GetItemData(row));
    // A new press replaces any earlier watch. The callback places the command only when the mouse
    // was dragged and the frame finds a toolbar place at the point the watch reports; a click
    // without a drag only selects.
    m_drag = std::make_unique<MouseDragWatch>(screen, [this, command](const wxPoint& at, bool dragged) {
        size_t bar = 0, index = 0;
        if (dragged && m_frame && m_frame->ToolbarDropPlace(at, bar, index))
            m_frame->PlaceToolbarCommand(bar, index, command);
    });
}

void CToolbarCustomizeDlg::OnAdd(wxCommandEvent&)
{
    const uint32_t command = SelectedCommand();
    const int bar = m_target->GetSelection();
    if (!m_frame || command == 0 || bar < 0)
        return;
    // SIZE_MAX as the index puts the command at the toolbar's end.
    m_frame->PlaceToolbarCommand(static_cast<size_t>(bar), SIZE_MAX, command);
}

void CToolbarCustomizeDlg::ShowToolbarStates()
{
    if (!m_frame)
        return;
    for (size_t i = 0; i < m_frame->GetToolbarCount(); ++i)
        m_toolbarList->Check(static_cast<unsigned>(i), m_frame->IsToolbarShown(i));
}

void CToolbarCustomizeDlg::OnToolbarChecked(wxCommandEvent& event)
{
    // The event's int is the index of the item whose check changed.
    const int bar = event.GetInt();
    if (!m_frame || bar < 0)
        return;
    m_frame->ShowToolbar(static_cast<size_t>(bar), m_toolbarList->IsChecked(static_cast<unsigned>(bar)));
}

void CToolbarCustomizeDlg::OnReset(wxCommandEvent&)
{
    const int bar = m_toolbarList->GetSelection();
    if (m_frame && bar >= 0)
        m_frame->ResetToolbar(static_cast<size_t>(bar));
}

void CToolbarCustomizeDlg::OnClose(wxCloseEvent&)
{
    // The dialog is modeless, so closing destroys it instead of hiding it; the destructor then
    // tells the frame.
    Destroy();
}
