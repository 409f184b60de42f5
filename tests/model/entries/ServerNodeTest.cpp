// Server nodes without a server: their texts, the status-bar texts, menus,
// favourites, and what the bind job takes from them.

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "tests/model/entries/NodeTestSupport.h"

#include "model/entries/CBindThread.h"
#include "model/ports/NodePropertyPages.h"
#include "platform/ResourceText.h"
#include "tests/support/MenuLetters.h"

namespace {

using modeltest::Text;
using nodetest::NodeTest;
using nodetest::Profile;

// Adds nothing to NodeTest. AddServer uses the default test profile, which the expectations show
// as name "headless", host "ldap", port 389 and base "o=lab".
class ServerNode : public NodeTest {};

TEST_F(ServerNode, TextsOfTheProfile)
{
    CServerObject* server = AddServer();
    EXPECT_EQ(server->GetCaption(), L"headless");
    EXPECT_EQ(server->GetDisplayName(), L"headless");
    EXPECT_EQ(server->GetValueText(), L"ldap:389");
    EXPECT_EQ(server->GetType(), kNodeServer);
    EXPECT_EQ(server->GetImage(false), 8);
    EXPECT_EQ(server->GetImage(true), 21);
    EXPECT_EQ(server->GetTypeName(), Text(ids::kStrServerTypeName));
    EXPECT_EQ(server->GetServerObject(), server);
    EXPECT_EQ(server->GetDN().GetText(), "o=lab");
    // rfind with position 0 is a prefix test. The full name must start with the URL built from
    // host, port and base; anything after it is not checked.
    EXPECT_EQ(server->GetFullName().rfind(L"ldap://ldap:389/o=lab", 0), 0u) << server->GetFullName();
    ASSERT_TRUE(server->GetConnection());
    EXPECT_EQ(server->GetConnection()->GetHost(), "ldap");
    EXPECT_EQ(server->GetConnection()->GetProtocolVersion(), 3);
    EXPECT_FALSE(server->IsBound());

    // Changing host and port updates both the value text and the display name.
    server->SetHostName(L"directory");
    server->SetPort(1389);
    EXPECT_EQ(server->GetValueText(), L"directory:1389");
    EXPECT_EQ(server->GetDisplayName(), L"directory:1389");

    std::string filter;
    // With no filter set, the server returns true and the filter that matches every object class.
    EXPECT_TRUE(server->GetSearchFilter(filter));
    EXPECT_EQ(filter, "(objectClass=*)");
}

TEST_F(ServerNode, StatusTextsOfTheCurrentServer)
{
    CServerProfile profile = Profile();
    // SSL is switched on for this profile. The checks below read the status panes the entry's
    // server reports.
    profile.GetOptions().SetUseSSL(true);
    CServerObject* server = AddServer(profile);
    CEntryObject* entry = AddEntry(*server, "ou=a,o=lab", server);
    // With no user DN and no schema, the entry reports the anonymous text, an empty second pane
    // and pane value 1.
    entry->UpdateDocumentInfo();
    EXPECT_EQ(ui.Shell().Document().paneText1, Text(ids::kStrAnonymous));
    EXPECT_EQ(ui.Shell().Document().paneText2, L"");
    EXPECT_EQ(ui.Shell().Document().paneValue, 1);

    // Once a schema is set and the server is selected, setting the user DN moves pane 1 to the DN
    // and pane 2 to the schema-loaded text.
    server->SetSchema(GetBuiltInSchema());
    ui.Select(*server);
    server->SetUserDN(arbldap::LDAPDN("cn=admin,o=lab"));
    EXPECT_EQ(ui.Shell().Document().paneText1, L"cn=admin,o=lab");
    EXPECT_EQ(ui.Shell().Document().paneText2, Text(ids::kStrSchemaLoaded));
}

TEST_F(ServerNode, ContextMenuAndCommands)
{
    CServerObject* server = AddServer();
    std::vector<uint32_t> commands;
    // The commands are collected in menu order; a 0 marks a separator.
    std::unique_ptr<platform::PopupMenu> menu = server->BuildContextMenu();
    for (const platform::MenuItem& item : menu->Items())
        commands.push_back(item.command);
    // Nothing fetched yet: the view flag is clear, the menu offers to set it.
    EXPECT_EQ(commands, (std::vector<uint32_t>{ids::kCmdRefresh, ids::kCmdApplyFilter, ids::kCmdSortAscending, 0,
                                               ids::kCmdEditCut, ids::kCmdEditCopy, ids::kCmdEditPaste, 0,
                                               ids::kCmdNewServerProfile, ids::kCmdDelete, 0, ids::kCmdExportLDIF, 0,
                                               ids::kCmdAbort, ids::kCmdProperties}));
    // The helper result is expected to be empty both before and after the entry view flag is set.
    EXPECT_EQ(testsupport::SharedMenuLetters(*menu), std::vector<std::wstring>());
    server->SetEntryView(true);
    EXPECT_EQ(testsupport::SharedMenuLetters(*server->BuildContextMenu()), std::vector<std::wstring>());
    CommandList list;
    server->GetCommandList(list);
    // Only the last five entries of the command list are checked. Each is a pair of command id and
    // string id, with {0, 0} for a separator.
    CommandList tail(list.end() - 5, list.end());
    EXPECT_EQ(tail, (CommandList{{0, 0},
                                 {ids::kCmdNewServerProfile, ids::kStrNewServerProfile},
                                 {ids::kCmdDelete, ids::kStrDelete},
                                 {0, 0},
                                 {ids::kCmdExportLDIF, ids::kStrExportLDIF}}));
}

TEST_F(ServerNode, PropertyPagesAndTheDeleteQuestion)
{
    CServerObject* server = AddServer();
    // Each page is cast to NodeDetailsPage, so a page of any other type would throw here. The
    // expected kinds are listed in the order the pages are added.
    PropertyPageList pages = server->AddPropertyPages();
    std::vector<NodeDetailsPage::Kind> kinds;
    for (const std::unique_ptr<NodePropertyPage>& page : pages)
        kinds.push_back(dynamic_cast<NodeDetailsPage&>(*page).kind);
    EXPECT_EQ(kinds, (std::vector<NodeDetailsPage::Kind>{NodeDetailsPage::Server, NodeDetailsPage::ServerCredentials,
                                                         NodeDetailsPage::LDAPSettings, NodeDetailsPage::ServerMonitor,
                                                         NodeDetailsPage::Entry}));
    EXPECT_EQ(server->GetPropertiesTitle(), Text(ids::kStrServerPropertiesTitle));

    // The Yes answer is queued before PromptDelete asks. The question is the delete-server text
    // with %s replaced by the profile name.
    ui.Shell().MessageBox().Answer(platform::kIdYes);
    EXPECT_TRUE(server->PromptDelete());
    std::wstring question = Text(ids::kStrDeleteServer);
    question.replace(question.find(L"%s"), 2, L"headless");
    EXPECT_EQ(ui.Shell().MessageBox().asked.at(0).text, question);
    // A busy server returns false from PromptDelete.
    server->SetBusy();
    EXPECT_FALSE(server->PromptDelete());
    server->ResetBusy();
}

// With the team profile name and anonymous bind off, opening the server asks for no password,
// starts no job and never becomes busy.
TEST_F(ServerNode, TheTeamDirectoryNeverBinds)
{
    CServerProfile profile = Profile();
    profile.SetProfileName(L"Tessaline Team");
    profile.SetAnonymousBind(0);
    CServerObject* server = AddServer(profile);
    ui.Select(*server);
    server->ShowContents(ShowContentsArg::Open);
    EXPECT_EQ(Dialogs().passwordPrompts, 0);
    EXPECT_FALSE(server->IsBusy());
    EXPECT_FALSE(server->GetJob());
}

TEST_F(ServerNode, FavouritesAreProposedEscapedAndSaved)
{
    CServerObject* server = AddServer();
    ASSERT_TRUE(server->SaveProfile());
    // The DN's first part holds an escaped comma. The proposed name is that part's value
    // unescaped, while the proposed value keeps the escaping.
    arbldap::LDAPDN dn("cn=Smith\\, John,ou=people,o=lab");

    // A queued true answer accepts the favourite dialog.
    Dialogs().favoriteAnswers.push_back(true);
    server->AddToFavorites(dn);
    ASSERT_EQ(Dialogs().favoriteRequests.size(), 1u);
    EXPECT_EQ(Dialogs().favoriteRequests[0].name, "Smith, John");
    EXPECT_EQ(Dialogs().favoriteRequests[0].value, "cn=Smith\\, John,ou=people,o=lab");

    CServerProfile stored;
    // The profile is loaded back from the store by its key path, so the check proves the favourite
    // was saved and that its stored text parses back to the same DN.
    stored.SetIdFromString(server->GetKeyPath(false));
    ASSERT_TRUE(stored.LoadProfile());
    std::string name;
    ASSERT_TRUE(stored.GetFavorites().FindByValue(dn, name)) << "the stored text parses back to the DN";
    EXPECT_EQ(name, "Smith, John");

    // A DN that is a favourite already: asked first; No adds nothing.
    ui.Shell().MessageBox().Answer(platform::kIdNo);
    // Because the answer was No, no second favourite request is made.
    server->AddToFavorites(dn);
    EXPECT_EQ(ui.Shell().MessageBox().asked.size(), 1u);
    EXPECT_EQ(Dialogs().favoriteRequests.size(), 1u);
    ui.Shell().MessageBox().Answer(platform::kIdYes);
    // Yes to the question but a cancelled dialog: a second request is made, yet the server's count
    // stays at 1.
    Dialogs().favoriteAnswers.push_back(false);
    server->AddToFavorites(dn);
    EXPECT_EQ(Dialogs().favoriteRequests.size(), 2u);
    EXPECT_EQ(server->GetFavorites().GetCount(), 1u) << "the dialog was cancelled";
}

TEST_F(ServerNode, TheBindJobOpensTheBaseOnlyWhenThereIsOne)
{
    // `withBase` has base "o=lab"; `rootDse` has an empty base.
    CServerObject* withBase = AddServer();
    CServerObject* rootDse = AddServer(Profile(""));
    const struct {
        CServerObject* server;
        ExpandArg requested;
        ExpandArg expand;
    } cases[] = {{withBase, ExpandArg::AttributesOnly, ExpandArg::AttributesOnly},
                 {withBase, ExpandArg::ChildrenAndAttributes, ExpandArg::ChildrenAndAttributes},
                 {withBase, ExpandArg::ChildrenUnexpanded, ExpandArg::ChildrenUnexpanded},
                 {rootDse, ExpandArg::AttributesOnly, ExpandArg::ChildrenAndAttributes}};
    // Building a bind job marks the server busy with the binding text. With a base, the requested
    // expansion is kept. Without one, AttributesOnly becomes ChildrenAndAttributes.
    // FinishUnstarted clears the busy flag without running the job.
    for (const auto& c : cases) {
        auto job = std::make_shared<CBindThread>(c.server, nullptr, c.requested);
        EXPECT_EQ(job->GetExpand(), c.expand);
        EXPECT_TRUE(job->GetPassword().empty());
        EXPECT_EQ(c.server->GetStatusText(), Text(ids::kStrBinding));
        EXPECT_TRUE(c.server->IsBusy());
        job->FinishUnstarted();
        EXPECT_FALSE(c.server->IsBusy());
    }
}

} // namespace
