/*
 * Holds an ordered list of owned entry templates under one settings key, plus the one group of
 * common templates the program shares. Load rebuilds the list from the key's sub-keys. AddTemplate
 * renames a newcomer whose name is taken and can save it at the next position. SaveAll rewrites
 * the whole key in list order, and RemoveTemplate hands a template back to the caller. Template
 * names are compared without regard to case.
 */
#include "model/templates/CEntryTemplateGroup.h"

#include <utility>

#include "base/NoCase.h"
#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "model/profiles/ProfileKeys.h"
#include "platform/ResourceText.h"
#include "model/templates/TemplateKeys.h"
#include "platform/CStdRegistry.h"
#include "platform/ShellPorts.h"

using platform::RegRoot;

namespace {

// The position prefix of a template's key name.
constexpr size_t kPositionDigits = 5;

} // namespace

CEntryTemplateGroup::CEntryTemplateGroup(const std::wstring& name, const std::wstring& keyPath) : m_name(name)
{
    // An empty path gives an empty group, and no key is read.
    if (!keyPath.empty())
        Load(keyPath);
}

void CEntryTemplateGroup::Load(const std::wstring& keyPath)
{
    m_templates.clear();
    m_keyPath = keyPath;
    CStdRegistry key(RegRoot::CurrentUser, true);
    std::vector<std::wstring> names;
    if (!key.Open(keyPath) || !key.ReadSubKeys(names))
        return;
    for (const std::wstring& keyName : names) {
        // A key name no longer than the position prefix has no template name after it, so it is
        // skipped.
        if (keyName.size() <= kPositionDigits)
            continue;
        auto entryTemplate = std::make_unique<CEntryTemplate>();
        entryTemplate->SetName(DecodeTemplateKeyName(keyName.substr(kPositionDigits)));
        // A template whose Load fails is dropped, so the list can hold fewer templates than the
        // key has sub-keys.
        if (entryTemplate->Load(JoinKeyPath(keyPath, keyName)))
            m_templates.push_back(std::move(entryTemplate));
    }
}

std::wstring CEntryTemplateGroup::UniqueName(const std::wstring& name) const
{
    // Names are compared as UTF-8 text without regard to case, so "person" clashes with "Person".
    auto taken = [this](const std::wstring& candidate) {
        const std::string text = WideToUtf8Text(candidate);
        for (const std::unique_ptr<CEntryTemplate>& entryTemplate : m_templates)
            if (EqualNoCase(WideToUtf8Text(entryTemplate->GetName()), text))
                return true;
        return false;
    };
    if (!taken(name))
        return name;
    // With "Person" and "Person1" both taken, the result is "Person2".
    for (unsigned long number = 1;; ++number) {
        std::wstring candidate = name + std::to_wstring(number);
        if (!taken(candidate))
            return candidate;
    }
}

CEntryTemplate* CEntryTemplateGroup::AddTemplate(std::unique_ptr<CEntryTemplate> entryTemplate, bool tell, bool save)
{
    if (!entryTemplate)
        return nullptr;
    const std::wstring oldName = entryTemplate->GetName();
    const std::wstring newName = UniqueName(oldName);
    if (newName != oldName && tell)
        platform::ShowMessageBox(FormatResourceText(ids::kStrTemplateRenamed, {oldName, newName}), platform::kMbOk);
    entryTemplate->SetName(newName);
    // The position is the current count, which is the index the template gets after push_back:
    // with three templates it is saved at 3.
    if (save)
        entryTemplate->Save(m_keyPath, static_cast<int>(m_templates.size()));
    m_templates.push_back(std::move(entryTemplate));
    return m_templates.back().get();
}

void CEntryTemplateGroup::GetTemplateNames(StringList& names, bool marked) const
{
    const std::string marker = marked ? WideToUtf8Text(LoadResourceText(ids::kStrCommonMarker)) : std::string();
    // Appends to names without clearing them first; when marked, the common marker text follows
    // each name.
    for (const std::unique_ptr<CEntryTemplate>& entryTemplate : m_templates)
        names.Add(WideToUtf8Text(entryTemplate->GetName()) + marker);
}

bool CEntryTemplateGroup::SaveAll()
{
    CStdRegistry key(RegRoot::CurrentUser, false);
    // Deleting first means keys left by templates that were removed or renamed are not loaded
    // again.
    key.DeleteKey(m_keyPath);
    if (!key.CreateKey(m_keyPath))
        return false;
    bool ok = true;
    int position = 0;
    for (std::unique_ptr<CEntryTemplate>& entryTemplate : m_templates)
        ok = entryTemplate->Save(m_keyPath, position++) && ok;
    return ok;
}

std::unique_ptr<CEntryTemplate> CEntryTemplateGroup::RemoveTemplate(const CEntryTemplate* entryTemplate, bool deleteKey)
{
    for (auto it = m_templates.begin(); it != m_templates.end(); ++it) {
        if (it->get() != entryTemplate)
            continue;
        // Without deleteKey the settings keep the template, so it comes back at the next Load
        // unless SaveAll runs first.
        if (deleteKey)
            (*it)->DeleteFromRegistry();
        std::unique_ptr<CEntryTemplate> removed = std::move(*it);
        m_templates.erase(it);
        return removed;
    }
    return nullptr;
}

void CEntryTemplateGroup::SwapTemplates(size_t first, size_t second)
{
    // Positions count from 1, so SwapTemplates(1, 2) swaps the first two. A zero, an equal pair or
    // a position past the size does nothing.
    if (first == second || first < 1 || second < 1 || first > m_templates.size() || second > m_templates.size())
        return;
    std::swap(m_templates[first - 1], m_templates[second - 1]);
}

CEntryTemplateGroup& GetGlobalTemplates()
{
    // Built on the first call and shared for the life of the program; LoadGlobalTemplates fills
    // it.
    static CEntryTemplateGroup group;
    return group;
}

void LoadGlobalTemplates()
{
    CEntryTemplateGroup& group = GetGlobalTemplates();
    group.SetName(L"Common Templates");
    group.Load(std::wstring(kProfilesKey) + kCommonTemplatesKey);
}
