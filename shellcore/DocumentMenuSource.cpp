/*
 * Supplies the main window's drop-down lists with their texts and runs the item chosen: the
 * server's favourites, the server and global entry templates, and the back and forward history.
 * Each call asks CDocumentCommands for the tree's caret (or the list's first selected row) afresh,
 * so the lists follow the current selection. The history calls work on the shared
 * CNavigationHistory.
 */
#include "shellcore/DocumentMenuSource.h"

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "ldap/LDAPDN.h"
#include "model/templates/CEntryTemplate.h"
#include "model/templates/CEntryTemplateGroup.h"
#include "model/entries/CServerObject.h"
#include "platform/ResourceText.h"
#include "shellcore/CNavigationHistory.h"
#include "shellcore/DocumentCommands.h"

namespace {

void AppendNames(const CEntryTemplateGroup& group, std::vector<std::wstring>& names)
{
    for (const auto& entryTemplate : group.GetTemplates())
        names.push_back(entryTemplate ? entryTemplate->GetName() : std::wstring());
}
} // namespace

CDocumentMenuSource::CDocumentMenuSource(CDocumentCommands& commands, CNavigationHistory& history)
    : m_commands(commands), m_history(history)
{
}

// none is set only when the tree has no caret. With the root as caret, the list's first selected
// row is taken instead; that row may be null, which callers treat as a node without a server.
CDataObject* CDocumentMenuSource::FavoritesNode(bool& none) const
{
    none = false;
    CDataObject* node = m_commands.GetCaretObject();
    if (!node) {
        none = true;
        return nullptr;
    }
    if (node->GetType() == kNodeRoot)
        node = m_commands.GetFirstSelectedListObject();
    return node;
}

// The texts are appended to whatever texts already holds, one per favourite in the server's order,
// so the menu's item i is favourite i.
CFrameMenuSource::Availability CDocumentMenuSource::GetFavorites(std::vector<std::wstring>& texts)
{
    bool none = false;
    CDataObject* node = FavoritesNode(none);
    if (none)
        return Availability::NoNode;
    CServerObject* server = node ? node->GetServerObject() : nullptr;
    if (!server)
        return Availability::NoList;
    for (const CFavorite& favorite : server->GetFavorites())
        texts.push_back(Utf8ToWideString(favorite.GetText()));
    return Availability::List;
}

void CDocumentMenuSource::OpenFavorite(size_t index)
{
    bool none = false;
    auto* node = dynamic_cast<CLDAPObject*>(FavoritesNode(none));
    CServerObject* server = node ? node->GetServerObject() : nullptr;
    // An index past the server's favourites does nothing. Otherwise the favourite's stored value
    // is parsed as a DN and the node navigates there.
    if (!server || index >= server->GetFavorites().GetCount())
        return;
    const CFavorite& favorite = *(server->GetFavorites().Begin() + static_cast<std::ptrdiff_t>(index));
    node->NavigateToDN(arbldap::LDAPDN(favorite.GetValue()));
}

void CDocumentMenuSource::GetTemplates(std::vector<std::wstring>& serverNames, std::vector<std::wstring>& globalNames)
{
    CDataObject* caret = m_commands.GetCaretObject();
    if (!caret)
        return;
    if (CServerObject* server = caret->GetServerObject())
        AppendNames(server->GetTemplates(), serverNames);
    AppendNames(GetGlobalTemplates(), globalNames);
}

void CDocumentMenuSource::CreateFromTemplate(bool, size_t)
{
    // Entry and server nodes take a template without effect.
}

std::wstring CDocumentMenuSource::HistoryText(const HistoryEntry& entry)
{
    HistoryEntryText text;
    // An entry carries a server only when its GUID differs from a default GUID. The type and value
    // of the DN's first part give the item's text, and a server that is not found leaves the
    // profile fields unset.
    text.hasServer = !(entry.server == GUID());
    arbldap::LDAPDN dn(entry.dn);
    text.dnEmpty = entry.dn.empty();
    if (!text.dnEmpty && dn.GetPartCount() > 0) {
        text.rdnType = Utf8ToWideString(dn.GetFirstPart().GetType());
        text.rdnValue = Utf8ToWideString(dn.GetFirstPart().GetValue());
    }
    if (text.hasServer) {
        if (CServerObject* server = CNavigationHistory::FindServerByGUID(entry.server)) {
            text.isServerDN = server->GetDN() == dn;
            text.profileName = server->GetProfileName();
        }
    }
    return BuildHistoryItemText(text, LoadResourceText(ids::kStrRootDisplayName));
}

std::vector<std::wstring> CDocumentMenuSource::GetHistoryTexts(bool back)
{
    std::vector<std::wstring> texts;
    for (const HistoryEntry& entry : back ? m_history.GetBackEntries() : m_history.GetForwardEntries())
        texts.push_back(HistoryText(entry));
    return texts;
}

void CDocumentMenuSource::MoveInHistory(bool back, size_t steps)
{
    CDataObject* caret = m_commands.GetCaretObject();
    // Moving is refused while the caret node is busy.
    if (caret && caret->IsBusy())
        return;
    if (back)
        m_history.BackBy(steps);
    else
        m_history.ForwardBy(steps);
}
