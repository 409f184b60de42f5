// Entry nodes without a server: names, sizes, what they answer about their
// attributes, the list rows with the main frame's progress, the custom
// filter, menus and the LDIF export command.

#include "base/ReadableText.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "jobs/CLDAPThread.h"
#include "tests/model/entries/NodeTestSupport.h"

#include "model/ports/ProgressDialogFactory.h"
#include "platform/ResourceText.h"
#include "model/profiles/ProfileKeys.h"
#include "model/templates/CEntryTemplateGroup.h"
#include "model/templates/TemplateKeys.h"
#include "tests/support/MenuLetters.h"
#include "tests/support/HeadlessProgressDlg.h"

namespace {

using modeltest::Text;
using nodetest::NodeTest;

// The main frame's side: the progress messages it receives.
class MainFrameRecorder : public platform::MessageReceiver {
public:
    // Registers the recorder as the main frame's receiver, so progress messages sent to the main
    // frame land in messages.
    MainFrameRecorder() : m_registration(*this)
    {
        platform::SetAppWindow(platform::AppWindow::MainFrame, m_registration.Id());
    }
    // Clears the main frame again, so messages sent after this recorder is gone reach no receiver.
    ~MainFrameRecorder() override { platform::SetAppWindow(platform::AppWindow::MainFrame, platform::kNoReceiver); }

    // Records the message id and its two parameters; any payload is dropped.
    void OnMessage(platform::MessageId id, uintptr_t wParam, intptr_t lParam,
                   std::unique_ptr<platform::MessagePayload>) override
    {
        messages.push_back({id, wParam, lParam});
    }

    struct Message {
        platform::MessageId id;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Message> messages;

private:
    // The receiver's registration, whose id the constructor hands to SetAppWindow.
    platform::ReceiverRegistration m_registration;
};

// The fixture's entry has an escaped comma in its RDN, to tell texts that keep escapes from texts
// that show the plain value.
class EntryNode : public NodeTest {
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        server = AddServer();
        entry = AddEntry(*server, "cn=Smith\\, John,o=lab", server);
    }

    // Collects each menu item's command in order; separators come through as 0, as the expected
    // lists show.
    std::vector<uint32_t> Commands(platform::PopupMenu& menu)
    {
        std::vector<uint32_t> commands;
        for (const platform::MenuItem& item : menu.Items())
            commands.push_back(item.command);
        return commands;
    }

