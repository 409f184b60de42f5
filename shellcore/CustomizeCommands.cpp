/*
 * Builds the lists the toolbar customisation shows from the menus, and decides what each command
 * becomes on a toolbar. MakeCustomizeCategories merges menus by their plain name, filters each
 * item through IsOfferedCommand, drops repeats within a category, and then adds the node's
 * commands to the Edit category. The fixed table kMenuButtons is read by both KindOnToolbar and
 * MenuOfMenuButton.
 */
#include "shellcore/CustomizeCommands.h"

#include <algorithm>

#include "ids/CommandIds.h"
#include "shellcore/FrameCommands.h"

const wchar_t* const kNodeCommandsCategory = L"Edit";

namespace {

struct MenuButtonMenu {
    uint32_t command;
    unsigned menu;
};
// Pairs each command that drops down a menu with that menu's id; a command not listed here has
// menu 0.
const MenuButtonMenu kMenuButtons[] = {
    {ids::kCmdFavorites, 304}, {ids::kCmdEntryTemplates, 340}, {ids::kCmdBack, 457}, {ids::kCmdForward, 458}};

bool Contains(const std::vector<CommandText>& list, uint32_t command)
{
    return std::any_of(list.begin(), list.end(), [command](const CommandText& c) { return c.command == command; });
}

// Repeats are judged within one category only, so the same command can appear under two
// categories.
void AppendOffered(std::vector<CommandText>& to, const CommandText& item, const std::wstring& aboutText)
{
    if (!IsOfferedCommand(item.command) || Contains(to, item.command))
        return;
    // About takes aboutText when one is given, and its menu text otherwise.
    to.push_back({item.command, item.command == ids::kCmdAppAbout && !aboutText.empty() ? PlainMenuText(aboutText)
                                                                                        : PlainMenuText(item.text)});
}

} // namespace

std::wstring PlainMenuText(const std::wstring& text)
{
    std::wstring plain;
    // Walks the text once: a tab ends it, a lone '&' is dropped and "&&" yields one '&'. For
    // example, "Save &As...\tCtrl+S" becomes "Save As..." and "R&&D" becomes "R&D".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\t')
            break;
        if (text[i] == L'&') {
            if (i + 1 < text.size() && text[i + 1] == L'&')
                plain += text[++i];
            continue;
        }
        plain += text[i];
    }
    return plain;
}

bool IsOfferedCommand(uint32_t command)
{
    if (command == 0 || command == ids::kCmdToolbarList || command == ids::kCmdFavoritesPlaceholder ||
        command == ids::kCmdTemplatesPlaceholder || command == ids::kCmdBackPlaceholder ||
        command == ids::kCmdForwardPlaceholder)
        return false;
    // Ids in these ranges stand for items of the drop-down lists and are never offered.
    for (const CommandRange& range :
         {kFavoriteCommands, kTemplateCommands, kHistoryBackCommands, kHistoryForwardCommands})
        if (range.Contains(command))
            return false;
    return !IsHiddenMenuCommand(command);
}

std::vector<CommandCategory> MakeCustomizeCategories(const std::vector<CommandCategory>& menus,
                                                     const std::vector<CommandText>& nodeCommands,
                                                     const std::wstring& aboutText)
{
    std::vector<CommandCategory> categories;
    for (const CommandCategory& menu : menus) {
        const std::wstring name = PlainMenuText(menu.name);
        // Menus with the same plain name share one category, their items appended in menu order.
        auto same = std::find_if(categories.begin(), categories.end(),
                                 [&name](const CommandCategory& c) { return c.name == name; });
        if (same == categories.end()) {
            categories.push_back({name, {}});
            same = categories.end() - 1;
        }
        for (const CommandText& item : menu.commands)
            AppendOffered(same->commands, item, aboutText);
    }
    // The plain names are compared with "Edit" exactly; a menu named "&Edit" matches because its
    // name was made plain first.
    auto edit = std::find_if(categories.begin(), categories.end(),
                             [](const CommandCategory& c) { return c.name == kNodeCommandsCategory; });
    if (edit == categories.end()) {
        categories.push_back({kNodeCommandsCategory, {}});
        edit = categories.end() - 1;
    }
    for (const CommandText& item : nodeCommands)
        AppendOffered(edit->commands, item, aboutText);
    // Empty categories are removed last, after the node's commands were added, so an Edit category
    // that gained nothing is dropped too.
    categories.erase(std::remove_if(categories.begin(), categories.end(),
                                    [](const CommandCategory& c) { return c.commands.empty(); }),
                     categories.end());
    return categories;
}

ToolbarItemKind KindOnToolbar(uint32_t command)
{
    // The filter command becomes the filter box; a command with a menu in kMenuButtons becomes a
    // menu button, and any other command a plain button.
    if (command == ids::kCmdApplyFilter)
        return ToolbarItemKind::FilterBox;
    return MenuOfMenuButton(command) ? ToolbarItemKind::MenuButton : ToolbarItemKind::Button;
}

unsigned MenuOfMenuButton(uint32_t command)
{
    for (const MenuButtonMenu& b : kMenuButtons)
        if (b.command == command)
            return b.menu;
    return 0;
}
