/*
 * Live tests of referral chasing against the main test server, its second port, its TLS port and a
 * second server. Searches chased through references, results replaced by the request the referral
 * names, loops, hop limits, ldaps referrals, rebinding with credentials, `FollowReferral` and
 * `ConnectToReferral`. Most checks compare `Drain` output, lines such as "entry DN", "ref URL" or
 * "result code", so the server data fixes the expected lists. `InitSSLCertDB` sets state for the
 * whole process. LdapsReferralsNeedTheTlsClient points it at a missing folder and then points it
 * back, so the TLS tests after it still find the client set up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Utf8.h"
#include "ldap/LDAPException.h"
#include "tests/support/LiveSupport.h"

using namespace arbldap;

namespace live {
namespace {

using Names = std::vector<std::string>;

// The attribute "1.1" asks for no attributes at all, so each entry comes back as its DN alone and
// `Describe` gives just "entry DN".
StringList NoAttributes()
{
    StringList list;
    list.Add("1.1");
    return list;
}

// Turns referral chasing on with a hop limit. The default of 7 is below the nine hops the cn=hop1
// chain needs, so tests that walk that chain pass their own limit.
LDAPOperationOptions Chasing(int hopLimit = 7)
{
    LDAPOperationOptions options;
    options.SetChaseReferrals(true);
    options.SetHopLimit(hopLimit);
    return options;
}

std::string OnPort2(const std::string& rest)
{
    return "ldap://127.0.0.1:" + std::to_string(MainServer().Port2()) + "/" + rest;
}

// `rfind(..., 0) == 0` is a prefix test for "entry ". Sorting lets the comparison ignore the order
// in which the first and the referred servers deliver their entries.
Names EntriesOnly(const Names& seen)
{
    Names entries;
    for (const std::string& item : seen)
        if (item.rfind("entry ", 0) == 0)
            entries.push_back(item);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// What a search on the referred server itself returns, final result left out.
Names Referred(const std::string& base, int scope, const std::string& filter)
{
    // The search runs straight on the second port without chasing. Its results are what a chased
    // search should splice in where a good reference stood.
    LDAPConnectionPtr other = Open(MainServer().Port2());
    Names seen = Drain(*other->Search(base, scope, filter, NoAttributes(), false));
    // Drops the referred server's own final result. A chased search reports only the first
    // server's final result, at its very end.
    seen.pop_back();
    return seen;
}

TEST(Referrals, AReferredSearchAnswersWhereItsReferenceStood)
{
    ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
    LDAPConnectionPtr connection = Open(MainServer().Port());
    // The unchased search gives the reference lines themselves. They are the template for the
    // expected chased sequence.
    Names plain = Drain(*connection->Search("ou=refs,o=lab", 2, "(objectClass=*)", NoAttributes(), false));
    ASSERT_EQ(plain.back(), "result 0");

    const std::string good = "ref " + OnPort2("ou=people,o=other??sub");
    const std::string stale = "ref " + OnPort2("ou=gone,o=other??sub");
    const std::string dead = "ref ldap://127.0.0.1:1/ou=people,o=other??sub";
    const std::string secure =
        "ref ldaps://127.0.0.1:" + std::to_string(MainServer().SslPort()) + "/ou=people,o=other??sub";
    // ou=people,o=other with its two people, as the three items a followed good or secure
    // reference must turn into.
    Names people = Referred("ou=people,o=other", 2, "(objectClass=*)");
    ASSERT_EQ(people.size(), 3u);
    Names expected;
    // Good and secure references expand into the referred entries. The stale one gets "[32]" (no
    // such object), the dead port 1 gets "[81]" (server down), and everything else passes through
    // unchanged.
    for (const std::string& item : plain) {
        if (item == good || item == secure)
            expected.insert(expected.end(), people.begin(), people.end());
        else if (item == stale || item == dead)
            expected.push_back(item + (item == stale ? " [32]" : " [81]"));
        else
            expected.push_back(item);
    }
    // Guards that the server data still holds four such references in total. Otherwise the
    // expected list could match without testing any replacement.
    ASSERT_EQ(std::count(plain.begin(), plain.end(), good) + std::count(plain.begin(), plain.end(), stale) +
                  std::count(plain.begin(), plain.end(), dead) + std::count(plain.begin(), plain.end(), secure),
              4);

    LogCapture log;
    LDAPOperationOptions chase = Chasing();
    Names chased = Drain(*connection->Search("ou=refs,o=lab", 2, "(objectClass=*)", NoAttributes(), false, &chase));
    // Only the first server's final result, at the very end; the failed
    // references did not cut the search short.
    EXPECT_EQ(chased, expected);
    // `begin() + 4` skips the "ref " prefix, so the log must name the bare URL after the error
    // text.
    EXPECT_TRUE(log.Contains(L"[ERROR 32] No such object: " + std::wstring(stale.begin() + 4, stale.end())));
    EXPECT_TRUE(log.Contains(L"[ERROR 81] Can't contact LDAP server: " + std::wstring(dead.begin() + 4, dead.end())));
}

TEST(Referrals, ContinuedSearchesKeepFilterScopeAndAttributes)
{
    ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
    LDAPConnectionPtr connection = Open(MainServer().Port());
    const std::string bob = "entry cn=Bob Remote,ou=people,o=other";
    const std::string carol = "entry cn=Carol Remote,ou=people,o=other";
    const std::string people = "entry ou=people,o=other";
    struct Case {
        const char* base;
        int scope;
        const char* filter;
        Names entries;
    };
    // The first case expects Bob and Carol twice because the good and the secure reference both
    // lead to ou=people,o=other. In the (objectClass=*) case the local base entry matches too,
    // beside what the URL's filter lets through.
    const Case cases[] = {
        // The user's filter goes on to the referred server (good and secure).
        {"ou=refs,o=lab", 2, "(sn=Remote)", {bob, bob, carol, carol}},
        // A filter in the URL takes over.
        {"ou=filtered,o=lab", 2, "(sn=Remote)", {carol}},
        {"ou=filtered,o=lab", 2, "(objectClass=*)", {carol, "entry ou=filtered,o=lab"}},
        // A reference met one level down is read as a base search.
        {"ou=refs,o=lab", 1, "(objectClass=*)", {"entry cn=local,ou=refs,o=lab", people, people}},
    };
    // Only the entries are compared, sorted. The final line must still be the first server's
    // success, so no reference broke the search.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.filter + " " + std::to_string(c.scope));
        LDAPOperationOptions chase = Chasing();
        Names seen = Drain(*connection->Search(c.base, c.scope, c.filter, NoAttributes(), false, &chase));
        Names expected = c.entries;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(EntriesOnly(seen), expected);
        EXPECT_EQ(seen.back(), "result 0");
    }

    // The attribute list and the names-only flag go along.
    LDAPOperationOptions chase = Chasing();
    StringList sn;
    sn.Add("sn");
    // The names-only flag is true and only sn is asked for. A referred entry that kept both shows
    // one attribute, sn, with no values.
    std::unique_ptr<LDAPResultQueue> queue =
        connection->Search("cn=good,ou=refs,o=lab", 2, "(cn=Bob*)", sn, true, &chase);
    std::vector<LDAPEntry> entries = Entries(*queue);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].GetAttributes().GetCount(), 1u);
    EXPECT_EQ(entries[0].GetAttributes().begin()->GetName(), "sn");
    EXPECT_EQ(entries[0].GetAttributes().begin()->GetValueCount(), 0u);
}

TEST(Referrals, AReferralResultIsReplacedByTheReferredRequest)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    LDAPOperationOptions chase = Chasing();
    std::unique_ptr<LDAPResultQueue> queue =
        connection->Search("cn=good,ou=refs,o=lab", 0, "", NoAttributes(), false, &chase);
    LDAPConnectionPtr over;
    // The out-parameter receives the connection that answered. Here that is the referred one on
    // port 2 with protocol version 3, not the original connection.
    std::unique_ptr<LDAPResponse> response = queue->GetNextResponse(&over);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(Describe(*response), "entry ou=people,o=other");
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->GetPort(), MainServer().Port2());
    EXPECT_EQ(over->GetProtocolVersion(), 3);
    response = queue->GetNextResponse(&over);
    EXPECT_EQ(Describe(*response), "result 0");
    // After the final result the queue is exhausted and yields null.
    EXPECT_EQ(queue->GetNextResponse(), nullptr);
    // The connection handed out stays usable for as long as it is held.
    queue.reset();
    EXPECT_EQ(Drain(*over->Search("cn=Bob Remote,ou=people,o=other", 0, "", NoAttributes(), false)),
              (Names{"entry cn=Bob Remote,ou=people,o=other", "result 0"}));
}

TEST(Referrals, WithoutChasingTheReferralComesBack)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    std::unique_ptr<LDAPResultQueue> queue = connection->Search("cn=good,ou=refs,o=lab", 0, "", NoAttributes(), false);
    std::unique_ptr<LDAPResponse> response = queue->GetNextResponse();
    ASSERT_NE(response, nullptr);
    // 0x65 is the search-done message. Code 10 is a referral, and the matched DN is the referral
    // object itself.
    EXPECT_EQ(response->GetMessageType(), 0x65);
    auto& result = dynamic_cast<LDAPResultResponse&>(*response);
    EXPECT_EQ(result.GetResultCode(), 10);
    EXPECT_EQ(result.GetMatchedDN(), "cn=good,ou=refs,o=lab");
    ASSERT_EQ(result.GetReferrals().GetCount(), 1u);
    const LDAPUrl& url = *result.GetReferrals().begin();
    // The URL is passed on as the server sent it. It carries the base scope, because the search
    // itself was a base search.
    EXPECT_EQ(url.GetURL(), OnPort2("ou=people,o=other??base"));
    EXPECT_EQ(url.GetHost(), "127.0.0.1");
    EXPECT_EQ(url.GetPort(), MainServer().Port2());
    EXPECT_EQ(url.GetDN(), "ou=people,o=other");
}

TEST(Referrals, ALoopIsCaught)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    LDAPOperationOptions chase = Chasing();
    std::unique_ptr<LDAPResultQueue> queue =
        connection->Search("cn=loop,ou=loops,o=lab", 0, "", NoAttributes(), false, &chase);
    try {
        // Code 96 is the client-side loop result. It is thrown from `GetNextResponse` rather than
        // delivered as a response.
        queue->GetNextResponse();
        FAIL() << "no loop seen";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 96);
    }
    // The request whose referral looped is done with: nothing more to wait for.
    EXPECT_EQ(queue->GetNextResponse(), nullptr);

    // The same for other operations: the same DN at the same server.
    std::unique_ptr<LDAPResultQueue> compare =
        connection->Compare("cn=loop,ou=loops,o=lab", LDAPAttribute("cn", "loop"), &chase);
    try {
        compare->GetNextResponse();
        FAIL() << "no loop seen";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 96);
    }
}

// cn=hop1 leads from one port of the main server to the other and back, for
// another DN each time.
TEST(Referrals, AChainBackToAServerForAnotherDNIsNoLoop)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    // A limit of 12 leaves room for the whole chain, so only loop detection could stop it. Loop
    // detection looks at DN and server together.
    LDAPOperationOptions chase = Chasing(12);
    std::unique_ptr<LDAPResultQueue> queue =
        connection->Compare("cn=hop1,ou=chain,o=lab", LDAPAttribute("ou", "people"), &chase);
    LDAPConnectionPtr over;
    std::unique_ptr<LDAPResponse> response = queue->GetNextResponse(&over);
    ASSERT_NE(response, nullptr);
    // 6 is compareTrue, answered by port 2 at the chain's end.
    EXPECT_EQ(Describe(*response), "result 6");
    EXPECT_EQ(over->GetPort(), MainServer().Port2());
    EXPECT_EQ(queue->GetNextResponse(), nullptr);
}

TEST(Referrals, HopLimit)
{
    // The count is taken before this test connects. At the end only this test's own connection may
    // remain above it.
    int before = SettledMainServerConnections();
    LDAPConnectionPtr connection = Open(MainServer().Port());
    // cn=hop1 needs nine hops to reach ou=people,o=other.
    struct Case {
        int limit;
        int code;
    };
    // Limits below nine fail with 97 (referral limit exceeded), while nine and twelve reach the
    // entry. Each case also checks that the failed queue is then empty.
    const Case cases[] = {{0, 97}, {1, 97}, {7, 97}, {8, 97}, {9, 0}, {12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        LDAPOperationOptions chase = Chasing(c.limit);
        std::unique_ptr<LDAPResultQueue> queue =
            connection->Search("cn=hop1,ou=chain,o=lab", 0, "", NoAttributes(), false, &chase);
        try {
            EXPECT_EQ(Drain(*queue), (Names{"entry ou=people,o=other", "result 0"}));
            EXPECT_EQ(c.code, 0);
        } catch (const LDAPException& e) {
            EXPECT_EQ(e.GetResultCode(), c.code);
            EXPECT_EQ(queue->GetNextResponse(), nullptr);
        }
    }
    // Every referred connection of the chains was closed again.
    EXPECT_EQ(WaitForMainServerConnections(before + 1), before + 1);

    // In a subtree search the first reference that is followed already counts.
    LDAPOperationOptions none = Chasing(0);
    // With limit 0 even the first reference met in the subtree exceeds the limit, so draining
    // throws 97 instead of skipping it.
    std::unique_ptr<LDAPResultQueue> queue = connection->Search("ou=chain,o=lab", 2, "", NoAttributes(), false, &none);
    try {
        Drain(*queue);
        FAIL() << "followed";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 97);
    }
}

TEST(Referrals, LdapsReferralsNeedTheTlsClient)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    {
        // Fails because no client certificate is found there. The TLS client is then unusable
        // until it is set up again.
        EXPECT_FALSE(InitSSLCertDB("/nonexistent/arbolite/", true)); // no client.pem to read
        LogCapture log;
        LDAPOperationOptions chase = Chasing();
        Names seen = Drain(*connection->Search("cn=secure,ou=refs,o=lab", 0, "", NoAttributes(), false, &chase));
        // The ldaps referral cannot be followed. The unfollowed referral result, code 10, comes
        // back as the whole answer.
        EXPECT_EQ(seen, Names{"result 10"});
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::wstring>{L"Initializing SSL...", L"   Error initializing SSL client..."}));
    }
    // Restores TLS for this and later tests. The same referral then leads to the TLS port over a
    // secure connection.
    ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
    LDAPOperationOptions chase = Chasing();
    std::unique_ptr<LDAPResultQueue> queue =
        connection->Search("cn=secure,ou=refs,o=lab", 0, "", NoAttributes(), false, &chase);
    LDAPConnectionPtr over;
    std::unique_ptr<LDAPResponse> response = queue->GetNextResponse(&over);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(Describe(*response), "entry ou=people,o=other");
    EXPECT_EQ(over->GetPort(), MainServer().SslPort());
    EXPECT_TRUE(over->IsSSL());
}

TEST(Referrals, OtherOperationsAreSentAgainWhereTheReferralPoints)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    struct Case {
        const char* dn;
        const char* name;
        const char* value;
        int code;
        int port;
    };
    // The Dave Far cases are the same entry compared once true (6) and once false (5). Each checks
    // that the answer came from the second server.
    const Case cases[] = {
        // Outside the naming contexts: the default referral, to the second server.
        {"cn=Dave Far,ou=people,o=elsewhere", "sn", "Far", 6, SecondServer().Port()},
        {"cn=Dave Far,ou=people,o=elsewhere", "sn", "Near", 5, SecondServer().Port()},
        // Below and at a referral object: the DN the referral names.
        {"cn=Bob Remote,cn=good,ou=refs,o=lab", "sn", "Remote", 6, MainServer().Port2()},
        {"cn=good,ou=refs,o=lab", "ou", "people", 6, MainServer().Port2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dn);
        LDAPOperationOptions chase = Chasing();
        std::unique_ptr<LDAPResultQueue> queue = connection->Compare(c.dn, LDAPAttribute(c.name, c.value), &chase);
        LDAPConnectionPtr over;
        std::unique_ptr<LDAPResponse> response = queue->GetNextResponse(&over);
        ASSERT_NE(response, nullptr);
        // 0x6F is the compare response type. The referred server's answer replaces the referral
        // result itself.
        EXPECT_EQ(response->GetMessageType(), 0x6F);
        EXPECT_EQ(dynamic_cast<LDAPResultResponse&>(*response).GetResultCode(), c.code);
        EXPECT_EQ(over->GetPort(), c.port);
        EXPECT_EQ(queue->GetNextResponse(), nullptr);
    }
}

TEST(Referrals, ReferredWritesBindWithTheCredentialsOfTheirRequest)
{
    const std::string eve = "cn=Eve Far,ou=people,o=elsewhere";
    LDAPEntry entry(eve);
    entry.GetAttributes().Add(LDAPAttribute("objectClass", "person"));
    entry.GetAttributes().Add(LDAPAttribute("cn", "Eve Far"));
    entry.GetAttributes().Add(LDAPAttribute("sn", "Far"));

    LDAPConnectionPtr connection = Open(MainServer().Port());
    LDAPConnectionPtr other = Open(MainServer().Port());
    LDAPOperationOptions options = Chasing();
    // The options object is shared with the bind below, so its credentials can change while the
    // add is still in flight.
    options.SetRebindCredentials(std::make_shared<LDAPBindCredentials>("cn=admin,o=elsewhere", "secret"));
    std::unique_ptr<LDAPResultQueue> add = connection->Add(entry, &options);
    // Another bind gives the shared options new credentials (which the second
    // server does not know) before the add has met its referral.
    EXPECT_EQ(ResultCode(*other->Bind(testsupport::kAdminDN, testsupport::kAdminPassword, &options)), 0);
    EXPECT_EQ(ResultCode(*add), 0);
    RefPtr<LDAPSyncConnection> second = OpenSync(SecondServer().Port());
    EXPECT_EQ(second->Search(eve, 0, "", NoAttributes(), false)->GetEntries().GetCount(), 1u);

    // Credentials the second server refuses: it is asked anonymously instead,
    // and wants a bound user for writes (strongerAuthRequired).
    EXPECT_EQ(ResultCode(*connection->Delete(eve, &options)), 8);
    options.SetRebindCredentials(std::make_shared<LDAPBindCredentials>("cn=admin,o=elsewhere", "secret"));
    EXPECT_EQ(ResultCode(*connection->Delete(eve, &options)), 0);
    // The entry was removed by the previous call, so a third delete finds nothing: 32.
    EXPECT_EQ(ResultCode(*connection->Delete(eve, &options)), 32);
}

TEST(Referrals, FollowingMakesTheRequestForTheNamedServer)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    const std::string second = "ldap://127.0.0.1:" + std::to_string(SecondServer().Port());
    // Builds a URL list in the given order. Tests put a dead port 1 first to check that
    // unreachable URLs are skipped.
    auto urls = [](std::vector<std::string> texts) {
        LDAPUrlList list;
        for (const std::string& text : texts)
            list.Add(LDAPUrl(text));
        return list;
    };
    const std::string dave = "cn=Dave Far,ou=people,o=elsewhere";

    // Other operations: the URL's DN when it names one, else their own.
    struct Case {
        std::string url;
        std::string dn;
    };
    // A URL without a DN, or with an empty one after "/", keeps the compare's own DN. A URL with a
    // DN replaces it.
    const Case cases[] = {
        {second, dave}, {second + "/", dave}, {second + "/ou=people,o=elsewhere", "ou=people,o=elsewhere"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        LDAPOperationOptions chase = Chasing();
        LDAPCompareRequest compare(dave, LDAPAttribute("sn", "Far"), connection.get(), &chase);
        LDAPResultResponse referral(0x6F, 10, "", "", urls({"ldap://127.0.0.1:1/", c.url}));
        std::unique_ptr<LDAPRequest> next = compare.FollowReferral(referral);
        ASSERT_NE(next, nullptr);
        auto& referred = dynamic_cast<LDAPCompareRequest&>(*next);
        EXPECT_EQ(referred.GetDN(), c.dn);
        EXPECT_TRUE(referred.IsReferred());
        EXPECT_EQ(referred.GetParent(), &compare);
        EXPECT_EQ(referred.GetHopCount(), 1);
        EXPECT_EQ(referred.GetPort(), SecondServer().Port()); // the dead first URL was skipped
        // The origin keeps both URLs of the referral, the skipped dead one included.
        EXPECT_EQ(referred.GetOrigin().GetCount(), 2u);
        EXPECT_TRUE(referred.GetOptions().GetChaseReferrals());
    }

    // Searches: base from the URL, scope by the response, filter from the URL
    // only when it names one.
    struct SearchCase {
        int type;
        int scope;
        std::string url;
        std::string base;
        int newScope;
        std::string filter;
    };
    // Worked cases: 0x73 is a search reference, 0x65 a search-done referral. A reference from a
    // one-level search (1) becomes base (0), and one from a subtree search stays subtree even when
    // the URL says base. A result referral keeps the request's scope. With no DN in the URL the
    // base stays o=lab.
    const SearchCase searches[] = {
        {0x73, 1, second + "/ou=people,o=elsewhere??sub", "ou=people,o=elsewhere", 0, "(sn=Far)"},
        {0x73, 2, second + "/ou=people,o=elsewhere??base", "ou=people,o=elsewhere", 2, "(sn=Far)"},
        {0x65, 1, second + "/ou=people,o=elsewhere", "ou=people,o=elsewhere", 1, "(sn=Far)"},
        {0x73, 2, second + "/o=elsewhere??sub?(cn=Dave*)", "o=elsewhere", 2, "(cn=Dave*)"},
        {0x65, 0, second, "o=lab", 0, "(sn=Far)"},
    };
    for (const SearchCase& c : searches) {
        SCOPED_TRACE(c.url);
        LDAPOperationOptions chase = Chasing();
        LDAPSearchRequest search("o=lab", c.scope, "(sn=Far)", NoAttributes(), false, connection.get(), &chase);
        std::unique_ptr<LDAPResponse> response;
        if (c.type == 0x73)
            response = std::make_unique<LDAPReferenceResponse>(urls({c.url}), 0);
        else
            response = std::make_unique<LDAPResultResponse>(0x65, 10, "", "", urls({c.url}));
        std::unique_ptr<LDAPRequest> next = search.FollowReferral(*response);
        ASSERT_NE(next, nullptr);
        auto& referred = dynamic_cast<LDAPSearchRequest&>(*next);
        EXPECT_EQ(referred.GetBase(), c.base);
        EXPECT_EQ(referred.GetScope(), c.newScope);
        EXPECT_EQ(referred.GetFilter(), c.filter);
        EXPECT_EQ(referred.GetAttributes().GetCount(), 1u);
    }

    // Binds are never followed; nothing reachable gives null and the reason.
    LDAPOperationOptions chase = Chasing();
    // A bind request returns null even though the URL is reachable.
    LDAPBindRequest bind("", "", connection.get(), &chase);
    EXPECT_EQ(bind.FollowReferral(LDAPResultResponse(0x61, 10, "", "", urls({second}))), nullptr);
    LDAPDeleteRequest unreachable(dave, connection.get(), &chase);
    // With only the dead port, no request is made and the reason, 81, is kept for the caller.
    EXPECT_EQ(unreachable.FollowReferral(LDAPResultResponse(0x6B, 10, "", "", urls({"ldap://127.0.0.1:1/"}))), nullptr);
    EXPECT_EQ(unreachable.GetFollowError(), 81);
    // An empty URL list also gives null.
    EXPECT_EQ(unreachable.FollowReferral(LDAPResultResponse(0x6B, 10, "", "", LDAPUrlList())), nullptr);
}

TEST(Referrals, ConnectToReferral)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    LDAPUrlList none;
    // 42 is a sentinel. The index out-parameter is written only when a connection is made.
    int used = 42;
    EXPECT_EQ(connection->ConnectToReferral(none, used, nullptr), nullptr);
    EXPECT_EQ(used, 42);

    LDAPUrlList urls;
    urls.Add(LDAPUrl("ldap://127.0.0.1:1/"));
    urls.Add(LDAPUrl("ldap://127.0.0.1:" + std::to_string(SecondServer().Port()) + "/o=elsewhere"));
    LDAPOperationOptions options;
    options.SetRebindCredentials(std::make_shared<LDAPBindCredentials>("cn=admin,o=elsewhere", "secret"));
    int error = 0;
    LDAPConnectionPtr referred = connection->ConnectToReferral(urls, used, &options, &error);
    ASSERT_NE(referred, nullptr);
    // Index 1: the dead first URL was tried and skipped.
    EXPECT_EQ(used, 1);
    EXPECT_EQ(referred->GetHost(), "127.0.0.1");
    EXPECT_EQ(referred->GetPort(), SecondServer().Port());
    EXPECT_EQ(referred->GetProtocolVersion(), 3);
    // The referred connection carries no options object, yet it was bound: the Who am I? operation
    // reports the rebind credentials' DN.
    EXPECT_EQ(referred->GetOptions(), nullptr);
    std::unique_ptr<LDAPResultQueue> whoAmI = referred->Extended("1.3.6.1.4.1.4203.1.11.3", "");
    std::unique_ptr<LDAPResponse> response = whoAmI->GetNextResponse();
    EXPECT_EQ(dynamic_cast<LDAPExtendedResponse&>(*response).GetValue(), "dn:cn=admin,o=elsewhere");

    LDAPUrlList dead;
    dead.Add(LDAPUrl("ldap://127.0.0.1:1/"));
    used = 42;
    // All URLs dead gives null and leaves the index unchanged. The error out-parameter gets 81.
    EXPECT_EQ(connection->ConnectToReferral(dead, used, nullptr, &error), nullptr);
    EXPECT_EQ(used, 42);
    EXPECT_EQ(error, 81);
}

// A password given over a protected connection is not sent to a plain
// server a referral names: the referral is followed anonymously, and the log
// says so. A plain profile's password goes on as before, and so does one
// sent over a protected referred connection.
TEST(Referrals, APasswordGivenOverTlsIsNotSentToAPlainServer)
{
    ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
    const std::string admin = std::string("dn:") + testsupport::kAdminDN;
    const std::wstring notice = L"Referral to " + Utf8ToWideString(OnPort2("ou=people,o=other??base")) +
                                L" followed anonymously: the password is sent only over a protected connection";
    struct Case {
        const char* name;
        int port;
        bool ssl;
        const char* referral;
        int referredPort;
        std::string identity; // what the referred server says it was bound as
        bool told;
    };
    // An empty identity means the referred connection is anonymous. Only TLS to plain withholds
    // the password and logs the notice. TLS to TLS and plain to plain both arrive bound as the
    // admin.
    const Case cases[] = {
        {"TLS to plain", MainServer().SslPort(), true, "cn=good,ou=refs,o=lab", MainServer().Port2(), "", true},
        {"TLS to TLS", MainServer().SslPort(), true, "cn=secure,ou=refs,o=lab", MainServer().SslPort(), admin, false},
        {"plain to plain", MainServer().Port(), false, "cn=good,ou=refs,o=lab", MainServer().Port2(), admin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LDAPConnectionPtr connection = Open(c.port);
        LDAPOperationOptions options = Chasing();
        options.SetUseSSL(c.ssl);
        // The bind goes through the same chasing options, so the referred connection's credentials
        // come from it.
        ASSERT_EQ(ResultCode(*connection->Bind(testsupport::kAdminDN, testsupport::kAdminPassword, &options)), 0);
        ASSERT_EQ(connection->IsSSL(), c.ssl);
        LogCapture log;
        std::unique_ptr<LDAPResultQueue> queue = connection->Search(c.referral, 0, "", NoAttributes(), false, &options);
        LDAPConnectionPtr over;
        std::unique_ptr<LDAPResponse> response = queue->GetNextResponse(&over);
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(Describe(*response), "entry ou=people,o=other");
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(over->GetPort(), c.referredPort);
        std::unique_ptr<LDAPResultQueue> whoAmI = over->Extended("1.3.6.1.4.1.4203.1.11.3", "");
        std::unique_ptr<LDAPResponse> answer = whoAmI->GetNextResponse();
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(dynamic_cast<LDAPExtendedResponse&>(*answer).GetValue(), c.identity);
        EXPECT_EQ(log.Contains(notice), c.told);
        // The chased search still ends with the first server's success after the referred entry.
        EXPECT_EQ(Describe(*queue->GetNextResponse()), "result 0");
    }
}

// An anonymous bind is the fallback for credentials a server refused. A
// host that could not be reached refused nothing, and a dead one would make
// the anonymous try wait out a second network time-out.
TEST(Referrals, NoAnonymousBindWhereTheServerWasNotReached)
{
    // A server whose port never accepts a connection, so the referral's host is never reached.
    SilentServer blackHole(SilentServer::Mode::NeverConnect);
    LDAPConnectionPtr connection = Open(MainServer().Port());
    LDAPUrlList urls;
    urls.Add(LDAPUrl("ldap://127.0.0.1:" + std::to_string(blackHole.Port()) + "/o=lab"));
    LDAPOperationOptions options;
    options.SetRebindCredentials(std::make_shared<LDAPBindCredentials>("cn=admin,o=lab", "secret"));
    int used = 42;
    int error = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection->ConnectToReferral(urls, used, &options, &error), nullptr);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The bound is 1.5 network time-outs in milliseconds. One failed connect fits, but an
    // anonymous retry would add a second full time-out and exceed it.
    EXPECT_LT(took.count(), kLDAPNetworkTimeoutSeconds * 1500);
    EXPECT_EQ(used, 42);
    // The index stays at its sentinel, and the error is server down (81) rather than a bind
    // failure.
    EXPECT_EQ(error, 81);
}

} // namespace
} // namespace live
