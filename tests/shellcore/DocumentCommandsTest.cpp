/*
 * Tests for CDocumentCommands: which node the document's commands act on, when each command is
 * enabled, and what copy, paste, delete, filter, sort and rename do. The fixture builds one tree:
 * a server for "o=lab" with entries "ou=people" and "ou=groups", where the people entry holds an
 * ou and a description value. Helpers put the tree's caret on a node and fill the list with its
 * children or values. A FakeContext, whose public fields the tests set directly, reports focus,
 * the last-focused view, the filter box and list editing. Clipboard, message box and dialog
 * effects are read back from test doubles after each command runs.
 */
#include <gtest/gtest.h>

#include <cwctype>

#include "base/Archive.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/clipboard/CArbClipboard.h"
#include "platform/ResourceText.h"
#include "model/entries/CTextAttrObject.h"
#include "model/ports/ProfileWizard.h"
#include "model/nodes/TreeViewOperations.h"
#include "shellcore/CNavigationHistory.h"
#include "shellcore/DocumentCommands.h"
#include "shellcore/FrameCommands.h"
#include "tests/model/entries/NodeTestSupport.h"
#include "tests/support/MemoryClipboard.h"

namespace {

using nodetest::Profile;

// Takes the string by value and lower-cases each character with std::towlower, so the sort test
// compares names without case: "Zeta" becomes "zeta", which sorts after "alpha".
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Answers each DocumentContext query from a public field the test sets, so focus and the
// last-focused view change between checks without a frame; GetRoot always gives null, and
// FindListRow defers to FindObjectRow.
class FakeContext : public DocumentContext {
public:
    ViewFocus GetFocus() const override { return focus; }
    bool IsTreeLastFocused() const override { return treeLast; }
    CRootObject* GetRoot() const override { return nullptr; }
    int FindListRow(CDataObject& node) const override { return FindObjectRow(node); }
    bool CanEditListRow(int) const override { return listEdits; }
    std::wstring GetFilterBoxText() const override { return filterBox; }

    // Neither is focus held outside both views, such as by a menu or the toolbar; then treeLast
    // picks the view that decides.
    ViewFocus focus = ViewFocus::Neither;
    std::wstring filterBox;
    // True by default, so with focus Neither the tree's caret decides unless a test clears it.
    bool treeLast = true;
    // False by default, so CanEditListRow refuses every row and list renames stay off until a test
    // sets it.
    bool listEdits = false;
};

class DocumentCommandsTest : public nodetest::NodeTest {
protected:
    // The order of the AddEntry calls fixes the row order the tests rely on: row 0 of the server's
    // children is the people entry, and row 1 is the groups entry.
    void SetUp() override
    {
        nodetest::NodeTest::SetUp();
        server = AddServer(Profile("o=lab"));
        entry = AddEntry(*server, "ou=people,o=lab", server);
        other = AddEntry(*server, "ou=groups,o=lab", server);
        entry->CreateAttributeNodes(Attributes({{"ou", "people"}, {"description", "staff"}}), false);
    }

    // The caret on node, its children as list rows.
    void ShowChildren(CDataObject& node)
    {
        // Selecting first and clearing the rows before refilling means rows start at 0 in
        // tree-child order, and no selection is left over from an earlier call.
        ui.Select(node);
        RemoveAllRows();
        for (platform::TreeItem child = ui.Tree().GetChildItem(node.GetTreeItem()); child;
             child = ui.Tree().GetNextSiblingItem(child))
            UpdateRowText(*GetTreeItemObject(child), -1);
    }
    // The caret on the entry, its attribute values as list rows.
    void ShowAttributes(CEntryObject& node)
    {
        ui.Select(node);
        RemoveAllRows();
        for (CAttrObject* value : node.GetAttributeNodes(false))
            UpdateRowText(*value, -1);
    }
    // Only adds the selected state; earlier selections stay until the rows are rebuilt.
    void SelectRows(std::initializer_list<int> rows)
    {
        for (int row : rows)
            ui.List().SetItemState(row, platform::kListSelected, platform::kListSelected);
    }
    // Reads back the node pointer stored as the row's item data.
    CDataObject* Row(int row) { return static_cast<CDataObject*>(ui.List().GetItemData(row)); }

