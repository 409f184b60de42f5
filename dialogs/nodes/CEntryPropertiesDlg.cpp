/*
 * Fills the entry properties page from texts read once in the constructor. The page shows that
 * snapshot and keeps no link to the entry.
 */
#include "dialogs/nodes/CEntryPropertiesDlg.h"

#include "dialogs/nodes/NodePageControls.h"

CEntryPropertiesDlg::CEntryPropertiesDlg(wxWindow* book, const CEntryObject& entry) : m_texts(ReadEntryPage(entry))
{
    // m_texts is already set here, so OnInitDialog only copies stored strings into the controls.
    CreatePage(book, kDlgEntryProperties);
}

bool CEntryPropertiesDlg::OnInitDialog()
{
    SetPageIcon(*this, kIdcEntryIcon, m_texts.iconId);
    SetPageText(*this, kIdcEntryURL, m_texts.url);
    SetPageText(*this, kIdcEntryDN, m_texts.dn);
    SetPageText(*this, kIdcEntrySize, m_texts.size);
    SetPageText(*this, kIdcEntryChildren, m_texts.childEntries);
    SetPageText(*this, kIdcEntryAttributes, m_texts.attributes);
    SetPageText(*this, kIdcEntryModifiedBy, m_texts.modifiedBy);
    SetPageText(*this, kIdcEntryModifiedAt, m_texts.modifiedAt);
    SetPageText(*this, kIdcEntryCreatedBy, m_texts.createdBy);
    SetPageText(*this, kIdcEntryCreatedAt, m_texts.createdAt);
    return true;
}
