#include "ui/WxShellPorts.h"

#include <wx/activityindicator.h>
#include <wx/listctrl.h>

namespace ui {

WxListViewPort::WxListViewPort(wxListCtrl& list) : m_list(list) {}

WxListViewPort::~WxListViewPort() = default;

void WxListViewPort::ShowAnimation()
{
    if (!m_animation)
        m_animation = new wxActivityIndicator(&m_list, wxID_ANY);
    // At its own size in the middle of the list: each of its frames then
    // repaints a small square, not the whole list, which cost a waiting
    // program a sixth of a core.
    const wxSize own = m_animation->GetBestSize();
    const wxSize area = m_list.GetClientSize();
    m_animation->SetSize((area.x - own.x) / 2, (area.y - own.y) / 2, own.x, own.y);
    m_animation->Start();
    m_animation->Show();
    m_animation->Raise();
}

void WxListViewPort::HideAnimation()
{
    if (!m_animation)
        return;
    m_animation->Stop();
    m_animation->Hide();
}

bool WxListViewPort::IsAnimationShown() const
{
    return m_animation && m_animation->IsShown();
}

} // namespace ui
