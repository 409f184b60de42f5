// The root node: one server per stored profile, reloading them, and new
// profiles from the wizard.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "model/entries/CRootObject.h"
#include "model/profiles/ProfileKeys.h"
#include "model/ports/ProfileWizard.h"
#include "platform/CStdRegistry.h"
#include "tests/model/entries/NodeTestSupport.h"

namespace {

using modeltest::Text;

// Stands in for the profile wizard. Each call records the caption it was asked with and hands back
// the test's `connect` flag. It returns a fresh copy of `profile`, or null when no profile is set,
// so an empty `profile` acts as a cancelled wizard.
class ScriptedWizard : public ProfileWizardPort {
public:
    std::unique_ptr<CServerProfile> CreateProfile(const std::wstring& caption, bool& connectAtOnce) override
    {
        captions.push_back(caption);
        connectAtOnce = connect;
        // The copy leaves `profile` in the test's hands, so every call returns its own object and
        // later calls can return the same profile again.
        return profile ? std::make_unique<CServerProfile>(*profile) : nullptr;
    }
    std::unique_ptr<CServerProfile> profile;
    bool connect = false;
    std::vector<std::wstring> captions;
};

// Installs the scripted wizard for each test and puts the previous port back afterwards, so other
// tests see the wizard they had before.
class RootNode : public nodetest::NodeTest {
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        // The port being replaced is kept so that TearDown can restore it.
        m_previousWizard = SetProfileWizardPort(m_wizard);
    }
    void TearDown() override
    {
        // Waits for background jobs, such as the refresh job started by Refresh, before the wizard
        // port is restored and the fixture is torn down. Otherwise a job still running could touch
        // nodes of a torn-down fixture.
        EXPECT_TRUE(ui.Dispatcher().PumpUntil([] { return GetRunningThreadCount() == 0; }, 20000));
        SetProfileWizardPort(m_previousWizard);
        NodeTest::TearDown();
    }

    // The root as the list view makes it; the tree owns it once it has an item.
    CRootObject* MakeRoot()
    {
        auto* root = new CRootObject;
        // Anew builds the children from the stored profiles. The tree item it gives the root is
        // what the test expects afterwards.
        root->LoadChildren(LoadChildrenArg::Anew);
        EXPECT_TRUE(root->GetTreeItem());
        return root;
    }

    // Returns the profile names of the root's child tree items in tree order. A child that is not
    // a CServerObject fails the test and is skipped, so the size counts only server nodes.
    std::vector<std::wstring> ServerNames(const CRootObject& root)
    {
        std::vector<std::wstring> names;
        for (platform::TreeItem item : ui.Tree().GetChildren(root.GetTreeItem())) {
            auto* server = dynamic_cast<CServerObject*>(GetTreeItemObject(item));
            EXPECT_NE(server, nullptr);
            if (server)
                names.push_back(server->GetProfileName());
        }
        return names;
    }

    // Saves a copy of the standard test profile under `name` so that a later root load finds it.
    // The saved profile is returned for tests that need its key path.
    static CServerProfile Stored(const std::wstring& name)
    {
        CServerProfile profile = nodetest::Profile();
        profile.SetProfileName(name);
        EXPECT_TRUE(profile.SaveProfile());
        return profile;
    }

    // Shared, so the test can change `profile` and `connect` between calls while the installed
    // port keeps pointing at this same object.
    std::shared_ptr<ScriptedWizard> m_wizard = std::make_shared<ScriptedWizard>();
    std::shared_ptr<ProfileWizardPort> m_previousWizard;
};

// With no profiles key stored, loading the root creates the key, gives the root no children, and
// selects the root's own tree item.
TEST_F(RootNode, WithoutAProfilesKeyTheRootIsEmptyAndTheKeyIsMade)
{
    CStdRegistry key(platform::RegRoot::CurrentUser, true);
    ASSERT_FALSE(key.KeyExists(kProfilesKey));
    CRootObject* root = MakeRoot();
    EXPECT_TRUE(ui.Tree().GetChildren(root->GetTreeItem()).empty());
    EXPECT_TRUE(key.KeyExists(kProfilesKey));
    EXPECT_EQ(root->GetType(), kNodeRoot);
    EXPECT_EQ(root->GetCaption(), Text(ids::kStrRootFullName));
    EXPECT_EQ(root->GetFullName(), Text(ids::kStrRootFullName));
    EXPECT_EQ(root->GetDisplayName(), Text(ids::kStrRootDisplayName));
    EXPECT_EQ(root->GetValueText(), Text(ids::kStrRootValueText));
    EXPECT_EQ(root->GetTypeName(), Text(ids::kStrRootTypeName));
    EXPECT_EQ(ui.Tree().GetSelectedItem(), root->GetTreeItem());
}

TEST_F(RootNode, OneServerPerStoredProfileAndNoneForTheCommonTemplates)
{
    Stored(L"first");
    Stored(L"second");
    Stored(L"third");
    CStdRegistry key(platform::RegRoot::CurrentUser, false);
    // Templates of every server, and a profile key whose values are gone.
    ASSERT_TRUE(key.CreateKey(std::wstring(kProfilesKey) + L"Common Templates\\00000Person"));
    ASSERT_TRUE(key.CreateKey(std::wstring(kProfilesKey) + L"{12345678-1234-1234-1234-123456789ABC}"));

    CRootObject* root = MakeRoot();
    std::vector<std::wstring> names = ServerNames(*root);
    // Sorted because the order of the tree's children is not what this test checks.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"first", L"second", L"third"}));
    // The list shows them, each with its value text.
    ASSERT_EQ(ui.List().GetItemCount(), 3);
    // Column 0 holds the profile name. Column 1 holds the value text, host:port of the test
    // profile.
    EXPECT_EQ(ui.List().GetItemText(0, 0), L"first");
    EXPECT_EQ(ui.List().GetItemText(0, 1), L"ldap:389");
    EXPECT_TRUE(ui.Tree().IsExpanded(root->GetTreeItem()));

    // The properties page counts them.
    root->ShowProperties();
    // ShowProperties runs exactly one sheet. Its first page is a message page whose first detail
    // is the number of servers, "3" for the three stored profiles.
    ASSERT_EQ(ui.Sheet().runs.size(), 1u);
    EXPECT_EQ(ui.Sheet().runs[0].caption, Text(ids::kStrRootPropertiesTitle));
    auto* page = dynamic_cast<MessagePropertiesPage*>(ui.Sheet().runs[0].pages.at(0).get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->firstDetail, L"3");
    EXPECT_EQ(page->title, Text(ids::kStrRootPageTitle));
}

