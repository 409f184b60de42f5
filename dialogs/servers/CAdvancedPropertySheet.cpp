/*
 * Builds the advanced sheet's pages around one server profile. The profile constructor holds the
 * profile from storage and remembers the earlier hold, which the destructor puts back; the server
 * constructor also adds a schema page on the server's connection. SetUp gives the two controls
 * pages lists copied from the profile's options and owned by the sheet, so the pages edit those
 * copies.
 */
#include "dialogs/servers/CAdvancedPropertySheet.h"

#include <wx/bookctrl.h>

#include "dialogs/servers/CControlsPropertyPage.h"
#include "dialogs/servers/CDisplayedAttributesPage.h"
#include "dialogs/schema/CSchemaPropDlg.h"
#include "dialogs/servers/CServerMonitorPropertiesPage.h"
#include "ids/StringIds.h"
#include "model/entries/CServerObject.h"
#include "shellwidgets/UiResources.h"

namespace {

// Always returns a list: empty when the profile has none or its list is empty, otherwise a copy.
std::unique_ptr<arbldap::LDAPControlList> CopyOf(const arbldap::LDAPControlList* controls)
{
    auto copy = std::make_unique<arbldap::LDAPControlList>();
    if (controls && !controls->IsEmpty())
        *copy = *controls;
    return copy;
}
} // namespace

CAdvancedPropertySheet::CAdvancedPropertySheet(const wxString& caption, wxWindow* parent, CServerProfile* profile)
    : CCommonPropertySheet(parent, caption)
{
    // The earlier hold is remembered so the destructor restores it, not simply releases it.
    m_heldBefore = profile->IsStorageHeld();
    profile->SetStorageHeld(true);
    m_holdsStorage = true;
    SetUp(profile);
}

CAdvancedPropertySheet::CAdvancedPropertySheet(const wxString& caption, wxWindow* parent, CServerObject* server)
    : CCommonPropertySheet(parent, caption)
{
    SetUp(server);
    auto* schema = new CSchemaPropDlg(server->GetConnection().get());
    schema->Create(GetBook());
    AddPage(schema, CSchemaPropDlg::GetPageTitle());
}

CAdvancedPropertySheet::~CAdvancedPropertySheet()
{
    // Only the profile constructor sets m_holdsStorage, so a sheet opened on a server node changes
    // no hold.
    if (m_holdsStorage)
        m_profile->SetStorageHeld(m_heldBefore);
}

void CAdvancedPropertySheet::SetUp(CServerProfile* profile)
{
    m_profile = profile;
    wxWindow* book = GetBook();

    // The page gets a pointer into m_serverControls, which lives as long as the sheet.
    m_serverControls = CopyOf(profile->GetOptions().GetServerControls());
    m_serverPage = new CControlsPropertyPage(true, profile);
    m_serverPage->SetControls(m_serverControls.get());
    m_serverPage->SetTitle(ui::ResourceString(ids::kStrServerControls));

    m_clientControls = CopyOf(profile->GetOptions().GetClientControls());
    m_clientPage = new CControlsPropertyPage(false, profile);
    m_clientPage->SetControls(m_clientControls.get());
    m_clientPage->SetTitle(ui::ResourceString(ids::kStrClientControls));

    // The pages are created in the book only after their controls and titles are set.
    m_serverPage->Create(book);
    m_clientPage->Create(book);
    // The monitor page takes the book in its constructor, with no separate Create.
    m_monitorPage = new CServerMonitorPropertiesPage(book, profile);
    m_attributesPage = new CDisplayedAttributesPage(profile);
    m_attributesPage->Create(book);

    AddPage(m_serverPage);
    AddPage(m_clientPage);
    AddPage(m_monitorPage);
    AddPage(m_attributesPage);
}
