#pragma once
// The main window's rules for its commands (the ids are ids/CommandIds.h):
// the commands hidden from the toolbars and menus, and the ranges of ids
// given to the items of the drop-down lists (favourites, entry templates,
// history).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/PopupMenu.h"

// The second toolbar's window id.
constexpr uint32_t kSecondToolbarWindowId = 32773;

// Removed from the second toolbar.
const std::vector<uint32_t>& HiddenToolbarCommands();
// Removed from every submenu of the main menu.
const std::vector<uint32_t>& HiddenMenuCommands();
bool IsHiddenToolbarCommand(uint32_t command);
bool IsHiddenMenuCommand(uint32_t command);

// A block of command ids for the items of one drop-down list.
struct CommandRange {
    uint32_t first;
    uint32_t last;

    size_t Capacity() const { return static_cast<size_t>(last - first) + 1; }
    bool Contains(uint32_t id) const { return id >= first && id <= last; }
    size_t IndexOf(uint32_t id) const { return id - first; }
};

constexpr CommandRange kFavoriteCommands{3584, 4095};
constexpr CommandRange kTemplateCommands{4096, 4607};
constexpr CommandRange kHistoryBackCommands{4608, 4808};
constexpr CommandRange kHistoryForwardCommands{4809, 5009};

// Replaces the menu's items by one item per text, ids from the range's
// first in order. A list longer than the range is cut at its end, so no id
// reaches the next range. Returns the number of items made.
size_t FillRangeMenu(platform::PopupMenu& menu, const CommandRange& range, const std::vector<std::wstring>& texts);

// Which template an entry-template command names: the server's templates
// are counted first, then the global ones.
struct TemplateChoice {
    bool found = false;
    bool global = false;
    size_t index = 0;
};
TemplateChoice ChooseTemplate(uint32_t command, size_t serverCount, size_t globalCount);