    // Members are built in declaration order, so context and history exist before commands is
    // built from them.
    FakeContext context;
    CNavigationHistory history{false};
    CDocumentCommands commands{context, history};
    CServerObject* server = nullptr;
    CEntryObject* entry = nullptr;
    CEntryObject* other = nullptr;
};

TEST_F(DocumentCommandsTest, TheCurrentNodeFollowsTheFocusAndTheLastFocusedView)
{
    ShowChildren(*server);
    struct Case {
        ViewFocus focus;
        bool treeLast;
        bool rowSelected;
        bool expectRow;
    };
    // For example, {Neither, false, true, true}: no view holds focus, the list had it last and row
    // 1 is selected, so row 1 is current; with no row selected, the server caret is current again.
    const Case cases[] = {
        {ViewFocus::Tree, false, true, false},   {ViewFocus::List, true, true, true},
        {ViewFocus::List, true, false, false},   {ViewFocus::Neither, true, true, false},
        {ViewFocus::Neither, false, true, true}, {ViewFocus::Neither, false, false, false},
    };
    for (const Case& c : cases) {
        // Rebuilding the rows on each pass drops the selection left by the previous case.
        ShowChildren(*server);
        if (c.rowSelected)
            SelectRows({1});
        context.focus = c.focus;
        context.treeLast = c.treeLast;
        // Row 1 is the groups entry; every other case falls back to the server under the caret.
        CDataObject* expected = c.expectRow ? Row(1) : static_cast<CDataObject*>(server);
        EXPECT_EQ(commands.GetCurrentObject(), expected) << static_cast<int>(c.focus) << c.treeLast << c.rowSelected;
    }
    // With no caret and no rows, nothing is current.
    ui.Tree().SelectItem(platform::TreeItem());
    RemoveAllRows();
    EXPECT_EQ(commands.GetCurrentObject(), nullptr);
}

TEST_F(DocumentCommandsTest, EnablingFollowsTheKindStateAndDNOfTheCurrentNode)
{
    context.focus = ViewFocus::Tree;
    ui.Select(*entry);
    // Reconnect: on an entry with a DN, never on the server itself.
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdReconnect));
    ui.Select(*server);
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdReconnect));
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdDelete));
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdRefresh));
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdAbort));
    // A busy server turns delete and refresh off and abort on; ResetBusy restores the idle state
    // for the checks that follow.
    server->SetBusy();
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdDelete));
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdRefresh));
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdAbort));
    server->ResetBusy();

    // Filter and sort ask for loaded attributes.
    ui.Select(*entry);
    // The padded box text alone does not enable Apply Filter; the entry's contents must be fetched
    // first.
    context.filterBox = L"  (cn=a*) ";
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdApplyFilter));
    entry->SetContentsFetched(true);
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdApplyFilter));
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdRemoveFilter));
    // Apply Filter is the box's own state: enabled whatever it holds, and
    // running it with nothing new applies nothing.
    for (const std::wstring& box : {std::wstring(), std::wstring(L"   "), entry->GetFilterText()}) {
        context.filterBox = box;
        EXPECT_TRUE(commands.IsEnabled(ids::kCmdApplyFilter)) << box;
        EXPECT_FALSE(commands.ApplyFilter(box)) << box;
    }
    // Sorting only where it moves children: none below the entry; the
    // server's two stand in ascending order, as a fetch leaves them, until
    // sorted the other way.
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdSortAscending));
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdSortDescending));
    // Per the sorting test, Sort(true) leaves IsEntryView true and Sort(false) clears it, so
    // setting the flag marks the children as already ascending.
    server->SetEntryView(true);
    ui.Select(*server);
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdSortAscending));
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdSortDescending));
    ASSERT_TRUE(commands.Sort(false));
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdSortAscending));
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdSortDescending));
    // Sorts back ascending so the server's order is as it was before.
    ASSERT_TRUE(commands.Sort(true));
    ui.Select(*entry);

    // Cut and clear are never the document's (copy and paste: below).
    for (uint32_t id : {ids::kCmdEditCut, ids::kCmdEditClear})
        EXPECT_FALSE(commands.IsEnabled(id));

    // An attribute row of an idle entry, the list focused last.
    ShowAttributes(*entry);
    // With focus Neither and treeLast false, the list's selected row counts, and its owner is the
    // idle entry.
    SelectRows({0});
    context.focus = ViewFocus::Neither;
    context.treeLast = false;
    EXPECT_TRUE(commands.IsListAttributeOfIdleEntry(ListValueOwner::Entry));
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdReconnect));
    entry->SetBusy();
    // A busy owner fails the check even though the row stays selected.
    EXPECT_FALSE(commands.IsListAttributeOfIdleEntry(ListValueOwner::EntryOrServer));
    entry->ResetBusy();
    context.treeLast = true;
    // Once the tree counts as last focused, the list's row is ignored, so the check fails.
    EXPECT_FALSE(commands.IsListAttributeOfIdleEntry(ListValueOwner::EntryOrServer));
}

