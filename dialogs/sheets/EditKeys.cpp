/*
 * Sets what Return does in a field: stopped there, or turned into a click on the dialog's enabled
 * default button.
 */
#include "dialogs/sheets/EditKeys.h"

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

void KeepReturnInEdit(wxTextCtrl* edit)
{
    if (edit)
        edit->Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});
}

void ReturnPressesDefault(wxWindow* field)
{
    if (!field)
        return;
    field->Bind(wxEVT_TEXT_ENTER, [field](wxCommandEvent&) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(field));
        auto* button = top ? dynamic_cast<wxButton*>(top->GetDefaultItem()) : nullptr;
        if (!button || !button->IsEnabled())
            return;
        // A synthesized click, handled as a press of that button.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    });
}