    CServerObject* server = nullptr;
    CEntryObject* entry = nullptr;
};

TEST_F(EntryNode, NamedAfterItsFirstRdn)
{
    // The caption is the RDN's attribute type; value text and display name drop the backslash,
    // while RDN text and full name keep it.
    EXPECT_EQ(entry->GetCaption(), L"cn");
    EXPECT_EQ(entry->GetValueText(), L"Smith, John");
    EXPECT_EQ(entry->GetDisplayName(), L"cn=Smith, John");
    EXPECT_EQ(entry->GetRDNText(), L"cn=Smith\\, John");
    EXPECT_EQ(entry->GetFullName(), L"cn=Smith\\, John,o=lab");
    EXPECT_EQ(entry->GetTypeName(), Text(ids::kStrEntryType));
    EXPECT_EQ(entry->GetType(), kNodeEntry);
    EXPECT_EQ(entry->GetImage(false), 9);
    EXPECT_EQ(entry->GetImage(true), 22);
    EXPECT_TRUE(entry->IsBound());
    EXPECT_EQ(entry->GetServerObject(), server);
}

TEST_F(EntryNode, NamesFollowTheDNAndTheDNComesBackAsSet)
{
    // A semicolon between RDNs is accepted and GetText gives it back as a comma; the escaped plus
    // stays escaped in the DN and shows plain as j+k.
    entry->SetDN(arbldap::LDAPDN("uid=j\\+k;ou=People,o=lab"));
    EXPECT_EQ(entry->GetCaption(), L"uid");
    EXPECT_EQ(entry->GetValueText(), L"j+k");
    EXPECT_EQ(entry->GetDisplayName(), L"uid=j+k");
    EXPECT_EQ(entry->GetDN().GetText(), "uid=j\\+k,ou=People,o=lab");
    EXPECT_EQ(entry->GetDN().GetPartCount(), 3u);
    EXPECT_EQ(entry->GetFirstRDN().GetText(), "uid=j\\+k");

    // Parts that the text would not give back stay as they were set.
    arbldap::LDAPDN odd("cn=a,o=lab");
    // The part's value is changed to b, so the parts no longer match the text cn=a,o=lab.
    odd.GetParts()[0].SetValue("b");
    entry->SetDN(odd);
    // SetDN keeps the parts as given rather than parsing them again from the text, so the value
    // shows b.
    EXPECT_EQ(entry->GetDN().GetPart(0).GetValue(), "b");
    EXPECT_EQ(entry->GetValueText(), L"b");
    arbldap::LDAPDN notADN;
    // A string that does not parse keeps its text but gives no parts, so the caption, taken from
    // the first part, is empty.
    notADN = "not a DN";
    entry->SetDN(notADN);
    EXPECT_EQ(entry->GetDN().GetText(), "not a DN");
    EXPECT_EQ(entry->GetDN().GetPartCount(), 0u);
    EXPECT_EQ(entry->GetCaption(), L"");
}

// What a window shows of a node's texts is shown as the whole texts are,
// for names of every length, and the DN comes back whole.
TEST_F(EntryNode, WhatAWindowAsksOfItsNamesIsShownAsTheWholeNames)
{
    // Three times the shown limit, so any shortened text has to leave most of it out.
    const std::string longText(3 * kReadableCharacters, 'x');
    std::string umlauts;
    for (size_t i = 0; i < kReadableCharacters + 10; ++i)
        umlauts += "\xC3\xBC";
    arbldap::LDAPDN odd(("cn=" + longText + ",o=lab").c_str());
    // As in the test above, the first part's value no longer matches the text.
    odd.GetParts()[0].SetValue("b" + longText);
    arbldap::LDAPDN notADN;
    notADN = longText;
    const struct {
        const char* what;
        arbldap::LDAPDN dn;
    } cases[] = {
        {"short, escaped", arbldap::LDAPDN("uid=j\\+k,ou=People,o=lab")},
        {"a long leaf", arbldap::LDAPDN("cn=" + longText + ",o=lab")},
        {"a long leaf with escapes", arbldap::LDAPDN("cn=a\\,b" + longText + "\\+c,o=lab")},
        {"a long type", arbldap::LDAPDN("x" + std::string(2 * kReadableCharacters, 'y') + "=v,o=lab")},
        {"a short leaf under a long parent", arbldap::LDAPDN("cn=a,ou=" + longText + ",o=lab")},
        {"a long leaf of two-byte letters", arbldap::LDAPDN("cn=" + umlauts + ",o=lab")},
        {"a long multi-valued leaf", arbldap::LDAPDN("cn=" + longText + "+sn=b,o=lab")},
        {"parts the text would not give back", odd},
        {"a long text that is not a DN", notADN},
    };
    using Shown = CDataObject::ShownText;
    // Each case sets the DN and checks that it comes back whole, then that every shown text stays
    // within the limit yet compares equal to the full text through ReadableText.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        entry->SetDN(c.dn);
        EXPECT_TRUE(entry->GetDN().GetText() == c.dn.GetText());
        EXPECT_EQ(entry->GetDN().GetPartCount(), c.dn.GetPartCount());
        EXPECT_TRUE(entry->GetDNText() == c.dn.GetText());
        EXPECT_EQ(entry->HasDN(), !c.dn.GetText().empty());
        EXPECT_TRUE(entry->GetFirstRDN().GetText() == c.dn.GetFirstPart().GetText());
        EXPECT_TRUE(entry->GetFirstRDN().GetValue() == c.dn.GetFirstPart().GetValue());
        const std::pair<Shown, std::wstring> texts[] = {
            {Shown::DisplayName, entry->GetDisplayName()},
            {Shown::FullName, entry->GetFullName()},
            {Shown::Caption, entry->GetCaption()},
            {Shown::ValueText, entry->GetValueText()},
        };
        for (const auto& [which, whole] : texts) {
            SCOPED_TRACE(static_cast<int>(which));
            const std::wstring shown = entry->GetShownText(which);
            // At most one character more than kReadableCharacters, however long the full text is.
            EXPECT_LE(shown.size(), kReadableCharacters + 1);
            EXPECT_TRUE(ReadableText(shown) == ReadableText(whole));
        }
    }
    // A value of an attribute, and its full name, the owner's name.
    entry->SetDN(arbldap::LDAPDN("cn=" + longText + ",o=lab"));
    entry->CreateAttributeNodes(Attributes({{"description", umlauts + longText}}), false);
    CAttrObject* value = Values(*entry, "description").at(0);
    // A value's text is held to the same limit and the same comparison.
    EXPECT_TRUE(ReadableText(value->GetShownText(Shown::ValueText)) == ReadableText(value->GetValueText()));
    EXPECT_LE(value->GetShownText(Shown::ValueText).size(), kReadableCharacters + 1);
    // The value's full name is its owner's name, here a long one.
    EXPECT_TRUE(ReadableText(value->GetShownText(Shown::FullName)) == ReadableText(value->GetFullName()));
    // A server shows its own full name, not its entry's DN.
    EXPECT_EQ(server->GetShownText(Shown::FullName), server->GetFullName());
}

