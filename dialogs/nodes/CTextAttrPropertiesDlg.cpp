/*
 * Fills the attribute value page from texts read once in the constructor. It lists the schema
 * flags in a one-column list whose image per row tells whether the flag holds.
 */
#include "dialogs/nodes/CTextAttrPropertiesDlg.h"

#include <wx/listctrl.h>
#include <wx/settings.h>

#include "dialogs/nodes/NodePageControls.h"
#include "platform/ResourceText.h"
#include "shellwidgets/UiResources.h"

// The image list holds 16 by 16 images with a mask, for the bitmap strip FillFlags loads.
CTextAttrPropertiesDlg::CTextAttrPropertiesDlg(wxWindow* book, const CAttrObject& value)
    : m_texts(ReadAttributePage(value)), m_images(16, 16, true)
{
    CreatePage(book, kDlgTextAttrProperties);
}

bool CTextAttrPropertiesDlg::OnInitDialog()
{
    SetPageIcon(*this, kIdcAttrIcon, m_texts.iconId);
    SetPageText(*this, kIdcAttrDN, m_texts.dn);
    SetPageText(*this, kIdcAttrName, m_texts.name);
    SetPageText(*this, kIdcAttrValue, m_texts.value);
    SetPageText(*this, kIdcAttrSyntaxName, m_texts.syntaxName);
    SetPageText(*this, kIdcAttrSyntaxOid, m_texts.syntaxOid);
    SetPageText(*this, kIdcAttrType, m_texts.type);
    SetPageText(*this, kIdcAttrSize, m_texts.size);
    SetPageText(*this, kIdcAttrUsage, m_texts.usage);
    FillFlags();
    return true;
}

void CTextAttrPropertiesDlg::FillFlags()
{
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(kIdcAttrFlags));
    if (!list)
        return;
    // Image 0: the flag does not hold; image 1: it holds. White is the mask.
    wxBitmap strip = ui::LoadBitmapResource("bitmap", kBmpAttributeFlags);
    // Without the bitmap the image list stays empty and the rows show no image.
    if (strip.IsOk())
        m_images.Add(strip, *wxWHITE);
    // SetImageList leaves ownership with the page's m_images, unlike AssignImageList.
    list->SetImageList(&m_images, wxIMAGE_LIST_SMALL);
    list->InsertColumn(0, wxString());
    for (int flag = 0; flag < kAttributeFlagCount; ++flag) {
        const long row =
            list->InsertItem(flag, wxString(LoadResourceText(m_texts.flagStrings[flag])), m_texts.flags[flag] ? 1 : 0);
        // The item data repeats the image index: 1 when the flag holds, 0 when it does not.
        list->SetItemData(row, m_texts.flags[flag] ? 1 : 0);
    }
    const int width = list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    // Example: a client width of 300 less a 17-pixel scroll bar gives 283. At 100 or less the
    // column is sized to its text instead.
    list->SetColumnWidth(0, width > 100 ? width : wxLIST_AUTOSIZE);
}
