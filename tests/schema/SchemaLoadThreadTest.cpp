// The schema loading job's rules, without a server: the kind of server from
// root DSE values, when kept definitions are fetched again, time stamps, the
// machine's default definitions, parsing with its summary lines, and a job
// that cannot reach any server.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "ids/StringIds.h"
#include "platform/GuidGen.h"
#include "jobs/CLDAPThread.h"
#include "schema/LDAPSchema.h"
#include "schema/SchemaLoadThread.h"
#include "tests/schema/SchemaLoadTestSupport.h"

using namespace arbldap;

namespace {

using namespace std::chrono_literals;
using namespace loadtest;

// Builds a StringList holding the given texts in the order they are listed; tests here compare
// these lists with the results of the job's functions.
StringList List(std::initializer_list<const char*> items)
{
    StringList l;
    for (const char* s : items)
        l.Add(s);
    return l;
}

// ---- server kind ----

// One root DSE: attribute name -> values, as a server would send them.
typedef std::map<std::string, std::vector<std::string>> RootDSE;

// Turns a root DSE into the clues DetectServerKind reads. Attribute names are looked up exactly as
// written, so "objectclass" would be dropped, and attributes with no matching field, such as
// vendorName, are skipped.
ServerKindClues CluesOf(const RootDSE& root)
{
    ServerKindClues clues;
    // Each known attribute name points to the clue field that receives its values, so one loop
    // fills all six fields.
    std::map<std::string, StringList*> fields = {
        {"objectClass", &clues.objectClass},
        {"namingContexts", &clues.namingContexts},
        {"netscapemdsuffix", &clues.netscapemdsuffix},
        {"dsServiceName", &clues.dsServiceName},
        {"orcldirectoryversion", &clues.orcldirectoryversion},
        {"ibmdirectoryversion", &clues.ibmdirectoryversion},
    };
    for (const auto& attribute : root) {
        auto field = fields.find(attribute.first);
        if (field == fields.end())
            continue; // other attributes tell nothing
        // Values are appended in the server's order and empty strings are kept, because an empty
        // naming context or an empty netscapemdsuffix still counts as a clue.
        for (const std::string& v : attribute.second)
            field->second->Add(v);
    }
    return clues;
}

TEST(SchemaLoadServerKind, RootDSEFixtures)
{
    // current is the kind stored for the host before this detection, and expected is what
    // DetectServerKind should return. 0 stands for a host with no stored kind.
    struct Case {
        const char* name;
        RootDSE root;
        int current;
        int expected;
    };
    // The expected kinds follow a fixed priority. A case-insensitive OpenLDAProotDSE class comes
    // first, then Netscape (NetscapeRoot in any case, or any netscapemdsuffix value), then
    // dsServiceName, orcldirectoryversion and ibmdirectoryversion. Next is Exchange, matched only
    // by the exact-case texts _ABViews_ or Microsoft DMD. Last is Novell, matched by an empty
    // naming context. When nothing matches, the current kind is kept, and a detected kind replaces
    // any stored one.
    const Case cases[] = {
        {"OpenLDAP by its root DSE class",
         {{"objectClass", {"top", "OpenLDAProotDSE"}}, {"namingContexts", {"dc=example,dc=com"}}},
         0,
         kServerOpenLDAP2},
        {"OpenLDAP, class in another case", {{"objectClass", {"top", "openldaprootdse"}}}, 0, kServerOpenLDAP2},
        {"Netscape by o=NetscapeRoot",
         {{"objectClass", {"top"}}, {"namingContexts", {"dc=example,dc=com", "o=NetscapeRoot"}}},
         0,
         kServerNetscape},
        {"Netscape by O=NETSCAPEROOT", {{"namingContexts", {"O=NETSCAPEROOT"}}}, 0, kServerNetscape},
        {"Netscape by netscapemdsuffix",
         {{"namingContexts", {"dc=example,dc=com"}}, {"netscapemdsuffix", {"cn=ldap://dc=ds1,dc=example,dc=com:389"}}},
         0,
         kServerNetscape},
        {"Active Directory by dsServiceName",
         {{"namingContexts", {"DC=corp,DC=example", "CN=Configuration,DC=corp,DC=example"}},
          {"dsServiceName",
           {"CN=NTDS Settings,CN=DC1,CN=Servers,CN=Site,CN=Sites,CN=Configuration,DC=corp,DC=example"}}},
         0,
         kServerActiveDirectory},
        {"Oracle by orcldirectoryversion",
         {{"namingContexts", {"dc=example,dc=com"}}, {"orcldirectoryversion", {"OID 10.1.4.0.1"}}},
         0,
         kServerOracle},
        {"IBM by ibmdirectoryversion",
         {{"namingContexts", {"o=ibm,c=us"}}, {"ibmdirectoryversion", {"6.3"}}},
         0,
         kServerSecureWay},
        {"Exchange by _ABViews_", {{"namingContexts", {"o=Org", "cn=_ABViews_,o=Org"}}}, 0, kServerExchange},
        {"Exchange by Microsoft DMD",
         {{"namingContexts", {"CN=Microsoft DMD,CN=Configuration,O=Org"}}},
         0,
         kServerExchange},
        {"Exchange texts keep their case",
         {{"namingContexts", {"cn=microsoft dmd", "cn=_abviews_"}}},
         0,
         kServerUnrecognized},
        {"Novell by an empty naming context", {{"namingContexts", {"o=novell", ""}}}, 0, kServerNovell},
        {"nothing known: a new host stays unrecognised",
         {{"objectClass", {"top"}}, {"namingContexts", {"dc=example,dc=com"}}, {"vendorName", {"Somebody"}}},
         0,
         kServerUnrecognized},
        {"nothing known: the stored kind stays",
         {{"namingContexts", {"dc=example,dc=com"}}},
         kServerOracle,
         kServerOracle},
        {"no values at all", {}, kServerActiveDirectory, kServerActiveDirectory},
        {"a stored kind gives way to a detected one",
         {{"objectClass", {"OpenLDAProotDSE"}}},
         kServerNetscape,
         kServerOpenLDAP2},
        // Rule order.
        {"NetscapeRoot before dsServiceName",
         {{"namingContexts", {"o=NetscapeRoot"}}, {"dsServiceName", {"CN=NTDS Settings"}}},
         0,
         kServerNetscape},
        {"OpenLDAP before everything",
         {{"objectClass", {"OpenLDAProotDSE"}}, {"namingContexts", {"o=NetscapeRoot", ""}}, {"dsServiceName", {"x"}}},
         0,
         kServerOpenLDAP2},
        {"dsServiceName before orcldirectoryversion",
         {{"dsServiceName", {"x"}}, {"orcldirectoryversion", {"y"}}},
         0,
         kServerActiveDirectory},
        {"orcldirectoryversion before ibmdirectoryversion",
         {{"orcldirectoryversion", {"x"}}, {"ibmdirectoryversion", {"y"}}},
         0,
         kServerOracle},
        {"ibmdirectoryversion before Exchange",
         {{"ibmdirectoryversion", {"y"}}, {"namingContexts", {"Microsoft DMD"}}},
         0,
         kServerSecureWay},
        {"Exchange before the empty naming context", {{"namingContexts", {"", "cn=_ABViews_"}}}, 0, kServerExchange},
        {"an empty value is a value", {{"netscapemdsuffix", {""}}}, 0, kServerNetscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE puts the case name on any failed expectation, so the single loop still
        // shows which fixture broke.
        EXPECT_EQ(CSchemaLoadThread::DetectServerKind(CluesOf(c.root), c.current), c.expected);
    }
}

// ---- when to fetch ----

SchemaMetaRecord Stored(int64_t timestamp, uint8_t refreshNeeded = 0, uint8_t defaultSchema = 0)
{
    // Builds a stored meta record with only the fields the fetch rule reads set. The server kind
    // is fixed, so it cannot affect any result in the table.
    SchemaMetaRecord m;
    m.timestamp = timestamp;
    m.refreshNeeded = refreshNeeded;
    m.defaultSchema = defaultSchema;
    m.serverKind = kServerOpenLDAP2;
    return m;
}

TEST(SchemaLoadFetchRule, Table)
{
    struct Case {
        const char* name;
        int64_t server;
        SchemaMetaRecord stored;
        int64_t now;
        bool fetch;
    };
    // The expected results fit these rules. A server stamp that differs from the stored one, in
    // either direction, forces a fetch. An equal stamp keeps the definitions unless a refresh was
    // asked for or the last load used the default schema. A default-built record, as a new host
    // has, always fetches. With no server stamp (0), the table expects a fetch once the plain
    // difference of the digit stamps passes 1 << 24 (16777216). For example, 20240318120000 -
    // 20240301120000 = 17000000 fetches, and 16000000 does not. Across 31 Jan to 1 Feb, one real
    // second gives 69764041, which fetches. A negative difference, from a clock set back, does not
    // fetch.
    const Case cases[] = {
        {"server stamp differs", 20240305101500, Stored(20240301090000), 20240306000000, true},
        {"server stamp older than the stored one", 20240201000000, Stored(20240301090000), 20240306000000, true},
        {"server stamp equal", 20240301090000, Stored(20240301090000), 20240306000000, false},
        {"server stamp equal, months later", 20240301090000, Stored(20240301090000), 20251231235959, false},
        {"server stamp equal, refresh asked for", 20240301090000, Stored(20240301090000, 1), 20240301090000, true},
        {"a new host's record", 20240301090000, SchemaMetaRecord(), 20240306000000, true},
        {"a new host's record, no server stamp", 0, SchemaMetaRecord(), 20240306000000, true},
        {"no server stamp, 17 days later", 0, Stored(20240301120000), 20240318120000, true},
        {"no server stamp, 16 days later", 0, Stored(20240302120000), 20240318120000, false},
        {"no server stamp, the same second", 0, Stored(20240302120000), 20240302120000, false},
        {"no server stamp, the limit itself", 0, Stored(20240301000000), 20240301000000 + (1 << 24), false},
        {"no server stamp, one past the limit", 0, Stored(20240301000000), 20240301000000 + (1 << 24) + 1, true},
        {"no server stamp, next month", 0, Stored(20240131235959), 20240201000000, true},
        {"no server stamp, next year", 0, Stored(20231231235959), 20240101000000, true},
        {"no server stamp, clock set back", 0, Stored(20240318120000), 20240301120000, false},
        {"no server stamp, clock set back a year", 0, Stored(20250101000000), 20240101000000, false},
        {"no server stamp, clock set back, refresh asked for", 0, Stored(20240318120000, 1), 20240301120000, true},
        {"no server stamp, refresh asked for at once", 0, Stored(20240318120000, 1), 20240318120000, true},
        // Definitions kept from an unreadable root DSE are replaced as soon
        // as the server answers.
        {"no server stamp, the last load used the default schema", 0, Stored(20240318120000, 0, 1), 20240318120001,
         true},
        {"server stamp equal, the last load used the default schema", 20240318120000, Stored(20240318120000, 0, 1),
         20240318120001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NeedsSchemaFetch takes the server's stamp, the stored record and the current stamp in
        // that order, and returns whether the kept definitions must be fetched again.
        EXPECT_EQ(CSchemaLoadThread::NeedsSchemaFetch(c.server, c.stored, c.now), c.fetch);
    }
}

// ---- time stamps ----

TEST(SchemaLoadTimestamp, ParsedFromTheLeadingDigits)
{
    struct Case {
        const char* text;
        int64_t value;
    };
    // Only the digits at the very start count, and anything after them (Z, fraction, offset) is
    // ignored. A leading space, a sign or no digits at all gives 0. INT64_MAX still parses, but
    // one more, or any longer digit run, gives 0 instead of a wrapped value.
    const Case cases[] = {
        {"20240131235959Z", 20240131235959},
        {"20240131235959.123Z", 20240131235959},
        {"20240131235959+0100", 20240131235959},
        {"202401312359Z", 202401312359},
        {"20240131235959", 20240131235959},
        {"", 0},
        {"Z", 0},
        {" 20240131235959Z", 0},
        {"-20240131235959Z", 0},
        {"9223372036854775807", INT64_MAX},
        // Digits that do not fit are no stamp, never a wrapped one.
        {"9223372036854775808", 0},
        {"202401312359592024013123595920240131235959Z", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CSchemaLoadThread::ParseTimestamp(c.text), c.value);
    }
}

TEST(SchemaLoadTimestamp, CurrentIsTheLocalTimeAsDigits)
{
    // Writes a time as YYYYMMDDhhmmss in one integer. For example, 2024-01-31 23:59:59 local
    // becomes 20240131235959. The weights 10^10, 10^8, 10^6, 10^4 and 10^2 leave two digits per
    // field after the year.
    auto stamp = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        return (local.tm_year + 1900) * 10000000000LL + (local.tm_mon + 1) * 100000000LL + local.tm_mday * 1000000LL +
               local.tm_hour * 10000LL + local.tm_min * 100LL + local.tm_sec;
    };
    // Taking the reference stamps before and after the call means a second that ticks during the
    // call cannot fail the test. The result only has to fall between the two.
    int64_t before = stamp(std::time(nullptr));
    int64_t now = CSchemaLoadThread::CurrentTimeStamp();
    int64_t after = stamp(std::time(nullptr));
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    // A year of four digits gives exactly 14 digits. This also catches a result in UTC seconds or
    // some other form that still happens to fall in range.
    EXPECT_EQ(std::to_string(now).size(), 14u);
}

// ---- the machine's default definitions ----

class SchemaLoadRegistry : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, and m_root is declared after it so the machine file
    // path exists when the root is opened. MachineRoot's destructor clears the machine root file
    // again.
    TempFolder m_folder;
    MachineRoot m_root{m_folder.Path() + "/machine.db"};
};

TEST_F(SchemaLoadRegistry, MissingKeyGivesAnEmptyListAndAFailure)
{
    StringList list = List({"left over"});
    // ReadRegistryDefinitions returns true when it fails. Here the DefaultSchema key was never
    // written, so it fails, and the list is emptied even though it held text before.
    EXPECT_TRUE(CSchemaLoadThread::ReadRegistryDefinitions("attributeTypes", list));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(SchemaLoadRegistry, EveryTextValueInTheKeysOrder)
{
    m_root.SetDefinitions(L"objectClasses", {{L"b", L"( 2.5.6.6 NAME 'person' SUP top STRUCTURAL MUST ( sn $ cn ) )"},
                                             {L"A", L"( 2.5.6.0 NAME 'top' ABSTRACT MUST objectClass )"},
                                             {L"c", L"( 1.2.3.4 NAME 'gru\u00DF' DESC 'M\u00FCller' )"}});
    m_root.SetDefinitions(L"matchingRules", {});
    struct Case {
        const char* name;
        bool failed;
        StringList expected;
    };
    // failed is the expected return value. The matchingRules key exists but has no values, so it
    // reads as an empty success. ldapSyntaxes was never created, so it fails.
    const Case cases[] = {
        {"objectClasses", false,
         List({"( 2.5.6.0 NAME 'top' ABSTRACT MUST objectClass )",
               "( 2.5.6.6 NAME 'person' SUP top STRUCTURAL MUST ( sn $ cn ) )",
               "( 1.2.3.4 NAME 'gru\xC3\x9F' DESC 'M\xC3\xBCller' )"})},
        // A key with no values is no failure.
        {"matchingRules", false, StringList()},
        {"ldapSyntaxes", true, StringList()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a non-empty list, which checks that old entries are dropped rather
        // than appended to.
        StringList list = List({"left over"});
        EXPECT_EQ(CSchemaLoadThread::ReadRegistryDefinitions(c.name, list), c.failed);
        EXPECT_EQ(list, c.expected);
    }
}

TEST_F(SchemaLoadRegistry, AValueThatIsNoTextIsSkippedAndReported)
{
    m_root.SetDefinitions(L"attributeTypes",
                          {{L"0001", L"( 2.5.4.3 NAME 'cn' SUP name )"}, {L"0003", L"( 2.5.4.4 NAME 'sn' SUP name )"}});
    // A numeric value named 0002 sits between the two texts. The expected list holds only the two
    // texts, and the whole read still reports success.
    m_root.SetNumber(L"attributeTypes", L"0002", 7);
    StringList list;
    EXPECT_TRUE(CSchemaLoadThread::ReadRegistryDefinitions("attributeTypes", list));
    EXPECT_EQ(list, List({"( 2.5.4.3 NAME 'cn' SUP name )", "( 2.5.4.4 NAME 'sn' SUP name )"}));
}

// ---- parsing the kept definitions ----

TEST(SchemaLoadPopulate, ParsesEveryKindAndLogsOneSummaryPerKind)
{
    // The summary lines are built from resource strings, so the library must be loaded before
    // parsing.
    LoadResources();
    RefPtr<CMemorySchemaStorage> storage = CMemorySchemaStorage::Create(platform::CreateGuid());
    storage->SetDefinitions(SchemaElementKind::Syntax,
                            List({"( 1.3.6.1.4.1.1466.115.121.1.15 DESC 'Directory String' )",
                                  "( 1.3.6.1.4.1.1466.115.121.1.27 DESC 'INTEGER' )"}),
                            true);
    storage->SetDefinitions(SchemaElementKind::AttributeType,
                            List({"( 2.5.4.41 NAME 'name' SYNTAX 1.3.6.1.4.1.1466.115.121.1.15{32768} )",
                                  "( 2.5.4.3 NAME 'commonName' SUP name )", "not a definition",
                                  "( 2.5.4.3 NAME ( 'cn' 'commonName' ) SUP name )", "( NAME 'noOid' )"}),
                            true);
    storage->SetDefinitions(SchemaElementKind::ObjectClass,
                            List({"( 2.5.6.6 NAME 'person' SUP top STRUCTURAL MUST ( sn $ cn ) )"}), true);
    // Three identical matching rules give one entry and two duplicates. The "duplicates" count
    // covers every repeat of an OID after its first definition.
    storage->SetDefinitions(SchemaElementKind::MatchingRule,
                            List({"( 2.5.13.2 NAME 'caseIgnoreMatch' SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 )",
                                  "( 2.5.13.2 NAME 'caseIgnoreMatch' SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 )",
                                  "( 2.5.13.2 NAME 'caseIgnoreMatch' SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 )"}),
                            true);

    CSchemaContent content;
    LogCapture log;
    // PopulateSchema fills content from every kind kept in storage and writes one summary line per
    // kind to the message log, which LogCapture collects.
    CSchemaLoadThread::PopulateSchema(content, *storage);

    // The kinds are summarised in this order, including empty ones. For attribute types, 5 are
    // read. The 2 failures are "not a definition" and the OID-less entry, and the 1 duplicate is
    // 2.5.4.3. That leaves 2 parsed types.
    EXPECT_EQ(log.Utf8Lines(), (std::vector<std::string>{
                                   "   LDAP Syntaxes: read: 2, failed: 0, duplicates: 0",
                                   "   AttributeTypes: read: 5, failed: 2, duplicates: 1",
                                   "   LDAPObjectClasses: read: 1, failed: 0, duplicates: 0",
                                   "   MatchingRules: read: 3, failed: 0, duplicates: 2",
                                   "   MatchingRulesUse: read: 0, failed: 0, duplicates: 0",
                               }));
    EXPECT_EQ(content.GetSyntaxes().size(), 2u);
    EXPECT_EQ(content.GetAttributeTypes().size(), 2u);
    EXPECT_EQ(content.GetObjectClasses().size(), 1u);
    EXPECT_EQ(content.GetMatchingRules().size(), 1u);
    EXPECT_TRUE(content.GetMatchingRuleUses().empty());
    // The later definition of an OID wins.
    auto cn = content.GetAttributeTypes().find("2.5.4.3");
    ASSERT_NE(cn, content.GetAttributeTypes().end());
    EXPECT_EQ(cn->second.GetNames(), List({"cn", "commonName"}));
}

// A stop is looked for every few thousand definitions: the parse ends
// within one slice of it and says it was stopped; unasked, it parses all.
TEST(SchemaLoadPopulate, AStopEndsTheParseWithinAFewThousandDefinitions)
{
    LoadResources();
    constexpr size_t kTypes = 20000;
    // The parse checks for a stop request every kSlice definitions, so a stop takes effect at most
    // one slice late.
    constexpr size_t kSlice = CSchemaContent::kDefinitionsPerStopCheck;
    RefPtr<CMemorySchemaStorage> storage = CMemorySchemaStorage::Create(platform::CreateGuid());
    StringList types;
    // 20000 distinct OIDs and names, so every definition parses and none counts as a duplicate.
    // The number of parsed types then equals the number of definitions read.
    for (size_t i = 0; i < kTypes; ++i)
        types.Add("( 1.3.6.1.4.1.99999." + std::to_string(i) + " NAME 'bulk" + std::to_string(i) + "' )");
    storage->SetDefinitions(SchemaElementKind::AttributeType, types, true);
    // The stop is asked once this many types are parsed (0: never).
    for (size_t stopFrom : {size_t(1), size_t(7000), size_t(0)}) {
        SCOPED_TRACE(stopFrom);
        CSchemaContent content;
        LogCapture log;
        // The stop callback reads content while PopulateSchema is still filling it. It asks to
        // stop once stopFrom types exist, and never asks when stopFrom is 0. The return value is
        // true only when the parse ran to the end.
        const bool whole = CSchemaLoadThread::PopulateSchema(
            content, *storage, [&] { return stopFrom && content.GetAttributeTypes().size() >= stopFrom; });
        const size_t parsed = content.GetAttributeTypes().size();
        if (stopFrom == 0) {
            EXPECT_TRUE(whole);
            EXPECT_EQ(parsed, kTypes);
            EXPECT_EQ(log.Utf8Lines().size(), 5u);
        } else {
            EXPECT_FALSE(whole);
            EXPECT_GE(parsed, stopFrom);
            // Stopping from 7000 must leave at least 7000 types but fewer than 7000 + kSlice,
            // because the request is only noticed at the next check.
            EXPECT_LT(parsed, stopFrom + kSlice);
            // No summary of a kind it did not finish.
            EXPECT_LE(log.Utf8Lines().size(), 1u);
        }
    }
}

// The summary line is the indent and kind label followed by three resource texts, each directly
// followed by its count.
TEST(SchemaLoadPopulate, SummaryIsComposedFromTheStringTable)
{
    LoadResources();
    RefPtr<CMemorySchemaStorage> storage = CMemorySchemaStorage::Create(platform::CreateGuid());
    storage->SetDefinitions(SchemaElementKind::ObjectClass,
                            List({"( 2.5.6.0 NAME 'top' ABSTRACT )", "(", "( 2.5.6.0 )"}), true);
    CSchemaContent content;
    LogCapture log;
    CSchemaLoadThread::PopulateSchema(content, *storage);
    EXPECT_EQ(log.Count("   LDAPObjectClasses:" + Text(ids::kStrSchemaRead) + "3" + Text(ids::kStrSchemaReadFailed) +
                        "1" + Text(ids::kStrSchemaDuplicates) + "1"),
              1u);
}

// ---- a job without a server ----

class SchemaLoadJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadResources();
        // Without the starter, CLDAPSchema would create no loading job, and the job tests below
        // would have nothing to wait for.
        InstallSchemaLoadJobStarter();
    }
    void TearDown() override
    {
        // The wait runs before the starter is cleared, so no job of this test still runs when the
        // next test installs its own starter.
        EXPECT_TRUE(WaitForAllThreads(10s));
        CLDAPSchema::SetLoadJobStarter(nullptr);
    }
};

// A host with no connection: the job must end in kSchemaFetchFailed without touching the kept
// definitions.
TEST_F(SchemaLoadJob, WithoutAConnectionTheFetchFails)
{
    RefreshRecorder refresh;
    LogCapture log;
    RefPtr<CMemorySchemaStorage> storage = CMemorySchemaStorage::Create(platform::CreateGuid());
    storage->SetDefinitions(SchemaElementKind::AttributeType, List({"( 2.5.4.3 NAME 'cn' )"}), false);
    // The meta record is copied before the job runs so the test can check that a failed fetch left
    // it unchanged.
    SchemaMetaRecord before = storage->GetMetaRecord();
    // CreateForHost starts the loading job on another thread, so its results are only checked
    // after WaitForAllThreads returns true.
    RefPtr<CLDAPSchema> schema = CLDAPSchema::CreateForHost(storage, nullptr);
    ASSERT_TRUE(WaitForAllThreads(10s));

    EXPECT_EQ(schema->GetLoadState(), kSchemaFetchFailed);
    // The document's refresh hook runs once, even though the load failed.
    EXPECT_EQ(refresh.Calls(), 1);
    EXPECT_TRUE(log.HasLineStartingWith("[ERROR "));
    // Nothing recorded, saved or parsed.
    EXPECT_EQ(storage->GetMetaRecord(), before);
    // The storage was never saved and the attribute type kept in it was not parsed into the
    // content, so a failed fetch shows no definitions at all.
    EXPECT_EQ(storage->GetSaveCount(), 0);
    EXPECT_TRUE(schema->GetContent()->GetAttributeTypes().empty());
    EXPECT_EQ(GetRunningThreadCount(), 0);
}

TEST_F(SchemaLoadJob, TheDocumentHookIsOptional)
{
    // The hook is cleared explicitly. The job must then run to its failed state without calling
    // anything.
    SetRefreshSelectedServerInfo(nullptr);
    RefPtr<CLDAPSchema> schema =
        CLDAPSchema::CreateForHost(CMemorySchemaStorage::Create(platform::CreateGuid()), nullptr);
    ASSERT_TRUE(WaitForAllThreads(10s));
    EXPECT_EQ(schema->GetLoadState(), kSchemaFetchFailed);
}

} // namespace