// Copy takes what the commands act on: the tree's caret, or the list's
// selected rows (one entry, or entries and values below the caret); it is
// enabled exactly where it puts something on the clipboard.
TEST_F(DocumentCommandsTest, CopyPutsTheSelectionOnTheClipboardWhereverItIsEnabled)
{
    // The scope routes clipboard calls to memory for the test's duration; the format must be
    // registered before any copy or paste.
    testsupport::MemoryClipboardScope board;
    RegisterArbClipboardFormat();
    CEntryObject* person = AddEntry(*entry, "cn=ann,ou=people,o=lab", server);
    // A second server whose profile gives no DN; the copy test expects nothing to be copied from
    // it.
    CServerObject* rootDSE = AddServer(Profile(""));
    enum Rows { None, Values, OneChild, TwoChildren, ValueAndChild };
    struct Case {
        const char* name;
        CDataObject* caret;
        ViewFocus focus;
        Rows rows;
        bool copies;
        int state;
        std::string dn;
        std::vector<std::string> dnList;
        std::vector<std::string> values; // "name: value"
    };
    // For example, "two entry rows": the caret is on the server, so the block's DN is "o=lab" and
    // its DN list holds both selected children; "rows, tree focused" copies the caret entry and
    // ignores the rows.
    const Case cases[] = {
        {"caret entry", entry, ViewFocus::Tree, None, true, kClipboardEntry, "ou=people,o=lab", {}, {}},
        {"caret server", server, ViewFocus::Tree, None, true, kClipboardEntry, "o=lab", {}, {}},
        {"rows, tree focused", entry, ViewFocus::Tree, Values, true, kClipboardEntry, "ou=people,o=lab", {}, {}},
        {"value rows",
         entry,
         ViewFocus::List,
         Values,
         true,
         kClipboardValues,
         "ou=people,o=lab",
         {},
         {"ou: people", "description: staff"}},
        {"one entry row", server, ViewFocus::List, OneChild, true, kClipboardEntry, "ou=people,o=lab", {}, {}},
        {"two entry rows",
         server,
         ViewFocus::List,
         TwoChildren,
         true,
         kClipboardEntries,
         "o=lab",
         {"ou=people,o=lab", "ou=groups,o=lab"},
         {}},
        {"a value and a child",
         entry,
         ViewFocus::List,
         ValueAndChild,
         true,
         kClipboardEntriesAndValues,
         "ou=people,o=lab",
         {"cn=ann,ou=people,o=lab"},
         {"ou: people"}},
        {"server without a DN", rootDSE, ViewFocus::Tree, None, false, 0, "", {}, {}},
        {"no caret", nullptr, ViewFocus::Tree, None, false, 0, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first keeps content from an earlier case from making Paste succeed where copy
        // did nothing.
        board.Clipboard().Clear();
        RemoveAllRows();
        if (c.caret)
            ui.Select(*c.caret);
        else
            ui.Tree().SelectItem(platform::TreeItem());
        context.focus = c.focus;
        switch (c.rows) {
        case None: break;
        case Values:
            ShowAttributes(*entry);
            SelectRows({0, 1});
            break;
        case OneChild:
            ShowChildren(*server);
            SelectRows({0});
            break;
        case TwoChildren:
            ShowChildren(*server);
            SelectRows({0, 1});
            break;
        case ValueAndChild:
            ShowAttributes(*entry);
            UpdateRowText(*person, -1);
            // Rows are the two values, then person appended last, so selecting 0 and the last row
            // picks one value and one child.
            SelectRows({0, static_cast<int>(ui.List().GetItemCount()) - 1});
            break;
        }
        EXPECT_EQ(commands.IsEnabled(ids::kCmdEditCopy), c.copies);
        commands.Execute(ids::kCmdEditCopy);
        CArbClipboard pasted;
        // Paste succeeds exactly when copy was enabled, which ties enabling to the clipboard's
        // content.
        ASSERT_EQ(pasted.Paste(), c.copies);
        if (!c.copies)
            continue;
        // This local context shadows the fixture's FakeContext for the rest of the loop body.
        const CArbClipboardContext& context = *pasted.GetContext();
        EXPECT_EQ(context.GetState(), c.state);
        EXPECT_EQ(context.GetDN().GetText(), c.dn);
        std::vector<std::string> dnList, values;
        for (const arbldap::LDAPDN& dn : context.GetDNList())
            dnList.push_back(dn.GetText());
        for (const arbldap::LDAPAttribute& attribute : context.GetAttributes())
            for (std::string_view value : attribute.GetValues())
                values.push_back(attribute.GetName() + ": " + std::string(value));
        // Both lists are sorted, so only the DN set is compared, not its order.
        std::sort(dnList.begin(), dnList.end());
        std::vector<std::string> expectedList = c.dnList;
        std::sort(expectedList.begin(), expectedList.end());
        EXPECT_EQ(dnList, expectedList);
        EXPECT_EQ(values, c.values);
        // The text form begins with the DN.
        EXPECT_EQ(board.Clipboard().Get(platform::kClipboardText).rfind(c.dn, 0), 0u);
    }
}

// Paste goes to an idle entry or server of an open server (a value row's
// entry); where the clipboard holds nothing of ours it says so.
TEST_F(DocumentCommandsTest, PasteIsOfferedOnOpenIdleEntriesAndSaysWhyItCannotAct)
{
    testsupport::MemoryClipboardScope board;
    RegisterArbClipboardFormat();
    context.focus = ViewFocus::Tree;
    ui.Select(*entry);
    // A caret entry is pasteable only once its server is bound.
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdEditPaste)) << "the server is not open";
    server->SetBound(true);
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdEditPaste));
    entry->SetBusy();
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdEditPaste));
    entry->ResetBusy();
    ShowAttributes(*entry);
    SelectRows({0});
    context.focus = ViewFocus::List;
    EXPECT_EQ(commands.GetPasteTarget(), entry) << "a value row pastes onto its entry";
    context.focus = ViewFocus::Tree;

    // Nothing of ours on the clipboard: said, nothing started.
    board.Clipboard().Put(platform::kClipboardText, std::string("words", 6));
    commands.Execute(ids::kCmdEditPaste);
    // Each refusal records one question, so the count shows each paste said something exactly
    // once.
    ASSERT_EQ(ui.Shell().MessageBox().asked.size(), 1u);
    EXPECT_EQ(ui.Shell().MessageBox().asked.back().text, LoadResourceText(ids::kStrNothingToPaste));
    EXPECT_FALSE(entry->IsBusy());

    // Entries of a server that is not open here: said, nothing started.
    CArchive ar;
    // The block is a real serialized context for the other entry; only its leading 16 bytes are
    // overwritten, with exactly 16 characters, so the rest stays valid.
    CArbClipboardContext(*other).Serialize(ar);
    std::string block = ar.GetBuffer();
    block.replace(0, 16, "identity unknown"); // the server identity comes first
    board.Clipboard().Put(GetArbClipboardFormat(), block);
    commands.Execute(ids::kCmdEditPaste);
    ASSERT_EQ(ui.Shell().MessageBox().asked.size(), 2u);
    EXPECT_EQ(ui.Shell().MessageBox().asked.back().text, LoadResourceText(ids::kStrSourceNotOpen));
    EXPECT_FALSE(entry->IsBusy());
    // Unbinding restores the server's state.
    server->SetBound(false);
}

