/*
 * Shows a vertical list of tab-separated strings that may span several lines, and scrolls it
 * sideways itself by drawing items shifted left by m_offset. m_strings holds the texts. m_widths
 * keeps their measured widths and the tab stops, and gives the extent, which SetExtent passes to
 * UpdateScrollBar. Inserts, deletes, font changes and tab-stop changes remeasure what they touch
 * and pass on the new extent. Horizontal scroll events only move m_offset between 0 and the extent
 * minus the client width.
 */
#include "widgets/CExtentListBox.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "widgets/ScrollBarsShown.h"

CExtentListBox::CExtentListBox(wxWindow* parent, wxWindowID id, ListTabStops tabs, long style)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, style | wxHSCROLL | wxVSCROLL), m_tabs(tabs)
{
    // Kept: a window without a font of its own has the toolkit make its
    // default anew at every ask, and every item is measured with it.
    SetFont(GetFont());
    SetItemCount(0);
    // Only horizontal events are handled; OnHorizontalScroll passes vertical ones on to the list's
    // own scrolling.
    Bind(wxEVT_SCROLLWIN_TOP, &CExtentListBox::OnHorizontalScroll, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CExtentListBox::OnHorizontalScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CExtentListBox::OnHorizontalScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CExtentListBox::OnHorizontalScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CExtentListBox::OnHorizontalScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CExtentListBox::OnHorizontalScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CExtentListBox::OnHorizontalScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CExtentListBox::OnHorizontalScroll, this);
    Bind(wxEVT_SIZE, &CExtentListBox::OnSize, this);
    // The toolkit would hide the scroll bar until the pointer comes near:
    // a wide item would look cut.
    ui::KeepScrollBarsShown(*this);
}

bool CExtentListBox::SetFont(const wxFont& font)
{
    if (!wxVListBox::SetFont(font))
        return false;
    // With no strings, as in the constructor's own call, there is nothing to remeasure, and while
    // the width model is suspended the remeasure is left out.
    if (!m_strings.empty() && !m_widths.IsSuspended())
        RemeasureAll();
    return true;
}

void CExtentListBox::EnsureTabStops()
{
    // Only while tabs are on and no stops are set does an insert give the list one stop at 2
    // dialog units.
    if (m_tabs == ListTabStops::On && m_widths.GetTabStops().empty())
        SetTabStops({2});
}

int CExtentListBox::MeasureTextWidth(const wxString& text) const
{
    // The window measures in its own font without a drawing context, which
    // would cost more than the measure each time an item comes.
    if (m_tabs == ListTabStops::Off)
        return GetTextExtent(text).GetWidth();
    const std::vector<int>& stops = m_widths.GetTabStops();
    int x = 0;
    size_t start = 0;
    while (true) {
        size_t tab = text.find(L'\t', start);
        wxString part = text.substr(start, tab == wxString::npos ? wxString::npos : tab - start);
        x += GetTextExtent(part).GetWidth();
        if (tab == wxString::npos)
            break;
        // The next stop after x; past the last, stops repeat at the last interval.
        int next = 0;
        // A stop equal to x is passed over. With stops {16, 32} and "ab\tc", where "ab" is 10
        // wide, x moves to 16 and ends at 16 plus the width of "c"; had x been 16, it would move
        // to 32.
        for (int stop : stops)
            if (stop > x) {
                next = stop;
                break;
            }
        // Past the last stop, the step is the last gap between stops, or the only stop's value, or
        // 8 with no stops. With {16, 32} and x at 40, the step is 16 and x goes to 48.
        if (next == 0) {
            int step = stops.empty()
                           ? 8
                           : std::max(1, stops.size() > 1 ? stops.back() - stops[stops.size() - 2] : stops.back());
            next = (x / step + 1) * step;
        }
        x = next;
        start = tab + 1;
    }
    return x;
}

void CExtentListBox::DrawTabbedText(wxDC& dc, const wxString& text, int x, int y) const
{
    // Untabbed text, or any text with tabs off, is drawn in one call.
    if (m_tabs == ListTabStops::Off || text.find(L'\t') == wxString::npos) {
        dc.DrawText(text, x, y);
        return;
    }
    size_t start = 0;
    while (true) {
        size_t tab = text.find(L'\t', start);
        wxString part = text.substr(start, tab == wxString::npos ? wxString::npos : tab - start);
        // The prefix includes the tab before this part, so its width is that tab's stop.
        int at = MeasureTextWidth(text.substr(0, start));
        dc.DrawText(part, x + at, y);
        if (tab == wxString::npos)
            break;
        start = tab + 1;
    }
}

int CExtentListBox::InsertAt(size_t index, const wxString& text)
{
    // An index past the end means append.
    if (index > m_strings.size())
        index = m_strings.size();
    m_strings.insert(m_strings.begin() + static_cast<std::ptrdiff_t>(index), text);
    StringInserted(index);
    SetItemCount(m_strings.size());
    EnsureTabStops();
    // m_widths reports whether the extent changed, and only then is the scroll bar updated.
    if (m_widths.Inserted(index, ItemTextWidth(text)))
        SetExtent(m_widths.GetExtent());
    Refresh();
    return static_cast<int>(index);
}

int CExtentListBox::AddString(const wxString& text)
{
    return InsertAt(m_strings.size(), text);
}

