/*
 * Shows one tip at a time from a tips file in a white panel painted by hand, with Next to advance
 * and a checkbox for showing tips at startup. The constructor takes its layout from a dialog
 * resource or falls back to a bare dialog, then finds its controls by id; any of them may be
 * missing. OK writes the checkbox's value into the tips object and stores it.
 */
#include "ui/CTipDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/panel.h>

#include "ids/StringIds.h"
#include "shellwidgets/UiResources.h"
#include "widgets/WhenMapped.h"

namespace {
constexpr unsigned kDialog = 370;
constexpr int kNextButton = 1030;
constexpr int kTipArea = 1171;
constexpr int kStartupBox = 1172;
constexpr int kPadding = 12;

// Words wrapped to the width.
wxString Wrap(wxDC& dc, const wxString& text, int width)
{
    wxString out, line;
    // The '\0' escape turns escaping off, so backslashes stay in words. A word wider than the
    // width still gets a line of its own, because a break happens only after a non-empty line.
    for (const wxString& word : wxSplit(text, ' ', '\0')) {
        wxString candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && dc.GetTextExtent(candidate).GetWidth() > width) {
            out += line + "\n";
            line = word;
        } else {
            line = candidate;
        }
    }
    return out + line;
}
} // namespace

CTipDlg::CTipDlg(wxWindow* parent, const std::string& tipsPath)
    : m_tips(std::make_unique<CTipOfTheDay>(tipsPath.empty() ? FindTipsFile() : tipsPath))
{
    if (!ui::LoadDialogResource(this, parent, kDialog))
        Create(parent, wxID_ANY, "Tip of the Day");
    m_tipArea = dynamic_cast<wxPanel*>(FindWindow(kTipArea));
    m_startup = dynamic_cast<wxCheckBox*>(FindWindow(kStartupBox));
    if (m_startup)
        m_startup->SetValue(m_tips->GetShowAtStartup());
    if (wxWindow* next = FindWindow(kNextButton))
        next->Enable(m_tips->IsFileOpen());
    if (m_tipArea) {
        m_tipArea->SetBackgroundColour(*wxWHITE);
        m_tipArea->Bind(wxEVT_PAINT, &CTipDlg::OnPaintTip, this);
    }
    Bind(wxEVT_BUTTON, &CTipDlg::OnNext, this, kNextButton);
    Bind(wxEVT_BUTTON, &CTipDlg::OnOk, this, wxID_OK);
    SetEscapeId(wxID_OK);
    Fit();
    CentreOnParent();
    CentreOnOwnerWhenMapped(this);
}

CTipDlg::~CTipDlg() = default;

int CTipDlg::ShowModal()
{
    // Without a tips file the dialog is never shown and the caller sees OK.
    if (!m_tips->IsFileOpen())
        return wxID_OK;
    return wxDialog::ShowModal();
}

bool CTipDlg::GetShowAtStartup() const
{
    return m_startup ? m_startup->GetValue() : m_tips->GetShowAtStartup();
}

void CTipDlg::ShowNextTip()
{
    m_tips->NextTip();
    if (m_tipArea) {
        m_tipArea->Refresh();
        m_tipArea->Update();
    }
}

void CTipDlg::OnNext(wxCommandEvent&)
{
    ShowNextTip();
}

void CTipDlg::OnOk(wxCommandEvent& event)
{
    m_tips->SetShowAtStartup(GetShowAtStartup());
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
    // Runs after EndModal or Hide, with the value set at the start of this handler.
    m_tips->StoreStartupSwitch();
}

void CTipDlg::OnPaintTip(wxPaintEvent&)
{
    wxPaintDC dc(m_tipArea);
    wxSize size = m_tipArea->GetClientSize();
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    wxFont heading(wxFontInfo(wxSize(0, 22)).Family(wxFONTFAMILY_ROMAN).FaceName("Times").Bold());
    dc.SetFont(heading);
    dc.DrawText(ui::ResourceString(ids::kStrTipsHeading), kPadding, kPadding);
    // The body starts one padding below the heading's line height, measured while the heading font
    // is still selected.
    int top = kPadding + dc.GetTextExtent("Ag").GetHeight() + kPadding;
    wxFont body(wxFontInfo(wxSize(0, 16)).Family(wxFONTFAMILY_SWISS).FaceName("Arial"));
    dc.SetFont(body);
    wxString tip(m_tips->GetTip());
    tip.Trim();
    dc.DrawText(Wrap(dc, tip, size.x - 2 * kPadding), kPadding, top);
}
