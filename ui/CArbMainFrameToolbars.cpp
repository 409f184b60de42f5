// The main window's toolbars as a person customises them: their buttons
// made from a list of commands, moved, added, removed and reset, kept in the
// settings store, and the customisation dialog.

#include <algorithm>
#include <iterator>

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "base/LogStream.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/nodes/CDataObject.h"
#include "shellcore/CustomizeCommands.h"
#include "shellcore/ToolbarState.h"
#include "ui/CArbDocument.h"
#include "ui/CArbMainFrame.h"
#include "ui/CCommandComboBox.h"
#include "ui/CToolbarCustomizeDlg.h"
#include "ui/MouseDragWatch.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WxCommandIds.h"

namespace {

// Width in pixels given to the filter box when FillToolbar makes it.
constexpr int kFilterBoxWidth = 180;
// The smallest side of a text image, so even a very short name gets a button at least 16 by 16.
constexpr int kToolImageHeight = 16;

// A command without an image of its own shows its name on the button.
wxBitmap TextImage(const wxString& text)
{
    // The 1 by 1 bitmap is selected only so the DC can measure the text in the GUI font; it is
    // deselected before the real image is made at the measured size.
    wxBitmap measure(1, 1);
    wxMemoryDC dc(measure);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxSize extent = dc.GetTextExtent(text);
    dc.SelectObject(wxNullBitmap);
    // The image is four pixels wider than the text, two on each side to match the draw offset of
    // 2, and never under 16 on either side. For example, a text 30 by 13 gives a 34 by 16 image,
    // with the text drawn at y (16-13)/2 = 1.
    wxBitmap image(std::max(extent.x + 4, kToolImageHeight), std::max(extent.y, kToolImageHeight));
    dc.SelectObject(image);
    // The font is set again after the new bitmap is selected, so the drawn text matches the
    // measured one.
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, 2, (image.GetHeight() - extent.y) / 2);
    dc.SelectObject(wxNullBitmap);
    // The white background becomes the mask, so only the black text shows on the toolbar. The
    // image is deselected from the DC before the mask is made from it.
    image.SetMask(new wxMask(image, *wxWHITE));
    return image;
}

// The commands of a menu and its submenus, in order, with their texts.
void CollectCommands(wxMenu& menu, std::vector<CommandText>& into)
{
    // Submenus are walked depth first, so their commands come where the submenu sits. An item with
    // a submenu adds only its children, and separators are left out.
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (wxMenu* sub = item->GetSubMenu())
            CollectCommands(*sub, into);
        else if (!item->IsSeparator())
            into.push_back({ui::CommandOf(item->GetId()), item->GetItemLabel().ToStdWstring()});
    }
}

} // namespace

// Reads a toolbar as it was built from its resource. It appends each tool's command, or
// kToolbarSeparator for a separator, to buttons, which is appended to and not cleared. It also
// stores each tool's image, label and help in m_toolLooks, so FillToolbar can make that button
// again later without the resource. A command seen twice keeps its last look.
void CArbMainFrame::NoteToolLooks(wxAuiToolBar& bar, std::vector<uint32_t>& buttons)
{
    for (size_t i = 0; i < bar.GetToolCount(); ++i) {
        wxAuiToolBarItem* item = bar.FindToolByIndex(static_cast<int>(i));
        if (item->GetKind() == wxITEM_SEPARATOR) {
            buttons.push_back(kToolbarSeparator);
            continue;
        }
        const uint32_t command = ui::CommandOf(item->GetId());
        buttons.push_back(command);
        m_toolLooks[command] = {item->GetBitmapBundle(), item->GetLabel(), item->GetShortHelp()};
    }
}

