/*
 * Lets the person pick the report's format. The page's layout comes from the panel resource or,
 * when that fails to load, from a plain column with a title and one radio button per format.
 * Construction resets the wizard to the text format and checks the first button. Each click turns
 * the button's id into a format and hands it to the wizard. OnActivate bolds the title and offers
 * only Next.
 */
#include "dialogs/export/CReportFormat.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/export/ReportWizardHost.h"
#include "widgets/DefaultFont.h"
#include "shellwidgets/UiResources.h"

namespace {
constexpr unsigned kPage = 604;
constexpr int kTitleId = 1228;
} // namespace

CReportFormat::CReportFormat(ReportWizardHost* wizard, wxWindow* parent)
    : m_wizard(wizard), m_boldFont(ui::CreateDefaultFont(ui::FontWeight::Bold))
{
    if (!ui::LoadPanelResource(this, parent, kPage)) {
        Create(parent, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, kTitleId, wxString()));
        // Only the first button carries wxRB_GROUP, so the buttons form one exclusive group.
        for (int i = 0; i < kFormatCount; ++i)
            sizer->Add(new wxRadioButton(this, kFirstFormatId + i, wxString(), wxDefaultPosition, wxDefaultSize,
                                         i == 0 ? wxRB_GROUP : 0));
        SetSizer(sizer);
    }
    // The format starts as text, whatever the wizard held before.
    m_wizard->SetFormat(ReportFormat::Text);
    // A resource layout may lack the control, so a null cast is skipped.
    if (auto* first = dynamic_cast<wxRadioButton*>(FindWindow(kFirstFormatId)))
        first->SetValue(true);
    for (int i = 0; i < kFormatCount; ++i)
        Bind(wxEVT_RADIOBUTTON, &CReportFormat::OnFormatClicked, this, kFirstFormatId + i);
}

void CReportFormat::OnActivate()
{
    if (wxWindow* title = FindWindow(kTitleId))
        title->SetFont(m_boldFont);
    // Back off, Next on, Finish hidden and disabled.
    m_wizard->SetWizardButtons(false, true, false, false);
}

void CReportFormat::OnFormatClicked(wxCommandEvent& event)
{
    // The id's offset from kFirstFormatId becomes the format value, so id 1225 gives the value 2.
    m_wizard->SetFormat(static_cast<ReportFormat>(event.GetId() - kFirstFormatId));
}
