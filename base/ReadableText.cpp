/*
 * Turns text from outside into what a window shows, and gives a head of such a text that is enough
 * to show it. Both the wide and the UTF-8 forms go through AppendShown, which writes each
 * direction control as a code and every other character as it is.
 */
#include "base/ReadableText.h"

#include <algorithm>
#include <cstdio>

#include "base/Utf8.h"

namespace {

void AppendShown(std::wstring& out, char32_t c)
{
    if (!IsDirectionControl(c)) {
        out += static_cast<wchar_t>(c);
        return;
    }
    wchar_t code[16];
    std::swprintf(code, sizeof(code) / sizeof(code[0]), L"<U+%04X>", static_cast<unsigned>(c));
    out += code;
}

const wchar_t kEllipsis = L'\u2026';

} // namespace

bool IsDirectionControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::wstring ReadableText(std::wstring_view text, bool* cut)
{
    const size_t shown = std::min(text.size(), kReadableCharacters);
    std::wstring out;
    // The extra unit is room for the ellipsis; a written-out control can still make the string
    // grow past this.
    out.reserve(shown + 1);
    for (size_t i = 0; i < shown; ++i)
        AppendShown(out, static_cast<char32_t>(text[i]));
    if (shown < text.size())
        out += kEllipsis;
    if (cut)
        *cut = shown < text.size();
    return out;
}

std::wstring ReadableUtf8Text(std::string_view text, bool* cut)
{
    std::wstring out;
    size_t at = 0;
    size_t characters = 0;
    // Counts decoded characters, not bytes. Whether more follows is told by the bytes left, so a
    // text of exactly kReadableCharacters characters gets no ellipsis.
    while (at < text.size() && characters < kReadableCharacters) {
        char32_t c;
        at += DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, c);
        AppendShown(out, c);
        ++characters;
    }
    if (at < text.size())
        out += kEllipsis;
    if (cut)
        *cut = at < text.size();
    return out;
}

std::wstring ReadableHead(std::wstring_view text)
{
    // Keeping one character past the limit keeps the ellipsis. A 2000-character name gives a
    // 1025-character head, which ReadableText shows as 1024 characters and an ellipsis.
    return std::wstring(text.substr(0, kReadableCharacters + 1));
}

std::wstring ReadableUtf8Head(std::string_view text)
{
    std::wstring out;
    size_t at = 0;
    // Stops once 1025 characters have been decoded, the same head that ReadableHead gives.
    while (at < text.size() && out.size() <= kReadableCharacters) {
        char32_t c;
        at += DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, c);
        out += static_cast<wchar_t>(c);
    }
    return out;
}