TEST_F(EntryNode, SizeIsKnownOnceLoadedAndCountsNormalValuesOnly)
{
    entry->CreateAttributeNodes(Attributes({{"cn", "Smith, John"}, {"sn", "Smith"}}), false);
    entry->CreateAttributeNodes(Attributes({{"creatorsName", "cn=admin,o=lab"}}), true);
    // Without loaded children the size is unknown, even with attributes present.
    EXPECT_EQ(entry->GetSize(), kSizeUnknown);
    entry->SetChildrenLoaded(true);
    // 16 is the bytes of the normal values: Smith, John is 11 and Smith is 5; the operational
    // creatorsName is not counted.
    EXPECT_EQ(entry->GetSize(), 16u);

    // A second entry directly under the server, made as a naming context.
    CEntryObject* context = modeltest::AddNode<CEntryObject>(server->GetTreeItem(), arbldap::LDAPConnectionPtr(),
                                                             arbldap::LDAPDN("o=other"), server, true, false);
    context->SetChildrenLoaded(true);
    EXPECT_TRUE(context->IsNamingContext());
    EXPECT_EQ(context->GetSize(), kSizeUnknown) << "a naming context not yet expanded";
}

TEST_F(EntryNode, AnswersAboutItsAttributes)
{
    // namingContexts values with spaces around and all spaces, and a createTimestamp that the
    // operational list will hold as well.
    entry->CreateAttributeNodes(Attributes({{"objectClass", "top"},
                                            {"objectClass", "person"},
                                            {"cn", "Smith, John"},
                                            {"namingContexts", "  o=lab  "},
                                            {"namingContexts", "   "},
                                            {"createTimestamp", "20040115093012Z"}}),
                                false);
    entry->CreateAttributeNodes(Attributes({{"createTimestamp", "20040115093012Z"},
                                            {"modifyTimestamp", "2004"},
                                            {"namingContexts", "o=other"},
                                            {"creatorsName", "cn=admin,o=lab"}}),
                                true);
    // A normal value that the operational list holds as well goes.
    entry->RemoveDuplicateAttributeNodes();
    // The normal createTimestamp is gone and the operational one stays.
    EXPECT_TRUE(Values(*entry, "createTimestamp").empty());
    EXPECT_EQ(Values(*entry, "createTimestamp", true).size(), 1u);

    StringList contexts;
    // Contexts come from both lists, trimmed, with the blank one dropped: o=lab from the normal
    // list, o=other from the operational one.
    entry->GetNamingContexts(contexts);
    StringList expected;
    expected.Add("o=lab");
    expected.Add("o=other");
    EXPECT_EQ(contexts, expected);

    StringList classes;
    entry->GetObjectClasses(classes);
    EXPECT_EQ(classes.GetCount(), 2u);
    // Lookup ignores letter case and searches the operational list too.
    EXPECT_EQ(entry->FindAttributeNode("CN"), Values(*entry, "cn").at(0));
    EXPECT_EQ(entry->FindAttributeNode("creatorsname"), Values(*entry, "creatorsName", true).at(0));
    EXPECT_EQ(entry->FindAttributeNode("mail"), nullptr);

    // A full time stamp is shown as date and time: 20040115093012Z gives 2004-01-15 09:30:12.
    EXPECT_EQ(entry->GetCreateTimestampText(), L"2004-01-15 09:30:12");
    EXPECT_EQ(entry->GetModifyTimestampText(), L"2004") << "a short time stamp is shown as it is";
    EXPECT_EQ(entry->GetCreatorsNameText(), L"cn=admin,o=lab");
    // With no modifiersName value, N/A is shown.
    EXPECT_EQ(entry->GetModifiersNameText(), L"N/A");

    std::unique_ptr<arbldap::LDAPEntry> collected = entry->CollectAttributes();
    EXPECT_EQ(collected->GetDN(), "cn=Smith\\, John,o=lab");
    // The collected entry carries the DN text with its escape, and as many attributes as the node
    // count.
    EXPECT_EQ(collected->GetAttributes().GetCount(), entry->GetAttributeNodeCount());

    // Removal by name ignores letter case, as the lookup does.
    entry->RemoveAttributeNodes("NAMINGCONTEXTS");
    EXPECT_EQ(entry->FindAttributeNode("namingContexts"), nullptr);
}

