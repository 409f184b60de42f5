// The document's command table: each command it takes, with what enables
// it: the kinds and states of node it acts on, the list's value row, and a
// check of its own.

#include <algorithm>
#include <vector>

#include "ids/CommandIds.h"
#include "model/entries/CAttrObject.h"
#include "model/entries/CServerObject.h"
#include "model/ports/NodeDialogs.h"
#include "model/ports/ProfileWizard.h"
#include "schema/LDAPSchema.h"
#include "shellcore/CNavigationHistory.h"
#include "shellcore/DocumentCommands.h"

// The checks a row names beside its nodes.
struct CommandChecks {
    // The node the current selection stands for: an attribute row gives its owning node, and any
    // other node gives itself.
    static CDataObject* OwnerOfCurrent(const CDocumentCommands& c) { return c.OwnerOf(c.GetCurrentObject()); }
    static CAttrObject* SelectedValue(const CDocumentCommands& c)
    {
        // Null unless the first selected list row is an attribute object; the list is read whether
        // or not it has focus.
        return dynamic_cast<CAttrObject*>(c.GetFirstSelectedListObject());
    }
    // A server, entry or attribute node.
    static bool IsDirectoryItem(const CDataObject* node)
    {
        // A null node gets -1, which matches none of the three kinds, so null is not a directory
        // item.
        const int kind = node ? node->GetType() : -1;
        return kind == kNodeServer || kind == kNodeEntry || kind == kNodeAttribute;
    }

