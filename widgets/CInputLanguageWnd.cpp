/*
 * Shows a small indicator window with an uppercase tag of at most two characters, read from a tag
 * source that every indicator shares and that can be replaced. The source is a process-wide
 * function guarded by a mutex: SetTagSource swaps it and hands back the old one, and CurrentSource
 * copies it under the lock so the call itself runs unlocked. ReadTag normalises the tag and
 * reports whether it changed. Create reads it before the window exists, UpdateLanguage repaints
 * only on a change, and OnPaint fills the background and centres the tag.
 */
#include "widgets/CInputLanguageWnd.h"

#include <cctype>
#include <mutex>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "widgets/KeyboardLayout.h"

namespace {

std::mutex g_sourceLock;
// Starts as the keyboard-layout lookup, so indicators work without any SetTagSource call.
CInputLanguageWnd::TagSource g_source = ui::CurrentKeyboardLanguageTag;

CInputLanguageWnd::TagSource CurrentSource()
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    return g_source;
}

// The active caption's colour; where the desktop gives a light one (GTK
// themes do), the selection colour, so that the white tag stays readable.
wxColour CaptionColour()
{
    wxColour caption = wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION);
    // A caption at luminance 0.6 or above counts as light and would wash out the white text.
    if (caption.IsOk() && caption.GetLuminance() < 0.6)
        return caption;
    return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
}

} // namespace

CInputLanguageWnd::TagSource CInputLanguageWnd::SetTagSource(TagSource source)
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    // The previous source is handed back so a caller can put it back later.
    TagSource previous = std::move(g_source);
    g_source = std::move(source);
    return previous;
}

CInputLanguageWnd::CInputLanguageWnd()
    : m_backColour(CaptionColour()),
      m_textColour(*wxWHITE),
      m_font(wxFontInfo(wxSize(0, 13)).Family(wxFONTFAMILY_SWISS).FaceName("Tahoma"))
{
}

bool CInputLanguageWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
{
    // Read before the window exists so the first paint already has a tag; the changed flag does
    // not matter here.
    ReadTag();
    // The tag is centred, so a resize must repaint the whole window, not just the newly exposed
    // strip.
    if (!wxWindow::Create(parent, id, position, size, style | wxFULL_REPAINT_ON_RESIZE))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CInputLanguageWnd::OnPaint, this);
    return true;
}

bool CInputLanguageWnd::ReadTag()
{
    // The source runs outside the lock, so a source that calls SetTagSource does not deadlock on
    // the non-recursive mutex.
    TagSource source = CurrentSource();
    // An empty source returns false and keeps the old tag.
    if (!source)
        return false;
    std::string tag = source();
    // For example "de-CH" becomes "DE"; shorter tags are kept whole.
    if (tag.size() > 2)
        tag.resize(2);
    for (char& c : tag)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (tag == m_tag)
        return false;
    m_tag = tag;
    return true;
}

bool CInputLanguageWnd::UpdateLanguage()
{
    if (!ReadTag())
        return false;
    Refresh();
    // Update after Refresh paints at once instead of waiting for the next idle paint.
    Update();
    return true;
}

void CInputLanguageWnd::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBrush(wxBrush(m_backColour));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetFont(m_font);
    dc.SetTextForeground(m_textColour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString tag = wxString::FromUTF8(m_tag);
    const wxSize extent = dc.GetTextExtent(tag);
    // Centred: the tag stays readable however wide the owner makes the window.
    dc.DrawText(tag, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
}
