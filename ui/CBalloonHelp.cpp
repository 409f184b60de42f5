/*
 * A shaped, borderless floating frame that draws a balloon tip. It has a tail towards an anchor
 * point, an optional icon, title and close button, and wrapped body text, and it fades in and out
 * through window transparency. LaunchBalloon creates an instance that deletes itself when closed.
 * Create stores the content, fills unset fonts and colours from the system, lays out, starts the
 * timers and shows the window without activating it. Four timers share OnTimer, keyed by id:
 * fade-in, then the optional timeout, whose HideBalloon starts a fade-out that ends in Destroy.
 * Balloons that close on a key are listed in a global vector watched by one application-wide event
 * filter, which exists only while that list is non-empty.
 */
#include "ui/CBalloonHelp.h"

#include <algorithm>
#include <mutex>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "platform/DesktopLauncher.h"

namespace {

// The balloons that close on a key press, and the one event filter that
// watches the keys for them; guarded together.
std::mutex g_keyLock;
// Raw pointers; each balloon removes itself in HideBalloon and in its destructor.
std::vector<CBalloonHelp*> g_keyBalloons;

class KeyCloseFilter : public wxEventFilter {
public:
    // On any key press in the application, the whole list is taken out under the lock, so each
    // listed balloon is closed once. The closes run later through CallAfter, outside the lock.
    // Event_Skip lets the key go on as usual.
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_KEY_DOWN) {
            std::vector<CBalloonHelp*> balloons;
            {
                std::lock_guard<std::mutex> lock(g_keyLock);
                balloons.swap(g_keyBalloons);
            }
            for (CBalloonHelp* b : balloons)
                b->CallAfter([b] { b->Close(); });
        }
        return Event_Skip;
    }
};
// Created by the first AddKeyClose and reset by the RemoveKeyClose that empties the list.
std::unique_ptr<KeyCloseFilter> g_filter;

constexpr int kCloseButtonSize = 16;

} // namespace

// Every timer targets this handler with its own id, which is how OnTimer tells them apart.
CBalloonHelp::CBalloonHelp()
    : m_fadeIn(this, balloon::kTimerFadeIn),
      m_fadeOut(this, balloon::kTimerFadeOut),
      m_closeTimer(this, balloon::kTimerClose),
      m_mouseTimer(this, balloon::kTimerMouse)
{
}

CBalloonHelp::~CBalloonHelp()
{
    // Takes this balloon off the key list, so the filter no longer sees it.
    RemoveKeyClose();
}

size_t CBalloonHelp::KeyCloseCount()
{
    std::lock_guard<std::mutex> lock(g_keyLock);
    return g_keyBalloons.size();
}

void CBalloonHelp::AddKeyClose()
{
    std::lock_guard<std::mutex> lock(g_keyLock);
    g_keyBalloons.push_back(this);
    if (!g_filter) {
        g_filter = std::make_unique<KeyCloseFilter>();
        wxEvtHandler::AddFilter(g_filter.get());
    }
}

void CBalloonHelp::RemoveKeyClose()
{
    std::lock_guard<std::mutex> lock(g_keyLock);
    g_keyBalloons.erase(std::remove(g_keyBalloons.begin(), g_keyBalloons.end(), this), g_keyBalloons.end());
    // The filter stays while any balloon still waits for a key.
    if (g_keyBalloons.empty() && g_filter) {
        wxEvtHandler::RemoveFilter(g_filter.get());
        g_filter.reset();
    }
}

CBalloonHelp* CBalloonHelp::LaunchBalloon(const wxString& title, const wxString& text, const wxPoint& anchor,
                                          const wxArtID& icon, uint32_t options, wxWindow* parent, const wxString& url,
                                          unsigned timeoutMs)
{
    auto* b = new CBalloonHelp();
    // An empty art id means no icon; otherwise the icon is fetched at 16 by 16.
    wxBitmap bitmap = icon.empty() ? wxBitmap() : wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX, wxSize(16, 16));
    // The delete-when-closed flag is always added, so a shown balloon owns its own lifetime.
    if (!b->Create(title, text, anchor, options | balloon::kDeleteWhenClosed, parent, url, timeoutMs, bitmap)) {
        // Never shown: nothing else will delete it.
        delete b;
        return nullptr;
    }
    return b;
}