TEST_F(DocumentCommandsTest, CommandsThatOpenDialogsAreEnabledWhereTheyAct)
{
    context.focus = ViewFocus::Tree;
    ui.Select(*entry);
    entry->SetContentsFetched(true);
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdProperties));
    server->SetContentsFetched(true);
    for (uint32_t id :
         {ids::kCmdGoToDN, ids::kCmdFavorites, ids::kCmdExportLDIF, ids::kCmdOptions, ids::kCmdCheckForUpdates})
        EXPECT_TRUE(commands.IsEnabled(id)) << id;
    ui.Select(*server);
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdProperties));

    // A new profile needs the wizard.
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdNewServerProfile));
    // The wizard's result is never used; only having a port installed enables the command.
    struct Wizard : ProfileWizardPort {
        std::unique_ptr<CServerProfile> CreateProfile(const std::wstring&, bool&) override { return nullptr; }
    };
    // SetProfileWizardPort returns the port it replaces, which is put back so other tests see the
    // same state.
    auto previous = SetProfileWizardPort(std::make_shared<Wizard>());
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdNewServerProfile));
    SetProfileWizardPort(previous);
}

TEST_F(DocumentCommandsTest, DeleteSelectedIsOfferedOnlyForWhatItDeletes)
{
    context.focus = ViewFocus::List;
    // Two message nodes become the people entry's only children; the casts to void keep
    // unused-variable warnings quiet.
    auto* error = modeltest::AddNode<modeltest::TestNode>(entry->GetTreeItem(), kNodeError, L"error");
    auto* info = modeltest::AddNode<modeltest::TestNode>(entry->GetTreeItem(), kNodeInformation, L"info");
    (void)error;
    (void)info;

    // Nothing selected: nothing to ask about.
    ShowChildren(*server);
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdDeleteSelected));
    // Entries are never deleted here: they are not offered.
    SelectRows({0});
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdDeleteSelected));
    EXPECT_FALSE(commands.DeleteSelected(commands.GetSelectedListObjects()));
    EXPECT_TRUE(ui.Shell().MessageBox().asked.empty());

    // Values need an idle caret.
    ShowAttributes(*entry);
    SelectRows({0});
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdDeleteSelected));
    entry->SetBusy();
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdDeleteSelected));
    entry->ResetBusy();

    // Message nodes go once the question was answered yes.
    ShowChildren(*entry);
    // The entry's rows are exactly its two message nodes.
    ASSERT_EQ(ui.List().GetItemCount(), 2);
    SelectRows({0, 1});
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdDeleteSelected));
    // Answering no leaves both nodes; the question is still asked, so the count reaches 1.
    ui.Shell().MessageBox().Answer(platform::kIdNo);
    commands.Execute(ids::kCmdDeleteSelected);
    EXPECT_EQ(ui.Shell().MessageBox().asked.size(), 1u);
    EXPECT_EQ(ui.Tree().GetChildren(entry->GetTreeItem()).size(), 2u);
    // Answering yes removes both, after a second question.
    ui.Shell().MessageBox().Answer(platform::kIdYes);
    commands.Execute(ids::kCmdDeleteSelected);
    EXPECT_EQ(ui.Shell().MessageBox().asked.size(), 2u);
    EXPECT_TRUE(ui.Tree().GetChildren(entry->GetTreeItem()).empty());
}

