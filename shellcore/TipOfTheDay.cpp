/*
 * Shows tips from a tips file one at a time. The user's "Tip" section keeps the read position, the
 * file's change time and the start-up switch. The constructor restores the position, the
 * destructor stores where reading stopped, and NextTip reads on from there.
 */
#include "shellcore/TipOfTheDay.h"

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/RegistryKey.h"
#include "platform/ShellPorts.h"

const wchar_t* const kTipSectionKey = L"Software\\Vellumar\\Arbolite\\Tip";

namespace {

bool ReadProfileInt(const wchar_t* name, uint32_t& value)
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    return key.Open(kTipSectionKey) && key.Read(name, value);
}

bool ReadProfileText(const wchar_t* name, std::wstring& value)
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, true);
    return key.Open(kTipSectionKey) && key.Read(name, value);
}

template <class T>
void WriteProfile(const wchar_t* name, const T& value)
{
    platform::RegistryKey key(platform::RegRoot::CurrentUser, false);
    if (key.CreateKey(kTipSectionKey))
        key.Write(name, value);
}

} // namespace

bool CTipOfTheDay::ReadShowAtStartup()
{
    uint32_t startup = 0;
    // A stored 0, or no value at all, means tips are shown at start-up; StoreShowAtStartup writes
    // 0 for show and 1 for not.
    return !ReadProfileInt(L"StartUp", startup) || startup == 0;
}

CTipOfTheDay::CTipOfTheDay(const std::string& tipsPath)
{
    m_startup = ReadShowAtStartup();
    uint32_t position = 0;
    if (!ReadProfileInt(L"FilePos", position))
        position = 0;
    // Without the file, the tip is the missing-file text and no position is kept later, since the
    // destructor saves only for an open file.
    if (!m_file.Open(tipsPath)) {
        m_tip = LoadResourceText(ids::kStrTipsFileMissing);
        return;
    }
    // A replaced file starts again from its first tip.
    std::wstring stamp = Utf8ToWideString(m_file.GetChangeTimeText());
    std::wstring stored;
    if (!ReadProfileText(L"TimeStamp", stored) || stored != stamp) {
        position = 0;
        WriteProfile(L"TimeStamp", stamp);
    }
    // A failed seek shows a message and reads no tip.
    if (!m_file.Seek(static_cast<long>(position))) {
        platform::ShowMessageBox(LoadResourceText(ids::kStrTipsSeekFailed), platform::kMbOk);
        return;
    }
    Read();
}

CTipOfTheDay::~CTipOfTheDay()
{
    if (m_file.IsOpen()) {
        long position = m_file.Tell();
        if (position >= 0)
            WriteProfile(L"FilePos", static_cast<uint32_t>(position));
    }
}

void CTipOfTheDay::NextTip()
{
    if (m_file.IsOpen())
        Read();
}

void CTipOfTheDay::Read()
{
    std::string tip;
    switch (m_file.ReadNextTip(tip)) {
    case CTipsFile::Result::Tip: m_tip = Utf8ToWideString(tip); break;
    case CTipsFile::Result::SeekFailed:
        // On a failed seek the previous tip stays; only NoTip clears it.
        platform::ShowMessageBox(LoadResourceText(ids::kStrTipsSeekFailed), platform::kMbOk);
        break;
    case CTipsFile::Result::NoTip: m_tip.clear(); break;
    }
}

void CTipOfTheDay::StoreStartupSwitch()
{
    StoreShowAtStartup(m_startup);
}

void CTipOfTheDay::StoreShowAtStartup(bool show)
{
    WriteProfile(L"StartUp", static_cast<uint32_t>(show ? 0 : 1));
}