// A cached look is returned first. Otherwise one is built from the menu bar and the image resource
// and then cached; the reference stays valid because std::map entries do not move. About takes its
// text from a string resource, and a command on no menu shows its number (12345 gives the label
// "12345"). Help falls back to the label.
const CArbMainFrame::ToolLook& CArbMainFrame::LookOf(uint32_t command) const
{
    auto known = m_toolLooks.find(command);
    if (known != m_toolLooks.end())
        return known->second;
    ToolLook look;
    wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(ui::WxId(command)) : nullptr;
    const wxString text =
        command == ids::kCmdAppAbout
            ? wxString(PlainMenuText(ui::ResourceString(ids::kStrAbout).ToStdWstring()))
            : (item ? wxString(PlainMenuText(item->GetItemLabel().ToStdWstring())) : wxString::Format("%u", command));
    look.label = text;
    look.help = item && !item->GetHelp().empty() ? item->GetHelp() : text;
    // With no image resource the button shows its text as an image (TextImage).
    const wxBitmap image = ui::LoadBitmapResource("image", command);
    look.bitmap = image.IsOk() ? wxBitmapBundle(image) : wxBitmapBundle(TextImage(text));
    return m_toolLooks.emplace(command, look).first->second;
}

// A command that already has a look is placeable. Any other command must be offered for
// customising and also be found on the menu bar.
bool CArbMainFrame::IsPlaceableCommand(uint32_t command) const
{
    if (m_toolLooks.count(command))
        return true;
    return IsOfferedCommand(command) && GetMenuBar() && GetMenuBar()->FindItem(ui::WxId(command));
}

// Only the image resource is used here; unlike LookOf, no text image is made, so an invalid bitmap
// tells the caller the command has only its text.
wxBitmap CArbMainFrame::GetCommandImage(uint32_t command) const
{
    return ui::LoadBitmapResource("image", command);
}

wxString CArbMainFrame::GetToolbarTitle(size_t bar) const
{
    // Only index 0 has a title of its own; every other index gets the second toolbar's title.
    return ui::ResourceString(bar == 0 ? ids::kStrMainToolbar : ids::kStrSecondToolbar);
}

// Read from the toolbar as it stands, so the result reflects every earlier FillToolbar. The edit
// methods change this list and hand it back to FillToolbar.
std::vector<uint32_t> CArbMainFrame::GetToolbarButtons(size_t bar) const
{
    std::vector<uint32_t> buttons;
    wxAuiToolBar* toolbar = m_toolbars[bar].bar;
    for (size_t i = 0; i < toolbar->GetToolCount(); ++i) {
        wxAuiToolBarItem* item = toolbar->FindToolByIndex(static_cast<int>(i));
        buttons.push_back(item->GetKind() == wxITEM_SEPARATOR ? kToolbarSeparator : ui::CommandOf(item->GetId()));
    }
    return buttons;
}

// Rebuilds a toolbar wholly from a list of commands. If the filter combo lives on this bar, it is
// destroyed before ClearTools and made anew at its place in the list with its old text, so
// m_filterCombo is never left pointing at a destroyed control.
void CArbMainFrame::FillToolbar(size_t index, const std::vector<uint32_t>& buttons)
{
    wxAuiToolBar* bar = m_toolbars[index].bar;
    // The filter box is made again where it stands, with the text it had.
    wxString filterText;
    if (m_filterCombo && m_filterCombo->GetParent() == bar) {
        filterText = m_filterCombo->GetValue();
        m_filterCombo->Destroy();
        m_filterCombo = nullptr;
    }
    bar->ClearTools();
    for (uint32_t command : buttons) {
        if (command == kToolbarSeparator) {
            bar->AddSeparator();
            continue;
        }
        const ToolLook& look = LookOf(command);
        // KindOnToolbar chooses between the filter box, a button with a drop-down arrow and a
        // plain button.
        switch (KindOnToolbar(command)) {
        case ToolbarItemKind::FilterBox:
            if (m_filterCombo) // one box: a second stays out
                break;
            m_filterCombo = new CCommandComboBox(bar, this, command, kFilterBoxWidth);
            m_filterCombo->SetToolTip(look.help);
            if (!filterText.empty())
                m_filterCombo->SetFilterText(filterText);
            bar->AddControl(m_filterCombo);
            break;
        case ToolbarItemKind::MenuButton:
            bar->AddTool(ui::WxId(command), look.label, look.bitmap, look.help);
            // The button gets a drop-down arrow beside it.
            bar->SetToolDropDown(ui::WxId(command), true);
            break;
        case ToolbarItemKind::Button: bar->AddTool(ui::WxId(command), look.label, look.bitmap, look.help); break;
        }
    }
    bar->Realize();
    // A bar with no valid pane in the AUI layout is not resized; it is only refreshed.
    wxAuiPaneInfo& pane = m_aui.GetPane(bar);
    if (pane.IsOk()) {
        pane.BestSize(bar->GetBestSize());
        m_aui.Update();
        // Several fills before the deferred call runs ask for one FitSecondToolBar only, as long
        // as the flag is still set. The call is made after the layout update.
        if (!m_fitPending) {
            m_fitPending = true;
            CallAfter([this] { FitSecondToolBar(); });
        }
    }
    bar->Refresh();
}

