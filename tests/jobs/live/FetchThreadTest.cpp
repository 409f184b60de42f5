// Fetch threads against the test servers: one entry's attributes, one level
// of entries, failures and cancels.

#include <gtest/gtest.h>

#include <ldap.h>

#include <chrono>
#include <map>
#include <thread>

#include "jobs/CLDAPFetchThread.h"
#include "ldap/LDAPOperationOptions.h"
#include "tests/jobs/JobTestSupport.h"
#include "tests/support/LiveSupport.h"

using namespace arbldap;

namespace live {
namespace {

using namespace std::chrono_literals;
using jobtest::FetchJob;

const char kAlice[] = "cn=Alice Example,ou=people,o=lab";

// The entry that both attribute tests read; the expectations below rely on it having mail,
// jpegPhoto, cn, telephoneNumber, sn and givenName values on the main server.
class FetchThread : public ::testing::Test {
protected:
    // Runs a fetch job on its thread to its end.
    std::shared_ptr<FetchJob> Run(FetchJob::Work work, const LDAPOperationOptions* options = nullptr)
    {
        // Each job gets its own connection to the main server. The options pointer is passed
        // through as given and is null by default.
        auto job = std::make_shared<FetchJob>(std::move(work), Open(MainServer().Port()), options);
        EXPECT_TRUE(job->CreateThread());
        // Waits on every registered thread, not only this job's, so a stray thread also fails
        // here. The ten seconds only guard against a hang.
        EXPECT_TRUE(WaitForAllThreads(10s));
        // Exactly one finish shows that the thread ended through its finish step.
        EXPECT_EQ(job->finishes, 1);
        return job;
    }

