/*
 * Gives the profile wizard the advanced option sheet: always reported present, and run modally
 * over the profile.
 */
#include "dialogs/profiles/ProfileAdvancedSheet.h"

#include "dialogs/servers/CAdvancedPropertySheet.h"
#include "ids/StringIds.h"
#include "shellwidgets/UiResources.h"

bool HasAdvancedSheet()
{
    return true;
}

void RunAdvancedSheet(wxWindow* parent, CServerProfile& profile)
{
    CAdvancedPropertySheet sheet(ui::ResourceString(ids::kStrProfileAdvancedCaption), parent, &profile);
    sheet.ShowModal();
}