// For each toolbar, a kept state replaces the resource buttons and sets whether the pane shows.
// IsPlaceableCommand is handed to the load to judge each kept command. A missing entry leaves the
// bar as it was made, and an unreadable one is logged and also leaves it as made.
void CArbMainFrame::LoadToolbarStates()
{
    for (size_t i = 0; i < m_toolbars.size(); ++i) {
        ToolbarState state;
        std::wstring why;
        switch (LoadToolbarState(
            m_toolbars[i].resource, [this](uint32_t command) { return IsPlaceableCommand(command); }, state, why)) {
        case KeptToolbar::Missing: break;
        case KeptToolbar::Read:
            FillToolbar(i, state.buttons);
            m_aui.GetPane(m_toolbars[i].bar).Show(state.shown);
            break;
        case KeptToolbar::Unreadable:
            LogLine(L"The kept buttons of the toolbar \"" + GetToolbarTitle(i).ToStdWstring() + L"\" cannot be read (" +
                    why + L"); it shows its own.");
            break;
        }
    }
}

// Writes every toolbar, not just the changed one, which is why each edit method ends with this
// call.
void CArbMainFrame::SaveToolbarStates() const
{
    for (size_t i = 0; i < m_toolbars.size(); ++i)
        SaveToolbarState(m_toolbars[i].resource, {GetToolbarButtons(i), IsToolbarShown(i)});
}

bool CArbMainFrame::IsToolbarShown(size_t bar) const
{
    return IsPaneShown(m_toolbars[bar].pane);
}

// Showing a bar always asks for a fit afterwards. The state is then saved, and an open dialog is
// told to show the toolbar states again.
void CArbMainFrame::ShowToolbar(size_t bar, bool show)
{
    ShowPane(m_toolbars[bar].pane, show);
    if (show) {
        m_fitPending = true;
        CallAfter([this] { FitSecondToolBar(); });
    }
    SaveToolbarStates();
    if (m_customizeDlg)
        m_customizeDlg->ShowToolbarStates();
}

// Returns the bar to its resource list. Each command that list brings back is taken off the other
// bars, which are refilled only if they lost something; separators are never taken off.
void CArbMainFrame::ResetToolbar(size_t bar)
{
    FillToolbar(bar, m_toolbars[bar].resourceButtons);
    // A button the reset brought back leaves the other toolbar.
    const std::vector<uint32_t>& back = m_toolbars[bar].resourceButtons;
    for (size_t other = 0; other < m_toolbars.size(); ++other) {
        if (other == bar)
            continue;
        std::vector<uint32_t> buttons = GetToolbarButtons(other);
        const size_t before = buttons.size();
        buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                     [&back](uint32_t c) {
                                         return c != kToolbarSeparator &&
                                                std::find(back.begin(), back.end(), c) != back.end();
                                     }),
                      buttons.end());
        if (buttons.size() != before)
            FillToolbar(other, buttons);
    }
    SaveToolbarStates();
}

