/*
 * A wizard page as a panel in the wizard's book, filled from the template named after its dialog
 * id.
 */
#include "dialogs/profiles/CProfileWizardPage.h"

#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "shellcore/HelpTables.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/UiResources.h"

CProfileWizardPage::CProfileWizardPage(ProfileWizardOwner& wizard, unsigned dialogId)
    : wxPanel(wizard.GetPageParent()), m_wizard(wizard)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxPanel* content = nullptr;
    if (ui::LoadXrc("dialog", dialogId))
        content = wxXmlResource::Get()->LoadPanel(this, wxString::Format("dialog%u", dialogId));
    if (content)
        sizer->Add(content, 1, wxEXPAND);
    SetSizer(sizer);
    GiveDialogHelp(this, help::WindowHelpContext(dialogId));
}

CServerProfile& CProfileWizardPage::Profile()
{
    return m_wizard.GetProfile();
}
