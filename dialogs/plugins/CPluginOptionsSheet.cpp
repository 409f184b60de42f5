/*
 * Builds the plug-in mapping sheet and runs it modally for the plug-in manager's port. Each lookup
 * page is created on the sheet's notebook from its dialog resource and is added only when that
 * succeeds, so a page that fails is left out while the others still show. Pages have to be added
 * before the sheet is shown, because OnInitDialog sets the dialog font only on the pages present
 * at that moment.
 */
#include "dialogs/plugins/CPluginOptionsSheet.h"

#include <wx/notebook.h>

#include "dialogs/plugins/CPluginLookupPage.h"
#include "widgets/DefaultFont.h"
#include "widgets/DialogOwner.h"
#include "shellwidgets/UiResources.h"

CPluginOptionsSheet::CPluginOptionsSheet(const wxString& caption, wxWindow* parent, const PluginLookupPageSetup* first)
{
    Create(parent, caption);
    // Without a loadable icon resource the sheet keeps its default icon.
    wxBitmap icon = ui::LoadBitmapResource("icon", kIdiPluginSheet);
    if (icon.IsOk()) {
        wxIcon converted;
        converted.CopyFromBitmap(icon);
        SetIcon(converted);
    }
    if (first)
        AddLookupPage(first->heading, first->caption, *first->supported, *first->chosen, first->showUnresolvedOnly);
    EnableSaveRestore(L"PluginManager", false, true);
}

CPluginLookupPage* CPluginOptionsSheet::AddLookupPage(const wxString& heading, const wxString& caption,
                                                      PluginSupportedTable& supported, PluginChosenTable& chosen,
                                                      bool showUnresolvedOnly)
{
    auto* page = new CPluginLookupPage(heading, caption, supported, chosen, showUnresolvedOnly);
    // A page whose resource cannot be created is destroyed at once and never added, and the caller
    // gets null.
    if (!page->Create(GetBookCtrl(), kIddPluginLookupPage)) {
        page->Destroy();
        return nullptr;
    }
    AddPage(page, caption);
    return page;
}

CPluginLookupPage* CPluginOptionsSheet::GetLookupPage(int index) const
{
    // An index out of range and a page of another type both give null.
    return index >= 0 && static_cast<size_t>(index) < GetBookCtrl()->GetPageCount()
               ? dynamic_cast<CPluginLookupPage*>(GetBookCtrl()->GetPage(index))
               : nullptr;
}

bool CPluginOptionsSheet::OnInitDialog()
{
    // The base class runs first so that the pages exist before the font is applied to their
    // children.
    bool done = CResizableSheet::OnInitDialog();
    wxFont font = ui::CreateDefaultFont(ui::FontWeight::Normal);
    for (size_t i = 0; i < GetBookCtrl()->GetPageCount(); ++i)
        ui::SetFontToChildren(GetBookCtrl()->GetPage(i), font);
    return done;
}

int WxPluginSheetPort::RunModal(const std::wstring& caption, const std::vector<PluginLookupPageSetup>& pages)
{
    CPluginOptionsSheet sheet(caption, ui::DialogOwner());
    for (const PluginLookupPageSetup& page : pages)
        sheet.AddLookupPage(page.heading, page.caption, *page.supported, *page.chosen, page.showUnresolvedOnly);
    // OK gives 1; any other ending gives 2.
    return sheet.DoModal() == wxID_OK ? 1 : 2;
}
