#include "widgets/FillingListColumn.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

namespace {

// What a report cell keeps free beside its text.
constexpr int kCellMargin = 8;
// A column the list's shrinking never takes below.
constexpr int kNarrowest = 40;
const wchar_t kEllipsis[] = L"\u2026";

// The longest start of text that, with the ellipsis, is at most width wide.
wxString Cut(wxDC& dc, const wxString& text, int width)
{
    if (dc.GetTextExtent(text).x <= width)
        return text;
    const int ellipsis = dc.GetTextExtent(kEllipsis).x;
    wxArrayInt extents;
    if (!dc.GetPartialTextExtents(text, extents))
        return kEllipsis;
    size_t length = 0;
    while (length < extents.size() && extents[length] + ellipsis <= width)
        ++length;
    wxString start = text.Left(length);
    // Shaping may join the letters a little wider than they measured alone.
    while (!start.empty() && dc.GetTextExtent(start + kEllipsis).x > width)
        start.RemoveLast();
    start.Trim();
    return start + kEllipsis;
}

// The window of the rows, which draws the cells and takes the mouse over
// them: the toolkit's own list (GTK has none) puts it under its header.
wxWindow* Cells(wxListCtrl& list)
{
    wxWindow* rows = &list;
    for (wxWindow* child : list.GetChildren())
        if (rows == &list || child->GetPosition().y > rows->GetPosition().y)
            rows = child;
    return rows;
}

} // namespace

FillingListColumn::FillingListColumn(wxListCtrl& list, long column) : m_list(list), m_column(column)
{
    m_lastWidth = m_list.GetClientSize().x;
    m_list.Bind(wxEVT_SIZE, &FillingListColumn::OnSize, this);
    m_list.Bind(wxEVT_LIST_COL_END_DRAG, &FillingListColumn::OnColumnDragged, this);
    Cells(m_list)->Bind(wxEVT_MOTION, &FillingListColumn::OnMotion, this);
}

FillingListColumn::~FillingListColumn()
{
    m_list.Unbind(wxEVT_SIZE, &FillingListColumn::OnSize, this);
    m_list.Unbind(wxEVT_LIST_COL_END_DRAG, &FillingListColumn::OnColumnDragged, this);
    Cells(m_list)->Unbind(wxEVT_MOTION, &FillingListColumn::OnMotion, this);
}

void FillingListColumn::SetText(long row, const wxString& text)
{
    if (row < 0)
        return;
    if (static_cast<size_t>(row) >= m_texts.size())
        m_texts.resize(static_cast<size_t>(row) + 1);
    m_texts[static_cast<size_t>(row)] = text;
    Fit(row);
}

wxString FillingListColumn::GetText(long row) const
{
    return row >= 0 && static_cast<size_t>(row) < m_texts.size() ? m_texts[static_cast<size_t>(row)] : wxString();
}

void FillingListColumn::FillWidth()
{
    const int width = m_list.GetClientSize().x;
    if (width == m_lastWidth)
        return;
    m_lastWidth = width;
    int others = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &m_list);
    for (int column = 0; column < m_list.GetColumnCount(); ++column)
        if (column != m_column)
            others += m_list.GetColumnWidth(column);
    m_list.SetColumnWidth(m_column, std::max(kNarrowest, width - others));
    FitAll();
}

void FillingListColumn::FitAll()
{
    for (size_t row = 0; row < m_texts.size(); ++row)
        Fit(static_cast<long>(row));
}

void FillingListColumn::Fit(long row)
{
    if (row >= m_list.GetItemCount())
        return;
    wxWindow* cells = Cells(m_list);
    wxClientDC dc(cells);
    dc.SetFont(cells->GetFont());
    const wxString shown = Cut(dc, GetText(row), m_list.GetColumnWidth(m_column) - kCellMargin);
    if (m_list.GetItemText(row, m_column) != shown)
        m_list.SetItem(row, m_column, shown);
}

void FillingListColumn::OnSize(wxSizeEvent& event)
{
    event.Skip();
    CallAfter([this] { FillWidth(); });
}

void FillingListColumn::OnColumnDragged(wxListEvent& event)
{
    event.Skip();
    CallAfter([this] { FitAll(); });
}

void FillingListColumn::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    // The rows' point finds the row, the list's the cell.
    int flags = 0;
    const long row = m_list.HitTest(event.GetPosition(), flags);
    const wxPoint inList = m_list.ScreenToClient(Cells(m_list)->ClientToScreen(event.GetPosition()));
    wxRect cell;
    wxString tip;
    if (row >= 0 && m_list.GetSubItemRect(row, m_column, cell) && cell.Contains(inList) &&
        m_list.GetItemText(row, m_column) != GetText(row))
        tip = GetText(row);
    if (tip == m_tip)
        return;
    m_tip = tip;
    if (tip.empty())
        Cells(m_list)->UnsetToolTip();
    else
        Cells(m_list)->SetToolTip(tip);
}
