/*
 * Provides a progress dialog that shows no window but records each call into a shared
 * HeadlessProgressView, which tests read as a copy through HeadlessProgressRecord::Get under its
 * lock. Each call changes the view through Update, including whether destruction happened on the
 * UI thread.
 */
#include "tests/support/HeadlessProgressDlg.h"

#include "platform/Dispatcher.h"

namespace {

bool OnUiThread()
{
    std::shared_ptr<platform::Dispatcher> dispatcher = platform::GetDispatcher();
    // With no dispatcher installed every thread counts as the UI thread.
    return !dispatcher || dispatcher->IsUiThread();
}

} // namespace

HeadlessProgressView HeadlessProgressRecord::Get() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Returns a copy taken under the lock, so a test can read it while another thread keeps
    // updating.
    return m_view;
}

CHeadlessProgressDlg::CHeadlessProgressDlg(const ProgressRect& desktop, int width, int height, bool canCreate)
    : m_desktop(desktop), m_width(width), m_height(height), m_canCreate(canCreate)
{
}

CHeadlessProgressDlg::~CHeadlessProgressDlg()
{
    // The window is destroyed first, then deletion is recorded with the thread it ran on.
    DestroyWindowOnUiThread();
    bool ui = OnUiThread();
    Update([ui](HeadlessProgressView& v) {
        v.deleted = true;
        v.deletedOnUiThread = ui;
    });
}

bool CHeadlessProgressDlg::CreateWindowObject()
{
    // A dialog built with canCreate false refuses to create, letting tests take the failure path.
    if (!m_canCreate)
        return false;
    // Caption and animation are read before Update so the view records their values at creation.
    std::wstring title = GetCaption();
    int animation = GetAnimation();
    Update([&](HeadlessProgressView& v) {
        v.windowExists = true;
        v.title = title;
        v.openAnimation = animation;
        // A new window starts with its animation playing.
        v.playing = true;
    });
    return true;
}

void CHeadlessProgressDlg::ShowMainText(const std::wstring& text)
{
    Update([&](HeadlessProgressView& v) { v.mainTexts.push_back(text); });
}

void CHeadlessProgressDlg::ShowStatusText(const std::wstring& text)
{
    Update([&](HeadlessProgressView& v) { v.statusTexts.push_back(text); });
}

void CHeadlessProgressDlg::OpenAnimation(int resource)
{
    Update([&](HeadlessProgressView& v) {
        v.openAnimation = resource;
        // Opening resource 0 means no animation, so playback stops.
        if (resource == 0)
            v.playing = false;
    });
}

void CHeadlessProgressDlg::Animate(bool play)
{
    // Play has no effect while no animation is open.
    Update([&](HeadlessProgressView& v) { v.playing = play && v.openAnimation != 0; });
}

void CHeadlessProgressDlg::GetWindowSize(int& width, int& height) const
{
    width = m_width;
    // The size comes from the constructor, letting tests choose how the dialog fits the desktop.
    height = m_height;
}

void CHeadlessProgressDlg::MoveAndShow(int x, int y)
{
    Update([&](HeadlessProgressView& v) {
        v.x = x;
        v.y = y;
        // Showing makes the dialog visible only if its window exists.
        v.visible = v.windowExists;
    });
}

void CHeadlessProgressDlg::HideWindow()
{
    Update([](HeadlessProgressView& v) { v.visible = false; });
}

void CHeadlessProgressDlg::DisableStop()
{
    Update([](HeadlessProgressView& v) { v.stopEnabled = false; });
}

void CHeadlessProgressDlg::DestroyWindowObject()
{
    bool ui = OnUiThread();
    Update([ui](HeadlessProgressView& v) {
        v.windowExists = false;
        v.visible = false;
        // A count rather than a flag, so tests can see a window destroyed more than once.
        ++v.windowDestroyed;
        v.destroyedOnUiThread = ui;
    });
}
