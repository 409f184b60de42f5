/*
 * Builds the options property sheet with its caption from the string resources and three pages on
 * the sheet's book. The caller owns the sheet through the returned pointer.
 */
#include "dialogs/options/OptionsSheet.h"

#include "dialogs/options/CCheckForUpdatesPP.h"
#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/options/CConfirmationsPage.h"
#include "dialogs/options/CInterfacePage.h"
#include "ids/StringIds.h"
#include "shellwidgets/UiResources.h"

std::unique_ptr<CCommonPropertySheet> CreateOptionsSheet(wxWindow* parent, CAppConfig& options,
                                                         CNavigationHistory& history)
{
    auto sheet = std::make_unique<CCommonPropertySheet>(parent, ui::ResourceString(ids::kStrOptionsCaption));
    // The pages go in tab order: interface, update checking, confirmations. Only the interface
    // page is given the navigation history.
    sheet->AddPage(new CInterfacePage(sheet->GetBook(), options, history));
    sheet->AddPage(new CCheckForUpdatesPP(sheet->GetBook(), options));
    sheet->AddPage(new CConfirmationsPage(sheet->GetBook()));
    return sheet;
}