bool CBalloonHelp::Create(const wxString& title, const wxString& text, const wxPoint& anchor, uint32_t options,
                          wxWindow* parent, const wxString& url, unsigned timeoutMs, const wxBitmap& icon)
{
    // Falls back to the application's top window; with neither, Create fails before any member is
    // set.
    if (!parent)
        parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!parent)
        return false;
    m_text = text;
    m_title = title;
    m_anchor = anchor;
    m_options = options;
    m_url = url;
    m_timeout = timeoutMs;
    m_icon = icon;
    // Fonts and colours set before keep their values.
    if (!m_textFont.IsOk())
        m_textFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (!m_titleFont.IsOk())
        m_titleFont = m_textFont.Bold();
    if (!m_background.IsOk())
        m_background = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    if (!m_foreground.IsOk())
        m_foreground = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT);

    // Shaped so that SetShape can clip the window to the body and tail; it floats over its parent
    // and stays off the taskbar.
    long style = wxFRAME_SHAPED | wxFRAME_NO_TASKBAR | wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT;
    if (options & balloon::kShowTopmost)
        style |= wxSTAY_ON_TOP;
    if (!wxFrame::Create(parent, wxID_ANY, title, wxPoint(0, 0), wxSize(10, 10), style))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Without transparency support fading is turned off, and SetAlpha then applies only full
    // opacity.
    if (!CanSetTransparent())
        m_options |= balloon::kDisableFade;

    Bind(wxEVT_PAINT, &CBalloonHelp::OnPaint, this);
    Bind(wxEVT_TIMER, &CBalloonHelp::OnTimer, this);
    Bind(wxEVT_LEFT_DOWN, &CBalloonHelp::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CBalloonHelp::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &CBalloonHelp::OnRightDown, this);
    Bind(wxEVT_MOTION, &CBalloonHelp::OnMotion, this);
    Bind(wxEVT_CLOSE_WINDOW, &CBalloonHelp::OnCloseEvent, this);

    // Sizes and shapes the window before it is first shown.
    Relayout();
    // Fade in.
    SetAlpha(5);
    // With no fade-in the balloon is opaque at once and the timeout starts now; otherwise the
    // fade-in timer steps every 25 ms and OnTimer starts the timeout when the fade-in finishes.
    if (m_options & balloon::kDisableFadeIn) {
        SetAlpha(255);
        if (m_timeout)
            m_closeTimer.StartOnce(static_cast<int>(m_timeout));
    } else {
        m_fadeIn.Start(25);
    }
    if (m_options & balloon::kCloseOnMouseMove) {
        // The mouse position now is the reference that the 100 ms checks compare against
        // m_mouseTolerance.
        m_mouseStart = wxGetMousePosition();
        m_mouseTimer.Start(100);
    }
    if (m_options & balloon::kCloseOnKeyPress)
        AddKeyClose();
    // Leaves keyboard focus where it was, so typing continues in the window underneath.
    ShowWithoutActivating();
    return true;
}

// Greedy wrapping: words join the line while the line fits the limit, for instance 960 pixels on a
// 1920-pixel-wide display. A word starts a new line only when the current line already has text,
// so a word wider than the limit stands alone, unbroken. Line breaks in the text are kept.
wxString CBalloonHelp::WrappedText(wxDC& dc) const
{
    // Words wrapped at half the desktop's width.
    int limit = wxGetDisplaySize().GetWidth() / 2;
    wxString out;
    wxArrayString paragraphs = wxSplit(m_text, '\n', '\0');
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (p)
            out += '\n';
        wxString line;
        for (const wxString& word : wxSplit(paragraphs[p], ' ', '\0')) {
            wxString candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && dc.GetTextExtent(candidate).GetWidth() > limit) {
                out += line + '\n';
                line = word;
            } else {
                line = candidate;
            }
        }
        out += line;
    }
    return out;
}

