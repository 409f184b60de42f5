/*
 * Checks platform::ResourceLibrary, which loads a bundle folder holding manifest.txt, with a
 * language= line, and strings.txt, a tab-separated table of id, name and text, plus typed resource
 * files. MakeBundle writes those two files into a new temporary folder. The tests load both the
 * bundle shipped beside the test program and hand-made ones. They check escapes, missing and empty
 * entries, wide-string conversion, typed resources and bundles that must be refused.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ids/StringIds.h"
#include "platform/ResourceLibrary.h"

namespace {

std::string MakeBundle(const std::string& manifest, const std::string& strings)
{
    char tmpl[] = "/tmp/arbres-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    // Each temporary ofstream writes and closes at the end of its statement, so both files are
    // complete before the folder is returned.
    std::ofstream(dir + "/manifest.txt") << manifest;
    std::ofstream(dir + "/strings.txt") << strings;
    return dir;
}

TEST(ResourceLibrary, ShippedBundleLoadsBesideTheProgram)
{
    platform::ResourceLibrary lib;
    ASSERT_TRUE(lib.LoadDefault()) << "no arbresource folder beside the test program";
    EXPECT_EQ(lib.GetLanguageId(), 1033u);
    std::string s;
    EXPECT_TRUE(lib.LoadString(ids::kStrAllowedChars, s));
    EXPECT_FALSE(s.empty());
    ASSERT_TRUE(lib.LoadString(ids::kStrReady, s));
    EXPECT_EQ(s, "Ready"); // the text alone, without the name column
}

TEST(ResourceLibrary, StringTableEscapesAndMissingIds)
{
    std::string dir =
        MakeBundle("language=1031\n", "# comment\n10\tkStrOne\tZeile eins\\nZeile zwei\n"
                                      "11\tkStrTwo\tTab\\there \\\\ \xC3\xA4\r\nbad line\n12\tkStrEmpty\t\n"
                                      "14\tno name column\n");
    platform::ResourceLibrary lib;
    ASSERT_TRUE(lib.Load(dir));
    EXPECT_EQ(lib.GetLanguageId(), 1031u);
    std::string s;
    ASSERT_TRUE(lib.LoadString(10, s));
    EXPECT_EQ(s, "Zeile eins\nZeile zwei");
    ASSERT_TRUE(lib.LoadString(11, s));
    EXPECT_EQ(s, "Tab\there \\ \xC3\xA4");
    EXPECT_FALSE(lib.LoadString(12, s)); // empty text counts as missing
    EXPECT_FALSE(lib.LoadString(13, s));
    EXPECT_FALSE(lib.LoadString(14, s)); // a line without its name is no string
}

// Wide strings are converted once, but never outlive the table they came from.
TEST(ResourceLibrary, WideStringsFollowTheLoadedTable)
{
    platform::ResourceLibrary lib;
    ASSERT_TRUE(lib.Load(MakeBundle("language=1031\n", "10\tkStrGreeting\tGr\xC3\xBC\xC3\x9F"
                                                       "e\n12\tkStrEmpty\t\n")));
    std::wstring text = L"unchanged";
    ASSERT_TRUE(lib.LoadWideString(10, text));
    EXPECT_EQ(text, L"Gr\u00FC\u00DFe");
    // Repeating the read returns the same text.
    ASSERT_TRUE(lib.LoadWideString(10, text));
    EXPECT_EQ(text, L"Gr\u00FC\u00DFe");
    EXPECT_FALSE(lib.LoadWideString(12, text));
    EXPECT_FALSE(lib.LoadWideString(13, text));

    // Loading another bundle into the same object must drop wide texts converted from the old
    // table, so id 10 now gives the new text.
    ASSERT_TRUE(lib.Load(MakeBundle("language=1033\n", "10\tkStrGreeting\tGreetings\n")));
    ASSERT_TRUE(lib.LoadWideString(10, text));
    EXPECT_EQ(text, L"Greetings");
}

TEST(ResourceLibrary, TypedResourcesAndBadBundles)
{
    std::string dir = MakeBundle("language=1033\n", "");
    // Creates text/655.txt holding abc and an empty text/654.txt; a TEXT resource with id n is
    // read from text/n.txt.
    system(("mkdir -p " + dir + "/text && printf 'abc' > " + dir + "/text/655.txt && : > " + dir + "/text/654.txt")
               .c_str());
    platform::ResourceLibrary lib;
    ASSERT_TRUE(lib.Load(dir));
    std::string bytes = "unchanged";
    ASSERT_TRUE(lib.LoadResource("TEXT", 655, bytes));
    EXPECT_EQ(bytes, "abc");
    bytes = "unchanged";
    EXPECT_FALSE(lib.LoadResource("TEXT", 654, bytes)); // empty
    EXPECT_FALSE(lib.LoadResource("TEXT", 65, bytes));  // id is not a prefix match
    EXPECT_FALSE(lib.LoadResource("JPEG", 1, bytes));
    // None of the failed loads changed the output buffer.
    EXPECT_EQ(bytes, "unchanged");

    platform::ResourceLibrary none;
    EXPECT_FALSE(none.Load("/nonexistent/folder"));
    EXPECT_FALSE(none.Load(MakeBundle("name=x\n", ""))); // no language id
    // After only failed loads the object reports itself unloaded.
    EXPECT_FALSE(none.IsLoaded());
}

} // namespace