int CExtentListBox::InsertString(int index, const wxString& text)
{
    // A negative index appends.
    return InsertAt(index < 0 ? m_strings.size() : static_cast<size_t>(index), text);
}

bool CExtentListBox::DeleteString(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_strings.size())
        return false;
    StringDeleted(index);
    m_strings.erase(m_strings.begin() + index);
    int selection = GetSelection();
    SetItemCount(m_strings.size());
    // The selection follows its row. A deleted selected row leaves no selection, and a selection
    // past the deleted row moves up one, so 4 becomes 3 when row 2 goes.
    if (selection == index)
        SetSelection(wxNOT_FOUND);
    else if (selection > index)
        SetSelection(selection - 1);
    if (m_widths.Deleted(static_cast<size_t>(index)))
        SetExtent(m_widths.GetExtent());
    Refresh();
    return true;
}

void CExtentListBox::ResetContent()
{
    // StringDeleted is told of each index, from the last down to 0, before the strings go.
    for (size_t i = m_strings.size(); i-- > 0;)
        StringDeleted(i);
    m_strings.clear();
    m_widths.Clear();
    SetItemCount(0);
    SetSelection(wxNOT_FOUND);
    SetExtent(0);
    Refresh();
}

wxString CExtentListBox::GetString(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_strings.size() ? m_strings[index] : wxString();
}

bool CExtentListBox::SetTabStops(const std::vector<int>& dialogUnits)
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // Measures the model's sample string in the list's font to get an average character width,
    // which turns dialog units into pixels. The call always returns true.
    int average = CExtentListBoxModel::AverageCharWidth(dc.GetTextExtent(CExtentListBoxModel::Alphabet()).GetWidth());
    m_widths.SetTabStops(CExtentListBoxModel::TabStopsToPixels(dialogUnits, average));
    if (!m_widths.IsSuspended())
        RemeasureAll();
    return true;
}

int CExtentListBox::ItemTextWidth(const wxString& text) const
{
    int widest = 0;
    for (const std::wstring& line : CExtentListBoxModel::SplitLines(text.ToStdWstring()))
        widest = std::max(widest, CExtentListBoxModel::ItemWidth(MeasureTextWidth(line)));
    // Adds the difference between TextIndent() and kTextIndent to the widest line's width.
    return widest + TextIndent() - kTextIndent;
}

void CExtentListBox::RemeasureAll()
{
    std::vector<int> widths;
    widths.reserve(m_strings.size());
    for (const wxString& text : m_strings)
        widths.push_back(ItemTextWidth(text));
    // Replaces all widths at once; the extent is then set and every row redrawn.
    m_widths.Remeasured(widths);
    SetExtent(m_widths.GetExtent());
    RefreshAll();
}

void CExtentListBox::SetExtent(int extent)
{
    m_extent = extent;
    UpdateScrollBar();
}

void CExtentListBox::UpdateScrollBar()
{
    int client = GetClientSize().GetWidth();
    // An extent that fits needs no scroll bar, so the range is set to nothing and the offset goes
    // back to 0.
    if (m_extent <= client) {
        m_offset = 0;
        SetScrollbar(wxHORIZONTAL, 0, 0, 0);
    } else {
        // When the client widens or the extent shrinks, the offset is pulled back so the right end
        // stays at the window's edge: with extent 500 and client 200, an offset of 350 becomes
        // 300.
        m_offset = std::min(m_offset, m_extent - client);
        SetScrollbar(wxHORIZONTAL, m_offset, client, m_extent);
    }
    Refresh();
}

void CExtentListBox::OnHorizontalScroll(wxScrollWinEvent& event)
{
    if (event.GetOrientation() != wxHORIZONTAL) {
        event.Skip();
        return;
    }
    int client = GetClientSize().GetWidth();
    int limit = std::max(0, m_extent - client);
    int position = m_offset;
    wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_TOP)
        position = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        position = limit;
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        position -= 10;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        position += 10;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        position -= client;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        position += client;
    else
        position = event.GetPosition();
    // With extent 500 and client 200 the limit is 300, so page down from 250 lands at 300, not
    // 450.
    m_offset = std::clamp(position, 0, limit);
    SetScrollPos(wxHORIZONTAL, m_offset);
    Refresh();
}

void CExtentListBox::OnSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateScrollBar();
}

void CExtentListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= m_strings.size())
        return;
    dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    int lineHeight = dc.GetCharHeight();
    // One pixel above the first line, matching the 2 pixels OnMeasureItem adds.
    int y = rect.y + 1;
    for (const std::wstring& line : CExtentListBoxModel::SplitLines(m_strings[n].ToStdWstring())) {
        // Each line starts at the indent less m_offset, which is how the horizontal scroll shows.
        DrawTabbedText(dc, line, rect.x + TextIndent() - m_offset, y);
        y += lineHeight;
    }
}

wxCoord CExtentListBox::OnMeasureItem(size_t n) const
{
    // At least one line high, so an item that splits into no lines still gets a row.
    size_t lines = n < m_strings.size()
                       ? std::max<size_t>(1, CExtentListBoxModel::SplitLines(m_strings[n].ToStdWstring()).size())
                       : 1;
    return static_cast<wxCoord>(lines) * GetCharHeight() + 2;
}
