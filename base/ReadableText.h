#pragma once
// What a window shows of a text that came from outside (a DN, a value, a
// schema description): cut to a length a person can read, since a text of
// a megabyte is measured and drawn again at every paint, and with each
// character that turns the writing direction around written out as
// "<U+202E>", as text editors show them, so that a name cannot show reversed
// or reordered. Only what is shown: what is stored or sent stays as it was.

#include <cstddef>
#include <string>
#include <string_view>

// The characters shown of a text at most; a longer one ends with an ellipsis.
constexpr size_t kReadableCharacters = 1024;

// The directional embeddings, overrides, isolates and marks.
bool IsDirectionControl(char32_t c);

// The text as shown: its first kReadableCharacters characters, an ellipsis
// when more followed (cut, when given, tells whether they did), and each
// direction control written out.
std::wstring ReadableText(std::wstring_view text, bool* cut = nullptr);
// The same of UTF-8 text, decoded only as far as it is shown.
std::wstring ReadableUtf8Text(std::string_view text, bool* cut = nullptr);

// The head of a text that ReadableText shows as it shows the whole: its
// first kReadableCharacters + 1 characters, or all of a shorter text. What
// a window asks for at every paint, where a name may be a megabyte long.
std::wstring ReadableHead(std::wstring_view text);
// The same of UTF-8 text, decoded only as far as the head goes.
std::wstring ReadableUtf8Head(std::string_view text);