// A command already on any toolbar is moved rather than copied, through MoveToolbarButton. A
// separator is always inserted anew. An index past the end appends: index 9 on a 5-button bar
// inserts at 5.
void CArbMainFrame::PlaceToolbarCommand(size_t bar, size_t index, uint32_t command)
{
    if (command != kToolbarSeparator) {
        for (size_t from = 0; from < m_toolbars.size(); ++from) {
            const std::vector<uint32_t> buttons = GetToolbarButtons(from);
            auto at = std::find(buttons.begin(), buttons.end(), command);
            if (at != buttons.end()) {
                MoveToolbarButton(from, static_cast<size_t>(at - buttons.begin()), bar, index);
                return;
            }
        }
    }
    std::vector<uint32_t> buttons = GetToolbarButtons(bar);
    buttons.insert(buttons.begin() + static_cast<std::ptrdiff_t>(std::min(index, buttons.size())), command);
    FillToolbar(bar, buttons);
    SaveToolbarStates();
}

// An out-of-range source index does nothing. On one bar the target index counts positions before
// the erase, so it drops by one when past the source. Moving index 1 to 4 in A B C D E erases B,
// toIndex becomes 3, and the result is A C D B E. Across bars the source is refilled first, so a
// filter box leaving it is destroyed before the target bar makes its only box.
void CArbMainFrame::MoveToolbarButton(size_t fromBar, size_t fromIndex, size_t toBar, size_t toIndex)
{
    std::vector<uint32_t> from = GetToolbarButtons(fromBar);
    if (fromIndex >= from.size())
        return;
    const uint32_t command = from[fromIndex];
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(fromIndex));
    if (fromBar == toBar) {
        if (toIndex > fromIndex)
            --toIndex;
        from.insert(from.begin() + static_cast<std::ptrdiff_t>(std::min(toIndex, from.size())), command);
        FillToolbar(fromBar, from);
    } else {
        FillToolbar(fromBar, from);
        std::vector<uint32_t> to = GetToolbarButtons(toBar);
        to.insert(to.begin() + static_cast<std::ptrdiff_t>(std::min(toIndex, to.size())), command);
        FillToolbar(toBar, to);
    }
    SaveToolbarStates();
}

// An out-of-range index is ignored.
void CArbMainFrame::RemoveToolbarButton(size_t bar, size_t index)
{
    std::vector<uint32_t> buttons = GetToolbarButtons(bar);
    if (index >= buttons.size())
        return;
    buttons.erase(buttons.begin() + static_cast<std::ptrdiff_t>(index));
    FillToolbar(bar, buttons);
    SaveToolbarStates();
}

// Looks at the shown bars for the one under the point. The index is the first tool whose
// horizontal middle lies right of the point, or the tool count (append) when none does; tools with
// no sizer item are skipped. For example, with tools at x 0-23 and 24-47, a point at client x 30
// is before the middle 36, giving index 1.
bool CArbMainFrame::ToolbarDropPlace(const wxPoint& screen, size_t& bar, size_t& index) const
{
    for (size_t i = 0; i < m_toolbars.size(); ++i) {
        wxAuiToolBar* toolbar = m_toolbars[i].bar;
        if (!IsToolbarShown(i) || !toolbar->IsShownOnScreen() || !toolbar->GetScreenRect().Contains(screen))
            continue;
        const wxPoint at = toolbar->ScreenToClient(screen);
        bar = i;
        index = toolbar->GetToolCount();
        for (size_t t = 0; t < toolbar->GetToolCount(); ++t) {
            wxSizerItem* place = toolbar->FindToolByIndex(static_cast<int>(t))->GetSizerItem();
            if (!place)
                continue;
            const wxRect r = place->GetRect();
            if (at.x < r.x + r.width / 2) {
                index = t;
                break;
            }
        }
        return true;
    }
    return false;
}