TEST_F(EntryNode, ManyRowsShowTheMainFramesProgress)
{
    MainFrameRecorder frame;
    // The entry is selected so that its rows go to the list.
    ui.Select(*entry);
    // 100 rows is the largest count shown without progress; 101 is the first with it.
    for (size_t total : {100u, 101u}) {
        SCOPED_TRACE(total);
        // Each round starts with no attribute nodes, so the row count is only this round's.
        entry->ReleaseAttributeNodes();
        arbldap::LDAPAttributeList many;
        // total - 1 description values plus the operational creatorsName make total rows.
        for (size_t i = 0; i + 1 < total; ++i)
            many.AddValue("description", "value " + std::to_string(i));
        entry->CreateAttributeNodes(many, false);
        entry->CreateAttributeNodes(Attributes({{"creatorsName", "cn=admin,o=lab"}}), true);
        frame.messages.clear();
        entry->UpdateViews();
        // Pumping delivers the posted messages, so the list and the recorder are filled before the
        // checks.
        ui.Dispatcher().Pump();
        EXPECT_EQ(ui.List().GetItemCount(), static_cast<int>(total));
        if (total <= 100) {
            EXPECT_TRUE(frame.messages.empty());
            continue;
        }
        // One start message, one step per row and one end: for 101 rows that is 103 messages.
        ASSERT_EQ(frame.messages.size(), total + 2);
        EXPECT_EQ(frame.messages.front().id, platform::WM_PROGRESS_START);
        EXPECT_EQ(frame.messages.front().wParam, 40u);
        // The start carries the row count in lParam; steps count from 1 in wParam.
        EXPECT_EQ(frame.messages.front().lParam, static_cast<intptr_t>(total));
        for (size_t i = 1; i <= total; ++i) {
            EXPECT_EQ(frame.messages[i].id, platform::WM_PROGRESS_STEP);
            EXPECT_EQ(frame.messages[i].wParam, i);
        }
        EXPECT_EQ(frame.messages.back().id, platform::WM_PROGRESS_END);
    }
    // Filling the list leaves the entry no longer busy.
    EXPECT_FALSE(entry->IsBusy());
}

