/*
 * Tests text helpers: SplitString cutting at a separator, integer to text and back with clamping,
 * file-name sanitising, and wide-to-UTF-8 list conversion.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TextFunctions.h"

namespace {

std::vector<std::string> Pieces(const char* text, char separator)
{
    StringList list;
    // The stale item checks that SplitString clears the list before filling it.
    list.Add("left over");
    SplitString(text, list, separator);
    return std::vector<std::string>(list.begin(), list.end());
}

TEST(TextFunctions, SplitStringKeepsEmptyPiecesButNeedsASeparator)
{
    EXPECT_EQ(Pieces("a-b", '-'), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Pieces("a-", '-'), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(Pieces("-a--b", '-'), (std::vector<std::string>{"", "a", "", "b"}));
    // Text with no separator, null text and empty text all give no pieces at all, not one whole
    // piece.
    EXPECT_TRUE(Pieces("ab", '-').empty());
    EXPECT_TRUE(Pieces(nullptr, '-').empty());
    EXPECT_TRUE(Pieces("", '-').empty());
}

TEST(TextFunctions, NumbersAndSafeNames)
{
    EXPECT_EQ(IntToString(-42), L"-42");
    struct Case {
        const wchar_t* text;
        int value;
    } cases[] = {{L"17", 17},
                 {L"  -8x", -8},
                 {L"+3", 3},
                 {L"x12", 0},
                 {L"", 0},
                 {L"99999999999", 2147483647},
                 {L"-99999999999", -2147483647 - 1}};
    // Leading blanks are skipped and parsing stops at the first non-digit. Text that does not
    // start with a number gives 0, and values past the int range clamp to its ends.
    for (const Case& c : cases)
        EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
    EXPECT_EQ(MakeSafeFileName(L"cn=a.b\\c/d:e*f?g\"h<i>j|k"), L"cn=a_b_c_d_e_f_g_h_i_j_k");

    StringList utf8;
    ToUtf8StringList({L"M\u00FCller", L"x"}, utf8);
    EXPECT_EQ(utf8.GetCount(), 2u);
    EXPECT_EQ(*utf8.begin(), "M\xC3\xBCller");
}

} // namespace