TEST_F(DocumentCommandsTest, RenameIsEnabledOnlyWhereSomethingTakesTheName)
{
    entry->SetContentsFetched(true);
    // The tree takes no new name for an entry.
    context.focus = ViewFocus::Tree;
    ui.Select(*entry);
    // An entry under the tree's caret has no rename target.
    EXPECT_EQ(commands.GetRenameTarget().kind, RenameTarget::None);
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdRename));
    // The list edits the entry's row when its editor acts on it.
    ShowChildren(*server);
    SelectRows({0});
    context.focus = ViewFocus::List;
    // The row is found but the list refuses to edit it, so rename stays off.
    EXPECT_FALSE(commands.IsEnabled(ids::kCmdRename));
    context.listEdits = true;
    ASSERT_EQ(commands.GetRenameTarget().kind, RenameTarget::ListRow);
    EXPECT_EQ(commands.GetRenameTarget().row, 0);
    // The row's own entry must also have fetched contents before rename is enabled.
    static_cast<CEntryObject*>(Row(0))->SetContentsFetched(true);
    EXPECT_TRUE(commands.IsEnabled(ids::kCmdRename));
    // A server's label takes a new name in the tree.
    context.focus = ViewFocus::Tree;
    ui.Select(*server);
    EXPECT_EQ(commands.GetRenameTarget().kind, RenameTarget::TreeItem);
}