    // Named by Cut and Clear, which stay disabled.
    static bool Never(const CDocumentCommands&) { return false; }
    static bool OwnerIdle(const CDocumentCommands& c)
    {
        CDataObject* owner = OwnerOfCurrent(c);
        return owner && !owner->IsBusy();
    }
    static bool OwnerBusy(const CDocumentCommands& c)
    {
        CDataObject* owner = OwnerOfCurrent(c);
        return owner && owner->IsBusy();
    }
    static bool CaretBelowRoot(const CDocumentCommands& c)
    {
        CDataObject* caret = c.GetCaretObject();
        return caret && caret->GetType() != kNodeRoot;
    }
    static bool CaretIdle(const CDocumentCommands& c)
    {
        CDataObject* caret = c.GetCaretObject();
        // Having no caret counts as idle, so Back and Forward are not blocked when nothing is
        // selected in the tree.
        return !caret || !caret->IsBusy();
    }
    // Only where the sheet has a page to show.
    static bool PropertiesToShow(const CDocumentCommands& c)
    {
        CDataObject* current = c.GetCurrentObject();
        if (!current)
            return false;
        // A selection comes back only when the list decides and two or more rows are selected;
        // otherwise null is passed and the current node alone is asked.
        std::vector<CDataObject*> selection = c.PropertiesSelection();
        return current->CanShowProperties(selection.empty() ? nullptr : &selection);
    }
    static bool ProfileWizard(const CDocumentCommands&) { return GetProfileWizardPort() != nullptr; }
    // True when GetRenameTarget finds an editable list row or an idle, renamable server in the
    // tree.
    static bool HasRenameTarget(const CDocumentCommands& c) { return c.GetRenameTarget().kind != RenameTarget::None; }
    static bool ValueToSave(const CDocumentCommands& c)
    {
        CAttrObject* value = SelectedValue(c);
        return value && value->CanSaveValue();
    }
    static bool BinaryValueToLoad(const CDocumentCommands& c)
    {
        CAttrObject* value = SelectedValue(c);
        // Loading needs a binary value that can be renamed in the list, an owner that exists and
        // is idle, and a node dialog port.
        return value && value->IsBinary() && value->CanRenameInList() && value->GetOwner() &&
               !value->GetOwner()->IsBusy() && GetNodeDialogPort();
    }
    static bool ValueToOpen(const CDocumentCommands& c)
    {
        CAttrObject* value = SelectedValue(c);
        // A value without an owner may still be opened; only a busy owner blocks it.
        return value && value->IsOpenValueAvailable() && !(value->GetOwner() && value->GetOwner()->IsBusy());
    }
    // The team directory never stores its favourites.
    static bool FavoritesOfOpenServer(const CDocumentCommands& c)
    {
        CDataObject* current = c.GetCurrentObject();
        if (!IsDirectoryItem(current) || current->IsBusy())
            return false;
        CServerObject* server = current->GetServerObject();
        // The server must be open (its attributes loaded), and the team profile is turned away.
        return server && server->IsAttributesLoaded() && !server->IsTeamProfile();
    }
    static bool MessageNode(const CDocumentCommands& c)
    {
        CDataObject* current = c.GetCurrentObject();
        return current && (current->GetType() == kNodeError || current->GetType() == kNodeInformation);
    }
    // True only for a non-empty selection with no entry or team member rows, and with an idle
    // caret when attribute rows are included.
    static bool RowsToDelete(const CDocumentCommands& c) { return c.CanDeleteSelected(c.GetSelectedListObjects()); }
    static bool HistoryBack(const CDocumentCommands& c) { return c.m_history.CanGoBack() && CaretIdle(c); }
    static bool HistoryForward(const CDocumentCommands& c) { return c.m_history.CanGoForward() && CaretIdle(c); }
    static bool CustomFilter(const CDocumentCommands& c)
    {
        auto* ldap = dynamic_cast<CLDAPObject*>(c.GetCurrentObject());
        return ldap && ldap->HasCustomFilter();
    }
    // Enabled only where sorting would change the order that is shown; see SortChangesOrder.
    static bool SortDescendingMoves(const CDocumentCommands& c) { return c.SortChangesOrder(false); }
    static bool SortAscendingMoves(const CDocumentCommands& c) { return c.SortChangesOrder(true); }
    static bool SchemaLoaded(const CDocumentCommands& c)
    {
        CLDAPSchema* schema = c.GetCurrentSchema();
        // A schema on which the default was used counts as loaded too.
        return schema && (schema->GetLoadState() == kSchemaLoaded || schema->GetLoadState() == kSchemaDefaultUsed);
    }
    // FillCopy runs without a clipboard here, so checking whether copy is enabled copies nothing.
    static bool SomethingToCopy(const CDocumentCommands& c) { return c.FillCopy(nullptr); }
    static bool PasteTarget(const CDocumentCommands& c) { return c.GetPasteTarget() != nullptr; }
    static bool ServerKeepsSchema(const CDocumentCommands& c)
    {
        CDataObject* current = c.GetCurrentObject();
        if (!IsDirectoryItem(current))
            return false;
        CServerObject* server = current->GetServerObject();
        // Any schema the server holds enables the command, whatever its load state.
        return server && server->GetSchema();
    }
};

