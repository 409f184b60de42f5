/*
 * Tests the text form of a toolbar's state, its storage per toolbar in the registry, and the
 * helpers that build the customize dialog's command lists. A state is a button list, with 0 as a
 * separator, plus a shown flag. FormatToolbarState writes it as a versioned text.
 * ParseToolbarState reads it back against a predicate deciding which commands may stand on a
 * toolbar, and gives a reason when it refuses. Placeable, backed by kPlaceable, is that predicate
 * here. The store tests save and load states by toolbar number, and check that a damaged value is
 * reported without touching the caller's state.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ids/CommandIds.h"
#include "platform/RegistryKey.h"
#include "shellcore/CustomizeCommands.h"
#include "shellcore/RegistryPaths.h"
#include "shellcore/ToolbarState.h"
#include "tests/support/TempHome.h"

namespace {

// The only nonzero commands Placeable accepts; any other command in a parsed text is refused.
const std::set<uint32_t> kPlaceable = {32845, 57635, 57634, 57637, 32922, 32870};
bool Placeable(uint32_t command)
{
    return kPlaceable.count(command) != 0;
}

TEST(ToolbarStateText, AStateWrittenReadsBackTheSame)
{
    // The cases cover separators among buttons, a hidden toolbar, an empty list and separators
    // alone. Each must survive formatting and parsing unchanged.
    const ToolbarState states[] = {
        {{32845, 0, 57635, 57634, 57637, 0, 32922}, true},
        {{32870}, false},
        {{}, true},
        {{0, 0}, false},
    };
    for (const ToolbarState& state : states) {
        const std::wstring text = FormatToolbarState(state);
        std::wstring why;
        const std::optional<ToolbarState> read = ParseToolbarState(text, Placeable, why);
        ASSERT_TRUE(read) << std::string(text.begin(), text.end()) << ": " << std::string(why.begin(), why.end());
        EXPECT_EQ(*read, state);
    }
    // The text is v1, then shown as 0 or 1, then the buttons in order, separated by commas.
    EXPECT_EQ(FormatToolbarState({{32845, 0, 57635}, false}), L"v1;shown=0;buttons=32845,0,57635");
}

TEST(ToolbarStateText, ATextThatIsNotAWholeStateIsRefusedWithItsReason)
{
    // Each case pairs a refused text with the exact reason the parser must give.
    struct Case {
        const wchar_t* text;
        const wchar_t* why;
    } cases[] = {
        {L"", L"not a state this version keeps"},
        {L"v2;shown=1;buttons=32845", L"not a state this version keeps"},
        {L"V1;shown=1;buttons=32845", L"not a state this version keeps"},
        {L"v1;shown=1", L"its fields are not those kept"},
        {L"v1;buttons=32845;shown=1", L"its fields are not those kept"},
        {L"v1;shown=1;buttons=32845;extra", L"its fields are not those kept"},
        {L"v1;shown=yes;buttons=32845", L"the shown flag is neither 0 nor 1"},
        {L"v1;shown=;buttons=32845", L"the shown flag is neither 0 nor 1"},
        {L"v1;shown=1;buttons=32845,,57635", L"\"\" is not a command"},
        {L"v1;shown=1;buttons=32845,", L"\"\" is not a command"},
        {L"v1;shown=1;buttons=-1", L"\"-1\" is not a command"},
        {L"v1;shown=1;buttons= 32845", L"\" 32845\" is not a command"},
        {L"v1;shown=1;buttons=0x8000", L"\"0x8000\" is not a command"},
        {L"v1;shown=1;buttons=4294967297", L"\"4294967297\" is not a command"},
        {L"v1;shown=1;buttons=65536", L"\"65536\" is not a command"},
        {L"v1;shown=1;buttons=32845,12345", L"command 12345 cannot stand on a toolbar"},
        {L"v1;shown=1;buttons=32845,0,32845", L"command 32845 stands twice"},
    };
    for (const Case& c : cases) {
        std::wstring why;
        // The streamed length only labels a failing case.
        EXPECT_FALSE(ParseToolbarState(c.text, Placeable, why)) << std::wstring(c.text).size();
        EXPECT_EQ(why, c.why) << std::string(why.begin(), why.end());
    }
    // Starts with one 0 and appends kMostToolbarButtons more, making the list one over the limit.
    std::wstring tooMany = L"v1;shown=1;buttons=0";
    for (size_t i = 1; i <= kMostToolbarButtons; ++i)
        tooMany += L",0";
    std::wstring why;
    EXPECT_FALSE(ParseToolbarState(tooMany, Placeable, why));
    EXPECT_EQ(why, L"more buttons than a toolbar holds");
}

// Runs in a temporary home, so saved states do not outlive the test.
class ToolbarStateStore : public testsupport::TempHomeTest {};

TEST_F(ToolbarStateStore, EachToolbarKeepsItsOwnStateAndAFreshStoreHasNone)
{
    ToolbarState state;
    std::wstring why;
    // Before any save, the store has no value for toolbar 138.
    EXPECT_EQ(LoadToolbarState(138, Placeable, state, why), KeptToolbar::Missing);
    ASSERT_TRUE(SaveToolbarState(138, {{32845, 0, 57634}, true}));
    ASSERT_TRUE(SaveToolbarState(222, {{32922}, false}));
    platform::ResetUserRoot(); // as the next process reads it
    ASSERT_EQ(LoadToolbarState(138, Placeable, state, why), KeptToolbar::Read);
    EXPECT_EQ(state, (ToolbarState{{32845, 0, 57634}, true}));
    ASSERT_EQ(LoadToolbarState(222, Placeable, state, why), KeptToolbar::Read);
    EXPECT_EQ(state, (ToolbarState{{32922}, false}));
}

TEST_F(ToolbarStateStore, ADamagedValueIsUnreadableAndLeavesTheStateAndTheOtherToolbarAlone)
{
    ASSERT_TRUE(SaveToolbarState(222, {{32922}, false}));
    {
        platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(g_strAppKey + kToolbarsSection));
        // A text value whose button list holds a word where a number belongs.
        ASSERT_TRUE(key.Write(L"Toolbar138", L"v1;shown=1;buttons=32845,garbage"));
    }
    ToolbarState state{{57635}, true};
    std::wstring why;
    EXPECT_EQ(LoadToolbarState(138, Placeable, state, why), KeptToolbar::Unreadable);
    EXPECT_EQ(why, L"\"garbage\" is not a command");
    // An unreadable value must leave the caller's state as it was.
    EXPECT_EQ(state, (ToolbarState{{57635}, true}));
    {
        platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
        ASSERT_TRUE(key.CreateKey(g_strAppKey + kToolbarsSection));
        // A number stored in place of text is refused with its own reason.
        ASSERT_TRUE(key.Write(L"Toolbar138", uint32_t{7}));
    }
    EXPECT_EQ(LoadToolbarState(138, Placeable, state, why), KeptToolbar::Unreadable);
    EXPECT_EQ(why, L"the value is not a text");
    // Toolbar 222 is kept under its own value and still reads back.
    ASSERT_EQ(LoadToolbarState(222, Placeable, state, why), KeptToolbar::Read);
    EXPECT_EQ(state, (ToolbarState{{32922}, false}));
}

TEST(CustomizeCommands, MenuTextsLoseTheirMnemonicAndAccelerator)
{
    // An & before a letter is dropped, as is everything from the tab on. && becomes a single &,
    // and a trailing lone & is dropped.
    EXPECT_EQ(PlainMenuText(L"&Go to DN...\tCtrl+G"), L"Go to DN...");
    EXPECT_EQ(PlainMenuText(L"Cu&t"), L"Cut");
    EXPECT_EQ(PlainMenuText(L"Save && &Close"), L"Save & Close");
    EXPECT_EQ(PlainMenuText(L"Trailing&"), L"Trailing");
    EXPECT_EQ(PlainMenuText(L""), L"");
}

TEST(CustomizeCommands, CategoriesComeFromTheMenusWithTheNodesCommandsUnderEdit)
{
    // Entries missing from the expected list below are dropped, such as the toolbar list, the
    // hidden commands, the placeholders and the history entry. A menu left with none, like Empty,
    // is dropped whole.
    const std::vector<CommandCategory> menus = {
        {L"&File", {{ids::kCmdNewServerProfile, L"&New Server Profile..."}, {ids::kCmdAppExit, L"E&xit"}}},
        {L"&Edit", {{ids::kCmdEditCut, L"Cu&t\tCtrl+X"}, {ids::kCmdNoAction32854, L"Hidden"}}},
        {L"&View",
         {{ids::kCmdToolbarList, L"Toolbars"},
          {ids::kCmdViewToolbar, L"&Standard"},
          {ids::kCmdCustomize, L"&Customize..."},
          {ids::kCmdNoAction32908, L"Hidden"},
          {ids::kCmdNoAction32909, L"Hidden"},
          {ids::kCmdNoAction32878, L"Hidden"}}},
        {L"&Help", {{ids::kCmdAppAbout, L"&About"}, {ids::kCmdFavoritesPlaceholder, L"Favourites"}}},
        {L"&Empty", {{ids::kCmdBackPlaceholder, L"Back"}, {4608, L"an entry of the history"}}},
    };
    // The node's commands join Edit. Cut is already there and is not repeated, and the 0 entry is
    // skipped.
    const std::vector<CommandText> node = {
        {ids::kCmdEditCut, L"Cut"}, {ids::kCmdExportLDIF, L"&Export LDIF..."}, {0, L""}};
    const std::vector<CommandCategory> expected = {
        {L"File", {{ids::kCmdNewServerProfile, L"New Server Profile..."}, {ids::kCmdAppExit, L"Exit"}}},
        {L"Edit", {{ids::kCmdEditCut, L"Cut"}, {ids::kCmdExportLDIF, L"Export LDIF..."}}},
        {L"View", {{ids::kCmdViewToolbar, L"Standard"}, {ids::kCmdCustomize, L"Customize..."}}},
        {L"Help", {{ids::kCmdAppAbout, L"About Arbolite..."}}},
    };
    // The About entry takes the given text, cleaned like the menu texts.
    EXPECT_EQ(MakeCustomizeCategories(menus, node, L"&About Arbolite..."), expected);

    // Menus without an Edit get one at the end for the node's commands.
    const std::vector<CommandCategory> noEdit = {{L"&File", {{ids::kCmdAppExit, L"E&xit"}}}};
    const std::vector<CommandCategory> withEdit = {
        {L"File", {{ids::kCmdAppExit, L"Exit"}}},
        {L"Edit", {{ids::kCmdEditCut, L"Cut"}, {ids::kCmdExportLDIF, L"Export LDIF..."}}}};
    EXPECT_EQ(MakeCustomizeCategories(noEdit, node, L""), withEdit);
}

TEST(CustomizeCommands, TheMenuButtonsAndTheFilterBoxKeepTheirKindOnAToolbar)
{
    // menu is the menu a menu button opens, or 0 for any other kind.
    struct Case {
        uint32_t command;
        ToolbarItemKind kind;
        unsigned menu;
    } cases[] = {
        {ids::kCmdFavorites, ToolbarItemKind::MenuButton, 304},
        {ids::kCmdEntryTemplates, ToolbarItemKind::MenuButton, 340},
        {ids::kCmdBack, ToolbarItemKind::MenuButton, 457},
        {ids::kCmdForward, ToolbarItemKind::MenuButton, 458},
        {ids::kCmdApplyFilter, ToolbarItemKind::FilterBox, 0},
        {ids::kCmdAppAbout, ToolbarItemKind::Button, 0},
        {ids::kCmdRemoveFilter, ToolbarItemKind::Button, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindOnToolbar(c.command), c.kind) << c.command;
        EXPECT_EQ(MenuOfMenuButton(c.command), c.menu) << c.command;
    }
}

} // namespace
