/*
 * Stores an entry template attribute as its own settings key below the template's key and reads it
 * back. It remembers the key path so the attribute can later delete that key. Save replaces the
 * key whole, Load reads the flag and then the numbered values, and DeleteFromRegistry does nothing
 * until Save or Load has set a path.
 */
#include "model/templates/CEntryTemplateAttribute.h"

#include <string_view>

#include "base/Utf8.h"
#include "model/templates/TemplateKeys.h"
#include "platform/CStdRegistry.h"

using platform::RegRoot;

namespace {

std::wstring ValueName(size_t index)
{
    return L"val" + std::to_wstring(index);
}

} // namespace

CEntryTemplateAttribute::CEntryTemplateAttribute(const std::string& name, bool must) : m_must(must)
{
    SetName(name);
}

bool CEntryTemplateAttribute::Save(const std::wstring& templateKeyPath)
{
    const std::wstring path = JoinKeyPath(templateKeyPath, EncodeTemplateKeyName(Utf8ToWideString(GetName())));
    CStdRegistry key(RegRoot::CurrentUser, false);
    // Values of an earlier save beyond today's count would come back at load.
    key.DeleteKey(path);
    if (!key.CreateKey(path))
        return false;
    // The path is set only after the key exists, so a failed create leaves the earlier path for
    // DeleteFromRegistry.
    m_keyPath = path;
    bool ok = key.Write(L"Must", static_cast<uint32_t>(m_must ? 1 : 0));
    size_t index = 0;
    for (std::string_view value : GetValues())
        ok = key.Write(ValueName(index++), std::string(value)) && ok;
    return ok;
}

bool CEntryTemplateAttribute::Load(const std::wstring& keyPath)
{
    // The path is kept even when opening fails, so DeleteFromRegistry still targets this key.
    m_keyPath = keyPath;
    CStdRegistry key(RegRoot::CurrentUser, true);
    if (!key.Open(keyPath))
        return false;
    uint32_t must = 0;
    if (!key.Read(L"Must", must))
        return false;
    m_must = must != 0;
    // With val0, val1 and val3 stored, only two values are read because val2 is missing. An empty
    // val1 is skipped, but val2 is still looked for.
    for (size_t index = 0;; ++index) {
        std::string value;
        if (!key.Read(ValueName(index), value))
            break;
        if (!value.empty())
            AddValue(value);
    }
    return true;
}

void CEntryTemplateAttribute::DeleteFromRegistry()
{
    if (m_keyPath.empty())
        return;
    CStdRegistry key(RegRoot::CurrentUser, false);
    key.DeleteKey(m_keyPath);
}
