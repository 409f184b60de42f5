/*
 * Fills the multi-selection page from a summary built once from the nodes. The summary, size and
 * kind texts are set for every selection. The location, server and common-label controls are shown
 * only for a selection of a single kind.
 */
#include "dialogs/nodes/CMultiTypeProppage.h"

#include <wx/stattext.h>

#include "dialogs/nodes/NodePageControls.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"

CMultiTypeProppage::CMultiTypeProppage(wxWindow* book, const std::vector<CDataObject*>& nodes) : m_summary(nodes)
{
    CreatePage(book, kDlgMultiType);
}

// Shows a control that may start hidden. A static text takes the text as its label, and any other
// control goes through SetPageText. A null text only shows the control.
void CMultiTypeProppage::ShowControl(int id, const std::wstring* text)
{
    wxWindow* control = FindWindow(id);
    if (!control)
        return;
    if (text) {
        if (auto* label = dynamic_cast<wxStaticText*>(control))
            label->SetLabel(wxString(*text));
        else
            SetPageText(*this, id, *text);
    }
    control->Show();
}

bool CMultiTypeProppage::OnInitDialog()
{
    if (auto* summary = dynamic_cast<wxStaticText*>(FindWindow(kIdcMultiSummary)))
        summary->SetLabel(wxString(m_summary.SummaryText()));
    SetPageText(*this, kIdcMultiSize, m_summary.SizeText());
    SetPageText(*this, kIdcMultiKind, m_summary.KindText());
    switch (m_summary.GetKind()) {
    case SelectionSummary::OnlyAttributes:
    // Attributes and entries share one layout: the location and the server, each under its label.
    case SelectionSummary::OnlyEntries: {
        const std::wstring location = LoadResourceText(ids::kStrLocation);
        const std::wstring server = LoadResourceText(ids::kStrServer);
        const std::wstring locationText = m_summary.LocationText();
        ShowControl(kIdcMultiLocationLabel, &location);
        ShowControl(kIdcMultiLocation, &locationText);
        ShowControl(kIdcMultiServerLabel, &server);
        ShowControl(kIdcMultiServer, &m_summary.ServerText());
        ShowControl(kIdcMultiCommonLabel);
        break;
    }
    case SelectionSummary::OnlyServers: {
        const std::wstring opened = LoadResourceText(ids::kStrOpenedServers);
        // The number of open servers takes the location field, under its own label.
        const std::wstring count = std::to_wstring(m_summary.OpenedServers());
        ShowControl(kIdcMultiLocationLabel, &opened);
        ShowControl(kIdcMultiLocation, &count);
        ShowControl(kIdcMultiCommonLabel);
        break;
    }
    // A mixed selection shows nothing in common, so these controls keep their initial visibility.
    default: break;
    }
    Layout();
    return true;
}
