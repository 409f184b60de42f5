#pragma once
// The toolbar customisation's rules without a window: the commands it
// offers, by category as the menus hold them, what each one becomes on a
// toolbar (a button, a button with a drop-down menu, the filter box), and
// what a toolbar's reset puts back.

#include <cstdint>
#include <string>
#include <vector>

struct CommandText {
    uint32_t command = 0;
    std::wstring text;

    bool operator==(const CommandText& other) const { return command == other.command && text == other.text; }
};

struct CommandCategory {
    std::wstring name;
    std::vector<CommandText> commands;

    bool operator==(const CommandCategory& other) const { return name == other.name && commands == other.commands; }
};

// The category the current node's own commands join.
extern const wchar_t* const kNodeCommandsCategory; // "Edit"

// A menu's text as a list shows it: the mnemonic's '&' and an accelerator
// after a tab left out ("&&" is one '&').
std::wstring PlainMenuText(const std::wstring& text);

// Whether the customisation offers the command at all: not a separator, a
// placeholder of a drop-down list, an item of the lists' id ranges, nor one
// of the hidden commands it leaves out.
bool IsOfferedCommand(uint32_t command);

// The categories from the menus (each top-level menu with its items, those
// of its submenus among them, in order; texts as the menus hold them): texts
// made plain, what is not offered and repeats left out, the node's commands
// added to "Edit" (made at the end when the menus have none), About named by
// aboutText, empty categories dropped.
std::vector<CommandCategory> MakeCustomizeCategories(const std::vector<CommandCategory>& menus,
                                                     const std::vector<CommandText>& nodeCommands,
                                                     const std::wstring& aboutText);

// What a command is on a toolbar.
enum class ToolbarItemKind { Button, MenuButton, FilterBox };
ToolbarItemKind KindOnToolbar(uint32_t command);
// The menu a menu button drops down (its first submenu); 0 for other commands.
unsigned MenuOfMenuButton(uint32_t command);
