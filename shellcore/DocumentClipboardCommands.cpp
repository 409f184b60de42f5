// The document's copy and paste commands.

#include "model/clipboard/CArbClipboard.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CEntryObject.h"
#include "model/entries/CServerObject.h"
#include "shellcore/DocumentCommands.h"

namespace {

// An entry or server with a DN: what a copy context is made from.
CLDAPObject* CopyableNode(CDataObject* node)
{
    // Only entry and server nodes pass the kind test; the cast then turns away any such node that
    // is not an LDAP object, and a node without a DN also gives null.
    if (!node || (node->GetType() != kNodeEntry && node->GetType() != kNodeServer))
        return nullptr;
    auto* ldap = dynamic_cast<CLDAPObject*>(node);
    return ldap && ldap->HasDN() ? ldap : nullptr;
}

} // namespace

bool CDocumentCommands::FillCopy(CArbClipboard* clipboard) const
{
    // The list's selection counts only when the list decides; otherwise rows stays empty and the
    // caret alone is copied.
    const std::vector<CDataObject*> rows = IsListDeciding() ? GetSelectedListObjects() : std::vector<CDataObject*>();
    if (rows.empty()) {
        CLDAPObject* node = CopyableNode(GetCaretObject());
        if (!node || IsTeamNode(*node))
            return false;
        if (clipboard)
            clipboard->SetContext(*node);
        return true;
    }
    // A single selected entry row is copied as its own context; a single attribute row falls
    // through to the several-rows path, with the caret as its base.
    if (rows.size() == 1 && rows.front()->GetType() == kNodeEntry) {
        CLDAPObject* node = CopyableNode(rows.front());
        if (!node || IsTeamNode(*node))
            return false;
        if (clipboard)
            clipboard->SetContext(*node);
        return true;
    }
    // Several rows: the entries below the caret and the caret's own values.
    CLDAPObject* base = CopyableNode(GetCaretObject());
    if (!base || IsTeamNode(*base))
        return false;
    if (clipboard)
        clipboard->SetContext(*base);
    // Any row that is neither an entry with a DN nor a value owned by the caret makes the whole
    // copy fail; with a real clipboard, the context and the rows before it have already been added
    // by then.
    for (CDataObject* row : rows) {
        if (row->GetType() == kNodeEntry) {
            CLDAPObject* entry = CopyableNode(row);
            if (!entry)
                return false;
            if (clipboard)
                clipboard->AddDN(entry->GetDN());
        } else if (auto* value = dynamic_cast<CAttrObject*>(row);
                   value && row->GetType() == kNodeAttribute && value->GetOwner() == base) {
            if (clipboard)
                clipboard->AddAttributeValue(value->GetName(), value->GetValue());
        } else {
            return false;
        }
    }
    return true;
}

bool CDocumentCommands::Copy()
{
    CArbClipboard clipboard;
    // FillCopy with a null clipboard is the enabled test; here it fills a real clipboard, and Copy
    // runs only if filling succeeded.
    return FillCopy(&clipboard) && clipboard.Copy();
}

CLDAPObject* CDocumentCommands::GetPasteTarget() const
{
    // An attribute row pastes onto its owner; the target must also be an idle, non-team entry or
    // server with a DN whose server is bound.
    CDataObject* node = OwnerOf(GetCurrentObject());
    CLDAPObject* target = CopyableNode(node);
    if (!target || IsTeamNode(*target) || target->IsBusy())
        return nullptr;
    CServerObject* server = target->GetServerObject();
    return server && server->IsBound() ? target : nullptr;
}
