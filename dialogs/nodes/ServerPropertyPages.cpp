/*
 * Maps a node detail page description to the window that shows it. The page's kind picks a dialog
 * class, and the node must be of the matching model type; otherwise the result is null and the
 * title is left untouched. MakeNodeDetailsPage builds the window inside the given book and reports
 * its title through the out-parameter. CanMakeNodeDetailsPage runs the same checks without
 * building anything, so the two must be changed together when a kind is added.
 */
#include "dialogs/nodes/ServerPropertyPages.h"

#include "dialogs/nodes/CEntryPropertiesDlg.h"
#include "dialogs/servers/CLDAPSettingsPropertiesDlg.h"
#include "dialogs/servers/CServerMonitorPropertiesPage.h"
#include "dialogs/servers/CServerPropertiesDlg.h"
#include "dialogs/nodes/CTextAttrPropertiesDlg.h"
#include "dialogs/servers/ServerCredentailsPropertiesDlg.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CServerObject.h"
#include "model/ports/NodePropertyPages.h"

namespace {

// Copies the new page's title into the caller's out-parameter and returns the page as a plain
// window, so each branch below returns in one expression.
wxWindow* Made(CPropertyPage* page, wxString& title)
{
    title = page->GetTitle();
    return page;
}

} // namespace

wxWindow* MakeNodeDetailsPage(wxWindow* book, const NodePropertyPage& base, wxString& title)
{
    const auto* page = dynamic_cast<const NodeDetailsPage*>(&base);
    if (!page)
        return nullptr;
    if (page->kind == NodeDetailsPage::Entry) {
        auto* entry = dynamic_cast<CEntryObject*>(page->node);
        return entry ? Made(new CEntryPropertiesDlg(book, *entry), title) : nullptr;
    }
    if (page->kind == NodeDetailsPage::TextAttribute) {
        auto* value = dynamic_cast<CAttrObject*>(page->node);
        return value ? Made(new CTextAttrPropertiesDlg(book, *value), title) : nullptr;
    }
    // The four server kinds share one cast, done before the switch; a node that is not a server
    // gives null whatever the kind.
    auto* server = dynamic_cast<CServerObject*>(page->node);
    if (!server)
        return nullptr;
    switch (page->kind) {
    case NodeDetailsPage::Server: return Made(new CServerPropertiesDlg(book, server), title);
    case NodeDetailsPage::ServerCredentials: return Made(new ServerCredentailsPropertiesDlg(book, server), title);
    case NodeDetailsPage::LDAPSettings: return Made(new CLDAPSettingsPropertiesDlg(book, server), title);
    // On the node's profile part.
    case NodeDetailsPage::ServerMonitor: return Made(new CServerMonitorPropertiesPage(book, server), title);
    default: return nullptr;
    }
}

bool CanMakeNodeDetailsPage(const NodePropertyPage& base)
{
    const auto* page = dynamic_cast<const NodeDetailsPage*>(&base);
    if (!page)
        return false;
    if (page->kind == NodeDetailsPage::Entry)
        return dynamic_cast<CEntryObject*>(page->node) != nullptr;
    if (page->kind == NodeDetailsPage::TextAttribute)
        return dynamic_cast<CAttrObject*>(page->node) != nullptr;
    if (!dynamic_cast<CServerObject*>(page->node))
        return false;
    switch (page->kind) {
    case NodeDetailsPage::Server:
    case NodeDetailsPage::ServerCredentials:
    case NodeDetailsPage::LDAPSettings:
    case NodeDetailsPage::ServerMonitor: return true;
    default: return false;
    }
}
