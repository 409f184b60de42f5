#pragma once
// The windows of the resource library the help book has no page of their
// own for, by their layout's id: F1 in them opens the welcome page.

#include <cstdint>
#include <map>

namespace uitest {

inline const std::map<uint32_t, const char*>& WindowsWithoutHelpPage()
{
    static const std::map<uint32_t, const char*> windows = {
        {100, "the about box, whose F1 shows the welcome page: what the program is"},
        {244, "the wait notice, with nothing to act on"},
        {394, "the preferences page, in no sheet the program shows"},
        {650, "the plug-in mapping page, which no operation opens"},
        {653, "the plug-in information box, which no operation opens"},
        {654, "a part of the desktop's file box"},
        {656, "a part of the desktop's file box"},
    };
    return windows;
}

} // namespace uitest
