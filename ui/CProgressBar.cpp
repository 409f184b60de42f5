/*
 * Shows a gauge in one pane of a status bar beside a text, and gives the pane its text back when
 * cleared. Create records the pane's current text, makes the gauge and lays it out. Layout
 * rewrites the pane text and places the gauge from the field's rect and the text's width. The
 * position setters clamp into the gauge's range and show the gauge if it is hidden, and Clear
 * hides it and restores the saved text, or the ready string in pane 0.
 */
#include "ui/CProgressBar.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "ids/StringIds.h"
#include "shellwidgets/UiResources.h"

CProgressBar::~CProgressBar()
{
    // Clear runs first so the pane gets its text back before the gauge goes; the weak reference is
    // null if the status bar has already destroyed the gauge.
    Clear();
    if (m_gauge)
        m_gauge->Destroy();
}

bool CProgressBar::Create(const wxString& text, int sizePercent, int maximum, bool smooth, int pane,
                          wxStatusBar* statusBar)
{
    if (!statusBar || pane < 0 || pane >= statusBar->GetFieldsCount())
        return false;
    m_statusBar = statusBar;
    m_pane = pane;
    m_text = text;
    m_size = sizePercent;
    // Saved for Clear, which restores it in every pane but 0.
    m_previousText = statusBar->GetStatusText(pane);
    m_gauge = new CProgressCtrl(statusBar, ProgressRange(maximum), smooth);
    Layout();
    m_gauge->Show();
    return true;
}

void CProgressBar::Layout()
{
    if (!m_statusBar || !m_gauge)
        return;
    if (m_statusBar->GetStatusText(m_pane) != m_text)
        m_statusBar->SetStatusText(m_text, m_pane);
    wxRect field;
    if (!m_statusBar->GetFieldRect(m_pane, field))
        return;
    wxClientDC dc(m_statusBar);
    dc.SetFont(m_statusBar->GetFont());
    int textWidth = dc.GetTextExtent(m_text).GetWidth();
    int spaceWidth = dc.GetTextExtent(" ").GetWidth();
    // The field's right and bottom become exclusive edges; m_last starts at all -1, so the first
    // call always sizes the gauge.
    PaneRect r = ProgressBarRect({field.GetLeft(), field.GetTop(), field.GetRight() + 1, field.GetBottom() + 1},
                                 textWidth, spaceWidth, !m_text.empty(), m_size);
    if (r != m_last) {
        m_gauge->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
        m_last = r;
    }
}

void CProgressBar::Show()
{
    if (m_gauge && !m_gauge->IsShown())
        m_gauge->Show();
}

void CProgressBar::SetText(const wxString& text)
{
    m_text = text;
    Layout();
}

void CProgressBar::SetSize(int sizePercent)
{
    m_size = sizePercent;
    Layout();
}

void CProgressBar::SetRange(int maximum)
{
    if (!m_gauge)
        return;
    Show();
    m_gauge->SetRange(ProgressRange(maximum));
}

void CProgressBar::SetPos(int pos)
{
    if (!m_gauge)
        return;
    Show();
    // Clamped to 0..range: with range 100, -3 gives 0 and 120 gives 100.
    m_gauge->SetValue(std::min(std::max(pos, 0), m_gauge->GetRange()));
}

void CProgressBar::OffsetPos(int delta)
{
    if (m_gauge)
        SetPos(m_gauge->GetValue() + delta);
}

void CProgressBar::SetStep(int step)
{
    if (!m_gauge)
        return;
    Show();
    m_step = step;
}

void CProgressBar::StepIt()
{
    if (!m_gauge)
        return;
    // As the control does: past the end it starts again from the beginning.
    int next = m_gauge->GetValue() + m_step;
    if (next > m_gauge->GetRange())
        next = next - m_gauge->GetRange();
    SetPos(next);
}

void CProgressBar::SetBarColour(const wxColour& colour)
{
    if (m_gauge)
        m_gauge->SetBarColour(colour);
}

void CProgressBar::SetBkColour(const wxColour& colour)
{
    if (m_gauge)
        m_gauge->SetBkColour(colour);
}

void CProgressBar::Clear()
{
    if (!m_gauge)
        return;
    m_gauge->Hide();
    if (m_statusBar)
        m_statusBar->SetStatusText(m_pane == 0 ? ui::ResourceString(ids::kStrReady) : m_previousText, m_pane);
}
