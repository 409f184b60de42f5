#pragma once
// A small looping animation that shows work going on, drawn by the control
// itself. A waiting program spends most of its time on it, so it is kept
// cheap: a frame repaints only the control's own area, frames follow each
// other at kShortestFrameMs at the quickest, and its timer runs only while
// it plays and its top-level window is shown and not minimised.

#include <vector>

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/timer.h>

class wxIconizeEvent;
class wxShowEvent;

class CBusyAnimation : public wxControl {
public:
    CBusyAnimation(wxWindow* parent, wxWindowID id, const wxSize& size);
    ~CBusyAnimation() override;

    // The frames of a GIF file, each composed over the ones before it; false
    // (and no frames) when it cannot be read. Stops the animation.
    bool Load(const wxString& path);
    // No frames: the control shows its background.
    void Clear();
    bool HasFrames() const { return !m_frames.empty(); }
    size_t GetFrameCount() const { return m_frames.size(); }
    // The frame shown now (0 without frames).
    size_t GetCurrentFrame() const { return m_current; }

    // Play does nothing without frames.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_playing; }
    // Whether the timer that moves it on runs.
    bool IsTicking() const { return m_timer.IsRunning(); }

    bool AcceptsFocus() const override { return false; }

    static constexpr int kShortestFrameMs = 200;

protected:
    wxSize DoGetBestSize() const override;

private:
    struct Frame {
        wxBitmap picture;
        int delayMs;
    };
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnTopShown(wxShowEvent& event);
    void OnTopIconized(wxIconizeEvent& event);
    // Starts or stops the timer for the state of the control and its window.
    void UpdateTimer();
    bool OnScreen() const;

    std::vector<Frame> m_frames;
    wxSize m_size;
    size_t m_current = 0;
    bool m_playing = false;
    wxTimer m_timer;
    wxWindow* m_top = nullptr;
};
