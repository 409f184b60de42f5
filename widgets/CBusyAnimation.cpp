/*
 * Plays a GIF's frames in this control. Each frame is composed once at load into a full-size
 * bitmap, so a tick only advances an index and repaints. Load fills the frames, and Play and Stop
 * set the playing flag. Changes of state go through UpdateTimer, which arms a one-shot timer for
 * the current frame's delay only while the control can be seen. OnTimer moves to the next frame
 * and re-arms, and the top-level window's show and minimise events re-check the timer.
 */
#include "widgets/CBusyAnimation.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/gifdecod.h>
#include <wx/image.h>
#include <wx/toplevel.h>
#include <wx/wfstream.h>

CBusyAnimation::CBusyAnimation(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxControl(parent, id, wxDefaultPosition, size, wxBORDER_NONE), m_timer(this)
{
    // The paint handler clears and draws the whole area itself through a buffered context, which
    // this background style requires.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CBusyAnimation::OnPaint, this);
    Bind(wxEVT_TIMER, &CBusyAnimation::OnTimer, this);
    // Without a distinct top-level window, m_top stays null and OnScreen looks at the control
    // alone.
    m_top = wxGetTopLevelParent(this);
    if (m_top && m_top != this) {
        m_top->Bind(wxEVT_SHOW, &CBusyAnimation::OnTopShown, this);
        m_top->Bind(wxEVT_ICONIZE, &CBusyAnimation::OnTopIconized, this);
    } else {
        m_top = nullptr;
    }
}

CBusyAnimation::~CBusyAnimation()
{
    m_timer.Stop();
    // These handlers are bound on another window, which would otherwise still call them after this
    // control is gone.
    if (m_top) {
        m_top->Unbind(wxEVT_SHOW, &CBusyAnimation::OnTopShown, this);
        m_top->Unbind(wxEVT_ICONIZE, &CBusyAnimation::OnTopIconized, this);
    }
}

bool CBusyAnimation::Load(const wxString& path)
{
    // Clearing first means every failed return below leaves the control stopped and with no
    // frames.
    Clear();
    wxFileInputStream input(path);
    wxGIFDecoder decoder;
    if (!input.IsOk() || decoder.LoadGIF(input) != wxGIF_OK || decoder.GetFrameCount() == 0)
        return false;
    const wxSize size = decoder.GetAnimationSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    // Each frame is drawn once here, over the control's background and what
    // the frames before it left, so that showing one is a single copy.
    wxBitmap canvas(size);
    {
        wxMemoryDC dc(canvas);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
    std::vector<Frame> frames;
    for (unsigned i = 0; i < decoder.GetFrameCount(); ++i) {
        wxImage image;
        if (!decoder.ConvertToImage(i, &image) || !image.IsOk())
            return false;
        const wxPoint at = decoder.GetFramePosition(i);
        // A copy of the canvas before this frame is drawn, put back when the frame asks to be
        // disposed to the previous state.
        const wxBitmap before = canvas.GetSubBitmap(wxRect(size));
        {
            wxMemoryDC dc(canvas);
            // Drawn with its mask, so transparent pixels keep what earlier frames left.
            dc.DrawBitmap(wxBitmap(image), at, true);
        }
        // The sub-bitmap is a copy, so the stored frame keeps its picture while the canvas changes
        // for the next one. Delays below kShortestFrameMs are raised to it, so a 50 ms GIF frame
        // shows for 200 ms.
        frames.push_back(Frame{canvas.GetSubBitmap(wxRect(size)),
                               std::max(static_cast<int>(decoder.GetDelay(i)), kShortestFrameMs)});
        switch (decoder.GetDisposalMethod(i)) {
        // Only the frame's own rectangle goes back to the background colour. The colour used is
        // the one at load time, so changing it later does not touch the frames.
        case wxANIM_TOBACKGROUND: {
            wxMemoryDC dc(canvas);
            dc.SetBrush(wxBrush(GetBackgroundColour()));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(wxRect(at, image.GetSize()));
            break;
        }
        case wxANIM_TOPREVIOUS: canvas = before; break;
        default: break;
        }
    }
    m_frames = std::move(frames);
    m_size = size;
    m_current = 0;
    // The best size is now the animation's size, so sizers must ask again.
    InvalidateBestSize();
    Refresh();
    return true;
}

void CBusyAnimation::Clear()
{
    Stop();
    m_frames.clear();
    m_current = 0;
    Refresh();
}

void CBusyAnimation::Play()
{
    if (m_frames.empty())
        return;
    m_playing = true;
    UpdateTimer();
}

void CBusyAnimation::Stop()
{
    m_playing = false;
    // Stopping always returns to the first frame.
    m_current = 0;
    UpdateTimer();
    Refresh();
}

wxSize CBusyAnimation::DoGetBestSize() const
{
    return m_frames.empty() ? wxSize(1, 1) : m_size;
}

void CBusyAnimation::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // m_current is past the frames only when there are none.
    if (m_current < m_frames.size()) {
        const wxSize area = GetClientSize();
        // Centred in the client area: a 32x32 frame in a 100x50 area goes to (34, 9). A smaller
        // control crops it on all sides.
        dc.DrawBitmap(m_frames[m_current].picture, (area.x - m_size.x) / 2, (area.y - m_size.y) / 2);
    }
}

void CBusyAnimation::OnTimer(wxTimerEvent&)
{
    // A timer event queued before Stop or Clear may still arrive.
    if (!m_playing || m_frames.empty())
        return;
    // Wraps around: with 5 frames, frame 4 goes to 0.
    m_current = (m_current + 1) % m_frames.size();
    // Only the control's own area: the window around it is neither laid out
    // nor drawn again.
    Refresh(false);
    UpdateTimer();
}

void CBusyAnimation::OnTopShown(wxShowEvent& event)
{
    // Skipped so the window's own handlers still see the event.
    event.Skip();
    UpdateTimer();
}

void CBusyAnimation::OnTopIconized(wxIconizeEvent& event)
{
    event.Skip();
    UpdateTimer();
}

bool CBusyAnimation::OnScreen() const
{
    // Only top-level windows can be minimised; any other parent counts as not minimised.
    const auto* top = dynamic_cast<const wxTopLevelWindow*>(m_top);
    return IsShown() && (!m_top || m_top->IsShown()) && !(top && top->IsIconized());
}

void CBusyAnimation::UpdateTimer()
{
    // Play, Stop, the timer tick and the top window's show and minimise events each end here.
    if (m_playing && !m_frames.empty() && OnScreen()) {
        // One frame at a time, each for its own delay.
        m_timer.StartOnce(m_frames[m_current].delayMs);
        return;
    }
    m_timer.Stop();
}