TEST_F(RootNode, LoadingServersEmptiesTheListOnlyWhenItFillsIt)
{
    Stored(L"first");
    Stored(L"second");
    CRootObject* root = MakeRoot();
    ASSERT_EQ(ui.List().GetItemCount(), 2);
    // Tree items only: the rows the list shows stay.
    root->LoadServers(kInsertTreeItem);
    EXPECT_EQ(ui.List().GetItemCount(), 2);
    EXPECT_EQ(ServerNames(*root).size(), 4u);
    // Rows too: the list starts empty, so no server stands in it twice.
    root->LoadServers(kInsertTreeItem | kInsertListRow);
    EXPECT_EQ(ui.List().GetItemCount(), 2);
}

TEST_F(RootNode, RefreshReloadsTheServersUnlessBusyAndTheRootIsNeverDeleted)
{
    Stored(L"first");
    CRootObject* root = MakeRoot();
    ASSERT_EQ(ServerNames(*root).size(), 1u);
    Stored(L"second");

    // While the root is busy, Refresh starts no job.
    root->SetBusy();
    root->Refresh(RefreshArg::Collapse);
    EXPECT_EQ(root->GetJob(), nullptr);
    root->ResetBusy();
    // The root refuses deletion both when it is confirmed and when it is asked for.
    EXPECT_FALSE(root->Delete(DeleteArg::Confirmed));
    EXPECT_FALSE(root->PromptDelete());

    // Now not busy, so Refresh runs as a job. The pump waits until the newly stored "second"
    // profile appears; after that the root is no longer busy and counts its children as loaded.
    root->Refresh(RefreshArg::Collapse);
    ASSERT_TRUE(ui.Dispatcher().PumpUntil([&] { return ServerNames(*root).size() == 2; }, 20000));
    EXPECT_FALSE(root->IsBusy());
    EXPECT_TRUE(root->IsChildrenLoaded());
}

TEST_F(RootNode, NewProfileFromTheWizard)
{
    CRootObject* root = MakeRoot();
    // RouteCommandNew returns true while the root is not busy. The wizard is asked exactly once,
    // with the wizard caption.
    EXPECT_TRUE(root->RouteCommandNew()); // cancelled: nothing changes
    ASSERT_EQ(m_wizard->captions.size(), 1u);
    EXPECT_EQ(m_wizard->captions[0], Text(ids::kStrWizardCaption));
    EXPECT_TRUE(ServerNames(*root).empty());

    m_wizard->profile = std::make_unique<CServerProfile>(nodetest::Profile());
    m_wizard->profile->SetProfileName(L"made");
    m_wizard->profile->SetStorageHeld(true); // as the wizard keeps it until Finish
    // Adds and selects a server node for the made profile. `connect` is false, so the server stays
    // unbound. The profile's key is stored.
    root->OnCommandNew();
    EXPECT_EQ(ServerNames(*root), (std::vector<std::wstring>{L"made"}));
    CServerObject* server =
        dynamic_cast<CServerObject*>(GetTreeItemObject(ui.Tree().GetChildren(root->GetTreeItem()).at(0)));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(ui.Tree().GetSelectedItem(), server->GetTreeItem());
    EXPECT_FALSE(server->IsBound());
    CStdRegistry key(platform::RegRoot::CurrentUser, true);
    EXPECT_TRUE(key.KeyExists(server->GetKeyPath(true)));

    // Stored: a reload finds it again.
    root->LoadChildren(LoadChildrenArg::Anew);
    EXPECT_EQ(ServerNames(*root), (std::vector<std::wstring>{L"made"}));

    // While busy, RouteCommandNew returns false.
    root->SetBusy();
    EXPECT_FALSE(root->RouteCommandNew());
    root->ResetBusy();
}

// Templates stored under one profile's key path are loaded only by that profile's server; the
// other server has none.
TEST_F(RootNode, EachServerHasItsOwnTemplates)
{
    CServerProfile profile = Stored(L"with templates");
    {
        // The group is rooted at the profile's key path followed by Templates. The block closes it
        // before the root loads.
        CEntryTemplateGroup group(L"server", profile.GetKeyPath(true) + L"\\Templates\\");
        auto entryTemplate = std::make_unique<CEntryTemplate>(L"Device", L"cn");
        entryTemplate->AddAttribute("cn", true);
        group.AddTemplate(std::move(entryTemplate), false, true);
    }
    Stored(L"without");
    CRootObject* root = MakeRoot();
    for (platform::TreeItem item : ui.Tree().GetChildren(root->GetTreeItem())) {
        auto* server = dynamic_cast<CServerObject*>(GetTreeItemObject(item));
        ASSERT_NE(server, nullptr);
        // Only the "with templates" server expects its one template.
        const bool has = server->GetProfileName() == L"with templates";
        EXPECT_EQ(server->GetTemplates().GetTemplates().size(), has ? 1u : 0u);
    }
}

} // namespace
