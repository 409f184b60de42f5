/*
 * Swaps each backslash in a template name for a fixed private-use character and back again, so a
 * whole name can sit as one key below its parent, and joins key paths with a single backslash
 * between the parts.
 */
#include "model/templates/TemplateKeys.h"

namespace {

constexpr wchar_t kStoredBackslash = L'\xF05C';

} // namespace

std::wstring EncodeTemplateKeyName(const std::wstring& name)
{
    std::wstring keyName(name);
    for (wchar_t& c : keyName)
        if (c == L'\\')
            c = kStoredBackslash;
    return keyName;
}

std::wstring DecodeTemplateKeyName(const std::wstring& keyName)
{
    std::wstring name(keyName);
    for (wchar_t& c : name)
        if (c == kStoredBackslash)
            c = L'\\';
    return name;
}

std::wstring JoinKeyPath(const std::wstring& parent, const std::wstring& child)
{
    // An empty parent gives the child alone, and a parent already ending in a backslash gets none
    // added, so "a\" and "b" give "a\b" just as "a" and "b" do.
    if (parent.empty())
        return child;
    if (parent.back() == L'\\')
        return parent + child;
    return parent + L'\\' + child;
}
