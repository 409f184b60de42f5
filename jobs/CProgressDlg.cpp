/*
 * Keeps a progress window's caption, main text, status text, animation and job node under one
 * lock, and passes each change on to the window calls after that lock is released. ShowStatus
 * stores the state, then creates the window and records in m_window whether that worked.
 * DestroyWindow acts only while that flag is set and clears it in the same step, so a second
 * destroy does nothing. DestroyWindowOnUiThread hands the destroy to the UI thread when it is
 * called on another thread. OnStop aborts the node's job only while m_stopEnabled is set, and
 * clears that flag.
 */
#include "jobs/CProgressDlg.h"

#include "jobs/IJobNode.h"

using namespace arbldap;

namespace {

// Gap between the window and the desktop's bottom edge (room for a taskbar).
constexpr int kBottomGap = 30;

} // namespace

// Example: with a desktop right edge of 1920, a bottom edge of 1080, a width of 400 and a height
// of 200, x is 1920 - 400 = 1520 and y is 1080 - 30 - 200 = 850.
ProgressPoint BottomRightPosition(const ProgressRect& desktop, int width, int height)
{
    ProgressPoint p;
    p.x = desktop.right - width;
    p.y = desktop.bottom - kBottomGap - height;
    return p;
}

CProgressDlg::~CProgressDlg() = default;

bool CProgressDlg::ShowStatus(const std::wstring& caption, const std::wstring& mainText, int animation, IJobNode* node)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_caption = caption;
        m_mainText = mainText;
        m_animation = animation;
        m_node = node;
    }
    bool created = CreateWindowObject();
    // DestroyWindow checks this flag, so it does nothing when creation failed.
    m_window = created;
    return created;
}

void CProgressDlg::PositionBottomRight()
{
    int width = 0;
    int height = 0;
    GetWindowSize(width, height);
    ProgressPoint p = BottomRightPosition(GetDesktopRect(), width, height);
    MoveAndShow(p.x, p.y);
}

void CProgressDlg::SetMainText(const std::wstring& text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_mainText = text;
    }
    // Outside the lock: the window may have to wait for the UI thread.
    ShowMainText(text);
}

void CProgressDlg::SetStatusText(const std::wstring& text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_statusText = text;
    }
    ShowStatusText(text);
}

void CProgressDlg::PlayAnimation()
{
    Animate(true);
}

void CProgressDlg::StopAnimation()
{
    Animate(false);
}

void CProgressDlg::SetAnimation(int resource)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_animation = resource;
    }
    OpenAnimation(resource);
    Animate(true);
}

void CProgressDlg::OnHide()
{
    HideWindow();
}

void CProgressDlg::OnStop()
{
    // The exchange checks and clears the flag in one step, so two stop presses on different
    // threads abort the node only once.
    if (!m_stopEnabled.exchange(false))
        return;
    DisableStop();
    if (IJobNode* node = GetNode())
        node->Abort();
}

void CProgressDlg::DestroyWindow()
{
    if (!m_window.exchange(false))
        return;
    OpenAnimation(0);
    DestroyWindowObject();
}

std::wstring CProgressDlg::GetCaption() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_caption;
}

std::wstring CProgressDlg::GetMainText() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_mainText;
}

std::wstring CProgressDlg::GetStatusText() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_statusText;
}

int CProgressDlg::GetAnimation() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_animation;
}

IJobNode* CProgressDlg::GetNode() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_node;
}

void CProgressDlg::DestroyWindowOnUiThread()
{
    if (!IsWindow())
        return;
    std::shared_ptr<platform::Dispatcher> dispatcher = platform::GetDispatcher();
    // Without a dispatcher, or already on the UI thread, the window is destroyed directly rather
    // than sent.
    if (!dispatcher || dispatcher->IsUiThread()) {
        DestroyWindow();
        return;
    }
    try {
        dispatcher->Send([this] { DestroyWindow(); });
    } catch (const platform::DispatcherClosed&) {
        // The user interface, and its windows with it, has gone.
    }
}

void HandleWorkerDone(std::unique_ptr<platform::MessagePayload> payload)
{
    // A payload that is not a progress window is only released.
    if (auto* window = dynamic_cast<CProgressDlg*>(payload.get()))
        window->DestroyWindow();
    payload.reset();
}
