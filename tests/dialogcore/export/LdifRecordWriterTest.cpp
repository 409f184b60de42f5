// LDIF records as text: which strings are written plain, base64 folding,
// the layout of header, version line and records.

#include <gtest/gtest.h>
#include "tests/support/ExportFiles.h"

#include <cstdlib>

#include "base/Base64.h"
#include "dialogcore/export/LdifRecordWriter.h"
#include "ldap/LDAPAttributeList.h"
#include "ldap/LDAPEntry.h"

namespace {

// Case by case, a value is unsafe if it holds NUL, CR, LF or any byte of 0x80 or more anywhere, or
// ends in a space. It is also unsafe if its first byte is space, ':', '<', TAB, VT, FF, 0x0E or
// 0x1F. Later control bytes, a leading 0x01, DEL, a leading '=' or ';', and length do not make a
// value unsafe.
TEST(LdifRecordWriter, SafeStrings)
{
    struct Case {
        std::string bytes;
        bool safe;
    };
    const Case cases[] = {
        {"", true},
        {"abc", true},
        {" leading", false},
        {":colon", false},
        {"<less", false},
        {"trailing ", false},
        {"in side", true},
        {"a:b<c", true},
        {std::string("nul\0", 4), false},
        {"cr\r", false},
        {"lf\nx", false},
        {"\x0e"
         "first",
         false},
        {"later\x0e", true},
        {"\x1f"
         "first",
         false},
        {"\x01"
         "first",
         true},
        // Readers skip every blank after the colon, the RFC's own grammar
        // only spaces: a value starting with TAB, VT or FF goes base64.
        {"\x0b\x0c", false},
        {"\tfirst", false},
        {"\x0c"
         "first",
         false},
        {"later\t\x0b\x0c", true},
        {"Jos\xc3\xa9", false},
        {"\x7f", true},
        {"\x80", false},
        {"=first", true},
        {";first", true},
        {std::string(1000, 'a'), true},
    };
    // The value is shown as base64 because it may hold bytes that do not print.
    for (const Case& c : cases)
        EXPECT_EQ(LdifRecordWriter::IsSafeString(c.bytes), c.safe) << testsupport::Base64(c.bytes);
}

TEST(LdifRecordWriter, Base64IsFoldedAt76Characters)
{
    struct Case {
        const char* what;
        std::string value;
        std::string line;
    };
    // The leading space forces base64. The 57 bytes encode to 57 / 3 * 4 = 76 characters, exactly
    // one full line after "n:: ". The 58 bytes encode to 80 characters: 76 on the first line, then
    // a continuation line of a space and the last 4.
    const std::string v57 = " " + std::string(56, 'x');
    const std::string v58 = " " + std::string(57, 'y');
    const Case cases[] = {
        {"plain", "abc", "n: abc\n"},
        {"empty", "", "n: \n"},
        {"57 bytes: 76 characters on one line", v57, "n:: " + testsupport::Base64(v57) + "\n"},
        {"58 bytes: 80 characters, a second line of a space and 4", v58,
         "n:: " + testsupport::Base64(v58).substr(0, 76) + "\n " + testsupport::Base64(v58).substr(76) + "\n"},
        {"1000 plain characters on one line", std::string(1000, 'q'), "n: " + std::string(1000, 'q') + "\n"},
    };
    for (const Case& c : cases) {
        // A fresh writer per case, so that Take returns only that case's text.
        LdifRecordWriter writer(LdifLineEnd::Lf, "dn");
        writer.AppendAttribute("n", c.value);
        EXPECT_EQ(writer.Take(), c.line) << c.what;
    }
    EXPECT_EQ(testsupport::Base64(v57).size(), 76u);
    EXPECT_EQ(testsupport::Base64(v58).size(), 80u);

    // The 300 bytes of 0xFF encode to 400 characters. That makes a first line of 76, four
    // continuation lines of 76 starting at 76, 152, 228 and 304, and a last one of 24 from 380,
    // each ended by "\r\n".
    const std::string long300(300, '\xff');
    LdifRecordWriter writer(LdifLineEnd::CrLf, "dn");
    writer.AppendAttribute("jpegPhoto", long300);
    const std::string text = writer.Take();
    const std::string b = testsupport::Base64(long300);
    std::string expected = "jpegPhoto:: " + b.substr(0, 76) + "\r\n";
    for (size_t at = 76; at < b.size(); at += 76)
        expected += " " + b.substr(at, 76) + "\r\n";
    EXPECT_EQ(text, expected);
}

TEST(LdifRecordWriter, LayoutOfHeaderVersionAndRecords)
{
    for (LdifLineEnd lineEnd : {LdifLineEnd::Lf, LdifLineEnd::CrLf}) {
        // e is the line end every line must carry, including the header lines, which are passed in
        // with plain "\n".
        const std::string e = lineEnd == LdifLineEnd::Lf ? "\n" : "\r\n";
        LdifRecordWriter writer(lineEnd, "dn");
        writer.AppendHeader("# one\n# two\n");
        writer.AppendVersion();
        auto* first = new arbldap::LDAPAttributeList;
        first->AddValue("cn", "a");
        first->AddValue("cn", " b");
        writer.AppendEntry(arbldap::LDAPEntry("cn=a,o=lab", first));
        auto* second = new arbldap::LDAPAttributeList;
        second->AddValue("cn", "Jos\xc3\xa9");
        writer.AppendEntry(arbldap::LDAPEntry("cn=Jos\xc3\xa9,o=lab", second));
        writer.AppendEntry(arbldap::LDAPEntry("cn=line1\nline2,o=lab"));
        // Expected: the header, then "version: 1", then each record's dn line followed by its
        // attributes. A blank line comes between records but not after the last. The value " b"
        // and the non-ASCII or multi-line DN and value go base64. An entry with no attribute list
        // writes its dn line alone.
        EXPECT_EQ(writer.Take(), "# one" + e + "# two" + e + "version: 1" + e + "dn: cn=a,o=lab" + e + "cn: a" + e +
                                     "cn:: " + testsupport::Base64(" b") + e + e +
                                     "dn:: " + testsupport::Base64("cn=Jos\xc3\xa9,o=lab") + e +
                                     "cn:: " + testsupport::Base64("Jos\xc3\xa9") + e + e +
                                     "dn:: " + testsupport::Base64("cn=line1\nline2,o=lab") + e);
        // The count is of entries appended, not of lines: three.
        EXPECT_EQ(writer.GetRecordCount(), 3u);
    }
}

} // namespace