namespace {

using Check = bool (*)(const CDocumentCommands&);

// A command is enabled where the current node meets one of its node
// conditions or the list's row is a value of its owners (when it names
// either), and its check holds (when it names one).
struct CommandRule {
    // Looked up by a linear search in FindRule, so if an id appeared twice, only its first row
    // would count.
    uint32_t command;
    // The current node only has to meet any one of these; an empty list makes no node demand.
    std::vector<NodeCondition> nodes;
    // Lets a selected attribute row satisfy the rule when its owner is of a fitting kind, even if
    // the current node meets no condition; see IsListAttributeOfIdleEntry.
    ListValueOwner listValue = ListValueOwner::None;
    // Runs only after the node or list test has passed; null means no further test.
    Check check = nullptr;
};

// These states are combined with | into one condition, and IsNode checks each flag that is set on
// its own.
constexpr NodeState Idle = NodeState::Idle;
constexpr NodeState Loaded = NodeState::Loaded;
constexpr NodeState HasDN = NodeState::HasDN;

// Entry(Idle | Loaded) gives {kNodeEntry, Idle | Loaded}: an entry that is not busy and whose
// attributes were fetched, with or without a DN.
constexpr NodeCondition Entry(NodeState state)
{
    return {kNodeEntry, state};
}

constexpr NodeCondition Server(NodeState state)
{
    return {kNodeServer, state};
}

using Owner = ListValueOwner;
using C = CommandChecks;

const std::vector<CommandRule>& Rules()
{
    // Built once, on the first call. A row with no nodes, no owner and no check, such as Options,
    // is enabled whenever it is asked about. For example, Rename is enabled for an idle, loaded
    // entry with a DN, or for a value of an idle entry in the list, and only when HasRenameTarget
    // also holds.
    static const std::vector<CommandRule> kRules = {
        {ids::kCmdRefresh, {}, Owner::None, C::OwnerIdle},
        {ids::kCmdDelete, {Server(Idle)}},
        {ids::kCmdProperties, {}, Owner::None, C::PropertiesToShow},
        {ids::kCmdNewServerProfile, {}, Owner::None, C::ProfileWizard},
        {ids::kCmdRename, {Entry(Idle | Loaded | HasDN)}, Owner::Entry, C::HasRenameTarget},
        {ids::kCmdExportLDIF,
         {Entry(Idle | Loaded | HasDN), Server(Idle | Loaded | HasDN)},
         Owner::EntryOrServerWithBaseDN},
        {ids::kCmdAbort, {}, Owner::None, C::OwnerBusy},
        {ids::kCmdUpOneLevel, {}, Owner::None, C::CaretBelowRoot},
        {ids::kCmdSaveValue, {}, Owner::None, C::ValueToSave},
        {ids::kCmdLoadValue, {}, Owner::None, C::BinaryValueToLoad},
        {ids::kCmdGoToDN, {Entry(Idle | Loaded), Server(Idle | Loaded)}, Owner::EntryOrServer},
        {ids::kCmdFavorites, {}, Owner::None, C::FavoritesOfOpenServer},
        {ids::kCmdReconnect, {Entry(HasDN)}, Owner::Entry},
        {ids::kCmdServerCommand, {Server(Loaded)}},
        {ids::kCmdRemoveMessage, {}, Owner::None, C::MessageNode},
        {ids::kCmdOpenValue, {}, Owner::None, C::ValueToOpen},
        {ids::kCmdDeleteSelected, {}, Owner::None, C::RowsToDelete},
        {ids::kCmdOptions, {}},
        {ids::kCmdCheckForUpdates, {}},
        {ids::kCmdBack, {}, Owner::None, C::HistoryBack},
        {ids::kCmdForward, {}, Owner::None, C::HistoryForward},
        // The box is this command's control: it must take typing before
        // there is a filter to apply.
        {ids::kCmdApplyFilter, {Entry(Idle | Loaded | HasDN), Server(Idle | Loaded)}},
        {ids::kCmdRemoveFilter, {Entry(Idle | Loaded | HasDN), Server(Idle | Loaded)}, Owner::None, C::CustomFilter},
        {ids::kCmdSortDescending, {Entry(Idle | Loaded | HasDN), Server(Idle)}, Owner::None, C::SortDescendingMoves},
        {ids::kCmdSortAscending, {Entry(Idle | Loaded | HasDN), Server(Idle)}, Owner::None, C::SortAscendingMoves},
        {ids::kCmdSchemaViewer, {}, Owner::None, C::SchemaLoaded},
        {ids::kCmdEditCopy, {}, Owner::None, C::SomethingToCopy},
        {ids::kCmdEditPaste, {}, Owner::None, C::PasteTarget},
        {ids::kCmdEditCut, {}, Owner::None, C::Never},
        {ids::kCmdEditClear, {}, Owner::None, C::Never},
        // Commands that do nothing when run.
        {ids::kCmdNoAction32848, {}},
        {ids::kCmdEntryTemplates,
         {Entry(Idle | Loaded | HasDN), Server(Idle | Loaded | HasDN)},
         Owner::EntryOrServerWithBaseDN},
        {ids::kCmdNoAction32852, {Entry(Idle | Loaded | HasDN)}, Owner::Entry},
        {ids::kCmdNoAction32854, {Entry(Idle | Loaded), Server(Idle | Loaded)}, Owner::EntryOrServer},
        {ids::kCmdNoAction32856, {Entry(Idle | Loaded | HasDN), Server(Idle | Loaded | HasDN)}, Owner::EntryOrServer},
        {ids::kCmdNoAction32864, {Entry(Idle | Loaded | HasDN), Server(Idle | Loaded | HasDN)}, Owner::EntryOrServer},
        {ids::kCmdNoAction32857, {}, Owner::EntryOrServer},
        {ids::kCmdNoAction32858, {}, Owner::EntryOrServer},
        {ids::kCmdNoAction32876, {Entry(Idle | Loaded), Server(Idle | Loaded | HasDN)}, Owner::EntryOrServerWithBaseDN},
        {ids::kCmdNoAction32878, {}, Owner::None, C::ServerKeepsSchema},
    };
    return kRules;
}

const CommandRule* FindRule(uint32_t command)
{
    const std::vector<CommandRule>& rules = Rules();
    auto found = std::find_if(rules.begin(), rules.end(),
                              [command](const CommandRule& rule) { return rule.command == command; });
    // Null for an id the table does not hold; Handles and IsEnabled both read that as an unknown
    // command.
    return found == rules.end() ? nullptr : &*found;
}

bool MeetsAny(CDataObject* node, const std::vector<NodeCondition>& conditions)
{
    // An empty condition list gives false, which leaves the list value test in IsEnabled to
    // decide.
    return std::any_of(conditions.begin(), conditions.end(),
                       [node](const NodeCondition& condition) { return CDocumentCommands::IsNode(node, condition); });
}

} // namespace

