#pragma once
// What the main window keeps of each toolbar across runs: its buttons in
// order and whether it is shown. Each toolbar is one text value of the
// section "Settings\Toolbars" (below "Software\Vellumar\Arbolite\"), named
// after the toolbar's resource ("Toolbar138"):
//
//     v1;shown=1;buttons=32845,0,57635,57634
//
// a version, the shown flag, then the buttons' command ids (0 a separator).
// A value is read whole or not at all: another version, a field missing or
// out of its place, a number that is not one, a command that cannot stand on
// a toolbar or one standing twice, and the toolbar gets its resource's
// buttons back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The section, below "Software\Vellumar\Arbolite\".
extern const wchar_t* const kToolbarsSection;

constexpr uint32_t kToolbarSeparator = 0;
// More buttons than any screen holds in a row: a longer list was not ours.
constexpr size_t kMostToolbarButtons = 256;

struct ToolbarState {
    std::vector<uint32_t> buttons;
    bool shown = true;

    bool operator==(const ToolbarState& other) const { return buttons == other.buttons && shown == other.shown; }
};

// Whether a command may stand on a toolbar.
using PlaceableCommand = std::function<bool(uint32_t command)>;

std::wstring FormatToolbarState(const ToolbarState& state);
// The state, or none with why it was refused.
std::optional<ToolbarState> ParseToolbarState(const std::wstring& text, const PlaceableCommand& placeable,
                                              std::wstring& why);

// What reading the kept state of a toolbar gave.
enum class KeptToolbar {
    Missing,    // nothing kept: the resource's buttons
    Read,       // state holds it
    Unreadable, // kept but refused (why says why): the resource's buttons
};
KeptToolbar LoadToolbarState(unsigned resource, const PlaceableCommand& placeable, ToolbarState& state,
                             std::wstring& why);
bool SaveToolbarState(unsigned resource, const ToolbarState& state);