TEST_F(EntryNode, ListRowsAreTheChildrenAndTheValuesSortedByName)
{
    AddEntry(*entry, "ou=b,cn=Smith\\, John,o=lab", server);
    AddEntry(*entry, "ou=a,cn=Smith\\, John,o=lab", server);
    entry->CreateAttributeNodes(Attributes({{"sn", "Smith"}, {"cn", "Smith, John"}}), false);
    entry->SetChildrenLoaded(true);
    ui.Select(*entry);
    entry->ShowContents(ShowContentsArg::Open);
    std::vector<std::wstring> rows;
    for (int i = 0; i < ui.List().GetItemCount(); ++i)
        rows.push_back(ui.List().GetItemText(i, 0) + L"=" + ui.List().GetItemText(i, 1));
    // Rows are sorted by the name column only, so the two ou children keep the order they were
    // added in, b before a.
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"cn=Smith, John", L"ou=b", L"ou=a", L"sn=Smith"}));
    // Every lock taken on the list's updates was released.
    EXPECT_EQ(ui.List().UpdateLockDepth(), 0);
}

// Rebuilding the list keeps the rows that show the children already, in
// their order, unselected; other rows are made again.
TEST_F(EntryNode, ARebuildKeepsTheRowsThatShowTheChildrenAlready)
{
    AddEntry(*entry, "ou=b,cn=Smith\\, John,o=lab", server);
    AddEntry(*entry, "ou=a,cn=Smith\\, John,o=lab", server);
    entry->CreateAttributeNodes(Attributes({{"sn", "Smith"}}), false);
    entry->SetChildrenLoaded(true);
    ui.Select(*entry);
    entry->ShowContents(ShowContentsArg::Open);
    auto rows = [this] {
        std::vector<std::wstring> texts;
        for (int i = 0; i < ui.List().GetItemCount(); ++i)
            texts.push_back(ui.List().GetItemText(i, 0) + L"=" + ui.List().GetItemText(i, 1));
        return texts;
    };
    const std::vector<std::wstring> expected{L"ou=b", L"ou=a", L"sn=Smith"};
    ASSERT_EQ(rows(), expected);
    // Each row's item data is kept to check afterwards that the rows were kept rather than made
    // again.
    void* const first = ui.List().GetItemData(0);
    void* const second = ui.List().GetItemData(1);
    void* const value = ui.List().GetItemData(2);
    // Row 1 is selected and focused to see that the rebuild clears both.
    ui.List().SetItemState(1, platform::kListSelected | platform::kListFocused,
                           platform::kListSelected | platform::kListFocused);

    entry->UpdateViews();
    ui.Dispatcher().Pump();
    // Same texts and same item data: the rows were kept.
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(ui.List().GetItemData(0), first);
    EXPECT_EQ(ui.List().GetItemData(1), second);
    EXPECT_EQ(ui.List().GetItemData(2), value);
    EXPECT_TRUE(ui.List().GetSelectedRows().empty());
    EXPECT_EQ(ui.List().GetItemState(1, platform::kListFocused), 0u);

    // Rows that do not show the children in order are made again.
    ui.List().DeleteItem(0);
    entry->UpdateViews();
    ui.Dispatcher().Pump();
    EXPECT_EQ(rows(), expected);
    // The remade first row carries the same item data as the deleted one.
    EXPECT_EQ(ui.List().GetItemData(0), first);
    EXPECT_EQ(ui.List().UpdateLockDepth(), 0);
}

