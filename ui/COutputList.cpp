/*
 * Shows the program's output lines in a virtual list box, one row per entry of m_lines, and lets
 * rows be bookmarked, copied, cleared and stepped through. The constructor registers the window
 * for output-list messages and flushes queued lines. OnMessage then passes each WM_OUTPUT_LINE
 * text to AddLine, which appends it, grows the item count and selects the last row. Seven commands
 * are bound to OnCommand and OnUpdate. Painting reads m_lines and m_bookmarks through
 * OnMeasureItem, OnDrawBackground and OnDrawItem.
 */
#include "ui/COutputList.h"

#include <wx/clipbrd.h>
#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "shellcore/FrameCommands.h"
#include "shellcore/OutputSink.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WxCommandIds.h"

namespace {
// Resource id of the popup menu that BuildContextMenu loads.
constexpr unsigned kMenuOutput = 214;
}

COutputList::COutputList(wxWindow* parent, wxWindowID id)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, wxLB_SINGLE), m_registration(*this)
{
    // Names this window's registration id as the receiver of output-list messages, which arrive at
    // OnMessage.
    platform::SetAppWindow(platform::AppWindow::OutputList, m_registration.Id());
    FlushQueuedOutputLines();
    Bind(wxEVT_CONTEXT_MENU, &COutputList::OnContextMenu, this);
    Bind(wxEVT_RIGHT_DOWN, &COutputList::OnRightDown, this);
    Bind(wxEVT_LEFT_DCLICK, &COutputList::OnDoubleClick, this);
    // The rows are laid out again for each new size: a list that held its
    // lines before it was shown at its size drew them out of place.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // Deferred with CallAfter so the repaint runs once the resize itself has been handled.
        CallAfter([this] { RefreshAll(); });
    });
    for (uint32_t command : {ids::kCmdEditCopy, ids::kCmdEditClear, ids::kCmdToggleBookmark, ids::kCmdClearBookmarks,
                             ids::kCmdNextBookmark, ids::kCmdPrevBookmark, ids::kCmdHideOutput}) {
        // Each command gets its handler and its enable state together; ids outside this list never
        // reach OnCommand or OnUpdate.
        Bind(wxEVT_MENU, &COutputList::OnCommand, this, ui::WxId(command));
        Bind(wxEVT_UPDATE_UI, &COutputList::OnUpdate, this, ui::WxId(command));
    }
}

COutputList::~COutputList()
{
    // First the sink, under the log lock: from then on no worker posts here.
    RemoveOutputSink();
    // Cleared only if the slot still names this list, so a receiver registered since then is kept.
    if (platform::GetAppWindow(platform::AppWindow::OutputList) == m_registration.Id())
        platform::SetAppWindow(platform::AppWindow::OutputList, platform::kNoReceiver);
    m_registration.Reset();
}

void COutputList::OnMessage(platform::MessageId id, uintptr_t, intptr_t,
                            std::unique_ptr<platform::MessagePayload> payload)
{
    // Messages other than output lines are ignored.
    if (id != platform::WM_OUTPUT_LINE)
        return;
    // A payload that holds no wstring adds nothing.
    if (std::wstring* line = platform::PayloadValue<std::wstring>(payload))
        AddLine(wxString(*line));
}

void COutputList::AddLine(const wxString& line)
{
    m_lines.push_back(line);
    // The virtual list draws from m_lines, so the item count has to follow every change to it.
    SetItemCount(m_lines.size());
    // -1 scrolls to and selects the new last line.
    ShowLine(-1);
    // A line that came while the window had no size yet is drawn once it has one.
    RefreshAll();
}

void COutputList::ShowLine(int index)
{
    // -1 stands for the last line: with 3 lines it becomes 2.
    if (index == -1)
        index = static_cast<int>(m_lines.size()) - 1;
    // An index outside 1 to size-1 leaves scroll and selection unchanged, so row 0 is not selected
    // here.
    if (index <= 0 || index >= static_cast<int>(m_lines.size()))
        return;
    ScrollToRow(index);
    SetSelection(index);
    Refresh();
}

void COutputList::ToggleBookmark()
{
    // Acts on the selected row; with no selection nothing changes.
    int selected = GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    m_bookmarks.Toggle(selected);
    Refresh();
    // Update repaints at once rather than at the next paint cycle.
    Update();
}

void COutputList::ClearBookmarks()
{
    m_bookmarks.Clear();
    Refresh();
}

void COutputList::ClearLines()
{
    m_lines.clear();
    // Bookmarks hold row numbers, so they go with the lines they point at.
    m_bookmarks.Clear();
    SetItemCount(0);
    Refresh();
}

void COutputList::CopySelectedLine()
{
    int selected = GetSelection();
    if (selected == wxNOT_FOUND || selected >= static_cast<int>(m_lines.size()))
        return;
    // If the clipboard cannot be opened, nothing is copied.
    wxClipboardLocker lock;
    if (!lock)
        return;
    wxTheClipboard->SetData(new wxTextDataObject(m_lines[selected]));
}