bool CDocumentCommands::Handles(uint32_t command)
{
    // Reports whether the table holds the command; the command's enabled state plays no part.
    return FindRule(command) != nullptr;
}

bool CDocumentCommands::IsEnabled(uint32_t command) const
{
    const CommandRule* rule = FindRule(command);
    // A command outside the table is reported as enabled.
    if (!rule)
        return true;
    const bool asksWhere = !rule->nodes.empty() || rule->listValue != ListValueOwner::None;
    // Example: GoToDN with the list deciding on a value of an idle server fails its node test,
    // since the current node is the attribute, but Owner::EntryOrServer accepts the row, so it
    // goes on to the check. Reconnect, with Owner::Entry, would turn the same row away.
    if (asksWhere && !MeetsAny(GetCurrentObject(), rule->nodes) && !IsListAttributeOfIdleEntry(rule->listValue))
        return false;
    return !rule->check || rule->check(*this);
}

bool CDocumentCommands::IsNodeMenuCommandEnabled(CDataObject& node, uint32_t command, bool& enabled)
{
    // The item is an edit box holding the filter in effect: it may be
    // edited where a filter may be applied.
    if (command == ids::kCmdApplyFilter) {
        // The table holds a row for this id, so FindRule returns it here; the menu's own node is
        // tested, not the current object.
        enabled = MeetsAny(&node, FindRule(ids::kCmdApplyFilter)->nodes);
        return true;
    }
    // Commands other than these two are left to the caller by returning false.
    if (command != ids::kCmdReconnect)
        return false;
    CServerObject* server = node.GetServerObject();
    const bool directory = node.GetType() == kNodeEntry || node.GetType() == kNodeServer;
    // In a node's menu, Reconnect needs an entry or server node whose server is idle and not the
    // team profile, plus a node dialog port.
    enabled = server && directory && !server->IsBusy() && !server->IsTeamProfile() && GetNodeDialogPort();
    return true;
}