wxSize CBalloonHelp::MeasureText(wxDC& dc) const
{
    // Empty text measures zero, leaving only the header in the body.
    if (m_text.empty())
        return wxSize(0, 0);
    dc.SetFont(m_textFont);
    return dc.GetMultiLineTextExtent(WrappedText(dc));
}

// Measures the header and text without drawing, since m_layout is not set yet. It then takes the
// geometry of the display holding the anchor, or display 0 when the anchor is off every display.
// balloon::Compute turns these into the window rectangle, body, client area and tail.
void CBalloonHelp::Relayout()
{
    wxClientDC dc(this);
    const wxSize headerSize = DrawHeader(dc, false);
    const wxSize text = DrawContent(dc, 0, false);
    const balloon::Size header{headerSize.x, headerSize.y};
    wxRect desk = wxDisplay(wxDisplay::GetFromPoint(m_anchor) == wxNOT_FOUND
                                ? 0u
                                : static_cast<unsigned>(wxDisplay::GetFromPoint(m_anchor)))
                      .GetGeometry();
    m_layout = balloon::Compute(header, {text.x, text.y}, {m_anchor.x, m_anchor.y},
                                {desk.GetLeft(), desk.GetTop(), desk.GetRight() + 1, desk.GetBottom() + 1});
    SetSize(m_layout.position.x, m_layout.position.y, m_layout.window.width, m_layout.window.height);

    // Body and tail as one shape.
    wxGraphicsPath path = wxGraphicsRenderer::GetDefaultRenderer()->CreatePath();
    const balloon::Rect& b = m_layout.body;
    // Corner radius 12, the same radius DrawOutline uses for the outer edge.
    path.AddRoundedRectangle(b.left, b.top, b.right - b.left, b.bottom - b.top, 12);
    path.MoveToPoint(m_layout.tail[0].x, m_layout.tail[0].y);
    path.AddLineToPoint(m_layout.tail[1].x, m_layout.tail[1].y);
    path.AddLineToPoint(m_layout.tail[2].x, m_layout.tail[2].y);
    path.CloseSubpath();
    SetShape(path);
    Refresh();
}

wxRect CBalloonHelp::CloseButtonRect() const
{
    const balloon::Rect& c = m_layout.client;
    // A 16-pixel square in the top-right corner of the client area.
    return wxRect(c.right - kCloseButtonSize, c.top, kCloseButtonSize, kCloseButtonSize);
}

void CBalloonHelp::SetAlpha(int alpha)
{
    // m_alpha is recorded even when fading is off, so the fade steps and the mouse check read it.
    m_alpha = alpha;
    if (!(m_options & balloon::kDisableFade) || alpha == 255)
        SetTransparent(static_cast<wxByte>(alpha));
}

void CBalloonHelp::DrawOutline(wxPaintDC& dc)
{
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    // No graphics context means no outline, while the fill and text are still drawn.
    if (!gc)
        return;
    const balloon::Rect& b = m_layout.body;
    // The body's edge drawn inset by inset, then the tail's two sides,
    // shifted by shift, over the body's edge where the tail joins it.
    auto stroke = [&](const wxPen& pen, double inset, double shift) {
        gc->SetPen(pen);
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        wxGraphicsPath path = gc->CreatePath();
        path.AddRoundedRectangle(b.left + inset, b.top + inset, b.right - b.left - 2 * inset,
                                 b.bottom - b.top - 2 * inset, inset < 1 ? 12 : 12 - inset);
        gc->StrokePath(path);
        wxPoint2DDouble tail[3];
        for (int i = 0; i < 3; ++i)
            tail[i] = wxPoint2DDouble(m_layout.tail[i].x + shift, m_layout.tail[i].y + shift);
        gc->SetBrush(wxBrush(m_background));
        // Filling the tail with the background colour covers the body's edge line across the
        // tail's base.
        gc->DrawLines(3, tail);
    };
    // The shade band is stroked twice, with the tail shifted one pixel each way, to widen the band
    // along the tail.
    if (m_options & balloon::kShowInnerShadow) {
        const wxColour shade(balloon::ShadeComponent(m_background.Red()), balloon::ShadeComponent(m_background.Green()),
                             balloon::ShadeComponent(m_background.Blue()));
        // A band two pixels wide one pixel inside the edge, unsmoothed so
        // that it shows the shade's own colour.
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        const wxPen pen(shade, 2);
        stroke(pen, 2, 1);
        stroke(pen, 2, -1);
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    }
    // The foreground edge is drawn last, half a pixel in, so it lies on top of any shade band.
    stroke(wxPen(m_foreground), 0.5, 0);
}

