/*
 * Checks three global tables: the syntax catalogue keyed by exact OID text, a table from
 * operational attribute names to syntax OIDs looked up without regard to case, and an ordered list
 * of operational attribute names. The tables are filled once per suite before any lookup. Calling
 * the fill steps again, from this thread or another, must leave the row counts unchanged.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "schema/SyntaxCatalogue.h"

namespace {

// Numbered syntax OIDs are built by appending a number to this prefix, e.g. kRfc + "15".
const std::string kRfc = "1.3.6.1.4.1.1466.115.121.1.";

class SyntaxCatalogue : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so every lookup below sees filled tables.
    static void SetUpTestSuite() { InitSchemaTables(); }
};

TEST_F(SyntaxCatalogue, HoldsEverySyntaxOnce)
{
    // The table has 70 rows in all: the 58 numbered under kRfc, each checked below, plus others
    // keyed outside that prefix.
    EXPECT_EQ(GetSyntaxTable().size(), 70u);
    for (int n = 1; n <= 58; ++n)
        EXPECT_NE(FindSyntaxInfo(kRfc + std::to_string(n)), nullptr) << n;
}

TEST_F(SyntaxCatalogue, NamesAndFlagsOfSampleRows)
{
    struct Row {
        std::string oid;
        const char* name;
        bool humanReadable;
    };
    // humanReadable false marks the binary syntaxes; the name is what GetName returns, matched
    // exactly.
    const Row rows[] = {
        {kRfc + "1", "ACI Item", false},
        {kRfc + "2", "Access Point", true},
        {kRfc + "12", "DN", true},
        {kRfc + "15", "Directory String", true},
        {kRfc + "28", "JPEG", false},
        {kRfc + "40", "Octet String", true},
        {kRfc + "58", "Substring Assertion", true},
        {"1.3.6.1.1.1.0.0", "RFC2307 NIS Netgroup Triple", true},
        {"1.3.6.1.1.1.0.1", "RFC2307 Boot Parameter", true},
        {"1.3.6.1.4.1.4203.666.2.1", "OpenLDAP Experimental ACI", true},
        {"1.3.6.1.4.1.4203.666.2.2", "OpenLDAP authPassword", true},
        {"1.3.6.1.4.1.4203.1.1.1", "OpenLDAP void", true},
        {"1.2.840.113556.1.4.906", "Large integer (a.k.a. INTEGER8)", true},
        {"1.2.840.113556.1.4.905", "Case-ignore string (teletex)", true},
        {"1.2.840.113556.1.4.1362", "Case-sensitive string (a.k.a. case-exact string)", true},
        {"1.2.840.113556.1.4.907", "Windows NT security descriptor", false},
        {"1.2.840.113556.1.4.903", "DN with binary (a.k.a. DN with octet string)", true},
        {"1.2.840.113556.1.4.904", "DN with Unicode string", true},
        {"1.2.840.113556.1.4.1221", "OR name", true},
    };
    for (const Row& r : rows) {
        const SyntaxInfo* info = FindSyntaxInfo(r.oid);
        ASSERT_NE(info, nullptr) << r.oid;
        EXPECT_EQ(info->GetName(), r.name) << r.oid;
        EXPECT_EQ(info->IsHumanReadable(), r.humanReadable) << r.oid;
    }
}

TEST_F(SyntaxCatalogue, ExactlyTenSyntaxesAreBinary)
{
    // Names from every row whose flag is off are gathered in a set, so the comparison fixes both
    // which syntaxes are binary and that there are ten.
    std::set<std::string> binary;
    for (const auto& row : GetSyntaxTable())
        if (!row.second.IsHumanReadable())
            binary.insert(row.second.GetName());
    EXPECT_EQ(binary, (std::set<std::string>{"ACI Item", "Audio", "Binary", "Certificate", "Certificate List",
                                             "Certificate Pair", "Fax", "JPEG", "Supported Algorithm",
                                             "Windows NT security descriptor"}));
}

TEST_F(SyntaxCatalogue, LookupIsByExactOidText)
{
    // A length suffix, a trailing space, numbers just outside 1 to 58, the bare prefix and a name
    // instead of an OID all miss. The lookup does no trimming, parsing or name matching.
    for (const std::string& oid : {kRfc + "15{64}", kRfc + "15 ", kRfc + "0", kRfc + "59", std::string(""),
                                   std::string("1.3.6.1.4.1.1466.115.121.1"), std::string("DirectoryString")})
        EXPECT_EQ(FindSyntaxInfo(oid), nullptr) << oid;
}

TEST_F(SyntaxCatalogue, DefaultEntryIsTextWithoutName)
{
    // A default-built entry reads as text and has no name.
    SyntaxInfo info;
    EXPECT_TRUE(info.IsHumanReadable());
    EXPECT_EQ(info.GetName(), "");
}

TEST_F(SyntaxCatalogue, OperationalAttributesInAnyCase)
{
    // Matching ignores case but covers the whole name, so a trailing space or an extra letter
    // misses.
    EXPECT_EQ(GetOperationalSyntaxTable().size(), 34u);
    for (const char* name : {"createTimestamp", "CREATETIMESTAMP", "createtimestamp", "cReAtEtImEsTaMp", "objectClass",
                             "krb5Key", "name", "distinguishedName"})
        EXPECT_TRUE(IsOperationalAttribute(name)) << name;
    for (const char* name : {"cn", "", "createTimestamp ", "+", "createTimestamps"})
        EXPECT_FALSE(IsOperationalAttribute(name)) << name;
}

TEST_F(SyntaxCatalogue, OperationalAttributeSyntaxes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"modifyTimestamp", "Generalized Time"},
        {"MODIFIERSNAME", "DN"},
        {"attributeTypes", "Attribute Type Description"},
        {"objectclasses", "Object Class Description"},
        {"matchingRules", "Matching Rule Description"},
        {"matchingRuleUse", "Matching Rule Use Description"},
        {"altServer", "IA5 String"},
        {"supportedControl", "OID"},
        {"supportedSASLMechanisms", "Directory String"},
        {"supportedLDAPVersion", "INTEGER"},
        {"ldapSyntaxes", "LDAP Syntax Description"},
        {"dITStructureRules", "DIT Structure Rule Description"},
        {"nameForms", "Name Form Description"},
        {"userPKCS12", "Binary"},
        {"cACertificate", "Certificate"},
        {"deltaRevocationList", "Certificate List"},
        {"crossCertificatePair", "Certificate Pair"},
        {"personalSignature", "Fax"},
        {"jpegphoto", "JPEG"},
        {"supportedAlgorithms", "Supported Algorithm"},
    };
    for (const auto& c : cases) {
        // Returns the syntax entry for an operational attribute name given in any case, and null
        // for a name outside the table, such as cn.
        const SyntaxInfo* info = GetOperationalAttributeSyntax(c.first);
        ASSERT_NE(info, nullptr) << c.first;
        EXPECT_EQ(info->GetName(), c.second) << c.first;
    }
    EXPECT_EQ(GetOperationalAttributeSyntax("cn"), nullptr);
    // Every syntax the table names is in the catalogue.
    for (const auto& row : GetOperationalSyntaxTable())
        EXPECT_NE(FindSyntaxInfo(row.second), nullptr) << row.first;
}

TEST_F(SyntaxCatalogue, OperationalAttributeNamesInOrder)
{
    // The list begins with "+", which IsOperationalAttribute rejects, so this list and the 34-row
    // table are not the same set.
    const std::vector<std::string> expected = {"+",
                                               "createTimestamp",
                                               "modifyTimestamp",
                                               "creatorsName",
                                               "modifiersName",
                                               "subschemaSubentry",
                                               "attributeTypes",
                                               "objectClasses",
                                               "matchingRules",
                                               "matchingRuleUse",
                                               "namingContexts",
                                               "altServer",
                                               "supportedExtension",
                                               "supportedControl",
                                               "supportedSASLMechanisms",
                                               "supportedLDAPVersion"};
    const StringList& names = GetOperationalAttributeNames();
    // The names are compared as a vector, so their order matters as well as which names are
    // present.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), expected);
}

TEST_F(SyntaxCatalogue, InitialisingAgainChangesNothing)
{
    // Repeats initialisation here and on a second thread after setup has already run; the counts
    // must stay as they were first set.
    InitSchemaTables();
    std::thread other([] { InitSchemaTables(); });
    other.join();
    EXPECT_EQ(GetOperationalAttributeNames().GetCount(), 16u);
    EXPECT_EQ(GetSyntaxTable().size(), 70u);
    // The fill steps replace rows rather than add them.
    FillSyntaxTable();
    FillOperationalSyntaxes();
    EXPECT_EQ(GetSyntaxTable().size(), 70u);
    EXPECT_EQ(GetOperationalSyntaxTable().size(), 34u);
}

} // namespace
