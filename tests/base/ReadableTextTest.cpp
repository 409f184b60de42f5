// What a window shows of a text from outside: cut to a readable length, and
// the characters that turn the writing direction around written out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ReadableText.h"
#include "base/Utf8.h"

namespace {

struct ReadableCase {
    const char* what;
    std::wstring text;
    std::wstring shown;
    bool cut;
};

std::vector<ReadableCase> Cases()
{
    const std::wstring longest(kReadableCharacters, L'a');
    return {
        {"empty", L"", L"", false},
        {"plain", L"cn=Alice,o=lab", L"cn=Alice,o=lab", false},
        {"just short enough", longest, longest, false},
        {"one more", longest + L"b", longest + L"\u2026", true},
        {"a megabyte", std::wstring(1u << 20, L'x'), std::wstring(kReadableCharacters, L'x') + L"\u2026", true},
        {"right-to-left override", L"cn=photo\u202Egnp.exe", L"cn=photo<U+202E>gnp.exe", false},
        {"every direction control", L"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069",
         L"<U+061C><U+200E><U+200F><U+202A><U+202B><U+202C><U+202D><U+202E><U+2066><U+2067><U+2068><U+2069>", false},
        {"right-to-left letters stay", L"cn=\u05E9\u05DC\u05D5\u05DD", L"cn=\u05E9\u05DC\u05D5\u05DD", false},
        {"neighbours of the controls stay", L"\u2029\u202F\u2065\u206A", L"\u2029\u202F\u2065\u206A", false},
        {"a control after the cut is not shown", longest + L"\u202E", longest + L"\u2026", true},
        {"a control just before the cut", longest.substr(1) + L"\u202Ebc", longest.substr(1) + L"<U+202E>\u2026", true},
    };
}

TEST(ReadableTextTest, CutsLongTextsAndWritesOutDirectionControls)
{
    for (const ReadableCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        bool cut = !c.cut;
        EXPECT_EQ(ReadableText(c.text, &cut), c.shown);
        EXPECT_EQ(cut, c.cut);
        // The same from UTF-8.
        cut = !c.cut;
        EXPECT_EQ(ReadableUtf8Text(WideToUtf8Text(c.text), &cut), c.shown);
        EXPECT_EQ(cut, c.cut);
    }
}

// The head a window asks for is shown as the whole text is, and is short
// whatever the text's length.
TEST(ReadableTextTest, TheHeadOfATextIsShownAsTheWholeText)
{
    for (const ReadableCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::wstring head = ReadableHead(c.text);
        bool cut = !c.cut;
        EXPECT_EQ(ReadableText(head, &cut), c.shown);
        EXPECT_EQ(cut, c.cut);
        EXPECT_LE(head.size(), kReadableCharacters + 1);
        EXPECT_EQ(ReadableUtf8Head(WideToUtf8Text(c.text)), head);
    }
    // Two-byte letters and broken bytes: the UTF-8 head counts characters
    // and decodes as the whole text's conversion does.
    std::string text = "a\xFF";
    for (size_t i = 0; i < kReadableCharacters + 5; ++i)
        text += "\xC3\xBC"; // ü
    EXPECT_EQ(ReadableUtf8Head(text), Utf8ToWideString(text).substr(0, kReadableCharacters + 1));
}

TEST(ReadableTextTest, CutsUtf8AtACharacterNotAByte)
{
    // Two-byte letters: the cut counts characters.
    std::string text;
    for (size_t i = 0; i < kReadableCharacters + 5; ++i)
        text += "\xC3\xBC"; // ü
    const std::wstring shown = ReadableUtf8Text(text);
    EXPECT_EQ(shown, std::wstring(kReadableCharacters, L'\u00FC') + L"\u2026");
    // Broken bytes are shown as the replacement character, never dropped.
    EXPECT_EQ(ReadableUtf8Text("a\xFF"
                               "b"),
              L"a\uFFFDb");
}

} // namespace
