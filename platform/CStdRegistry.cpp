/*
 * Adds byte-string and wide-string overloads to RegistryKey. Bytes are written as binary values
 * and read back whatever their stored type. Text passes straight through to the base class.
 * Sub-key names are appended to a StringList as UTF-8, or to a list or vector as wide strings.
 */
#include "platform/CStdRegistry.h"

#include "base/StringList.h"
#include "base/Utf8.h"

bool CStdRegistry::Write(const std::wstring& name, const std::string& bytes)
{
    return WriteBinary(name, bytes.data(), bytes.size());
}

bool CStdRegistry::Write(const std::wstring& name, const std::wstring& text)
{
    return platform::RegistryKey::Write(name, text);
}

bool CStdRegistry::Read(const std::wstring& name, std::string& bytes)
{
    uint32_t type = platform::REG_NONE;
    std::string data;
    // The query fills a local buffer, so a failed query leaves the caller's bytes untouched; swap
    // then hands the buffer over without a copy.
    if (!QueryValue(name, type, data))
        return false;
    SetLastInfo(platform::ERROR_SUCCESS, type, static_cast<uint32_t>(data.size()));
    bytes.swap(data);
    return true;
}

bool CStdRegistry::Read(const std::wstring& name, std::wstring& text)
{
    return platform::RegistryKey::Read(name, text);
}

bool CStdRegistry::ReadSubKeys(StringList& names)
{
    std::vector<std::wstring> found;
    // An empty result counts as a failure, so the caller's container only grows when at least one
    // name was found, and each name is converted to UTF-8 before it is added.
    if (!platform::RegistryKey::ReadSubKeys(found) || found.empty())
        return false;
    for (const std::wstring& n : found)
        names.Add(WideToUtf8Text(n));
    return true;
}

bool CStdRegistry::ReadSubKeys(std::list<std::wstring>& names)
{
    std::vector<std::wstring> found;
    if (!platform::RegistryKey::ReadSubKeys(found) || found.empty())
        return false;
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

bool CStdRegistry::ReadSubKeys(std::vector<std::wstring>& names)
{
    std::vector<std::wstring> found;
    if (!platform::RegistryKey::ReadSubKeys(found) || found.empty())
        return false;
    names.insert(names.end(), found.begin(), found.end());
    return true;
}
