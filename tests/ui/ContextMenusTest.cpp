// The named context menus the start-up registers, as the program's session
// sets them up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/menu.h>

#include "ids/CommandIds.h"
#include "tests/support/TempHome.h"
#include "tests/support/gui/ProgramSession.h"
#include "shellwidgets/CContextMenuManager.h"
#include "widgets/WxCommandIds.h"

namespace {

std::vector<uint32_t> Commands(const wxMenu& menu)
{
    std::vector<uint32_t> commands;
    for (const wxMenuItem* item : menu.GetMenuItems())
        commands.push_back(item->IsSeparator() ? 0 : ui::CommandOf(item->GetId()));
    return commands;
}

class ContextMenusTest : public testsupport::TempHomeTest {};

TEST_F(ContextMenusTest, TheClipboardAndToolbarsMenusAreRegisteredAtStart)
{
    uitest::ProgramSession session;
    ui::CContextMenuManager& menus = ui::GetContextMenuManager();
    EXPECT_EQ(menus.GetMenuNames(), (std::vector<std::wstring>{L"Clipboard menu", L"Toolbars menu"}));
    ASSERT_EQ(menus.GetMenuId(L"Clipboard menu"), 145u);
    ASSERT_EQ(menus.GetMenuId(L"Toolbars menu"), 150u);

    // Cut, copy and paste, the commands of the Edit menu.
    std::unique_ptr<wxMenu> clipboard = menus.LoadMenu(145);
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(Commands(*clipboard), (std::vector<uint32_t>{ids::kCmdEditCut, ids::kCmdEditCopy, ids::kCmdEditPaste}));
    std::unique_ptr<wxMenu> toolbars = menus.LoadMenu(150);
    ASSERT_NE(toolbars, nullptr);
    // The toolbars, the output window, and Customize... at the end.
    ASSERT_EQ(toolbars->GetMenuItemCount(), 6u);
    EXPECT_EQ(toolbars->FindItemByPosition(5)->GetId(), ui::WxId(ids::kCmdCustomize));

    EXPECT_EQ(menus.LoadMenu(138), nullptr) << "a menu never registered";
    EXPECT_FALSE(menus.AddMenu(L"Missing menu", 9999)) << "no such resource";
    EXPECT_EQ(menus.GetMenuId(L"Missing menu"), 0u);
}

} // namespace
