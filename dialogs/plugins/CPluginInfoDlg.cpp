/*
 * Shows one plug-in's own description in a dialog. The dialog is loaded from its resource or,
 * failing that, built in a vertical sizer with controls under the same ids. The constructor fills
 * the labels, the mail link, the yes/no answers and the two lists from the CPluginProxy, then
 * focuses OK. A click on the link is handed to the desktop launcher.
 */
#include "dialogs/plugins/CPluginInfoDlg.h"

#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "base/StringList.h"
#include "ids/StringIds.h"
#include "model/plugins/CPluginProxy.h"
#include "platform/DesktopLauncher.h"
#include "shellwidgets/UiResources.h"

namespace {

// Sets a label's text by id. An id that is missing or not a static text is passed over.
void SetStatic(wxWindow* dialog, int id, const wxString& text)
{
    if (auto* label = dynamic_cast<wxStaticText*>(dialog->FindWindow(id)))
        label->SetLabel(text);
}

} // namespace

CPluginInfoDlg::CPluginInfoDlg(const CPluginProxy& plugin, wxWindow* parent)
{
    if (!ui::LoadDialogResource(this, parent, kIddPluginInfo)) {
        Create(parent, wxID_ANY, "Plugin Information");
        auto* column = new wxBoxSizer(wxVERTICAL);
        for (int id :
             {kIdcPluginDescription, kIdcPluginText2, kIdcPluginMail, kIdcPluginExtension, kIdcPluginConverter})
            column->Add(new wxStaticText(this, id, wxString()), 0, wxALL, 4);
        column->Add(new wxHyperlinkCtrl(this, kIdcPluginMailLink, "Send mail", "mailto:"), 0, wxALL, 4);
        for (int id : {kIdcPluginNames, kIdcPluginOids})
            column->Add(new wxListCtrl(this, id, wxDefaultPosition, wxSize(300, 100), wxLC_REPORT), 1, wxALL | wxEXPAND,
                        4);
        column->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALL | wxEXPAND, 4);
        SetSizerAndFit(column);
    }
    SetTitle(wxString::Format("%s [%s]", GetTitle(), wxString(plugin.GetDisplayName())));
    SetStatic(this, kIdcPluginDescription, plugin.GetDescription());
    SetStatic(this, kIdcPluginText2, plugin.GetText2());
    SetStatic(this, kIdcPluginMail, plugin.GetMail());
    m_link = dynamic_cast<wxHyperlinkCtrl*>(FindWindow(kIdcPluginMailLink));
    if (m_link) {
        // The link's target is the plug-in's mail address after mailto:, whatever text the link
        // itself shows.
        m_link->SetURL("mailto:" + wxString(plugin.GetMail()));
        m_link->Bind(wxEVT_HYPERLINK, &CPluginInfoDlg::OnMailLink, this);
    }
    SetStatic(this, kIdcPluginExtension, ui::ResourceString(plugin.HasExtension() ? ids::kStrYes : ids::kStrNo));
    SetStatic(this, kIdcPluginConverter, ui::ResourceString(plugin.HasConverter() ? ids::kStrYes : ids::kStrNo));
    FillList(kIdcPluginNames, "Names", plugin.GetNames());
    FillList(kIdcPluginOids, "OIDs", plugin.GetOids());
    Layout();
    // The dialog opens on its OK button, not on the first control (the mail
    // link), so that Return closes it.
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->SetFocus();
    CentreOnParent();
}

void CPluginInfoDlg::FillList(int id, const wxString& heading, const StringList& texts)
{
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(id));
    if (!list)
        return;
    // Adds one column, 180 pixels wide and headed by the given text, then one row per string in
    // the list's order. A missing list control is skipped.
    list->InsertColumn(0, heading, wxLIST_FORMAT_LEFT, 180);
    long row = 0;
    for (const std::string& text : texts)
        list->InsertItem(row++, wxString::FromUTF8(text));
}

// With no desktop launcher the click does nothing. The URL is passed on as UTF-8.
void CPluginInfoDlg::OnMailLink(wxHyperlinkEvent& event)
{
    // Through the desktop's handler (a recorder in tests), not the toolkit's browser call.
    if (auto launcher = platform::GetDesktopLauncher())
        launcher->OpenUrl(event.GetURL().ToStdString(wxConvUTF8));
}
