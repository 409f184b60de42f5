#pragma once
// The last column of a report list: it takes what the list gains or loses in
// width, and a text wider than it is cut with an ellipsis where it ends, the
// whole text shown as a tip over the cell. The toolkit's own cut places its
// dots by adding up the widths of single letters, which over a long text
// drifts until the dots are drawn over the letters.

#include <vector>

#include <wx/event.h>
#include <wx/string.h>

class wxListCtrl;
class wxListEvent;

class FillingListColumn : public wxEvtHandler {
public:
    // The list's columns are in place; column is its last.
    FillingListColumn(wxListCtrl& list, long column);
    ~FillingListColumn() override;

    // The row's whole text; the list holds what of it fits.
    void SetText(long row, const wxString& text);
    // The row's whole text (empty for a row never set).
    wxString GetText(long row) const;

private:
    void FillWidth();
    void FitAll();
    void Fit(long row);
    void OnSize(wxSizeEvent& event);
    void OnColumnDragged(wxListEvent& event);
    void OnMotion(wxMouseEvent& event);

    wxListCtrl& m_list;
    long m_column;
    int m_lastWidth = -1;
    std::vector<wxString> m_texts;
    wxString m_tip;
};
