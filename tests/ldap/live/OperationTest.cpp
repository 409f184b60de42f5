/*
 * Runs live tests of the LDAP client against test servers: searches by scope, attribute selection,
 * size limits and controls, then a full add, modify, compare, rename and delete cycle, extended
 * operations, error-message logging, and the synchronous connection that turns failures and
 * referrals into exceptions. Small helpers turn name vectors into StringList, read DNs, attribute
 * names and values out of entries, and run a search to its end as a vector of entries. Tests that
 * write under the scratch subtree hold a Cleanup whose destructor deletes each DN the entry may
 * have had, so a failed assertion leaves nothing behind. Entry order is compared through Sorted,
 * while attribute order is compared exactly as the server sent it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "ldap/LDAPException.h"
#include "ldap/LDAPModificationList.h"
#include "tests/support/LiveSupport.h"

using namespace arbldap;

namespace live {
namespace {

using Names = std::vector<std::string>;

// Base of the person entries: a scope-0 search of it returns only itself, and scope 1 returns the
// three person DNs below.
const char* const kPeople = "ou=people,o=lab";
const char* const kAlice = "cn=Alice Example,ou=people,o=lab";
// The server's own forms of the two awkward DNs.
const char* const kSmith = "cn=Smith\\2C John,ou=people,o=lab";
// Holds non-ASCII bytes in the RDN value, so the DN is compared byte for byte with what the server
// returns.
const char* const kMueller = "cn=M\xC3\xBCller,ou=people,o=lab";

// Copies names into a StringList in order; an empty vector gives an empty list, which the searches
// below treat as asking for every user attribute.
StringList List(const Names& names)
{
    StringList list;
    for (const std::string& name : names)
        list.Add(name);
    return list;
}

// Takes its argument by value and returns a sorted copy, so comparisons do not depend on the order
// in which the server sends entries.
Names Sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

Names DNs(const std::vector<LDAPEntry>& entries)
{
    Names dns;
    for (const LDAPEntry& entry : entries)
        dns.push_back(entry.GetDN());
    return dns;
}

Names AttributeNames(const LDAPEntry& entry)
{
    Names names;
    for (const LDAPAttribute& attribute : entry.GetAttributes())
        names.push_back(attribute.GetName());
    return names;
}

// Returns the first attribute whose name matches exactly, case included, or nullptr when the entry
// has none.
const LDAPAttribute* Find(const LDAPEntry& entry, const std::string& name)
{
    for (const LDAPAttribute& attribute : entry.GetAttributes())
        if (attribute.GetName() == name)
            return &attribute;
    return nullptr;
}

// An absent attribute and an attribute without values both give an empty vector, so callers cannot
// tell these two cases apart here.
Names Values(const LDAPEntry& entry, const std::string& name)
{
    const LDAPAttribute* attribute = Find(entry, name);
    return attribute ? Names(attribute->GetValues().begin(), attribute->GetValues().end()) : Names();
}

// Runs the queued search and collects every entry until the final result; an empty attribute list
// and null options are the defaults passed through unchanged.
std::vector<LDAPEntry> Search(LDAPConnection& connection, const std::string& base, int scope, const std::string& filter,
                              const Names& attributes = {}, bool attributesOnly = false,
                              const LDAPOperationOptions* options = nullptr)
{
    std::unique_ptr<LDAPResultQueue> queue =
        connection.Search(base, scope, filter, List(attributes), attributesOnly, options);
    return Entries(*queue);
}

// Builds the smallest entry the tests add: object class device with a single cn value.
LDAPEntry Device(const std::string& dn, const std::string& cn)
{
    LDAPEntry entry(dn);
    entry.GetAttributes().Add(LDAPAttribute("objectClass", "device"));
    entry.GetAttributes().Add(LDAPAttribute("cn", cn));
    return entry;
}

// Deletes the entry at the end of a test, whatever happened to it.
struct Cleanup {
    explicit Cleanup(Names dns) : dns(std::move(dns)) {}
    // Opens its own admin connection, so it works even when the test's connection failed. Every
    // listed DN is tried, and the LDAPException for each one that does not exist is swallowed,
    // because tests list every name an entry might end up under.
    ~Cleanup()
    {
        RefPtr<LDAPSyncConnection> admin = OpenAdmin();
        for (const std::string& dn : dns) {
            try {
                admin->Delete(dn);
            } catch (const LDAPException&) {
            }
        }
    }
    Names dns;
};

TEST(Search, Scopes)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    struct Case {
        int scope;
        Names dns;
    };
    // Scope 0 yields only the base, scope 1 only its direct children, and scope 2 the base plus
    // everything below it.
    const Case cases[] = {
        {0, {kPeople}},
        {1, {kAlice, kSmith, kMueller}},
        {2, {kPeople, kAlice, kSmith, kMueller}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        EXPECT_EQ(Sorted(DNs(Search(*connection, kPeople, c.scope, "(objectClass=*)"))), Sorted(c.dns));
    }
}

TEST(Search, EntriesArriveByteForByte)
{
    LDAPConnectionPtr connection = Open(MainServer().Port(), 2);
    std::vector<LDAPEntry> entries = Search(*connection, kAlice, 0, "(objectClass=*)");
    ASSERT_EQ(entries.size(), 1u);
    const LDAPEntry& alice = entries[0];
    EXPECT_EQ(alice.GetDN(), kAlice);
    // The server's order of attributes.
    EXPECT_EQ(AttributeNames(alice),
              (Names{"objectClass", "cn", "sn", "givenName", "mail", "telephoneNumber", "jpegPhoto", "description"}));
    // Built with an explicit length of 17 because the value holds zero bytes, which a plain
    // C-string constructor would stop at.
    const std::string photo("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x00\xFF\x00\xFF\xD9", 17);
    EXPECT_EQ(Values(alice, "jpegPhoto"), Names{photo});
    EXPECT_EQ(Values(alice, "description"), Names{"first line\nsecond line"});

    // DNs with an escaped comma or non-ASCII bytes must come back exactly in the server's form
    // when used as a search base.
    for (const char* dn : {kSmith, kMueller}) {
        SCOPED_TRACE(dn);
        std::vector<LDAPEntry> found = Search(*connection, dn, 0, "", {"cn"});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].GetDN(), dn);
    }
    // The escaped comma in the DN appears as a plain comma in the cn value.
    EXPECT_EQ(Values(Search(*connection, kSmith, 0, "", {"cn"})[0], "cn"), Names{"Smith, John"});
    EXPECT_EQ(Values(Search(*connection, kMueller, 0, "", {"cn"})[0], "cn"), Names{"M\xC3\xBCller"});
}

TEST(Search, FilterAndAttributeDefaults)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    // An empty filter is "(objectClass=*)".
    EXPECT_EQ(Sorted(DNs(Search(*connection, kPeople, 2, ""))),
              Sorted(DNs(Search(*connection, kPeople, 2, "(objectClass=*)"))));
    // Only Alice carries this surname, so exactly one DN is expected.
    EXPECT_EQ(DNs(Search(*connection, kPeople, 2, "(sn=Example)")), Names{kAlice});

    struct Case {
        Names asked;
        bool attributesOnly;
        Names names;
        bool withValues;
    };
    // Each case lists the attributes asked for, whether only names are wanted, the names expected
    // back in order, and whether values should be present. Asking for "1.1" returns no attributes,
    // while an operational attribute such as entryUUID is returned only when named.
    const Case cases[] = {
        // No list: every user attribute, no operational one.
        {{},
         false,
         {"objectClass", "cn", "sn", "givenName", "mail", "telephoneNumber", "jpegPhoto", "description"},
         true},
        {{"mail", "sn"}, false, {"sn", "mail"}, true},
        {{"1.1"}, false, {}, true},
        {{"entryUUID"}, false, {"entryUUID"}, true},
        {{"cn", "mail"}, true, {"cn", "mail"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.asked) + (c.attributesOnly ? " names only" : ""));
        std::vector<LDAPEntry> entries = Search(*connection, kAlice, 0, "", c.asked, c.attributesOnly);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(AttributeNames(entries[0]), c.names);
        // With names only, every attribute must arrive without values; otherwise each one needs at
        // least one.
        for (const LDAPAttribute& attribute : entries[0].GetAttributes())
            EXPECT_EQ(attribute.GetValueCount() > 0, c.withValues) << attribute.GetName();
    }
}

TEST(Search, SizeLimitEndsWithResultFour)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    LDAPOperationOptions options;
    // A limit of 2 against a subtree holding four entries makes the server stop early: two entry
    // lines, then the result line with code 4.
    options.SetSizeLimit(2);
    std::unique_ptr<LDAPResultQueue> queue = connection->Search(kPeople, 2, "", List({"1.1"}), false, &options);
    Names seen = Drain(*queue);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].rfind("entry ", 0), 0u);
    EXPECT_EQ(seen[1].rfind("entry ", 0), 0u);
    EXPECT_EQ(seen[2], "result 4");

    // Limits from options applied to the connection serve requests without options.
    connection->ApplyOptions(&options);
    // This call passes no options, yet it still ends with code 4 because the limit now comes from
    // the connection; the following ApplyOptions(nullptr) removes it again.
    queue = connection->Search(kPeople, 2, "", List({"1.1"}), false);
    EXPECT_EQ(Drain(*queue).back(), "result 4");
    connection->ApplyOptions(nullptr);
}

TEST(Search, ControlsGoOutAndComeBack)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    // ManageDsaIT: the referral object itself, not its referral.
    LDAPOperationOptions manage;
    LDAPControlList controls;
    // With this control the server returns the referral object as an ordinary entry, followed by
    // result 0.
    controls.Add(LDAPControl("2.16.840.1.113730.3.4.2", true, std::string(), true));
    manage.SetServerControls(&controls);
    std::unique_ptr<LDAPResultQueue> queue =
        connection->Search("cn=good,ou=refs,o=lab", 0, "", StringList(), false, &manage);
    EXPECT_EQ(Drain(*queue), (Names{"entry cn=good,ou=refs,o=lab", "result 0"}));
    // A disabled control is not sent.
    controls.GetAt(0).SetEnabled(false);
    manage.SetServerControls(&controls);
    queue = connection->Search("cn=good,ou=refs,o=lab", 0, "", StringList(), false, &manage);
    // Once the control is disabled and not sent, the same search answers with result 10, the code
    // the referral exceptions below also carry.
    EXPECT_EQ(ResultCode(*queue), 10);

    // Paged results: the final result carries the server's control.
    LDAPOperationOptions paged;
    LDAPControlList pageControls;
    pageControls.Add(
        LDAPControl("1.2.840.113556.1.4.319", false, std::string("\x30\x05\x02\x01\x02\x04\x00", 7), true));
    paged.SetServerControls(&pageControls);
    queue = connection->Search(kPeople, 2, "", List({"1.1"}), false, &paged);
    int entries = 0;
    std::unique_ptr<LDAPResponse> response;
    // Counts responses of type 0x64 until a different type or the end of the queue; the response
    // that stops the loop is kept for the checks below.
    while ((response = queue->GetNextResponse()) && response->GetMessageType() == 0x64)
        ++entries;
    // Guards the dereferences that follow: a null response means the queue ended without a final
    // result.
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(response->GetMessageType(), 0x65);
    EXPECT_EQ(dynamic_cast<LDAPResultResponse&>(*response).GetResultCode(), 0);
    ASSERT_TRUE(response->HasControls());
    ASSERT_EQ(response->GetControls().GetCount(), 1u);
    EXPECT_EQ(response->GetControls().GetAt(0).GetOID(), "1.2.840.113556.1.4.319");
    EXPECT_FALSE(response->GetControls().GetAt(0).GetValue().empty());
}

TEST(Operations, AddModifyCompareRenameDelete)
{
    RefPtr<LDAPSyncConnection> admin = OpenAdmin();
    const std::string dn = "cn=ops-one," + std::string(kScratch);
    const std::string renamed = "cn=ops-two," + std::string(kScratch);
    const std::string moved = "cn=ops-two,ou=devices,o=lab";
    // Lists all three names the entry takes during the test, so it is removed whichever step
    // fails.
    Cleanup cleanup({dn, renamed, moved});

    std::unique_ptr<LDAPResultQueue> queue = admin->LDAPConnection::Add(Device(dn, "ops-one"));
    std::unique_ptr<LDAPResponse> response = queue->GetNextResponse();
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->GetMessageType(), 0x69);
    EXPECT_EQ(dynamic_cast<LDAPResultResponse&>(*response).GetResultCode(), 0);
    // Adding the same DN a second time must fail, showing that the first add really created the
    // entry.
    EXPECT_EQ(ResultCode(*admin->LDAPConnection::Add(Device(dn, "ops-one"))), 68); // already there

    LDAPModificationList changes;
    changes.Add(LDAPModification(LDAPAttribute("description", "changed"), 2));
    // After this list is applied, description holds only "changed" and l holds both new values, as
    // the search below verifies.
    changes.Add(LDAPModification(LDAPAttribute("l", StringList(List({"here", "there"}))), 0));
    EXPECT_EQ(ResultCode(*admin->LDAPConnection::Modify(dn, changes)), 0);
    std::vector<LDAPEntry> found = Search(*admin, dn, 0, "", {"description", "l"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Values(found[0], "description"), Names{"changed"});
    EXPECT_EQ(Values(found[0], "l"), (Names{"here", "there"}));

    struct CompareCase {
        const char* name;
        const char* value;
        int code;
    };
    // Matching values expect code 6 and a non-matching value expects 5; comparing cn against the
    // RDN value counts as a match.
    const CompareCase compares[] = {
        {"description", "changed", 6},
        {"description", "other", 5},
        {"l", "there", 6},
        {"cn", "ops-one", 6},
    };
    for (const CompareCase& c : compares) {
        SCOPED_TRACE(c.value);
        queue = admin->LDAPConnection::Compare(dn, LDAPAttribute(c.name, c.value));
        response = queue->GetNextResponse();
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->GetMessageType(), 0x6F);
        EXPECT_EQ(dynamic_cast<LDAPResultResponse&>(*response).GetResultCode(), c.code);
    }

    // Renamed in place (empty new parent), the old RDN value dropped.
    EXPECT_EQ(ResultCode(*admin->LDAPConnection::Rename(dn, "cn=ops-two", true, "")), 0);
    // Searching one level under the scratch base by the old cn must find nothing after the rename.
    EXPECT_TRUE(Search(*admin, kScratch, 1, "(cn=ops-one)").empty());
    found = Search(*admin, renamed, 0, "", {"cn"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Values(found[0], "cn"), Names{"ops-two"});
    // Moved below another parent.
    EXPECT_EQ(ResultCode(*admin->LDAPConnection::Rename(renamed, "cn=ops-two", false, "ou=devices,o=lab")), 0);
    // Asking for "1.1" returns the entry without attributes, which is enough to prove it now
    // exists under the new parent.
    EXPECT_EQ(DNs(Search(*admin, moved, 0, "", {"1.1"})), Names{moved});

    EXPECT_EQ(ResultCode(*admin->LDAPConnection::Delete(moved)), 0);
    // Deleting the same DN again gives 32 because the entry no longer exists.
    EXPECT_EQ(ResultCode(*admin->LDAPConnection::Delete(moved)), 32);
}

TEST(Operations, WhoAmI)
{
    struct Case {
        bool admin;
        const char* identity;
    };
    // An anonymous bind with an empty DN and password gets an empty identity, while the admin gets
    // its DN prefixed with "dn:".
    for (const Case& c : {Case{false, ""}, Case{true, "dn:cn=admin,o=lab"}}) {
        SCOPED_TRACE(c.identity);
        LDAPConnectionPtr connection = Open(MainServer().Port());
        EXPECT_EQ(ResultCode(*connection->Bind(c.admin ? testsupport::kAdminDN : "",
                                               c.admin ? testsupport::kAdminPassword : "")),
                  0);
        std::unique_ptr<LDAPResultQueue> queue = connection->Extended("1.3.6.1.4.1.4203.1.11.3", "");
        std::unique_ptr<LDAPResponse> response = queue->GetNextResponse();
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->GetMessageType(), 0x78);
        auto& extended = dynamic_cast<LDAPExtendedResponse&>(*response);
        EXPECT_EQ(extended.GetResultCode(), 0);
        EXPECT_EQ(extended.GetValue(), c.identity);
    }
    // An operation the server does not know.
    LDAPConnectionPtr connection = Open(MainServer().Port());
    // The server rejects an extended operation it does not know with a result code rather than a
    // broken connection.
    std::unique_ptr<LDAPResultQueue> queue = connection->Extended("1.2.3.4.5.6.7", "abc");
    EXPECT_EQ(ResultCode(*queue), 2); // protocol error
}

TEST(Operations, ServerErrorMessageGoesToTheLog)
{
    RefPtr<LDAPSyncConnection> admin = OpenAdmin();
    const std::string dn = "cn=no-surname," + std::string(kScratch);
    Cleanup cleanup({dn});
    LDAPEntry person(dn);
    person.GetAttributes().Add(LDAPAttribute("objectClass", "person"));
    person.GetAttributes().Add(LDAPAttribute("cn", "no-surname"));

    // Captures every line logged while it lives, so only the log output of the add below is
    // checked.
    LogCapture log;
    std::unique_ptr<LDAPResultQueue> queue = admin->LDAPConnection::Add(person);
    std::unique_ptr<LDAPResponse> response = queue->GetNextResponse();
    auto& result = dynamic_cast<LDAPResultResponse&>(*response);
    EXPECT_EQ(result.GetResultCode(), 65);
    EXPECT_NE(result.GetErrorMessage().find("requires attribute 'sn'"), std::string::npos) << result.GetErrorMessage();
    // The attribute dump of a nameless attribute holding the message.
    std::wstring expected =
        L"\n   " + std::wstring(result.GetErrorMessage().begin(), result.GetErrorMessage().end()) + L"\n";
    EXPECT_EQ(log.Lines(), std::vector<std::wstring>{expected});

    std::wostringstream dump;
    result.Dump(dump);
    // The substring drops the leading newline plus three spaces (4 characters) and the trailing
    // newline (1 character); for a message of n characters the size is n + 5, so substr(4, n) is
    // the bare message. The Dump output runs its parts together with no separators.
    EXPECT_EQ(dump.str(),
              L"Result: 65: Object class violationMatched: ErrMsg: " + expected.substr(4, expected.size() - 5));

    // A result without a message logs nothing.
    LogCapture quiet;
    // A fresh capture: a successful compare carries no message, so nothing may be logged.
    EXPECT_EQ(ResultCode(*admin->LDAPConnection::Compare("o=lab", LDAPAttribute("o", "lab"))), 6);
    EXPECT_TRUE(quiet.Lines().empty());
}

TEST(SyncConnection, Wrappers)
{
    RefPtr<LDAPSyncConnection> admin = OpenAdmin();
    const std::string dn = "cn=sync-one," + std::string(kScratch);
    Cleanup cleanup({dn, "cn=sync-two," + std::string(kScratch)});

    // The synchronous wrappers return nothing on success and throw on failure, so reaching the
    // checks below means each step succeeded.
    admin->Add(Device(dn, "sync-one"));
    LDAPModificationList changes;
    changes.Add(LDAPModification(LDAPAttribute("serialNumber", "7"), 0));
    admin->Modify(dn, changes);
    // Compare returns a bool here instead of a result code: true for a match, false for a
    // mismatch.
    EXPECT_TRUE(admin->Compare(dn, LDAPAttribute("serialNumber", "7")));
    EXPECT_FALSE(admin->Compare(dn, LDAPAttribute("serialNumber", "8")));
    admin->Rename(dn, "cn=sync-two", true, "");
    std::string identity;
    // The return value is the response value; the fourth argument receives the response name,
    // which stays empty for this operation.
    EXPECT_EQ(admin->Extended("1.3.6.1.4.1.4203.1.11.3", "", nullptr, &identity), "dn:cn=admin,o=lab");
    EXPECT_EQ(identity, ""); // Who am I? answers without a response name
    admin->Delete("cn=sync-two," + std::string(kScratch));

    // Failures carry the result code and no message.
    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
    };
    // Each call must throw an LDAPException carrying the listed code and an empty message;
    // returning normally or raising a referral counts as a failure.
    const Case failures[] = {
        {"bad password", [&] { OpenSync(MainServer().Port())->Bind(testsupport::kAdminDN, "nope"); }, 49},
        {"delete missing", [&] { admin->Delete(dn); }, 32},
        {"add existing", [&] { admin->Add(Device("cn=printer,ou=devices,o=lab", "printer")); }, 68},
        {"compare missing", [&] { admin->Compare(dn, LDAPAttribute("cn", "x")); }, 32},
        // Success is no answer to a compare.
        {"compare unknown attribute", [&] { admin->Compare("o=lab", LDAPAttribute("nosuchattr", "x")); }, 17},
        {"search missing base", [&] { admin->Search("ou=none,o=lab", 2, "", StringList(), false); }, 32},
        {"unknown extended", [&] { admin->Extended("1.2.3.4.5.6.7", ""); }, 2},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        // A referral is reported as a failure of its own, since every case here expects a plain
        // result code.
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const LDAPReferralException&) {
            ADD_FAILURE() << "referral";
        } catch (const LDAPException& e) {
            EXPECT_EQ(e.GetResultCode(), c.code);
            EXPECT_EQ(e.GetMessage(), "");
        }
    }

    LDAPOperationOptions limited;
    limited.SetSizeLimit(1);
    // A synchronous search that hits the size limit throws code 4 instead of handing back partial
    // results.
    try {
        admin->Search(kPeople, 2, "", StringList(), false, &limited);
        ADD_FAILURE() << "no exception";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 4);
    }
}

TEST(SyncConnection, ReferralsBecomeReferralExceptions)
{
    RefPtr<LDAPSyncConnection> connection = OpenSync(MainServer().Port());
    // Referrals to the second server are expected as URLs on its port, with the space in the DN
    // encoded as %20.
    const std::string second = "ldap://127.0.0.1:" + std::to_string(SecondServer().Port()) + "/";
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string url;
    };
    // The search referral points at the main server's second port with a base scope suffix; each
    // case must yield exactly one URL.
    const Case cases[] = {
        {"compare", [&] { connection->Compare("cn=Dave Far,ou=people,o=elsewhere", LDAPAttribute("sn", "Far")); },
         second + "cn=Dave%20Far,ou=people,o=elsewhere"},
        {"search", [&] { connection->Search("cn=good,ou=refs,o=lab", 0, "", StringList(), false); },
         "ldap://127.0.0.1:" + std::to_string(MainServer().Port2()) + "/ou=people,o=other??base"},
        {"delete", [&] { connection->Delete("cn=Dave Far,ou=people,o=elsewhere"); },
         second + "cn=Dave%20Far,ou=people,o=elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const LDAPReferralException& e) {
            EXPECT_EQ(e.GetResultCode(), 10);
            ASSERT_EQ(e.GetReferrals().GetCount(), 1u);
            EXPECT_EQ(e.GetReferrals().begin()->GetURL(), c.url);
        }
    }
}

TEST(SyncConnection, SearchResultsHandOutEntriesThenReferences)
{
    RefPtr<LDAPSyncConnection> connection = OpenSync(MainServer().Port());
    std::unique_ptr<LDAPSearchResults> results =
        connection->Search("ou=refs,o=lab", 2, "(objectClass=*)", List({"1.1"}), false);
    // The results object already holds everything the search returned: two entries and four
    // references.
    std::vector<LDAPEntry> entries(results->GetEntries().begin(), results->GetEntries().end());
    EXPECT_EQ(Sorted(DNs(entries)), Sorted(Names{"ou=refs,o=lab", "cn=local,ou=refs,o=lab"}));
    ASSERT_EQ(results->GetReferences().size(), 4u);

    Names handed;
    // GetNextEntry hands out entries first, then throws a referral exception for each stored
    // reference, and finally returns null, which ends the loop.
    while (true) {
        try {
            std::unique_ptr<LDAPEntry> entry = results->GetNextEntry();
            if (!entry)
                break;
            handed.push_back("entry " + entry->GetDN());
        } catch (const LDAPReferralException& e) {
            ASSERT_EQ(e.GetReferrals().GetCount(), 1u);
            handed.push_back("ref " + e.GetReferrals().begin()->GetURL());
        }
    }
    // The expected order is every stored entry followed by every stored reference, each in the
    // order the results object keeps them.
    Names expected;
    for (const LDAPEntry& entry : results->GetEntries())
        expected.push_back("entry " + entry.GetDN());
    for (const LDAPUrlList& urls : results->GetReferences())
        expected.push_back("ref " + urls.begin()->GetURL());
    EXPECT_EQ(handed, expected);
    // Another call after the end must again return null rather than start over.
    EXPECT_EQ(results->GetNextEntry(), nullptr); // stays exhausted
}

} // namespace
} // namespace live
