/*
 * Builds a page panel from its resource and keeps the page's shown and modified marks; SetModified
 * passes each change on to the enclosing sheet's Apply button.
 */
#include "dialogs/sheets/CPropertyPage.h"

#include <wx/bookctrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "dialogs/sheets/CCommonPropertySheet.h"
#include "shellcore/HelpTables.h"
#include "shellwidgets/DialogHelp.h"
#include "shellwidgets/UiResources.h"

bool CPropertyPage::CreatePage(wxWindow* book, unsigned dialogId)
{
    wxString name = wxString::Format("dialog%u", dialogId);
    // Either failure leaves loaded false, and an empty panel is made instead.
    bool loaded = ui::LoadXrc("dialog", dialogId) && wxXmlResource::Get()->LoadPanel(this, book, name);
    if (!loaded)
        Create(book, wxID_ANY);
    GiveDialogHelp(this, help::WindowHelpContext(dialogId));
    // Only a loaded resource has a node to read; with several title children the last one wins.
    if (loaded)
        if (const wxXmlNode* node = wxXmlResource::Get()->GetResourceNode(name))
            for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
                if (child->GetName() == "title")
                    m_title = child->GetNodeContent();
    OnInitDialog();
    return loaded;
}

bool CPropertyPage::OnSetActive()
{
    m_shown = true;
    return true;
}

bool CPropertyPage::OnApply()
{
    SetModified(false);
    return true;
}

void CPropertyPage::SetModified(bool modified)
{
    m_modified = modified;
    // Null while the page is not yet inside a sheet; then only the mark changes.
    if (auto* sheet = dynamic_cast<CCommonPropertySheet*>(wxGetTopLevelParent(this)))
        sheet->UpdateApplyButton();
}