TEST_F(DocumentCommandsTest, FilterTextsAreTrimmedAndBlankOnesChangeNothing)
{
    context.focus = ViewFocus::Tree;
    ui.Select(*entry);
    // Whitespace, including a tab, trims to nothing, so no filter is set.
    EXPECT_FALSE(commands.ApplyFilter(L"   \t "));
    EXPECT_FALSE(entry->HasCustomFilter());
    auto* error = modeltest::AddNode<modeltest::TestNode>(entry->GetTreeItem(), kNodeError, L"error");
    // A message node under the caret takes no filter.
    ui.Select(*error);
    EXPECT_FALSE(commands.ApplyFilter(L"(cn=a)"));
    std::wstring filter = L"unchanged";
    // When RemoveFilter returns false, it leaves its out-parameter as it was.
    EXPECT_FALSE(commands.RemoveFilter(filter));
    EXPECT_EQ(filter, L"unchanged");
}

TEST_F(DocumentCommandsTest, RefreshArgumentsAndPropertiesSelections)
{
    ShowAttributes(*entry);
    // A value row keeps its parent expanded, while an entry whose children are loaded is collapsed
    // by a refresh.
    EXPECT_EQ(CDocumentCommands::RefreshArgument(*Row(0)), RefreshArg::KeepExpanded);
    entry->SetChildrenLoaded(true);
    EXPECT_EQ(CDocumentCommands::RefreshArgument(*entry), RefreshArg::Collapse);

    SelectRows({0});
    context.focus = ViewFocus::List;
    // One selected row yields an empty properties selection; only two or more rows are returned.
    EXPECT_TRUE(commands.PropertiesSelection().empty());
    SelectRows({0, 1});
    EXPECT_EQ(commands.PropertiesSelection().size(), 2u);
    context.focus = ViewFocus::Tree;
    EXPECT_TRUE(commands.PropertiesSelection().empty());
    // A menu or the toolbar holds the focus: the view that had it last decides.
    context.focus = ViewFocus::Neither;
    context.treeLast = false;
    EXPECT_EQ(commands.PropertiesSelection().size(), 2u);
    context.treeLast = true;
    EXPECT_TRUE(commands.PropertiesSelection().empty());
}