// A child that shares its ancestor's filter keeps the text it was given,
// whatever the ancestor does with its own afterwards.
TEST_F(EntryNode, CustomFilterIsSharedSafelyAndRemovedAtItsOwner)
{
    CEntryObject* child = AddEntry(*entry, "ou=a,cn=Smith\\, John,o=lab", server);
    // With no filter of its own or inherited, the child uses (objectClass=*).
    EXPECT_EQ(child->GetEffectiveFilter(), "(objectClass=*)");
    EXPECT_FALSE(child->HasCustomFilter());

    entry->SetCustomFilter(L"(cn=*)");
    // The entry that set the filter owns it.
    EXPECT_TRUE(entry->OwnsCustomFilter());
    // The child now shares the text but does not own it.
    child->InheritCustomFilter(*entry);
    EXPECT_TRUE(child->HasCustomFilter());
    EXPECT_FALSE(child->OwnsCustomFilter());
    // A child with an inherited filter shows images 10 and 23, while the owner keeps 9.
    EXPECT_EQ(child->GetImage(false), 10);
    EXPECT_EQ(child->GetImage(true), 23);
    EXPECT_EQ(entry->GetImage(false), 9);
    // Even with overlay 0 asked for, the owner's tree item shows overlay 2 while it has its
    // filter.
    entry->SetOverlayImage(0);
    EXPECT_EQ(ui.Tree().GetItemOverlay(entry->GetTreeItem()), 2);
    // The child's URL includes the shared filter.
    EXPECT_NE(child->GetURL().find(L"(cn=*)"), std::wstring::npos);

    entry->SetCustomFilter(L"(sn=*)");
    EXPECT_EQ(entry->GetEffectiveFilter(), "(sn=*)");
    // The owner's new text does not reach the child, which keeps (cn=*).
    EXPECT_EQ(child->GetEffectiveFilter(), "(cn=*)");
    EXPECT_EQ(child->GetFilterText(), L"(cn=*)");

    // The child's remove command works at the owner.
    child->ShareCustomFilter(entry->GetCustomFilterText());
    // Removing from the child clears the filter at the owner.
    child->OnRemoveCustomFilter();
    EXPECT_FALSE(entry->HasCustomFilter());
    EXPECT_EQ(child->GetEffectiveFilter(), "(sn=*)") << "the child keeps its text until it is fetched again";
}

TEST_F(EntryNode, CustomFilterEqualToTheInheritedOneIsNoFilter)
{
    // Children are marked loaded so that a refresh would show as this flag being cleared.
    entry->SetChildrenLoaded(true);
    entry->SetCustomFilter(L"");
    EXPECT_FALSE(entry->HasCustomFilter());
    EXPECT_TRUE(entry->IsChildrenLoaded()) << "an empty filter changes nothing";

    entry->SetCustomFilter(L"(CN=*)");
    EXPECT_TRUE(entry->IsBusy()) << "a new filter refreshes the node";
    // Pumps messages until every job thread has ended, within a limit of 20000, so the refresh is
    // over before the next step.
    EXPECT_TRUE(ui.Dispatcher().PumpUntil([] { return GetRunningThreadCount() == 0; }, 20000));
    // Marked loaded again, so a second refresh would clear it.
    entry->SetChildrenLoaded(true);
    entry->SetCustomFilter(L"(CN=*)");
    EXPECT_TRUE(entry->IsChildrenLoaded()) << "the same filter twice does not";

    entry->SetCustomFilter(L"(OBJECTCLASS=*)");
    EXPECT_FALSE(entry->HasCustomFilter()) << "equal to the server's filter, ignoring case";

    // A filter owned by no entry below the server: the walk stops there.
    CEntryObject* child = AddEntry(*entry, "ou=a,cn=Smith\\, John,o=lab", server);
    // A filter text that no entry shares from.
    child->ShareCustomFilter(std::make_shared<const std::string>("(uid=*)"));
    // No entry owns it, so the search up to the server finds none.
    EXPECT_EQ(child->FindFilterOwner(), nullptr);
    child->OnRemoveCustomFilter();
    // With no owner the remove does nothing and the child keeps the filter.
    EXPECT_TRUE(child->HasCustomFilter());
}

