// The command table and the menus every node builds.

#include <gtest/gtest.h>

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/nodes/CErrorObject.h"
#include "model/nodes/CInformationObject.h"
#include "tests/model/nodes/ModelTestSupport.h"
#include "tests/support/MenuLetters.h"

namespace {

using modeltest::ModelUi;
using modeltest::TestNode;
using modeltest::Text;

// Flags an unavailable item carries in these expectations: the grayed and disabled bits together,
// compared as one number in the described menu.
constexpr uint32_t kGrayed = platform::kMenuGrayed | platform::kMenuDisabled;

// One line per item: "command text flags", "-" for a separator.
std::vector<std::wstring> Describe(const platform::PopupMenu& menu)
{
    // Flattens the menu into one string per item, so a whole menu, with its order, texts and
    // flags, compares in a single EXPECT_EQ.
    std::vector<std::wstring> out;
    for (const platform::MenuItem& item : menu.Items())
        out.push_back(item.IsSeparator()
                          ? L"-"
                          : std::to_wstring(item.command) + L" " + item.text + L" " + std::to_wstring(item.flags));
    return out;
}

// Builds the string Describe gives for an expected item, taking the text from the resource library
// by id, so a wrong or missing text fails the comparison.
std::wstring Item(uint32_t command, unsigned stringId, uint32_t flags = platform::kMenuEnabled)
{
    return std::to_wstring(command) + L" " + Text(stringId) + L" " + std::to_wstring(flags);
}

TEST(NodeCommands, TheCommandTableHoldsTheStartUpCommandsInOrder)
{
    ModelUi ui;
    CDataObject::InitCommandImages();
    // The table below is compared whole, so a second call that added its entries again would fail
    // the equality.
    CDataObject::InitCommandImages(); // again: still one table
    // The {0, 0} entry is the last one and stands for a separator; paste comes before copy here,
    // unlike in the node's own list.
    const CommandList expected = {{ids::kCmdEditCut, ids::kStrCut},
                                  {ids::kCmdEditPaste, ids::kStrPaste},
                                  {ids::kCmdEditCopy, ids::kStrCopy},
                                  {ids::kCmdNewServerProfile, ids::kStrNewServerProfile},
                                  {ids::kCmdDelete, ids::kStrDelete},
                                  {ids::kCmdExportLDIF, ids::kStrExportLDIF},
                                  {0, 0}};
    EXPECT_EQ(CDataObject::GetCommandTable(), expected);
    for (const CommandEntry& entry : expected) {
        // The zero separator entry is skipped here, because 0 must not count as a listed command.
        if (entry.command) {
            EXPECT_TRUE(CDataObject::IsCommandListed(entry.command)) << entry.command;
        }
    }
    EXPECT_FALSE(CDataObject::IsCommandListed(ids::kCmdRefresh)); // Refresh is no table command
    EXPECT_FALSE(CDataObject::IsCommandListed(0));                // nor is the separator

    // Every text of the table is in the resource library.
    for (const CommandEntry& entry : expected) {
        // The separator entry has string id 0 and no text, so it is skipped.
        if (entry.stringId) {
            EXPECT_FALSE(Text(entry.stringId).empty()) << entry.stringId;
        }
    }
}

TEST(NodeCommands, CommandMenusComeFromTheTableOrTheNodesList)
{
    ModelUi ui;
    TestNode node;
    // With true, the menu holds the whole table in table order, and the closing {0, 0} entry
    // becomes the trailing "-".
    std::unique_ptr<platform::PopupMenu> all = node.CreateCommandMenu(true);
    EXPECT_EQ(Describe(*all),
              (std::vector<std::wstring>{
                  Item(ids::kCmdEditCut, ids::kStrCut), Item(ids::kCmdEditPaste, ids::kStrPaste),
                  Item(ids::kCmdEditCopy, ids::kStrCopy), Item(ids::kCmdNewServerProfile, ids::kStrNewServerProfile),
                  Item(ids::kCmdDelete, ids::kStrDelete), Item(ids::kCmdExportLDIF, ids::kStrExportLDIF), L"-"}));

    // With false, the menu comes from the node's own list: cut, copy, paste, with no separator.
    std::unique_ptr<platform::PopupMenu> own = node.CreateCommandMenu(false);
    EXPECT_EQ(Describe(*own),
              (std::vector<std::wstring>{Item(ids::kCmdEditCut, ids::kStrCut), Item(ids::kCmdEditCopy, ids::kStrCopy),
                                         Item(ids::kCmdEditPaste, ids::kStrPaste)}));

    // Seeded with a foreign entry, so the check below shows the list is cleared before the node
    // fills it, and the same object is returned.
    CommandList list = {{1, 2}};
    EXPECT_EQ(&node.GetCommandList(list), &list);
    // replaced, not appended
    EXPECT_EQ(list, (CommandList{{ids::kCmdEditCut, ids::kStrCut},
                                 {ids::kCmdEditCopy, ids::kStrCopy},
                                 {ids::kCmdEditPaste, ids::kStrPaste}}));
}

TEST(NodeCommands, ClipboardCommandsFollowTheirFlags)
{
    ModelUi ui;
    TestNode node;
    // The node flags given, then the flags expected on the cut, copy and paste items.
    struct Case {
        uint32_t flags;
        uint32_t cut, copy, paste;
    };
    // Cut is enabled only with kClipboardCut; copy is enabled only with neither flag; paste is
    // grayed exactly when kClipboardNoCopyPaste is set.
    const Case cases[] = {
        {0, kGrayed, platform::kMenuEnabled, platform::kMenuEnabled},
        {kClipboardCut, platform::kMenuEnabled, kGrayed, platform::kMenuEnabled},
        {kClipboardNoCopyPaste, kGrayed, kGrayed, kGrayed},
        {kClipboardCut | kClipboardNoCopyPaste, platform::kMenuEnabled, kGrayed, kGrayed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // A new menu for each case, so one case's items never add to the next.
        platform::PopupMenu menu;
        node.AppendClipboardCommands(menu, c.flags);
        EXPECT_EQ(Describe(menu), (std::vector<std::wstring>{Item(ids::kCmdEditCut, ids::kStrCut, c.cut),
                                                             Item(ids::kCmdEditCopy, ids::kStrCopy, c.copy),
                                                             Item(ids::kCmdEditPaste, ids::kStrPaste, c.paste)}));
    }
}

TEST(NodeCommands, ContextMenusOfEachKind)
{
    ModelUi ui;
    // A plain node's context menu: refresh, separator, the clipboard items with cut grayed, and a
    // closing separator.
    const std::vector<std::wstring> base = {
        Item(ids::kCmdRefresh, ids::kStrRefreshNode),  L"-",
        Item(ids::kCmdEditCut, ids::kStrCut, kGrayed), Item(ids::kCmdEditCopy, ids::kStrCopy),
        Item(ids::kCmdEditPaste, ids::kStrPaste),      L"-"};
    // Message nodes add a second separator right after the first, then remove and properties.
    std::vector<std::wstring> message = base;
    message.push_back(L"-");
    message.push_back(Item(ids::kCmdRemoveMessage, ids::kStrRemove));
    message.push_back(Item(ids::kCmdProperties, ids::kStrProperties));

    TestNode node;
    CErrorObject error(32, L"No such object", nullptr);
    CInformationObject information(L"text", L"", nullptr);
    EXPECT_EQ(Describe(*node.BuildContextMenu()), base);
    EXPECT_EQ(Describe(*error.BuildContextMenu()), message);
    EXPECT_EQ(Describe(*information.BuildContextMenu()), message);
    // The helper is given a freshly built error menu and must return an empty list.
    EXPECT_EQ(testsupport::SharedMenuLetters(*error.BuildContextMenu()), std::vector<std::wstring>());
}

} // namespace
