/*
 * Builds the about box from its dialog resource, or a bare dialog titled with the program's name
 * when the resource does not load, then hides one control and shows the build number in small
 * Arial.
 */
#include "ui/CAboutDlg.h"

#include <wx/stattext.h>

#include "widgets/DragByAnyPoint.h"
#include "shellwidgets/UiResources.h"

namespace {
constexpr unsigned kDialog = 100;
constexpr int kBuildText = 1209;
constexpr int kHidden = 1036;
}

CAboutDlg::CAboutDlg(wxWindow* parent, uint32_t buildNumber)
{
    if (!ui::LoadDialogResource(this, parent, kDialog))
        Create(parent, wxID_ANY, "Arbolite");
    if (wxWindow* hidden = FindWindow(kHidden))
        hidden->Hide();
    if (auto* build = dynamic_cast<wxStaticText*>(FindWindow(kBuildText))) {
        build->SetFont(wxFont(wxFontInfo(8).FaceName("Arial")));
        build->SetLabel(wxString::Format("build: %u", static_cast<unsigned>(buildNumber)));
    }
    // Escape ends the dialog with the OK id, so Esc and OK close it alike.
    SetEscapeId(wxID_OK);
    DragByAnyPoint(*this);
    Fit();
    CentreOnParent();
}
