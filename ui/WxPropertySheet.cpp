/*
 * Shows a node's property pages in one modal sheet dialog. The constructor registers a maker for
 * each page kind, keyed by the page's dynamic type. RunModal looks up each page's maker by that
 * type, builds the window in the sheet's book and adds it, then shows the sheet. CanShow uses the
 * same lookup plus the maker's test.
 */
#include "ui/WxPropertySheet.h"

#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include "dialogs/sheets/CCommonPropertySheet.h"
#include "dialogs/nodes/CMessagePropertiesDlg.h"
#include "dialogs/nodes/CMultiTypeProppage.h"
#include "dialogs/sheets/CPropertyPage.h"
#include "dialogs/nodes/ServerPropertyPages.h"
#include "model/ports/NodePropertyPages.h"
#include "widgets/DialogOwner.h"

namespace ui {

namespace {

wxWindow* MakeMessagePage(wxWindow* book, const NodePropertyPage& base, wxString& title)
{
    // The cast holds because this maker is found only through the typeid of MessagePropertiesPage.
    auto* page = new CMessagePropertiesDlg(book, static_cast<const MessagePropertiesPage&>(base));
    title = page->GetTitle();
    return page;
}

wxWindow* MakeMultiTypePage(wxWindow* book, const NodePropertyPage& base, wxString& title)
{
    auto* page = new CMultiTypeProppage(book, static_cast<const MultiTypePage&>(base).nodes);
    title = page->GetTitle();
    return page;
}

} // namespace

WxPropertySheet::WxPropertySheet()
{
    RegisterPage<MessagePropertiesPage>(MakeMessagePage);
    RegisterPage<NodeDetailsPage>(MakeNodeDetailsPage, CanMakeNodeDetailsPage);
    RegisterPage<MultiTypePage>(MakeMultiTypePage);
}

int WxPropertySheet::RunModal(const std::wstring& caption, const PropertyPageList& pages)
{
    CCommonPropertySheet sheet(DialogOwner(), wxString(caption));
    for (const auto& page : pages) {
        if (!page)
            continue;
        // typeid of the dereferenced page is its dynamic type, so a page of a subclass of a
        // registered kind finds no maker and is skipped.
        auto maker = m_makers.find(std::type_index(typeid(*page)));
        if (maker == m_makers.end())
            continue;
        wxString title;
        if (wxWindow* window = maker->second.make(sheet.GetBook(), *page, title)) {
            if (auto* protocolPage = dynamic_cast<CPropertyPage*>(window))
                sheet.AddPage(protocolPage);
            else
                sheet.AddPage(window, title);
        }
    }
    // When no page was made, 2 is returned and the dialog is never shown.
    if (sheet.GetPageCount() == 0)
        return 2;
    return sheet.ShowModal() == wxID_OK ? 1 : 2;
}

bool WxPropertySheet::CanShow(const NodePropertyPage& page) const
{
    auto maker = m_makers.find(std::type_index(typeid(page)));
    return maker != m_makers.end() && maker->second.test(page);
}

} // namespace ui
