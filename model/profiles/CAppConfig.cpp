/*
 * Keeps the options record in the current user's settings as one binary value. The record is
 * written in a fixed order: the twelve fields of m_stored, then the proxy host and the proxy port.
 * Load falls back to the defaults whenever the value cannot be read whole, and Save rewrites it
 * completely.
 */
#include "model/profiles/CAppConfig.h"

#include <vector>

#include "model/values/WideArchiveString.h"
#include "platform/RegistryKey.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

const wchar_t* const kSettingsKey = L"Software\\Vellumar\\Arbolite\\Settings\\";
const wchar_t* const kOptionsValue = L"AppOptions";

} // namespace

void CAppConfig::SetDefaults()
{
    // Same values and order as the header's initialisers; for example index 3 is 14 and index 8 is
    // 30.
    const int32_t defaults[12] = {1, 1, 1, 14, 0, 1, 0, 1, 30, 0, 1, 0};
    for (int i = 0; i < 12; ++i)
        *m_stored[i] = defaults[i];
    m_strProxyHost.clear();
    m_nProxyPort = 0;
}

void CAppConfig::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        Restore(ar);
}

void CAppConfig::Store(CArchive& ar) const
{
    // Restore must walk the same order; changing either one alone shifts every later field.
    for (const auto* field : m_stored)
        ar.WriteInt32(*field);
    WriteWideArchiveString(ar, m_strProxyHost);
    ar.WriteInt32(m_nProxyPort);
}

void CAppConfig::Restore(CArchive& ar)
{
    for (auto* field : m_stored)
        *field = ar.ReadInt32();
    ReadWideArchiveString(ar, m_strProxyHost);
    m_nProxyPort = ar.ReadInt32();
}

std::string CAppConfig::ToBytes() const
{
    CArchive ar;
    Store(ar);
    return ar.GetBuffer();
}

bool CAppConfig::Load()
{
    RegistryKey key(RegRoot::CurrentUser, true);
    std::vector<uint8_t> bytes;
    // A value that is not REG_BINARY counts as missing.
    if (key.Open(kSettingsKey) && key.Read(kOptionsValue, bytes) && key.GetLastType() == platform::REG_BINARY) {
        try {
            CArchive ar(std::string(bytes.begin(), bytes.end()));
            Serialize(ar);
            return true;
        } catch (const CArchiveException&) {
        }
    }
    // A damaged record may be half read, so every field is reset rather than left mixed.
    SetDefaults();
    return false;
}

bool CAppConfig::Save() const
{
    const std::string bytes = ToBytes();
    RegistryKey key(RegRoot::CurrentUser, false);
    return key.CreateKey(kSettingsKey) && key.WriteBinary(kOptionsValue, bytes.data(), bytes.size());
}

CAppConfig& GetAppConfig()
{
    // Built on first call; C++ makes that initialisation happen once even across threads.
    static CAppConfig config;
    return config;
}
