/*
 * Pins the flags of GetCharClass and GetCodePointClass. The checks are sample UTF-16 units and
 * code points with their exact flag sets, the ASCII range against the C library's classes in the
 * "C" locale, and the rules between flags over each of the 65536 units. For the samples,
 * IsPrintableChar and IsSpaceChar must also agree with the printable and space flags.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>

#include "base/CharClasses.h"

namespace {

TEST(CharClasses, SampleUnits)
{
    // Each case gives the whole flag set, so any bit not listed must be clear. Example: tab
    // expects control, space and blank and nothing else. The surrogates 0xD800 and 0xDFFF, and
    // 0xFFFE and 0xFFFF, expect no flags at all.
    struct Case {
        char16_t unit;
        uint8_t flags;
    } cases[] = {
        {u'\0', kCharControl},
        {u'\t', kCharControl | kCharSpace | kCharBlank},
        {u'\n', kCharControl | kCharSpace},
        {u'\r', kCharControl | kCharSpace},
        {u' ', kCharPrintable | kCharSpace | kCharBlank},
        {u'!', kCharPrintable},
        {u'7', kCharPrintable | kCharLetterOrDigit},
        {u'Q', kCharPrintable | kCharUpper | kCharLetter | kCharLetterOrDigit},
        {u'q', kCharPrintable | kCharLower | kCharLetter | kCharLetterOrDigit},
        {0x007F, kCharControl},
        {0x0085, kCharControl | kCharSpace}, // next line
        {0x009F, kCharControl},
        {0x00A0, kCharPrintable | kCharSpace}, // no-break space is not a blank
        {0x00C4, kCharPrintable | kCharUpper | kCharLetter | kCharLetterOrDigit},
        {0x00E4, kCharPrintable | kCharLower | kCharLetter | kCharLetterOrDigit},
        {0x00AD, kCharPrintable},                      // soft hyphen appears in real names
        {0x0661, kCharPrintable | kCharLetterOrDigit}, // Arabic-Indic one
        {0x05D0, kCharPrintable | kCharLetter | kCharLetterOrDigit},
        {0x2003, kCharPrintable | kCharSpace | kCharBlank},
        {0x2028, kCharSpace},     // line separator
        {0x200D, kCharPrintable}, // zero width joiner
        {0x3000, kCharPrintable | kCharSpace | kCharBlank},
        {0x4E2D, kCharPrintable | kCharLetter | kCharLetterOrDigit},
        {0xAC00, kCharPrintable | kCharLetter | kCharLetterOrDigit},
        {0xD800, 0},
        {0xDFFF, 0},
        {0xE000, kCharPrintable},
        {0xFFFD, kCharPrintable},
        {0x0378, 0}, // unassigned
        {0xFFFE, 0},
        {0xFFFF, 0},
    };
    for (const Case& c : cases) {
        // On failure the unit is printed in hex.
        EXPECT_EQ(GetCharClass(c.unit), c.flags) << std::hex << unsigned(c.unit);
        EXPECT_EQ(IsPrintableChar(c.unit), (c.flags & kCharPrintable) != 0) << std::hex << unsigned(c.unit);
        EXPECT_EQ(IsSpaceChar(c.unit), (c.flags & kCharSpace) != 0) << std::hex << unsigned(c.unit);
    }
}

TEST(CharClasses, AsciiAgreesWithTheCLocale)
{
    // A null locale only asks for the current one; it is copied because a later setlocale may
    // overwrite the returned string.
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = old ? old : "C";
    std::setlocale(LC_CTYPE, "C");
    // Only 0 to 127, where the "C" locale's classes are fixed and each value is a valid argument
    // to the ctype functions.
    for (int c = 0; c < 128; ++c) {
        uint8_t f = GetCharClass(static_cast<char16_t>(c));
        EXPECT_EQ((f & kCharUpper) != 0, std::isupper(c) != 0) << c;
        EXPECT_EQ((f & kCharLower) != 0, std::islower(c) != 0) << c;
        EXPECT_EQ((f & kCharLetter) != 0, std::isalpha(c) != 0) << c;
        EXPECT_EQ((f & kCharLetterOrDigit) != 0, std::isalnum(c) != 0) << c;
        EXPECT_EQ((f & kCharSpace) != 0, std::isspace(c) != 0) << c;
        EXPECT_EQ((f & kCharPrintable) != 0, std::isprint(c) != 0) << c;
        EXPECT_EQ((f & kCharBlank) != 0, std::isblank(c) != 0) << c;
        EXPECT_EQ((f & kCharControl) != 0, std::iscntrl(c) != 0) << c;
    }
    // The saved locale is put back so later tests in the process see the one they started with.
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(CharClasses, FlagsAreConsistentOverEveryUnit)
{
    // The counter is uint32_t because a char16_t one would wrap after 0xFFFF and never end the
    // loop.
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        uint8_t f = GetCharClass(static_cast<char16_t>(u));
        // The trace shows the failing unit, and each ASSERT stops at the first failure instead of
        // reporting thousands.
        SCOPED_TRACE(u);
        // The rules are: upper and lower exclude each other, either case implies letter, letter
        // implies letter-or-digit, which implies printable, blank implies space, and control
        // excludes printable.
        ASSERT_FALSE((f & kCharUpper) && (f & kCharLower));
        ASSERT_TRUE(!(f & (kCharUpper | kCharLower)) || (f & kCharLetter));
        ASSERT_TRUE(!(f & kCharLetter) || (f & kCharLetterOrDigit));
        ASSERT_TRUE(!(f & kCharLetterOrDigit) || (f & kCharPrintable));
        ASSERT_TRUE(!(f & kCharBlank) || (f & kCharSpace));
        ASSERT_FALSE((f & kCharControl) && (f & kCharPrintable));
    }
}

TEST(CharClasses, CodePointsAboveTheBmp)
{
    // Code points are past the 16-bit range here; 0x110000, beyond the last code point, must get
    // no flags, as must 0x1FFFE and 0x10FFFF.
    struct Case {
        char32_t cp;
        uint8_t flags;
    } cases[] = {
        {U'a', kCharPrintable | kCharLower | kCharLetter | kCharLetterOrDigit},
        {0x1F600, kCharPrintable},  // emoji
        {0x20000, kCharPrintable},  // CJK extension B
        {0xE0041, kCharPrintable},  // tag letter
        {0x100000, kCharPrintable}, // private use
        {0x1FFFE, 0},
        {0x10FFFF, 0},
        {0x50000, 0},
        {0x110000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCodePointClass(c.cp), c.flags) << std::hex << unsigned(c.cp);
}

} // namespace