TEST_F(DocumentCommandsTest, SortingOrdersTheCaretsChildrenAndKeepsTheViewFlag)
{
    // Mixed-case names give four children and show that ordering ignores case.
    AddEntry(*server, "ou=Zeta,o=lab", server);
    AddEntry(*server, "ou=alpha,o=lab", server);
    ui.Select(*server);
    auto names = [&] {
        std::vector<std::wstring> texts;
        for (platform::TreeItem child : ui.Tree().GetChildren(server->GetTreeItem()))
            texts.push_back(GetTreeItemObject(child)->GetDisplayName());
        return texts;
    };
    ASSERT_TRUE(commands.Sort(true));
    std::vector<std::wstring> ascending = names();
    ASSERT_EQ(ascending.size(), 4u);
    for (size_t i = 1; i < ascending.size(); ++i)
        EXPECT_LE(Lower(ascending[i - 1]), Lower(ascending[i]));
    EXPECT_TRUE(server->IsEntryView());
    ASSERT_TRUE(commands.Sort(false));
    std::vector<std::wstring> descending = names();
    // Descending is exactly the reverse of ascending, not just any other order.
    EXPECT_EQ(std::vector<std::wstring>(ascending.rbegin(), ascending.rend()), descending);
    EXPECT_FALSE(server->IsEntryView());
}

TEST_F(DocumentCommandsTest, TheNodeMenusAddToFavouritesCommandAddsTheNodesDN)
{
    // The queued answer accepts the favourites dialog; in the node menu, kCmdReconnect adds the
    // entry's DN as a favourite.
    Dialogs().favoriteAnswers.push_back(true);
    EXPECT_TRUE(CDocumentCommands::ExecuteNodeMenuCommand(*entry, ids::kCmdReconnect));
    ASSERT_EQ(Dialogs().favoriteRequests.size(), 1u);
    EXPECT_EQ(Dialogs().favoriteRequests[0].value, "ou=people,o=lab");
    // False means the node menu does not handle refresh.
    EXPECT_FALSE(CDocumentCommands::ExecuteNodeMenuCommand(*entry, ids::kCmdRefresh));
}

} // namespace

namespace {

// The team directory keeps no favourites: neither the manager nor Add to
// Favorites is offered there, while every stored server has both.
TEST_F(DocumentCommandsTest, FavouritesAreOfferedOnlyOnServersThatKeepThem)
{
    // A second server whose profile name marks it as the team directory; its members inherit the
    // same rule.
    CServerProfile teamProfile = Profile("o=team");
    teamProfile.SetProfileName(L"Tessaline Team");
    CServerObject* team = AddServer(teamProfile);
    CEntryObject* member = AddEntry(*team, "cn=someone,o=team", team);
    server->SetContentsFetched(true);
    team->SetContentsFetched(true);
    context.focus = ViewFocus::Tree;
    const struct {
        const char* what;
        CDataObject* node;
        bool offered;
    } cases[] = {
        {"server", server, true},
        {"entry", entry, true},
        {"team directory", team, false},
        {"team member", member, false},
    };
    for (const auto& c : cases) {
        ui.Select(*c.node);
        EXPECT_EQ(commands.IsEnabled(ids::kCmdFavorites), c.offered) << c.what;
        // Starting from the opposite value proves the call writes its out-parameter in every case.
        bool enabled = !c.offered;
        EXPECT_TRUE(CDocumentCommands::IsNodeMenuCommandEnabled(*c.node, ids::kCmdReconnect, enabled)) << c.what;
        EXPECT_EQ(enabled, c.offered) << c.what;
    }
    // Run anyway (a stale menu), the command stores nothing there.
    Dialogs().favoriteAnswers.push_back(true);
    // The call still reports the command as handled, but it asks no dialog and the favourites
    // count stays at 0.
    EXPECT_TRUE(CDocumentCommands::ExecuteNodeMenuCommand(*member, ids::kCmdReconnect));
    EXPECT_TRUE(Dialogs().favoriteRequests.empty());
    EXPECT_EQ(team->GetFavorites().GetCount(), 0u);
}

} // namespace