void CBalloonHelp::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(m_background));
    dc.Clear();
    DrawOutline(dc);
    const wxSize header = DrawHeader(dc, true);
    // The text starts 8 pixels below the header.
    DrawContent(dc, m_layout.client.top + header.y + 8, true);
}

wxSize CBalloonHelp::DrawHeader(wxDC& dc, bool draw)
{
    dc.SetFont(m_titleFont);
    const wxSize title = m_title.empty() ? wxSize(0, 0) : dc.GetTextExtent(m_title);
    const wxSize icon = m_icon.IsOk() ? m_icon.GetSize() : wxSize(0, 0);
    const bool closeButton = (m_options & balloon::kShowCloseButton) != 0;
    const balloon::Size size = balloon::HeaderSize({icon.x, icon.y}, closeButton, {title.x, title.y});
    // Measure-only mode, used by Relayout before the client area is known.
    if (!draw)
        return wxSize(size.width, size.height);
    const balloon::Rect& c = m_layout.client;
    if (m_icon.IsOk())
        dc.DrawBitmap(m_icon, c.left, c.top, true);
    if (!m_title.empty()) {
        dc.SetTextForeground(m_foreground);
        dc.DrawText(m_title, balloon::CentredTitleLeft(c.left, c.right - c.left, icon.x, closeButton, title.x), c.top);
    }
    if (closeButton) {
        const wxRect r = CloseButtonRect();
        // The hot button gets a thicker pen; the frame round it shows while hot or pushed.
        dc.SetPen(wxPen(m_foreground, m_closeHot ? 2 : 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        if (m_closeHot || m_closePushed)
            dc.DrawRectangle(r);
        dc.DrawLine(r.x + 4, r.y + 4, r.GetRight() - 3, r.GetBottom() - 3);
        dc.DrawLine(r.GetRight() - 4, r.y + 4, r.x + 3, r.GetBottom() - 3);
    }
    return wxSize(size.width, size.height);
}

wxSize CBalloonHelp::DrawContent(wxDC& dc, int top, bool draw)
{
    // The text is measured in both modes, so the returned size matches what Relayout used.
    const wxSize size = MeasureText(dc);
    if (draw && !m_text.empty()) {
        dc.SetFont(m_textFont);
        dc.SetTextForeground(m_foreground);
        dc.DrawText(WrappedText(dc), m_layout.client.left, top);
    }
    return size;
}

void CBalloonHelp::HideBalloon()
{
    // m_closing makes hiding happen once; later calls from timers, clicks or close events are
    // ignored.
    if (m_closing)
        return;
    m_closing = true;
    m_closeTimer.Stop();
    RemoveKeyClose();
    // Without a fade-out the window goes at once.
    if (m_options & balloon::kDisableFadeOut) {
        m_fadeIn.Stop();
        Destroy();
        return;
    }
    // The fade-out steps down from 250 every 25 ms.
    SetAlpha(250);
    m_fadeOut.Start(25);
}

void CBalloonHelp::OnTimer(wxTimerEvent& event)
{
    bool finished = false;
    switch (event.GetId()) {
    case balloon::kTimerFadeIn:
        SetAlpha(balloon::FadeInStep(m_alpha, m_options, finished));
        if (finished) {
            m_fadeIn.Stop();
            if (m_timeout)
                m_closeTimer.StartOnce(static_cast<int>(m_timeout));
        }
        break;
    case balloon::kTimerFadeOut:
        // Stops a fade-in that was still running when hiding began.
        m_fadeIn.Stop();
        SetAlpha(balloon::FadeOutStep(m_alpha, m_options, finished));
        if (finished) {
            m_fadeOut.Stop();
            Destroy();
        }
        break;
    case balloon::kTimerClose: HideBalloon(); break;
    case balloon::kTimerMouse:
        // Mouse movement is ignored until the balloon is fully opaque.
        if (m_alpha < 255)
            break;
        if (balloon::MovedBeyondTolerance({m_mouseStart.x, m_mouseStart.y},
                                          {wxGetMousePosition().x, wxGetMousePosition().y}, m_mouseTolerance))
            HideBalloon();
        break;
    }
}

void CBalloonHelp::OnLeftDown(wxMouseEvent& event)
{
    if ((m_options & balloon::kShowCloseButton) && CloseButtonRect().Contains(event.GetPosition())) {
        m_closePushed = true;
        Refresh();
    }
}

void CBalloonHelp::OnLeftUp(wxMouseEvent& event)
{
    bool onClose = (m_options & balloon::kShowCloseButton) && CloseButtonRect().Contains(event.GetPosition());
    // Closing by the button needs both the press and the release on it.
    if (m_closePushed && onClose) {
        HideBalloon();
        return;
    }
    m_closePushed = false;
    if (m_options & balloon::kCloseOnLButton) {
        HideBalloon();
        return;
    }
    // A balloon with a URL closes, then asks the desktop launcher to open the URL; without a
    // launcher nothing opens.
    if (!m_url.empty()) {
        HideBalloon();
        if (auto desktop = platform::GetDesktopLauncher())
            desktop->OpenUrl(m_url.utf8_string());
    }
}

void CBalloonHelp::OnRightDown(wxMouseEvent&)
{
    if (m_options & balloon::kCloseOnRButton)
        HideBalloon();
}

void CBalloonHelp::OnMotion(wxMouseEvent& event)
{
    if (!(m_options & balloon::kShowCloseButton))
        return;
    bool hot = CloseButtonRect().Contains(event.GetPosition());
    if (hot != m_closeHot) {
        m_closeHot = hot;
        Refresh();
    }
}

// Routes any close request through HideBalloon, so the fade runs; the event is not skipped.
void CBalloonHelp::OnCloseEvent(wxCloseEvent&)
{
    HideBalloon();
}

void CBalloonHelp::SetText(const wxString& text)
{
    m_text = text;
    // Before Create there is no native window, so the value is only stored and Create lays it out.
    if (GetHandle())
        Relayout();
}

void CBalloonHelp::SetTitleText(const wxString& title)
{
    m_title = title;
    SetTitle(title);
    if (GetHandle())
        Relayout();
}

void CBalloonHelp::SetAnchor(const wxPoint& anchor)
{
    m_anchor = anchor;
    if (GetHandle())
        Relayout();
}

void CBalloonHelp::SetBalloonIcon(const wxBitmap& icon)
{
    m_icon = icon;
    if (GetHandle())
        Relayout();
}

void CBalloonHelp::SetTitleFont(const wxFont& font)
{
    m_titleFont = font;
    if (GetHandle())
        Relayout();
}

void CBalloonHelp::SetTextFont(const wxFont& font)
{
    m_textFont = font;
    if (GetHandle())
        Relayout();
}

bool CBalloonHelp::SetBackgroundColour(const wxColour& colour)
{
    m_background = colour;
    wxFrame::SetBackgroundColour(colour);
    if (GetHandle())
        Refresh();
    return true;
}

bool CBalloonHelp::SetForegroundColour(const wxColour& colour)
{
    m_foreground = colour;
    wxFrame::SetForegroundColour(colour);
    if (GetHandle())
        Refresh();
    return true;
}

void CBalloonHelp::SetTimeout(unsigned timeoutMs)
{
    m_timeout = timeoutMs;
    // While the balloon is not yet opaque the value is only stored; the end of the fade-in starts
    // it. Zero stops a running timeout.
    if (!GetHandle() || m_alpha < 255)
        return;
    if (timeoutMs)
        m_closeTimer.StartOnce(static_cast<int>(timeoutMs));
    else
        m_closeTimer.Stop();
}