// Makes one category per top menu with its commands in menu order, and gathers the current node's
// own commands from its command menu. MakeCustomizeCategories combines the two, given the About
// text.
std::vector<CommandCategory> CArbMainFrame::GetCustomizeCategories() const
{
    std::vector<CommandCategory> menus;
    if (wxMenuBar* bar = GetMenuBar()) {
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
            CommandCategory menu{bar->GetMenuLabel(i).ToStdWstring(), {}};
            CollectCommands(*bar->GetMenu(i), menu.commands);
            menus.push_back(std::move(menu));
        }
    }
    std::vector<CommandText> nodeCommands;
    if (CDataObject* node = m_document ? m_document->GetCurrentObject() : nullptr)
        if (std::unique_ptr<platform::PopupMenu> items = node->CreateCommandMenu(true))
            for (const platform::MenuItem& item : items->Items())
                if (!item.IsSeparator())
                    nodeCommands.push_back({item.command, item.text});
    return MakeCustomizeCategories(menus, nodeCommands, ui::ResourceString(ids::kStrAbout).ToStdWstring());
}

// Every toolbar's left-button presses go to OnToolbarLeftDown.
void CArbMainFrame::BindToolbarDrags()
{
    for (const ToolbarSlot& slot : m_toolbars)
        slot.bar->Bind(wxEVT_LEFT_DOWN, &CArbMainFrame::OnToolbarLeftDown, this);
}

// A button pressed with Alt held, or any button while the dialog is open,
// is dragged: to another place on a toolbar, or off them all to go.
void CArbMainFrame::OnToolbarLeftDown(wxMouseEvent& event)
{
    // Only a press on a tool of one of the frame's own toolbars can start a drag. Anything else,
    // or a press without Alt while not customising, is skipped so the toolbar handles it as a
    // normal click.
    auto* toolbar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
    auto slot = std::find_if(m_toolbars.begin(), m_toolbars.end(),
                             [toolbar](const ToolbarSlot& s) { return s.bar == toolbar; });
    wxAuiToolBarItem* item =
        toolbar && slot != m_toolbars.end() ? toolbar->FindToolByPosition(event.GetX(), event.GetY()) : nullptr;
    if (!item || !(IsCustomizing() || event.AltDown())) {
        event.Skip();
        return;
    }
    size_t index = 0;
    // The index is found by scanning, because FindToolByPosition gives back only the item.
    while (index < toolbar->GetToolCount() && toolbar->FindToolByIndex(static_cast<int>(index)) != item)
        ++index;
    const size_t bar = static_cast<size_t>(slot - m_toolbars.begin());
    // The bar and index are captured when the button is pressed, and the start point is kept in
    // screen coordinates. On release, a press that was not dragged does nothing, a drop on a shown
    // toolbar moves the button, and a drop anywhere else removes it. Assigning destroys any
    // earlier watch.
    m_buttonDrag = std::make_unique<MouseDragWatch>(toolbar->ClientToScreen(event.GetPosition()),
                                                    [this, bar, index](const wxPoint& release, bool dragged) {
                                                        if (!dragged)
                                                            return;
                                                        size_t toBar = 0, toIndex = 0;
                                                        if (ToolbarDropPlace(release, toBar, toIndex))
                                                            MoveToolbarButton(bar, index, toBar, toIndex);
                                                        else
                                                            RemoveToolbarButton(bar, index);
                                                    });
}

// Only one dialog is open at a time; a second request brings the open one to the front. The dialog
// clears m_customizeDlg through CustomizeDialogGone as it goes.
void CArbMainFrame::OnCustomize(wxCommandEvent&)
{
    if (m_customizeDlg) {
        m_customizeDlg->Raise();
        return;
    }
    m_customizeDlg = new CToolbarCustomizeDlg(*this, *this);
    m_customizeDlg->Show();
}
