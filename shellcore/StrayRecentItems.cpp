/*
 * Moves the stray recent-items keys. Each of the three lists is merged into its own key, and the
 * stray root is deleted only when all three merges succeeded.
 */
#include "shellcore/StrayRecentItems.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegistryKey.h"
#include "shellcore/CRecentItemsList.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

const wchar_t* const kStrayRoot = L"RecentItems";

struct RecentList {
    const wchar_t* name;
    std::wstring (*key)();
};
const RecentList kLists[] = {{L"Filters", RecentFiltersKey}, {L"Hosts", RecentHostsKey}, {L"DNs", RecentDNsKey}};

// False when a text could not be written.
bool MoveTexts(const std::wstring& from, const std::wstring& to)
{
    RegistryKey stray(RegRoot::CurrentUser, true);
    // A list that is not there has nothing to move and counts as done.
    if (!stray.Open(from))
        return true;
    std::vector<std::wstring> names;
    stray.ReadValueNames(names);
    RegistryKey kept(RegRoot::CurrentUser, false);
    if (!names.empty() && !kept.CreateKey(to))
        return false;
    for (const std::wstring& name : names) {
        uint32_t stamp = 0;
        // Each value holds a time stamp. An unreadable value is skipped, and a kept stamp at least
        // as new as the stray one stays.
        if (!stray.Read(name, stamp))
            continue;
        uint32_t keptStamp = 0;
        if (kept.Read(name, keptStamp) && keptStamp >= stamp)
            continue;
        if (!kept.Write(name, stamp))
            return false;
    }
    return true;
}

} // namespace

void MoveStrayRecentItems()
{
    RegistryKey root(RegRoot::CurrentUser, false);
    if (!root.KeyExists(kStrayRoot))
        return;
    for (const RecentList& list : kLists) {
        if (!MoveTexts(std::wstring(kStrayRoot) + L"\\" + list.name + L"\\", list.key()))
            return;
    }
    root.DeleteKey(kStrayRoot);
}
