/*
 * Checks that the schema record classes take every field from a parsed description, fall back to
 * fixed defaults when a field is absent, copy independently, and look extensions up by name
 * without regard to case. Small wrappers parse each description kind with every option allowed, so
 * tests can build records from literal definitions. It also pins down two name orderings: a
 * case-blind one that folds ASCII letters only, and a ranked one that puts names with higher ranks
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "schema/SchemaRecords.h"
#include "tests/schema/SchemaTestHelpers.h"

namespace {

using Strings = std::vector<std::string>;

// Copies the list into a vector so EXPECT_EQ can compare it with a literal list and print both
// sides on failure.
Strings Items(const StringList& l)
{
    return Strings(l.begin(), l.end());
}

// Parses with every option allowed. A failure is recorded as a non-fatal expectation naming the
// text and error code, and a default-built description is returned so the test goes on instead of
// dereferencing null.
template <typename Description, typename Parse>
Description Parsed(Parse parse, const char* text)
{
    int code = 0;
    const char* pos = nullptr;
    auto d = parse(text, &code, &pos, kSchemaAllowAll);
    EXPECT_TRUE(d) << text << ": code " << code;
    return d ? *d : Description();
}

AttributeTypeDescription AT(const char* text)
{
    return Parsed<AttributeTypeDescription>(ParseAttributeTypeDescription, text);
}
ObjectClassDescription OC(const char* text)
{
    return Parsed<ObjectClassDescription>(ParseObjectClassDescription, text);
}
MatchingRuleDescription MR(const char* text)
{
    return Parsed<MatchingRuleDescription>(ParseMatchingRuleDescription, text);
}
MatchingRuleUseDescription MRU(const char* text)
{
    return Parsed<MatchingRuleUseDescription>(ParseMatchingRuleUseDescription, text);
}

TEST(SchemaAttributeType, CopiesEveryField)
{
    // The brace suffix on SYNTAX is split off: the OID comes back without it, and 15 is kept as
    // the syntax length.
    SchemaAttributeType at(AT("( 2.5.18.1 NAME ( 'createTimestamp' 'ct' ) DESC 'd' OBSOLETE SUP s EQUALITY e "
                              "ORDERING o SUBSTR u SYNTAX 1.3.6.1.4.1.1466.115.121.1.24{15} SINGLE-VALUE COLLECTIVE "
                              "NO-USER-MODIFICATION USAGE dSAOperation X-ORIGIN 'RFC 4512' )"));
    EXPECT_EQ(at.GetOID(), "2.5.18.1");
    EXPECT_EQ(Items(at.GetNames()), (Strings{"createTimestamp", "ct"}));
    EXPECT_EQ(at.GetDescription(), "d");
    EXPECT_TRUE(at.IsObsolete());
    EXPECT_EQ(at.GetSuperior(), "s");
    EXPECT_EQ(at.GetEquality(), "e");
    EXPECT_EQ(at.GetOrdering(), "o");
    EXPECT_EQ(at.GetSubstring(), "u");
    EXPECT_EQ(at.GetSyntax(), "1.3.6.1.4.1.1466.115.121.1.24");
    EXPECT_EQ(at.GetSyntaxLength(), 15);
    EXPECT_TRUE(at.IsSingleValue());
    EXPECT_TRUE(at.IsCollective());
    // NO-USER-MODIFICATION turns the user-modifiable flag off, so the getter reports the opposite
    // of the keyword.
    EXPECT_FALSE(at.IsUserModifiable());
    EXPECT_EQ(at.GetUsage(), kUsageDSAOperation);
    EXPECT_TRUE(at.IsHumanReadable());
    StringList origin;
    // GetExtension returns false when it found values to copy, and true when the list it fills
    // stays empty.
    EXPECT_FALSE(at.GetExtension("X-ORIGIN", origin));
    EXPECT_EQ(Items(origin), (Strings{"RFC 4512"}));
}

TEST(SchemaAttributeType, AbsentFieldsAreEmpty)
{
    SchemaAttributeType at(AT("( 1.2 )"));
    EXPECT_EQ(at.GetOID(), "1.2");
    EXPECT_TRUE(at.GetNames().IsEmpty());
    // With no NAME, the display name falls back to the OID.
    EXPECT_EQ(at.GetDisplayName(), "1.2");
    for (const std::string* s : {&at.GetDescription(), &at.GetSuperior(), &at.GetEquality(), &at.GetOrdering(),
                                 &at.GetSubstring(), &at.GetSyntax()})
        EXPECT_EQ(*s, "");
    EXPECT_EQ(at.GetSyntaxLength(), 0);
    EXPECT_FALSE(at.IsObsolete());
    EXPECT_FALSE(at.IsSingleValue());
    EXPECT_FALSE(at.IsCollective());
    // The defaults are user-modifiable, userApplications usage and syntax length 0.
    EXPECT_TRUE(at.IsUserModifiable());
    EXPECT_EQ(at.GetUsage(), kUsageUserApplications);
    EXPECT_TRUE(at.GetExtensions().empty());
}

TEST(SchemaAttributeType, AssignmentCopiesAllAndStaysIndependent)
{
    SchemaAttributeType source(AT("( 2.5.4.3 NAME ( 'cn' 'commonName' ) DESC 'x' SUP name X-ORIGIN 'o' )"));
    // The human-readable flag is not part of the text, so setting it here checks that assignment
    // carries more than the parsed fields.
    source.SetHumanReadable(false);
    SchemaAttributeType copy;
    copy = source;
    EXPECT_EQ(copy, source);
    EXPECT_FALSE(copy.IsHumanReadable());
    EXPECT_EQ(copy.GetDisplayName(), "cn");

    // Changing the copy afterwards must leave the source untouched, including its two names.
    copy.SetDescription("changed");
    copy.SetHumanReadable(true);
    copy.SetNames(StringList());
    EXPECT_EQ(source.GetDescription(), "x");
    EXPECT_FALSE(source.IsHumanReadable());
    EXPECT_EQ(source.GetNames().GetCount(), 2u);
    EXPECT_NE(copy, source);

    SchemaAttributeType constructed(source);
    EXPECT_EQ(constructed, source);
}

TEST(SchemaObjectClass, FieldsAndKind)
{
    struct Case {
        const char* text;
        int kind;
    };
    // A class with no kind keyword counts as structural.
    const Case cases[] = {
        {"( 1.2 )", kClassStructural},
        {"( 1.2 STRUCTURAL )", kClassStructural},
        {"( 1.2 ABSTRACT )", kClassAbstract},
        {"( 1.2 AUXILIARY )", kClassAuxiliary},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SchemaObjectClass(OC(c.text)).GetKind(), c.kind) << c.text;

    SchemaObjectClass person(
        OC("( 2.5.6.6 NAME 'person' OBSOLETE SUP ( top $ 'x' ) MUST ( sn $ cn ) MAY description )"));
    EXPECT_TRUE(person.IsObsolete());
    EXPECT_EQ(Items(person.GetSuperiors()), (Strings{"top", "x"}));
    EXPECT_EQ(Items(person.GetMust()), (Strings{"sn", "cn"}));
    EXPECT_EQ(Items(person.GetMay()), (Strings{"description"}));

    // With no OID, GetOID is empty and the display name is the first NAME.
    SchemaObjectClass noOid(OC("( NAME 'foo' SUP top )"));
    EXPECT_EQ(noOid.GetOID(), "");
    EXPECT_EQ(noOid.GetDisplayName(), "foo");
    EXPECT_TRUE(SchemaObjectClass(OC("( 1.2 )")).GetMust().IsEmpty());
}

TEST(SchemaMatchingRules, SyntaxAndAppliesCopied)
{
    // Quoted OIDs are accepted for both the rule and its SYNTAX and come back without quotes.
    SchemaMatchingRule mr(MR("( '2.5.13.2' NAME 'caseIgnoreMatch' OBSOLETE SYNTAX '1.3.6.1.4.1.1466.115.121.1.15' )"));
    EXPECT_EQ(mr.GetOID(), "2.5.13.2");
    EXPECT_TRUE(mr.IsObsolete());
    EXPECT_EQ(mr.GetSyntax(), "1.3.6.1.4.1.1466.115.121.1.15");

    SchemaMatchingRuleUse use(MRU("( 2.5.13.0 APPLIES ( a $ b ) )"));
    EXPECT_FALSE(use.IsObsolete());
    EXPECT_EQ(Items(use.GetApplies()), (Strings{"a", "b"}));
    SchemaMatchingRuleUse bare(MRU("( 2.5.13.1 OBSOLETE )"));
    EXPECT_TRUE(bare.IsObsolete());
    EXPECT_TRUE(bare.GetApplies().IsEmpty());
    SchemaMatchingRuleUse noOid(MRU("( NAME 'u' )"));
    EXPECT_EQ(noOid.GetOID(), "");
    EXPECT_EQ(noOid.GetDisplayName(), "u");

    // The syntax parser takes no option flags and is given null for the code and position outputs.
    auto syn = ParseSyntaxDescription(
        "( 1.3.6.1.4.1.1466.115.121.1.5 NAME 'bin' DESC 'Binary' X-NOT-HUMAN-READABLE 'TRUE' )", nullptr, nullptr);
    ASSERT_TRUE(syn);
    SchemaSyntax syntax(*syn);
    EXPECT_EQ(syntax.GetOID(), "1.3.6.1.4.1.1466.115.121.1.5");
    EXPECT_EQ(syntax.GetDisplayName(), "bin");
    EXPECT_EQ(syntax.GetDescription(), "Binary");
    StringList values;
    // The name is given in small letters yet finds X-NOT-HUMAN-READABLE, so lookup ignores case.
    EXPECT_FALSE(syntax.GetExtension("x-not-human-readable", values));
    EXPECT_EQ(Items(values), (Strings{"TRUE"}));
}

TEST(SchemaElement, ExtensionNamesDifferingInCaseShareOneEntry)
{
    // Through the parser (extension words begin with a capital X-) ...
    SchemaAttributeType parsed(AT("( 1.2 X-ORIGIN ( 'a' 'b' ) X-Origin 'c' X-OTHER 'd' )"));
    // X-ORIGIN and X-Origin fold into one entry, which leaves two entries alongside X-OTHER. The
    // later spelling's value "c" replaces the earlier pair rather than adding to it.
    ASSERT_EQ(parsed.GetExtensions().size(), 2u);
    StringList values;
    EXPECT_FALSE(parsed.GetExtension("x-origin", values));
    EXPECT_EQ(Items(values), (Strings{"c"}));

    // ... and from a description built by hand.
    SchemaExtensionItems items = {{"X-ORIGIN", {"first"}}, {"x-origin", {"later", "values"}}};
    SchemaExtensionMap map = MakeExtensionMap(items);
    ASSERT_EQ(map.size(), 1u);
    // When items differ only in case, the later one wins, both its values and the spelling of its
    // name.
    EXPECT_EQ(map.begin()->second.name, "x-origin");
    EXPECT_EQ(Items(map.begin()->second.values), (Strings{"later", "values"}));
}

TEST(SchemaElement, GetExtensionEmptiesTheListFirst)
{
    SchemaAttributeType at(AT("( 1.2 X-A 'v' X-EMPTY ( ) )"));
    StringList values;
    values.Add("left over");
    // A missing extension still clears whatever the caller left in the list.
    EXPECT_TRUE(at.GetExtension("X-MISSING", values));
    EXPECT_TRUE(values.IsEmpty());
    values.Add("left over");
    EXPECT_TRUE(at.GetExtension("X-EMPTY", values)); // present, but no values
    EXPECT_TRUE(values.IsEmpty());
    EXPECT_FALSE(at.GetExtension("x-a", values));
    EXPECT_EQ(Items(values), (Strings{"v"}));
}

TEST(SchemaElementMaps, InsertOrFetchThenAssignReplaces)
{
    SchemaAttributeTypeMap map;
    // operator[] inserts a default record the first time and returns the stored one after that.
    // Assigning a whole record replaces every field, so the old DESC is gone, yet the reference
    // taken first still points at the same entry.
    SchemaAttributeType& first = map["2.5.4.3"];
    first = SchemaAttributeType(AT("( 2.5.4.3 NAME 'cn' DESC 'old' )"));
    map["2.5.4.3"] = SchemaAttributeType(AT("( 2.5.4.3 NAME 'commonName' )"));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(&map["2.5.4.3"], &first); // the stored record stays in place
    EXPECT_EQ(first.GetDisplayName(), "commonName");
    EXPECT_EQ(first.GetDescription(), "");

    // Keys are compared byte by byte.
    SchemaObjectClassMap classes;
    classes["fooOID"];
    classes["FOOOID"];
    EXPECT_EQ(classes.size(), 2u);
}

TEST(SchemaNames, NoCaseLessFoldsAsciiOnly)
{
    // Each case is checked in both directions, so an equal pair must give false both ways.
    NoCaseLess less;
    struct Case {
        const char* a;
        const char* b;
        bool aLess;
        bool bLess;
    };
    // A proper prefix sorts first ("cn" before "cna"), and a pair that is equal after folding is
    // less in neither direction.
    const Case cases[] = {
        {"cn", "CN", false, false}, {"a", "B", true, false},
        {"B", "a", false, true},    {"cn", "cna", true, false},
        {"", "a", true, false},     {"\xC3\xA4", "\xC3\x84", false, true}, // non-ASCII letters are not folded
        {"_", "A", true, false}, // letters fold to small ones, which sort after '_'
    };
    for (const Case& c : cases) {
        EXPECT_EQ(less(c.a, c.b), c.aLess) << c.a << " < " << c.b;
        EXPECT_EQ(less(c.b, c.a), c.bLess) << c.b << " < " << c.a;
    }
}

TEST(SchemaNames, RankedNameLessPutsHigherRanksFirst)
{
    // "person" and "Person" carry different ranks because rank lookup uses the exact text, even
    // though ties are broken case-blind.
    RankedNameLess::RankMap ranks = {{"person", 5}, {"top", 1}, {"Person", 9}};
    RankedNameLess less(ranks);
    struct Case {
        const char* a;
        const char* b;
        bool aLess;
    };
    // A name without a rank sorts after any ranked one. Two unranked names, like two with the same
    // rank, fall back to the case-blind order.
    const Case cases[] = {
        {"person", "top", true},                              // 5 over 1
        {"top", "person", false}, {"top", "zebra", true},     // 1 over none
        {"alpha", "top", false},                              // a lower rank never goes first, whatever the names
        {"alpha", "beta", true},                              // equal ranks: case-blind order
        {"BETA", "alpha", false}, {"Person", "person", true}, // ranks are looked up exactly
        {"top", "top", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(less(c.a, c.b), c.aLess) << c.a << " < " << c.b;

    // The expected order traced: Person (9), person (5), top (1), then the unranked Alpha, beta
    // and zebra compared case-blind.
    Strings names = {"zebra", "top", "Alpha", "person", "beta", "Person"};
    std::sort(names.begin(), names.end(), RankedNameLess(ranks));
    EXPECT_EQ(names, (Strings{"Person", "person", "top", "Alpha", "beta", "zebra"}));
}

} // namespace