    void TearDown() override
    {
        EXPECT_TRUE(WaitForAllThreads(5s));
        EXPECT_EQ(GetRunningThreadCount(), 0);
    }
};

// Keeps the given order, since StringList comparisons below are order-sensitive.
StringList List(std::initializer_list<const char*> texts)
{
    StringList list;
    for (const char* text : texts)
        list.Add(text);
    return list;
}

// A multimap keeps repeated values of one attribute under the same name in insertion order. Two
// results are therefore equal only if they hold the same values in the same order per name.
std::multimap<std::string, std::string> PairsOf(const LDAPEntry& entry)
{
    std::multimap<std::string, std::string> pairs;
    for (const LDAPAttribute& attribute : entry.GetAttributes())
        for (std::string_view value : attribute.GetValues())
            pairs.emplace(attribute.GetName(), value);
    return pairs;
}

TEST_F(FetchThread, ReadsTheAttributesOfOneEntry)
{
    bool found = false;
    std::shared_ptr<FetchJob> job =
        Run([&](FetchJob& j) { found = j.FetchAttributeValues(kAlice, "(objectClass=*)", StringList()); });
    EXPECT_TRUE(found);
    EXPECT_EQ(job->errors, 0);

    StringList values;
    // "MAIL" finds the server's "mail", so the lookup ignores case.
    EXPECT_TRUE(job->GetFetchedValues("MAIL", values));
    EXPECT_EQ(values, List({"alice@example.org"}));
    EXPECT_TRUE(job->GetFetchedValues("jpegphoto", values));
    ASSERT_EQ(values.GetCount(), 1u);
    // The length is passed explicitly because the literal contains zero bytes, which a plain const
    // char* constructor would stop at. A binary value must come back byte for byte.
    EXPECT_EQ(*values.begin(), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x00\xFF\x00\xFF\xD9", 17));
    // A value left in the list shows that a failed lookup empties the output instead of leaving it
    // as it was.
    values.Add("left over");
    EXPECT_FALSE(job->GetFetchedValues("nosuch", values));
    EXPECT_TRUE(values.IsEmpty());

    RefPtr<LDAPSyncConnection> sync = OpenSync(MainServer().Port());
    // Scope 0 is a base search of the same entry over a separate synchronous connection. It gives
    // the reference for the job's pairs.
    std::unique_ptr<LDAPSearchResults> expected = sync->Search(kAlice, 0, "", StringList(), false);
    ASSERT_EQ(expected->GetEntries().GetCount(), 1u);
    // The stale pair checks that the output is replaced, not appended to.
    std::multimap<std::string, std::string> pairs{{"stale", "pair"}};
    // An empty name asks for the pairs of every attribute.
    EXPECT_TRUE(job->GetAttributeValuePairs("", pairs));
    EXPECT_EQ(pairs, PairsOf(*expected->GetEntries().begin()));

    struct Case {
        const char* name;
        std::multimap<std::string, std::string> pairs;
    };
    // A name matches regardless of case, but the pair keeps the server's spelling, as
    // "telephonenumber" shows. "sn;lang-en" yields nothing from this entry.
    const Case cases[] = {
        {"CN", {{"cn", "Alice Example"}}},
        {"telephonenumber", {{"telephoneNumber", "+1 555 0100"}}},
        {"sn;lang-en", {}},
        {"nosuch", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is true exactly when some pair was found. pairs is reused across cases, so
        // each call must clear it first.
        EXPECT_EQ(job->GetAttributeValuePairs(c.name, pairs), !c.pairs.empty());
        EXPECT_EQ(pairs, c.pairs);
    }
}

TEST_F(FetchThread, FetchesThatFindNoEntry)
{
    struct Case {
        const char* name;
        std::string base;
        StringList attributes;
        bool found;
        int error;
        std::multimap<std::string, std::string> pairs;
    };
    // An error of -1 means none is expected; lastError then stays at -1. 32, 10 and 34 are LDAP's
    // noSuchObject, referral and invalidDNSyntax results. A referral object is reported as a
    // failure, not followed.
    const Case cases[] = {
        {"only the attributes asked for",
         kAlice,
         List({"sn", "givenName"}),
         true,
         -1,
         {{"sn", "Example"}, {"givenName", "Alice"}}},
        {"the root DSE",
         "",
         List({"namingContexts"}),
         true,
         -1,
         {{"namingContexts", "o=lab"}, {"namingContexts", "o=other"}}},
        {"a missing entry", "cn=nobody,o=lab", StringList(), false, 32, {}},
        {"a referral object", "cn=good,ou=refs,o=lab", StringList(), false, 10, {}},
        {"a bad DN", "not a dn", StringList(), false, 34, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = false;
        std::shared_ptr<FetchJob> job =
            Run([&](FetchJob& j) { found = j.FetchAttributeValues(c.base, "(objectClass=*)", c.attributes); });
        EXPECT_EQ(found, c.found);
        // Each failing fetch reports exactly one error.
        EXPECT_EQ(job->errors, c.error < 0 ? 0 : 1);
        EXPECT_EQ(job->lastError, c.error);
        std::multimap<std::string, std::string> pairs;
        // A failed fetch leaves no pairs, and the getter then returns false.
        EXPECT_EQ(job->GetAttributeValuePairs("", pairs), c.found);
        EXPECT_EQ(pairs, c.pairs);
    }
}

// Here the second fetch's failure is thrown into the work function and caught there, so the work
// goes on to query what the job still holds.
TEST_F(FetchThread, EachFetchForgetsTheEntryBefore)
{
    bool first = false;
    int secondError = 0;
    bool keptAfterFailure = true;
    Run([&](FetchJob& j) {
        first = j.FetchAttributeValues(kAlice, "(objectClass=*)", StringList());
        try {
            j.FetchAttributeValues("cn=nobody,o=lab", "(objectClass=*)", StringList());
        } catch (const LDAPException& e) {
            secondError = e.GetResultCode();
        }
        StringList values;
        // The first fetch's mail value is no longer present, even though the second fetch failed
        // and found nothing to replace it.
        keptAfterFailure = j.GetFetchedValues("mail", values);
    });
    EXPECT_TRUE(first);
    EXPECT_EQ(secondError, 32);
    EXPECT_FALSE(keptAfterFailure);
}

TEST_F(FetchThread, ReadsOneLevelOfEntries)
{
    RefPtr<LDAPSyncConnection> sync = OpenSync(MainServer().Port());
    // Scope 1 is a one-level search; its DNs are the expected result for a plain subtree.
    auto dnsBelow = [&](const std::string& base) {
        StringList dns;
        std::unique_ptr<LDAPSearchResults> results = sync->Search(base, 1, "", StringList(), false);
        for (const LDAPEntry& entry : results->GetEntries())
            dns.Add(entry.GetDN());
        return dns;
    };
    struct Case {
        const char* name;
        std::string base;
        bool done;
        int error;
        StringList dns;
    };
    // Under ou=refs only the ordinary entry comes back; referral objects there are neither
    // returned nor reported as errors. A leaf succeeds with no DNs, and a missing base fails with
    // 32.
    const Case cases[] = {
        {"people", "ou=people,o=lab", true, -1, dnsBelow("ou=people,o=lab")},
        {"references are skipped", "ou=refs,o=lab", true, -1, List({"cn=local,ou=refs,o=lab"})},
        {"a leaf", "cn=printer,ou=devices,o=lab", true, -1, StringList()},
        {"a missing base", "ou=nowhere,o=lab", false, 32, StringList()},
    };
    // Ensures the first case compares against a real list of three entries, not an empty one.
    ASSERT_EQ(cases[0].dns.GetCount(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        std::shared_ptr<FetchJob> job =
            Run([&](FetchJob& j) { done = j.SearchOneLevel(c.base, "(objectClass=*)", List({"1.1"})); });
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(job->lastError, c.error);
        StringList dns;
        // The stale DN shows the list is replaced. GetFoundDNs returns true even for the failed
        // search of a missing base.
        dns.Add("stale");
        EXPECT_TRUE(job->GetFoundDNs(dns));
        EXPECT_EQ(dns, c.dns);
    }
}

TEST_F(FetchThread, SearchesWithTheThreadsOptions)
{
    LDAPOperationOptions options;
    // A size limit of 1 against the three entries under ou=people makes the server end the search
    // with LDAP_SIZELIMIT_EXCEEDED. That proves the job's options reach its searches.
    options.SetSizeLimit(1);
    std::shared_ptr<FetchJob> job =
        Run([](FetchJob& j) { j.SearchOneLevel("ou=people,o=lab", "(objectClass=*)", StringList()); }, &options);
    EXPECT_EQ(job->lastError, LDAP_SIZELIMIT_EXCEEDED);
}

TEST_F(FetchThread, ACancelledFetchAbandonsAndEndsQuietly)
{
    struct Case {
        const char* name;
        bool wait;
    };
    // The silent server never answers, so the fetch blocks until it is cancelled.
    SilentServer silent;
    for (const Case& c : {Case{"cancel", true}, Case{"request", false}}) {
        SCOPED_TRACE(c.name);
        bool returned = false;
        auto job = std::make_shared<FetchJob>(
            [&](FetchJob& j) {
                j.FetchAttributeValues("", "(objectClass=*)", StringList());
                returned = true;
            },
            Open(silent.Port()), nullptr);
        ASSERT_TRUE(job->CreateThread());
        // Polls once a millisecond with no time limit until the job reports its done signal, and
        // only then cancels.
        while (!job->IsDoneSignalled())
            std::this_thread::sleep_for(1ms);
        auto start = std::chrono::steady_clock::now();
        if (c.wait)
            job->Cancel();
        else
            job->RequestCancel();
        ASSERT_TRUE(WaitForAllThreads(jobtest::kHangLimit));
        // Both Cancel and RequestCancel must return, and the thread must end, within the no-wait
        // bound: the blocked request is abandoned, not waited out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, jobtest::NoWaitBound());
        // The fetch never returns into the work function. The job ends with no error counted and a
        // single finish.
        EXPECT_FALSE(returned);
        EXPECT_TRUE(job->IsCancelled());
        EXPECT_EQ(job->errors, 0);
        EXPECT_EQ(job->finishes, 1);
    }
}

} // namespace
} // namespace live
