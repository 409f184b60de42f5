/*
 * Turns a toolbar's kept state into one text value and back, and reads or writes that value per
 * toolbar resource in the current user's registry section. Formatting writes the three fields in
 * fixed order. Parsing checks the version, the field layout, the shown flag and then each command,
 * and stops at the first fault with a reason in why, so a caller gets a whole state or none.
 * Loading tells a missing value apart from one that is present but refused.
 */
#include "shellcore/ToolbarState.h"

#include <algorithm>

#include "platform/RegistryKey.h"
#include "shellcore/RegistryPaths.h"

const wchar_t* const kToolbarsSection = L"Settings\\Toolbars";

namespace {

const wchar_t kVersionField[] = L"v1";
const wchar_t kShownField[] = L"shown=";
const wchar_t kButtonsField[] = L"buttons=";
constexpr uint32_t kLargestCommand = 0xFFFF;

std::wstring SectionKey()
{
    return g_strAppKey + kToolbarsSection;
}

std::wstring ValueName(unsigned resource)
{
    return L"Toolbar" + std::to_wstring(resource);
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    // Always returns at least one part: empty text gives one empty part, and "5,,7" gives "5", ""
    // and "7", so an empty id later fails ParseCommand.
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}

bool StartsWith(const std::wstring& text, const wchar_t* start)
{
    return text.compare(0, std::char_traits<wchar_t>::length(start), start) == 0;
}

// Decimal digits only, no sign, no blanks, at most kLargestCommand.
std::optional<uint32_t> ParseCommand(const std::wstring& text)
{
    // Five digits are the most 65535 needs, and the cap keeps value far from overflow; 99999
    // passes the loop but fails the range check below.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    uint32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - L'0');
    }
    if (value > kLargestCommand)
        return std::nullopt;
    return value;
}

} // namespace

std::wstring FormatToolbarState(const ToolbarState& state)
{
    // Example: shown true and buttons {32845, 0} give "v1;shown=1;buttons=32845,0"; no buttons
    // leave "buttons=" empty, which parsing reads back as an empty list.
    std::wstring text = kVersionField;
    text += L';';
    text += kShownField;
    text += state.shown ? L'1' : L'0';
    text += L';';
    text += kButtonsField;
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        if (i)
            text += L',';
        text += std::to_wstring(state.buttons[i]);
    }
    return text;
}

std::optional<ToolbarState> ParseToolbarState(const std::wstring& text, const PlaceableCommand& placeable,
                                              std::wstring& why)
{
    const std::vector<std::wstring> fields = Split(text, L';');
    if (fields.empty() || fields[0] != kVersionField) {
        why = L"not a state this version keeps";
        return std::nullopt;
    }
    // Exactly three fields: a trailing ';' or any extra field makes a fourth and refuses the
    // value.
    if (fields.size() != 3 || !StartsWith(fields[1], kShownField) || !StartsWith(fields[2], kButtonsField)) {
        why = L"its fields are not those kept";
        return std::nullopt;
    }
    ToolbarState state;
    const std::wstring shown = fields[1].substr(std::char_traits<wchar_t>::length(kShownField));
    if (shown != L"0" && shown != L"1") {
        why = L"the shown flag is neither 0 nor 1";
        return std::nullopt;
    }
    state.shown = shown == L"1";
    const std::wstring buttons = fields[2].substr(std::char_traits<wchar_t>::length(kButtonsField));
    // An empty list is a valid state with no buttons and only the shown flag.
    if (buttons.empty())
        return state;
    const std::vector<std::wstring> ids = Split(buttons, L',');
    // The count is checked before any id is parsed, so an overlong list is refused as a whole.
    if (ids.size() > kMostToolbarButtons) {
        why = L"more buttons than a toolbar holds";
        return std::nullopt;
    }
    for (const std::wstring& id : ids) {
        const std::optional<uint32_t> command = ParseCommand(id);
        if (!command) {
            why = L"\"" + id + L"\" is not a command";
            return std::nullopt;
        }
        // Separators skip both checks, so any number of them may appear; every other command must
        // be placeable and may appear once, found by a linear search of the buttons taken so far.
        if (*command != kToolbarSeparator) {
            if (!placeable(*command)) {
                why = L"command " + id + L" cannot stand on a toolbar";
                return std::nullopt;
            }
            if (std::find(state.buttons.begin(), state.buttons.end(), *command) != state.buttons.end()) {
                why = L"command " + id + L" stands twice";
                return std::nullopt;
            }
        }
        state.buttons.push_back(*command);
    }
    return state;
}

KeptToolbar LoadToolbarState(unsigned resource, const PlaceableCommand& placeable, ToolbarState& state,
                             std::wstring& why)
{
    // Missing covers both an absent section and an absent value. Only a value that exists but
    // cannot be read or parsed is Unreadable, with why set. state is written only on Read.
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    if (!key.Open(SectionKey()) || !key.ValueExists(ValueName(resource)))
        return KeptToolbar::Missing;
    std::wstring text;
    if (!key.Read(ValueName(resource), text)) {
        why = L"the value is not a text";
        return KeptToolbar::Unreadable;
    }
    std::optional<ToolbarState> read = ParseToolbarState(text, placeable, why);
    if (!read)
        return KeptToolbar::Unreadable;
    state = *read;
    return KeptToolbar::Read;
}

bool SaveToolbarState(unsigned resource, const ToolbarState& state)
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    // The section is created before writing, so the first save makes it; false when either step
    // fails.
    return key.CreateKey(SectionKey()) && key.Write(ValueName(resource), FormatToolbarState(state));
}
