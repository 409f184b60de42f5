#pragma once
// The letters a person presses for the items of a context menu (the one
// after '&'): two items with one letter leave the second out of reach.

#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "platform/PopupMenu.h"

namespace testsupport {

// "x: First, Second" for every letter more than one item of the menu takes.
inline std::vector<std::wstring> SharedMenuLetters(const platform::PopupMenu& menu)
{
    std::map<wchar_t, std::vector<std::wstring>> items;
    for (const platform::MenuItem& item : menu.Items()) {
        const std::wstring& text = item.text;
        for (size_t at = text.find(L'&'); at != std::wstring::npos && at + 1 < text.size();
             at = text.find(L'&', at + 2)) {
            if (text[at + 1] == L'&')
                continue;
            items[static_cast<wchar_t>(std::towlower(text[at + 1]))].push_back(text);
            break;
        }
    }
    std::vector<std::wstring> shared;
    for (const auto& [letter, texts] : items) {
        if (texts.size() < 2)
            continue;
        std::wstring line(1, letter);
        line += L":";
        for (const std::wstring& text : texts)
            line += L" " + text;
        shared.push_back(line);
    }
    return shared;
}

} // namespace testsupport
