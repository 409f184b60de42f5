/*
 * Backs a virtual report list with a deque of SearchRow: the item count follows the deque's size
 * and OnGetItemText reads each cell on demand. SetColumns rebuilds the headers with widths fitted
 * to the client width, and GetItemArea and LabelAt let the dialog find the row whose label was
 * clicked.
 */
#include "dialogs/search/CSearchResultList.h"

#include <wx/scrolwin.h>

wxIMPLEMENT_DYNAMIC_CLASS(CSearchResultList, wxListCtrl);

void CSearchResultList::SetColumns(const SearchColumns& columns)
{
    DeleteAllColumns();
    const std::vector<int> widths = columns.Widths(GetClientSize().GetWidth());
    for (size_t i = 0; i < columns.GetCount(); ++i)
        InsertColumn(static_cast<long>(i), wxString(columns.GetHeaders()[i]), wxLIST_FORMAT_LEFT, widths[i]);
    // The item count is set again because the columns were replaced while the rows stayed.
    SetItemCount(static_cast<long>(m_rows.size()));
    Refresh();
}

void CSearchResultList::AppendRows(std::vector<SearchRow>&& rows)
{
    if (rows.empty())
        return;
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    SetItemCount(static_cast<long>(m_rows.size()));
}

void CSearchResultList::ClearRows()
{
    // Swapping with an empty deque frees its storage, which clear alone need not do.
    std::deque<SearchRow>().swap(m_rows);
    SetItemCount(0);
    Refresh();
}

wxWindow* CSearchResultList::GetItemArea()
{
    // The generic list keeps its rows in a child window below the header.
    wxWindow* area = this;
    int height = -1;
    // The tallest child is taken as the item area; with no children the list itself is returned.
    for (wxWindow* child : GetChildren()) {
        if (child->GetSize().GetHeight() > height) {
            height = child->GetSize().GetHeight();
            area = child;
        }
    }
    return area;
}

long CSearchResultList::LabelAt(const wxPoint& point)
{
    int flags = 0;
    const long item = HitTest(point, flags);
    if (item < 0 || !(flags & wxLIST_HITTEST_ONITEMLABEL))
        return -1;
    // Past the last column there is no label, only the row's background.
    int right = 0;
    // The labels end where the columns end. With columns 100 and 150 wide, right is 250: a click
    // at x 80 with the view scrolled 200 across is at 280, past every label, so -1.
    for (int i = 0; i < GetColumnCount(); ++i)
        right += GetColumnWidth(i);
    auto* scrolled = dynamic_cast<wxScrolledWindow*>(GetItemArea());
    const wxPoint unscrolled = scrolled ? scrolled->CalcUnscrolledPosition(point) : point;
    if (unscrolled.x >= right)
        return -1;
    return item;
}

wxString CSearchResultList::OnGetItemText(long item, long column) const
{
    if (item < 0 || static_cast<size_t>(item) >= m_rows.size())
        return wxString();
    // Columns are read as indexes into the row's cells, so a negative one gives empty text.
    if (column < 0)
        return wxString();
    return wxString(m_rows[static_cast<size_t>(item)].GetText(static_cast<size_t>(column)));
}
