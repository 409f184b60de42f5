/*
 * A four-pane status bar. Its third pane is wide enough for the widest of the schema pane's texts,
 * and any of the first four panes can show a small bitmap at its left edge. The bitmaps are child
 * controls, moved onto their pane's rectangle at each resize. When a pane's text changes, only
 * that pane's rectangle is invalidated. The paint handler then draws just the touched panes,
 * unless every pane or the size grip needs painting.
 */
#include "ui/CArbStatusBar.h"

#include <algorithm>
#include <vector>

#include <wx/dcclient.h>

#include "ids/StringIds.h"
#include "widgets/DialogFontScale.h"
#include "shellwidgets/UiResources.h"

namespace {

// The schema pane's texts: reading, not available, the default one, loaded.
constexpr unsigned kSchemaTexts[] = {ids::kStrSchemaFetching, ids::kStrSchemaFailed, ids::kStrSchemaDefault,
                                     ids::kStrSchemaLoaded};
// The schema pane's least width, before scaling to the dialog font.
constexpr int kSchemaPaneWidth = 100;
// What the bar takes of a pane's width besides its text, with some air.
constexpr int kPaneMargin = 16;

} // namespace

CArbStatusBar::CArbStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY)
{
    std::vector<wxString> schemaTexts;
    for (unsigned id : kSchemaTexts)
        schemaTexts.push_back(ui::ResourceString(id));
    // Whichever is wider wins: a widest text of 120 pixels gives 120 + 16 = 136, which beats a
    // scaled 100.
    const int schemaPane =
        std::max(ScaleFromDialogFont(kSchemaPaneWidth), WidestText(*this, schemaTexts) + kPaneMargin);
    // The two negative widths make panes 0 and 1 share the space left over equally.
    const int widths[4] = {-1, -1, schemaPane, 17 + 8};
    SetFieldsCount(4, widths);
    Bind(wxEVT_SIZE, &CArbStatusBar::OnSize, this);
    Bind(wxEVT_PAINT, &CArbStatusBar::OnPaintPanes, this);
    m_theme.ForgetOnColourChange(*this);
}

void CArbStatusBar::SetPaneIcon(int pane, const wxBitmap& icon)
{
    // Icons exist only for panes 0 to 3; other indexes are ignored.
    if (pane < 0 || pane >= 4)
        return;
    // An invalid bitmap only hides the control; the control stays and is reused by the next valid
    // bitmap.
    if (!icon.IsOk()) {
        if (m_icons[pane])
            m_icons[pane]->Hide();
        return;
    }
    if (!m_icons[pane])
        m_icons[pane] = new wxStaticBitmap(this, wxID_ANY, icon);
    else
        m_icons[pane]->SetBitmap(icon);
    m_icons[pane]->Show();
    // Positions the icon now rather than at the next size event.
    Place();
}

// pane indexes m_icons unchecked, so it must be 0 to 3.
void CArbStatusBar::SetPaneTextWithIcon(int pane, const wxString& text)
{
    // Room for the icon at the left of the text.
    wxString shown = m_icons[pane] ? "      " + text : text;
    // Skips setting an unchanged text, and with it the repaint.
    if (GetStatusText(pane) != shown)
        SetStatusText(shown, pane);
}

wxVisualAttributes CArbStatusBar::GetDefaultAttributes() const
{
    return m_theme.Get([this] { return wxStatusBar::GetDefaultAttributes(); });
}

void CArbStatusBar::OnPaintPanes(wxPaintEvent& event)
{
    const wxRegion& update = GetUpdateRegion();
    std::vector<int> panes;
    for (int pane = 0; pane < GetFieldsCount(); ++pane) {
        wxRect r;
        if (GetFieldRect(pane, r) && update.Contains(r) != wxOutRegion)
            panes.push_back(pane);
    }
    const bool grip = ShowsSizeGrip() && update.Contains(GetSizeGripRect()) != wxOutRegion;
    // Otherwise the panes are drawn over what is already painted, so untouched panes keep their
    // pixels.
    if (static_cast<int>(panes.size()) == GetFieldsCount() || grip) {
        wxStatusBar::OnPaint(event);
        return;
    }
    wxPaintDC dc(this);
    if (GetFont().IsOk())
        dc.SetFont(GetFont());
    const int textHeight = dc.GetCharHeight();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (int pane : panes)
        DrawField(dc, pane, textHeight);
}

void CArbStatusBar::OnSize(wxSizeEvent& event)
{
    Place();
    event.Skip();
}

void CArbStatusBar::Place()
{
    for (int pane = 0; pane < 4; ++pane) {
        if (!m_icons[pane])
            continue;
        wxRect r;
        if (!GetFieldRect(pane, r))
            continue;
        wxSize s = m_icons[pane]->GetSize();
        // Two pixels in from the pane's left and centred vertically: a 22-pixel pane and a
        // 16-pixel icon give y + 3.
        m_icons[pane]->Move(r.x + 2, r.y + (r.height - s.y) / 2);
    }
}

// Invalidates only the changed pane, so OnPaintPanes finds just that pane in the update region;
// the whole bar is invalidated when its rectangle is unknown.
void CArbStatusBar::DoUpdateStatusText(int number)
{
    wxRect rect;
    if (GetFieldRect(number, rect))
        RefreshRect(rect);
    else
        Refresh();
}