TEST_F(EntryNode, ContextMenu)
{
    // A new entry has no custom filter, so the menu has no remove-filter item.
    std::unique_ptr<platform::PopupMenu> menu = entry->BuildContextMenu();
    // A new entry's view flag is clear: the menu offers to set it.
    EXPECT_EQ(Commands(*menu),
              (std::vector<uint32_t>{ids::kCmdRefresh, ids::kCmdApplyFilter, ids::kCmdSortAscending, 0,
                                     ids::kCmdEditCut, ids::kCmdEditCopy, ids::kCmdEditPaste, 0, ids::kCmdReconnect, 0,
                                     ids::kCmdGoToDN, 0, ids::kCmdExportLDIF, 0, ids::kCmdAbort, ids::kCmdProperties}));
    // The apply-filter item shows the filter in force, here the default one.
    EXPECT_EQ(menu->FindCommand(ids::kCmdApplyFilter)->text, L"(objectClass=*)");
    // No two items share a menu letter.
    EXPECT_EQ(testsupport::SharedMenuLetters(*menu), std::vector<std::wstring>());

    entry->SetCustomFilter(L"(cn=*)");
    // With a custom filter and the view flag set, the menu gains the remove item and the sort item
    // turns to descending.
    entry->SetEntryView(true);
    menu = entry->BuildContextMenu();
    ASSERT_NE(menu->FindCommand(ids::kCmdRemoveFilter), nullptr);
    EXPECT_EQ(menu->FindCommand(ids::kCmdRemoveFilter)->text, L"Remove Custom Filter");
    EXPECT_NE(menu->FindCommand(ids::kCmdSortDescending), nullptr);
    EXPECT_EQ(menu->FindCommand(ids::kCmdSortAscending), nullptr);
    EXPECT_EQ(testsupport::SharedMenuLetters(*menu), std::vector<std::wstring>());

    CommandList commands;
    entry->GetCommandList(commands);
    ASSERT_GE(commands.size(), 2u);
    // The LDIF export command comes last in the command list, with its string.
    EXPECT_EQ(commands.back(), (CommandEntry{ids::kCmdExportLDIF, ids::kStrExportLDIF}));
}

TEST_F(EntryNode, TemplatesGoToTheServersGroupOrTheCommonOneUnderNamesOfTheirOwn)
{
    // Makes a fresh Person template each call, with one cn attribute.
    auto Person = [] {
        auto entryTemplate = std::make_unique<CEntryTemplate>(L"Person", L"cn");
        entryTemplate->AddAttribute("cn", "Smith", true);
        return entryTemplate;
    };
    // Reads the names stored under a key path into a new group, to check what was saved rather
    // than what is held in memory.
    auto StoredNames = [](const std::wstring& keyPath) {
        CEntryTemplateGroup stored(L"stored", keyPath);
        std::vector<std::wstring> names;
        for (const auto& entryTemplate : stored.GetTemplates())
            names.push_back(entryTemplate->GetName());
        return names;
    };
    // The common group is loaded from its key so that templates added to it are stored there.
    GetGlobalTemplates().Load(std::wstring(kProfilesKey) + kCommonTemplatesKey);

    ASSERT_NE(entry->AddServerTemplate(Person()), nullptr);
    // A second template with a name already in the server group is stored as Person1.
    CEntryTemplate* second = entry->AddServerTemplate(Person());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), L"Person1");
    EXPECT_EQ(StoredNames(server->GetTemplates().GetKeyPath()), (std::vector<std::wstring>{L"Person", L"Person1"}));
    // Adding to the server group leaves the common group empty.
    EXPECT_TRUE(GetGlobalTemplates().GetTemplates().empty());

    CEntryTemplate* common = entry->AddGlobalTemplate(Person());
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->GetName(), L"Person") << "the common group has names of its own";
    EXPECT_EQ(StoredNames(std::wstring(kProfilesKey) + kCommonTemplatesKey), (std::vector<std::wstring>{L"Person"}));
    EXPECT_TRUE(ui.Shell().MessageBox().asked.empty()) << "a renamed template is not announced";

    // Nothing to add: said with the error icon, and no group changes.
    EXPECT_EQ(entry->AddServerTemplate(nullptr), nullptr);
    EXPECT_EQ(server->AddGlobalTemplate(nullptr), nullptr);
    // One box from each failed add.
    ASSERT_EQ(ui.Shell().MessageBox().asked.size(), 2u);
    for (const platform::ScriptedMessageBox::Asked& asked : ui.Shell().MessageBox().asked) {
        EXPECT_EQ(asked.text, Text(ids::kStrNoTemplate));
        EXPECT_EQ(asked.style, platform::kMbOk | platform::kMbIconError);
    }
    // The server group still has two templates and the common group one.
    EXPECT_EQ(server->GetTemplates().GetTemplates().size(), 2u);
    EXPECT_EQ(GetGlobalTemplates().GetTemplates().size(), 1u);
    // Loading an empty key path resets the common group for the next test.
    GetGlobalTemplates().Load(std::wstring());
}

