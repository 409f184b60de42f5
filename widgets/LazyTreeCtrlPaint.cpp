// The drawing of LazyTreeCtrl.

#include "widgets/LazyTreeCtrl.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "widgets/LazyTreeItem.h"

namespace ui {

// Paints only the rows that meet the update region, each as expander button, image, then a
// selection or background box with its text. The rows are found by dividing logical y coordinates
// by m_lineHeight.
void LazyTreeCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    // m_rows must be rebuilt before it is read, or a changed tree would paint stale rows.
    RebuildRows();
    // The control's font, asked once for the paint.
    const wxFont font = GetFont();
    dc.SetFont(font);

    // The update box is in client coordinates; unscrolled, its y divides straight into row
    // numbers. Scrolled down 200 pixels, a box at client y 0 starts at logical y 200.
    const wxRect box = GetUpdateRegion().GetBox();
    int left = 0, top = 0;
    CalcUnscrolledPosition(box.x, box.y, &left, &top);
    const wxRect area(left, top, box.width, box.height);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(area);
    if (m_rows.empty())
        return;

    wxRendererNative& renderer = wxRendererNative::Get();
    wxImageList* images = GetImageList();
    int imageWidth = 0, imageHeight = 0;
    // The image column's size is taken from image 0.
    if (images)
        images->GetSize(0, imageWidth, imageHeight);
    const wxSize expander = renderer.GetExpanderSize(this);
    const bool focused = HasFocus();
    // The text height of the control's font, measured once per font.
    if (!m_charHeightFont.IsOk() || m_charHeightFont != font) {
        m_charHeight = dc.GetCharHeight();
        m_charHeightFont = font;
    }
    const int charHeight = m_charHeight;
    // Texts are drawn by the graphics context itself: the device context
    // measures every text it draws again, for a bounding box nobody reads.
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    // With a line height of 20 and an area from y 45 to y 104, this paints rows 2 to 5; the last
    // is clamped to the last row.
    const size_t first = static_cast<size_t>(std::max(0, area.GetTop() / m_lineHeight));
    const size_t last = std::min(m_rows.size() - 1, static_cast<size_t>(std::max(0, area.GetBottom() / m_lineHeight)));
    for (size_t row = first; row <= last; ++row) {
        Item* item = m_rows[row];
        const int y = static_cast<int>(row) * m_lineHeight;
        // x starts the item's first indent column: the button is centred in it, the image starts
        // one indent further on.
        const int x = kMargin + item->level * static_cast<int>(m_indent);
        if (item->hasPlus || !item->children.empty()) {
            wxRect button(x + (static_cast<int>(m_indent) - expander.GetWidth()) / 2,
                          y + (m_lineHeight - expander.GetHeight()) / 2, expander.GetWidth(), expander.GetHeight());
            dc.DrawBitmap(ButtonBitmap(item->expanded, expander), button.GetPosition());
        }
        const bool selected = item == m_current;
        // SelectedExpanded wins when the item is both expanded and selected, then Expanded, then
        // Selected; a negative number means that icon is unset, and Normal is used.
        int image = item->images[wxTreeItemIcon_Normal];
        if (item->expanded && selected && item->images[wxTreeItemIcon_SelectedExpanded] >= 0)
            image = item->images[wxTreeItemIcon_SelectedExpanded];
        else if (item->expanded && item->images[wxTreeItemIcon_Expanded] >= 0)
            image = item->images[wxTreeItemIcon_Expanded];
        else if (selected && item->images[wxTreeItemIcon_Selected] >= 0)
            image = item->images[wxTreeItemIcon_Selected];
        // An image number outside the list draws nothing.
        if (images && image >= 0 && image < images->GetImageCount())
            images->Draw(image, dc, x + static_cast<int>(m_indent), y + (m_lineHeight - imageHeight) / 2,
                         wxIMAGELIST_DRAW_TRANSPARENT);

        const int textX = TextX(item);
        // A text's width is needed now only for a box behind it; the others
        // are measured once the loop is idle, for the horizontal extent.
        TextOf(item);
        if (selected || item->dropHighlight || item->Look().backgroundColour.IsOk())
            TextWidth(item, &dc);
        // An unmeasured width gives a zero-width box for now and leaves the measuring to idle
        // time; a known width beyond m_widest sets m_widthGrew, so idle time updates the virtual
        // size.
        const int width = std::max(0, item->textWidth);
        if (item->textWidth < 0) {
            m_measurePending = true;
        } else if (textX + width > m_widest) {
            m_widest = textX + width;
            m_widthGrew = true;
        }
        // The box pads the text by kTextPad on each side and fills the whole line height.
        const wxRect label(textX - kTextPad, y, width + 2 * kTextPad, m_lineHeight);
        wxColour text = item->Look().textColour.IsOk() ? item->Look().textColour : GetForegroundColour();
        if (selected || item->dropHighlight) {
            renderer.DrawItemSelectionRect(this, dc, label,
                                           wxCONTROL_SELECTED | (focused ? int(wxCONTROL_FOCUSED) : 0));
            text =
                wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXHIGHLIGHTTEXT);
        } else if (item->Look().backgroundColour.IsOk()) {
            dc.SetBrush(wxBrush(item->Look().backgroundColour));
            dc.DrawRectangle(label);
        }
        const bool ownFont = HasOwnFont(item);
        if (ownFont)
            dc.SetFont(FontOf(item, font));
        dc.SetTextForeground(text);
        // With its own font set, the row's text height is measured again; other rows use the
        // height cached per font.
        const int textHeight = ownFont ? dc.GetCharHeight() : charHeight;
        if (graphics)
            graphics->DrawText(item->Text(), textX, y + (m_lineHeight - textHeight) / 2);
        else
            dc.DrawText(item->Text(), textX, y + (m_lineHeight - textHeight) / 2);
        // The control's font is restored so the next row starts from it.
        if (ownFont)
            dc.SetFont(font);
    }
}

// Keeps one bitmap per expander state, index 0 collapsed and 1 expanded, drawn by the native
// renderer on the background colour. A new background colour drops both bitmaps, and a new size
// redraws the one asked for.
const wxBitmap& LazyTreeCtrl::ButtonBitmap(bool expanded, const wxSize& size)
{
    if (m_buttonsBackground != GetBackgroundColour()) {
        m_buttons[0] = m_buttons[1] = wxBitmap();
        m_buttonsBackground = GetBackgroundColour();
    }
    wxBitmap& button = m_buttons[expanded ? 1 : 0];
    if (!button.IsOk() || button.GetSize() != size) {
        button = wxBitmap(size);
        wxMemoryDC dc(button);
        dc.SetBackground(wxBrush(m_buttonsBackground));
        dc.Clear();
        wxRendererNative::Get().DrawTreeItemButton(this, dc, wxRect(size), expanded ? int(wxCONTROL_EXPANDED) : 0);
    }
    return button;
}

// The whole window is painted again after any resize.
void LazyTreeCtrl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    Refresh();
}

void LazyTreeCtrl::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    // The selection box and its text colour depend on focus, so the current row is painted again.
    RefreshItem(m_current);
}

void LazyTreeCtrl::OnSysColourChanged(wxSysColourChangedEvent& event)
{
    event.Skip();
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
    // The cached buttons are dropped, since the renderer may now draw them differently.
    m_buttons[0] = m_buttons[1] = wxBitmap();
    Refresh();
}

} // namespace ui