wxMenu* COutputList::BuildContextMenu()
{
    wxMenu* menu = ui::LoadPopupMenuResource(kMenuOutput);
    if (!menu)
        return nullptr;
    int selected = GetSelection();
    // The toggle item reads Remove or Set by the selected row's state; with no selection it keeps
    // the resource's label.
    if (selected != wxNOT_FOUND) {
        if (wxMenuItem* item = menu->FindItem(ui::WxId(ids::kCmdToggleBookmark)))
            item->SetItemLabel(
                ui::ResourceString(IsBookmarked(selected) ? ids::kStrRemoveBookmark : ids::kStrSetBookmark));
    }
    return menu;
}

void COutputList::OnContextMenu(wxContextMenuEvent& event)
{
    // The menu is owned here and deleted after PopupMenu returns.
    std::unique_ptr<wxMenu> menu(BuildContextMenu());
    if (!menu)
        return;
    // A menu opened from the keyboard comes with the default position and keeps it; a mouse
    // position is converted from screen to client coordinates.
    wxPoint at = event.GetPosition() == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(event.GetPosition());
    PopupMenu(menu.get(), at);
}

void COutputList::OnRightDown(wxMouseEvent& event)
{
    // Selecting the row under the cursor makes the context menu's commands act on that row; Skip
    // keeps the default handling of the click.
    int row = VirtualHitTest(event.GetPosition().y);
    if (row != wxNOT_FOUND)
        SetSelection(row);
    event.Skip();
}

void COutputList::OnDoubleClick(wxMouseEvent& event)
{
    int row = VirtualHitTest(event.GetPosition().y);
    if (row != wxNOT_FOUND)
        SetSelection(row);
    // A double click below the last row keeps the old selection, and that row is toggled.
    ToggleBookmark();
    event.Skip();
}

void COutputList::OnCommand(wxCommandEvent& event)
{
    switch (ui::CommandOf(event.GetId())) {
    case ids::kCmdEditCopy: CopySelectedLine(); break;
    case ids::kCmdEditClear: ClearLines(); break;
    case ids::kCmdToggleBookmark: ToggleBookmark(); break;
    case ids::kCmdClearBookmarks: ClearBookmarks(); break;
    case ids::kCmdNextBookmark:
    case ids::kCmdPrevBookmark: {
        // Next and Prev come from the bookmark set; -1 means there is none and nothing moves.
        int line = ui::CommandOf(event.GetId()) == ids::kCmdNextBookmark ? m_bookmarks.Next() : m_bookmarks.Prev();
        if (line != -1)
            ShowLine(line);
        break;
    }
    case ids::kCmdHideOutput: {
        // The frame hides its output pane and takes the focus.
        wxCommandEvent hide(wxEVT_MENU, ui::WxId(ids::kCmdHideOutput));
        hide.SetEventObject(this);
        // The top-level window's handler processes the command at once, not through the event
        // queue.
        if (wxWindow* top = wxGetTopLevelParent(this))
            top->GetEventHandler()->ProcessEvent(hide);
        break;
    }
    default: event.Skip();
    }
}

void COutputList::OnUpdate(wxUpdateUIEvent& event)
{
    bool lines = !m_lines.empty(), selected = GetSelection() != wxNOT_FOUND;
    switch (ui::CommandOf(event.GetId())) {
    case ids::kCmdEditCopy:
    // Copy and toggle need a selected row among existing lines.
    case ids::kCmdToggleBookmark: event.Enable(lines && selected); break;
    case ids::kCmdEditClear: event.Enable(lines); break;
    case ids::kCmdClearBookmarks:
    case ids::kCmdNextBookmark:
    // Stepping and clearing need at least one bookmark.
    case ids::kCmdPrevBookmark: event.Enable(!m_bookmarks.IsEmpty()); break;
    default: event.Enable(true);
    }
}

wxCoord COutputList::OnMeasureItem(size_t) const
{
    // Every row has the same height: a character height of 15 gives 19 pixels.
    return GetCharHeight() + 4;
}

void COutputList::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    wxColour fill;
    // The bookmark grey is checked before the selection, so a selected bookmarked row still shows
    // grey.
    if (m_bookmarks.IsBookmarked(static_cast<int>(n)))
        fill = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    else if (IsSelected(n))
        // The desktop's selection colour: its highlight text reads on it.
        fill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    else
        fill = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetBrush(wxBrush(fill));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}

void COutputList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= m_lines.size())
        return;
    // Selection decides the text colour first, then the disabled state.
    wxColour text = IsSelected(n)  ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                    : !IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)
                                   : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    dc.SetTextForeground(text);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxString line = m_lines[n];
    // Tabs become four spaces and line breaks become spaces, so each line stays in its single row.
    line.Replace("\t", "    ");
    line.Replace("\n", " ");
    line.Replace("\r", " ");
    wxRect r = rect;
    // Two-pixel left margin before the text.
    r.x += 2;
    dc.DrawLabel(line, r, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}
