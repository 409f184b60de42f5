/*
 * Waits modally for the workers of a CWaitForWorkers object, with a gauge, a count and an
 * animation taken from a dialog resource when present. ShowModal starts the wait and a 100 ms
 * timer; each tick polls the wait object, updates the gauge and count, and ends the dialog with 0
 * once it reports done. Cancel or closing stops the timer and ends with wxID_CANCEL, and Terminate
 * runs the stored callback. Hovering Terminate shows a warning balloon, the first time only.
 */
#include "ui/CWaitOperationsDlg.h"

#include <cstdlib>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/xrc/xmlres.h>

#include "ids/StringIds.h"
#include "shellcore/BalloonLayout.h"
#include "ui/CBalloonHelp.h"
#include "widgets/CBusyAnimation.h"
#include "widgets/DragByAnyPoint.h"
#include "shellwidgets/UiResources.h"

namespace {
constexpr unsigned kDialog = 387;
constexpr int kTimerId = 1;
constexpr int kTerminateId = 1;
constexpr int kCancelId = 1032;
constexpr int kProgressId = 1231;
constexpr int kAnimationId = 1181;
constexpr unsigned kAnimationResource = 392;
constexpr int kCountId = 1180;
}

CWaitOperationsDlg::CWaitOperationsDlg(wxWindow* parent, std::unique_ptr<CWaitForWorkers> wait)
    : m_wait(wait ? std::move(wait) : std::make_unique<CWaitForWorkers>()),
      m_timer(this, kTimerId),
      m_terminate([] { std::_Exit(EXIT_FAILURE); })
{
    // With the bare fallback dialog every control pointer found below may be null.
    if (!ui::LoadDialogResource(this, parent, kDialog))
        Create(parent, wxID_ANY, "Waiting");
    m_gauge = dynamic_cast<wxGauge*>(FindWindow(kProgressId));
    m_count = dynamic_cast<wxStaticText*>(FindWindow(kCountId));
    m_animation = dynamic_cast<CBusyAnimation*>(FindWindow(kAnimationId));
    if (m_animation)
        m_animation->Load(ui::ResourcePath("animation", kAnimationResource, "gif"));
    m_terminateButton = FindWindow(kTerminateId);
    SetEscapeId(kCancelId);
    Bind(wxEVT_TIMER, &CWaitOperationsDlg::OnTimer, this, kTimerId);
    Bind(wxEVT_BUTTON, &CWaitOperationsDlg::OnTerminate, this, kTerminateId);
    Bind(wxEVT_BUTTON, &CWaitOperationsDlg::OnCancel, this, kCancelId);
    Bind(wxEVT_CLOSE_WINDOW, &CWaitOperationsDlg::OnClose, this);
    if (m_terminateButton) {
        m_terminateButton->Bind(wxEVT_ENTER_WINDOW, &CWaitOperationsDlg::OnEnterTerminate, this);
        m_terminateButton->Bind(wxEVT_LEAVE_WINDOW, &CWaitOperationsDlg::OnLeaveTerminate, this);
    }
    DragByAnyPoint(*this);
    if (wxWindow* cancel = FindWindow(kCancelId))
        cancel->SetFocus();
}

CWaitOperationsDlg::~CWaitOperationsDlg()
{
    m_timer.Stop();
    // Gives the mouse back if the dialog still holds it when it goes.
    if (HasCapture())
        ReleaseMouse();
    if (m_animation)
        m_animation->Stop();
    if (m_balloon)
        m_balloon->Destroy();
}

int CWaitOperationsDlg::ShowModal()
{
    // Started before the controls read the initial count.
    m_wait->Start();
    if (m_gauge) {
        // At least 1, so with no workers the gauge still gets a valid range.
        m_gauge->SetRange(std::max(1, m_wait->GetInitialCount()));
        m_gauge->SetValue(0);
    }
    if (m_count)
        m_count->SetLabel(wxString::Format("%d", m_wait->GetInitialCount()));
    if (m_animation)
        m_animation->Play();
    m_timer.Start(100);
    Fit();
    CentreOnParent();
    return wxDialog::ShowModal();
}

void CWaitOperationsDlg::Poll()
{
    CWaitForWorkers::Poll p = m_wait->Check();
    if (m_gauge)
        m_gauge->SetValue(p.position);
    if (m_count)
        m_count->SetLabel(wxString::Format("%d", p.remaining));
    if (p.done) {
        m_timer.Stop();
        // Stopped first so no further tick polls after the dialog has ended.
        EndModal(0);
    }
}

void CWaitOperationsDlg::OnTimer(wxTimerEvent&)
{
    // Ticks that arrive while the dialog is not modal are ignored.
    if (IsModal())
        Poll();
}

void CWaitOperationsDlg::OnTerminate(wxCommandEvent&)
{
    m_terminate();
}

void CWaitOperationsDlg::OnCancel(wxCommandEvent&)
{
    m_timer.Stop();
    if (IsModal())
        EndModal(wxID_CANCEL);
}

void CWaitOperationsDlg::OnClose(wxCloseEvent&)
{
    m_timer.Stop();
    if (IsModal())
        EndModal(wxID_CANCEL);
}

void CWaitOperationsDlg::OnEnterTerminate(wxMouseEvent& event)
{
    event.Skip();
    if (m_balloonShown || !m_terminateButton)
        return;
    // Set once and never cleared, so the balloon appears only on the first hover.
    m_balloonShown = true;
    // The balloon points at the button from beside it, on the side it opens
    // to: over the button it would come up under the pointer, take it from
    // the button, and go at once.
    const wxRect r = m_terminateButton->GetScreenRect();
    const int display = wxDisplay::GetFromWindow(m_terminateButton);
    const wxRect desk = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
    wxPoint anchor(r.x + r.width / 2, r.GetBottom() + 2);
    if (!balloon::OpensBelow({anchor.x, anchor.y},
                             {desk.GetLeft(), desk.GetTop(), desk.GetRight() + 1, desk.GetBottom() + 1}))
        anchor.y = r.GetTop() - 2;
    m_balloon = CBalloonHelp::LaunchBalloon(
        ui::ResourceString(ids::kStrTerminateTitle), ui::ResourceString(ids::kStrTerminateText), anchor, wxART_ERROR,
        balloon::kCloseOnKeyPress | balloon::kDisableFadeOut, this, wxEmptyString, 3000);
}

void CWaitOperationsDlg::OnLeaveTerminate(wxMouseEvent& event)
{
    event.Skip();
    if (m_balloon)
        m_balloon->Destroy();
    m_balloon = nullptr;
}
