/*
 * Turns string-table ids into wide text, optionally filling "%s" placeholders in order with the
 * given arguments.
 */
#include "platform/ResourceText.h"

#include "base/Utf8.h"
#include "platform/StringResource.h"

std::wstring LoadResourceText(unsigned id)
{
    std::wstring text;
    // The result of the call is ignored; whatever it leaves in text is returned.
    LoadStringResource(id, text);
    return text;
}

std::wstring FormatResourceText(unsigned id, std::initializer_list<std::wstring> arguments)
{
    const std::wstring format = LoadResourceText(id);
    std::wstring text;
    size_t from = 0;
    for (const std::wstring& argument : arguments) {
        // Example: "Copy %s to %s" with {L"a", L"b"} gives "Copy a to b". Once no "%s" is left,
        // any remaining arguments are ignored.
        size_t at = format.find(L"%s", from);
        if (at == std::wstring::npos)
            break;
        text.append(format, from, at - from);
        text += argument;
        from = at + 2;
    }
    // Appends whatever follows the last placeholder that was replaced.
    text.append(format, from, std::wstring::npos);
    return text;
}
