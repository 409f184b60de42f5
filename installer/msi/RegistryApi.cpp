// The registry functions over the machine's hives.

#include <cstring>
#include <mutex>

#include "installer/msi/Handles.h"
#include "installer/msi/Machine.h"

using namespace msi;

namespace {

RegistryStore& Store()
{
    return Machine::Get().Registry();
}

} // namespace

extern "C" {

LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD, REGSAM samDesired, HKEY* phkResult)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // Rejects a bad parent handle before the path is resolved, so it gives ERROR_INVALID_HANDLE
    // and not ERROR_FILE_NOT_FOUND.
    if (!Store().OpenKey(hKey))
        return ERROR_INVALID_HANDLE;
    // A null subkey resolves as an empty path; the last argument false means no keys are created.
    RegistryStore::Key* key = Store().Resolve(hKey, lpSubKey ? lpSubKey : "", false);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    *phkResult = Store().Open(key, samDesired);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD, char*, DWORD, REGSAM samDesired, void*, HKEY* phkResult,
                     DWORD* lpdwDisposition)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    if (!phkResult || !lpSubKey)
        return ERROR_INVALID_PARAMETER;
    REGSAM access = 0;
    if (!Store().OpenKey(hKey, &access))
        return ERROR_INVALID_HANDLE;
    bool created = false;
    // The first Resolve only checks whether the key exists. KEY_CREATE_SUB_KEY on the parent is
    // required only when a key would have to be made, so an existing key opens without it.
    if (!Store().Resolve(hKey, lpSubKey, false) && !(access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    // With creation on, created reports whether the key was new, and that gives the disposition.
    RegistryStore::Key* key = Store().Resolve(hKey, lpSubKey, true, &created);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    *phkResult = Store().Open(key, samDesired);
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD*, DWORD* lpType, unsigned char* lpData, DWORD* lpcbData)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    REGSAM access = 0;
    RegistryStore::Key* key = Store().OpenKey(hKey, &access);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    // Fold turns the name into the map's key; a null name means the default value.
    auto it = key->values.find(RegistryStore::Fold(lpValueName ? lpValueName : ""));
    if (it == key->values.end())
        return ERROR_FILE_NOT_FOUND;
    const auto& data = it->second.data;
    // The type is reported before any size check, so it is set even when the call ends with
    // ERROR_MORE_DATA.
    if (lpType)
        *lpType = it->second.type;
    if (!lpcbData)
        return ERROR_SUCCESS;
    DWORD room = *lpcbData;
    *lpcbData = static_cast<DWORD>(data.size());
    if (!lpData)
        return ERROR_SUCCESS;
    if (room < data.size())
        return ERROR_MORE_DATA;
    if (!data.empty())
        std::memcpy(lpData, data.data(), data.size());
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const unsigned char* lpData, DWORD cbData)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    REGSAM access = 0;
    RegistryStore::Key* key = Store().OpenKey(hKey, &access);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    std::string name = lpValueName ? lpValueName : "";
    // A null lpData with cbData 0 stores an empty value.
    std::vector<unsigned char> data(lpData, lpData + cbData);
    // The key is the folded name, while the value keeps the name as it was given.
    key->values[RegistryStore::Fold(name)] = RegistryStore::Value{name, dwType, std::move(data)};
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY hKey, const char* lpValueName)
{
    std::lock_guard<std::recursive_mutex> lock(LayerMutex());
    REGSAM access = 0;
    RegistryStore::Key* key = Store().OpenKey(hKey, &access);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return key->values.erase(RegistryStore::Fold(lpValueName ? lpValueName : "")) ? ERROR_SUCCESS
                                                                                  : ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY hKey)
{
    return Store().Close(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // extern "C"
