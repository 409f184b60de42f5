/*
 * Tests how certificate fields become dialog rows. GroupText regroups hex text into runs of n
 * characters, NameLines puts one RDN of a distinguished name on each line, and FingerprintLines
 * turns the digest list into "NAME:digits" lines. The fixture builds real certificates with the
 * test support tool in a temporary folder and loads the default resources once.
 * MakeCertificateRows then fills fifteen labelled rows from a loaded CX509Certificate, or shows
 * "N/A" for one that is not loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf8.h"
#include "dialogcore/certificates/CX509Certificate.h"
#include "dialogcore/certificates/CertificateRows.h"
#include "ids/StringIds.h"
#include "platform/ResourceLibrary.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestCertificates.h"

namespace {

TEST(CertificateRowsTest, GroupingCutsThePlainTextIntoPieces)
{
    struct Case {
        std::wstring text;
        size_t n;
        wchar_t separator;
        std::wstring grouped;
    };
    const Case cases[] = {
        {L"ab cd ef 01\n", 4, L' ', L"abcd ef01"},
        {L"ab:cd:ef:01:23\n", 4, L':', L"abcd:ef01:23"},
        {L"4660 (0x1234)\n", 4, L' ', L"4660 (0x1 234)"},
        {L"", 4, L' ', L""},
        {L"abc", 4, L' ', L"abc"},
        {L"a\nb\nc\nd\ne", 2, L'-', L"ab-cd-e"},
    };
    // Separators and line breaks are dropped, then the rest is cut into groups of n joined by the
    // separator: "4660 (0x1234)\n" becomes "4660(0x1234)", 12 characters, which split into "4660",
    // "(0x1" and "234)".
    for (const Case& c : cases)
        EXPECT_EQ(GroupText(c.text, c.n, c.separator), c.grouped) << WideToUtf8Text(c.text);
}

TEST(CertificateRowsTest, NamesShowOneRdnALineWithoutBackslashes)
{
    struct Case {
        std::wstring name;
        std::wstring lines;
    };
    const Case cases[] = {
        {L"N/A", L"N/A"},
        {L"CN=Alice,O=Lab", L"CN=Alice\nO=Lab"},
        {L"C = FR,O = Caf\u00e9,CN = Jos\u00e9\\, M\u00fcller", L"C = FR\nO = Caf\u00e9\nCN = Jos\u00e9, M\u00fcller"},
        {L"CN=a\\+b+UID=x,O=Lab", L"CN=a+b+UID=x\nO=Lab"},
        {L"CN=One", L"CN=One"},
    };
    // Unescaped commas end a line and escaping backslashes are dropped; a '+' between RDN parts
    // stays on the same line, and "N/A" passes through unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(NameLines(c.name), c.lines) << WideToUtf8Text(c.name);
}

TEST(CertificateRowsTest, FingerprintLinesSplitAtTheGapAfterTheDigestsName)
{
    struct Case {
        std::wstring fingerprints;
        std::wstring lines;
    };
    const Case cases[] = {
        {L"MD5 - AB CD EF 01 23\nSHA1 - 00 11 22 33\n", L"MD5:ABCD EF01 23\nSHA1:0011 2233"},
        // A digest whose name holds a '-'.
        {L"SHA3-256 - AB CD EF 01\nSHA512-224 - 01 02\n", L"SHA3-256:ABCD EF01\nSHA512-224:0102"},
        {L"N/AN/A", L"N/A"},
        {L"", L"N/A"},
        {L"MD5 - AB\nN/A\nSHA1 - CD EF\n", L"MD5:AB\nSHA1:CDEF"},
    };
    // Each line is split at " - " rather than at the first '-', so names such as SHA3-256 stay
    // whole, and the digits are grouped by four. "N/A" lines are dropped, and input with no digest
    // at all gives one "N/A".
    for (const Case& c : cases)
        EXPECT_EQ(FingerprintLines(c.fingerprints, L' '), c.lines) << WideToUtf8Text(c.fingerprints);
}

class CertificateRowsOfACertificate : public ::testing::Test {
protected:
    // Resources are loaded once for the suite so that row labels and texts resolve.
    static void SetUpTestSuite() { platform::ResourceLibrary::Current().LoadDefault(); }

    // A certificate made by the library's own tool.
    std::string Make(const std::string& subject, const std::string& extensions)
    {
        testsupport::CertificateRequest request;
        request.subject = subject;
        request.serial = "0x1234";
        request.extensions = extensions;
        return testsupport::MakeCertificate(m_folder.Path(), request);
    }

    // The folder that holds the tool's files for this test's certificates.
    testsupport::TempFolder m_folder;
};

TEST_F(CertificateRowsOfACertificate, FifteenRowsInTheirOrderWithoutLineBreaksInTheList)
{
    CX509Certificate certificate;
    ASSERT_EQ(certificate.Load(Make("/CN=Alice/O=Lab", "basicConstraints = CA:TRUE, pathlen:1\n"
                                                       "keyUsage = digitalSignature\n")),
              0);
    // Upper case and a blank separator shape the serial, signature and fingerprint texts checked
    // below.
    certificate.SetUpperCase(true);
    certificate.SetSeparator(L' ');
    const std::vector<CertificateRow> rows = MakeCertificateRows(certificate);
    const unsigned labels[] = {ids::kStrVersion,      ids::kStrSerial,      ids::kStrSignature,    ids::kStrIssuer,
                               ids::kStrValidFrom,    ids::kStrValidTo,     ids::kStrSubject,      ids::kStrPublicKey,
                               ids::kStrFingerprints, ids::kStrPurposes,    ids::kStrNetscapeType, ids::kStrCrlPoints,
                               ids::kStrPolicies,     ids::kStrConstraints, ids::kStrKeyUsage};
    ASSERT_EQ(rows.size(), std::size(labels));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, labels[i]) << i;
        EXPECT_EQ(rows[i].text.find(L'\n'), std::wstring::npos) << i;
        // Only the serial, signature and fingerprint rows (1, 2 and 8) use a fixed-width font; the
        // five extension rows from 10 on carry image 1.
        EXPECT_EQ(rows[i].fixedWidth, i == 1 || i == 2 || i == 8) << i;
        EXPECT_EQ(rows[i].image, i >= 10 ? 1 : 0) << i;
    }
    EXPECT_EQ(rows[0].text, L"V3");
    // 0x1234 is 4660. Upper-cased and grouped by four after the blank is dropped, "4660(0X1234)"
    // becomes "4660 (0X1 234)".
    EXPECT_EQ(rows[1].text, L"4660 (0X1 234)");
    EXPECT_EQ(rows[2].text, L"sha256WithRSAEncryption");
    // The signature in groups of four upper-case digits.
    EXPECT_EQ(rows[2].details.substr(4, 1), " ");
    // A 2048-bit RSA signature is 256 bytes, which is 512 hex digits in 128 groups of four with
    // 127 blanks between: 512 + 127 = 639.
    EXPECT_EQ(rows[2].details.size(), 256u * 2 + 256u / 2 - 1);
    // Two RDNs: one after the other in the list, on two lines in the details.
    EXPECT_EQ(rows[3].text, L"O=LabCN=Alice");
    EXPECT_EQ(rows[3].details, "O=Lab\nCN=Alice");
    // The subject row writes " = " around each '=', while the issuer row does not; both list O
    // before CN, the reverse of the order given to the tool.
    EXPECT_EQ(rows[6].details, "O = Lab\nCN = Alice");
    EXPECT_EQ(rows[7].text, L"rsaEncryption (2048 bits)");
    EXPECT_EQ(rows[7].details, WideToUtf8Text(certificate.GetPublicKey()));
    // Four fingerprints, each a line of the details and joined with ", " in the list.
    EXPECT_EQ(rows[8].details.rfind("MD5:", 0), 0u);
    EXPECT_NE(rows[8].details.find("\nSHA256:"), std::string::npos);
    EXPECT_NE(rows[8].details.find("\nSHA1:"), std::string::npos);
    EXPECT_NE(rows[8].details.find("\nSHA512:"), std::string::npos);
    EXPECT_NE(rows[8].text.find(L", SHA256:"), std::wstring::npos);
    EXPECT_EQ(rows[9].text.find(L"SSL client : Yes, SSL client CA : "), 0u);
    EXPECT_EQ(rows[10].text, L"N/A");
    // The extension's path length appears under the resource's "Path length" label.
    EXPECT_EQ(rows[13].text, L"CA:TRUE, Path length:1");
    EXPECT_EQ(rows[14].text, L"Digital Signature");
}

TEST_F(CertificateRowsOfACertificate, NoExtensionsAndNoCertificateShowNotAvailable)
{
    CX509Certificate certificate;
    ASSERT_EQ(certificate.Load(Make("/CN=Bare", std::string())), 0);
    std::vector<CertificateRow> rows = MakeCertificateRows(certificate);
    ASSERT_EQ(rows.size(), 15u);
    // Rows 10 to 14 are the extensions, and a certificate without any shows "N/A" in each.
    for (size_t i = 10; i < 15; ++i)
        EXPECT_EQ(rows[i].text, L"N/A") << i;

    CX509Certificate none;
    // A certificate that was never loaded still gives all fifteen rows, each with "N/A" in both
    // text and details.
    rows = MakeCertificateRows(none);
    ASSERT_EQ(rows.size(), 15u);
    for (const CertificateRow& row : rows) {
        EXPECT_EQ(row.text, L"N/A") << row.label;
        EXPECT_EQ(row.details, "N/A") << row.label;
    }
}

} // namespace
