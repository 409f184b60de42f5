/*
 * Lists, writes and deletes the plug-in registrations kept under kPluginsKey for the current user,
 * one sub-key per ProgID. Reading keeps the sub-keys that have a friendly name and sorts them by
 * ProgID. Writing and deleting refuse a malformed ProgID before touching the store.
 */
#include "model/plugins/PluginRegistry.h"

#include <algorithm>

#include "platform/RegistryKey.h"

using platform::RegistryKey;
using platform::RegRoot;

std::vector<PluginRegistration> ReadPluginRegistrations()
{
    std::vector<PluginRegistration> found;
    RegistryKey plugins(RegRoot::CurrentUser, true);
    std::vector<std::wstring> progIds;
    // A missing plug-ins key or an unreadable sub-key list gives an empty list.
    if (!plugins.Open(kPluginsKey) || !plugins.ReadSubKeys(progIds))
        return found;
    for (const std::wstring& progId : progIds) {
        RegistryKey key(RegRoot::CurrentUser, true);
        PluginRegistration registration{progId, {}, {}};
        // Sub-keys that cannot be opened or lack "FriendlyName" are skipped; "Path" may be missing
        // and then stays empty.
        if (!key.Open(kPluginsKey + progId) || !key.Read(L"FriendlyName", registration.friendlyName))
            continue;
        key.Read(L"Path", registration.path);
        found.push_back(std::move(registration));
    }
    // The comparison is by code unit, so it is case-sensitive: "Zeta" sorts before "alpha".
    std::stable_sort(found.begin(), found.end(),
                     [](const PluginRegistration& a, const PluginRegistration& b) { return a.progId < b.progId; });
    return found;
}

bool RegisterPlugin(const PluginRegistration& registration)
{
    // A backslash would make the ProgID reach a deeper key, so it is refused.
    if (registration.progId.empty() || registration.progId.find(L'\\') != std::wstring::npos)
        return false;
    RegistryKey key(RegRoot::CurrentUser, false);
    return key.CreateKey(kPluginsKey + registration.progId) && key.Write(L"FriendlyName", registration.friendlyName) &&
           key.Write(L"Path", registration.path);
}

bool UnregisterPlugin(const std::wstring& progId)
{
    if (progId.empty() || progId.find(L'\\') != std::wstring::npos)
        return false;
    RegistryKey key(RegRoot::CurrentUser, false);
    // Checking first makes a missing registration report false.
    return key.KeyExists(kPluginsKey + progId) && key.DeleteKey(kPluginsKey + progId);
}