TEST_F(EntryNode, LdifExportTakesTheDialogsChoices)
{
    std::shared_ptr<const HeadlessProgressRecord> progress;
    // Every progress window made during the exports is headless and records what it was given; the
    // previous factory is put back after the loop.
    ProgressDialogFactory previous = SetProgressDialogFactory([&progress]() -> std::unique_ptr<CProgressDlg> {
        auto window = std::make_unique<CHeadlessProgressDlg>();
        progress = window->GetRecord();
        return window;
    });
    // The slash in the RDN value tests the proposed file name, and the entry's own filter tests
    // that the dialog starts from the profile's filter instead.
    CEntryObject* odd = AddEntry(*server, "cn=a/b,o=lab", server);
    odd->SetCustomFilter(L"(sn=*)");

    const struct {
        int dialogScope, dialogOutput;
        int scope, output;
    } cases[] = {{0, 0, 2, 1}, {1, 1, 1, 0}, {2, 0, 0, 1}};
    for (const auto& c : cases) {
        // Queued answer: path, dialog scope, dialog output, two flags and a filter; the export
        // uses the dialog's filter, (cn=*).
        Dialogs().ldifChoices.push_back({L"/tmp/out.ldif", c.dialogScope, c.dialogOutput, true, false, "(cn=*)"});
        odd->ExportLDIF();
    }
    // No answer is queued, so the dialog is cancelled.
    odd->ExportLDIF(); // cancelled
    SetProgressDialogFactory(previous);

    ASSERT_EQ(Dialogs().ldifRequests.size(), 4u);
    EXPECT_EQ(Dialogs().ldifRequests[0].caption, L"LDIF Export [cn=a/b,o=lab]");
    // The slash in a/b becomes an underscore in the proposed file name.
    EXPECT_EQ(Dialogs().ldifRequests[0].fileName, L"a_b.ldif");
    EXPECT_EQ(Dialogs().ldifRequests[0].filter, "(objectClass=*)") << "the profile's filter, not the entry's own";
    ASSERT_EQ(dialogs.Exports().size(), 3u) << "a cancelled dialog exports nothing";
    for (size_t i = 0; i < 3; ++i) {
        const RecordedLdifExport& run = dialogs.Exports()[i];
        EXPECT_EQ(run.node, odd);
        EXPECT_EQ(run.request.scope, cases[i].scope);
        EXPECT_EQ(run.request.output, cases[i].output);
        EXPECT_EQ(run.request.path, L"/tmp/out.ldif");
        EXPECT_TRUE(run.request.firstOption);
        EXPECT_EQ(run.request.filter, "(cn=*)");
        EXPECT_TRUE(run.hasProgressWindow);
        std::wstring caption = Text(ids::kStrLdifMainText);
        // The %s in the progress caption is replaced by the entry's DN.
        caption.replace(caption.find(L"%s"), 2, L"cn=a/b,o=lab");
        EXPECT_EQ(run.progressCaption, caption);
        EXPECT_EQ(run.progressMainText, Text(ids::kStrLdifStatus));
        EXPECT_EQ(run.progressAnimation, 368);
    }
}

} // namespace
