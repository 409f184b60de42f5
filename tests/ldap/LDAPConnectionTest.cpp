/*
 * Checks the connection layer. It covers reference counting on LDAPConnection and RefPtr, the
 * settings a new session gets, and how operation options reach the session and the requests. It
 * also covers how send failures become LDAPException, and how requests compare with each other to
 * spot referral loops. Requests take options from the caller, or else from the connection, and
 * each holds a reference to its connection until ReleaseConnection. Tests that use
 * CountedConnection reset g_destroyed first, because the counter is shared by all of them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <ldap.h>

#include "ldap/LDAPConnection.h"
#include "ldap/LDAPException.h"
#include "ldap/LDAPRequest.h"
#include "ldap/LDAPResponse.h"

using namespace arbldap;

// Nothing here reaches a server: opening a session sends nothing.
namespace {

// Incremented once by every CountedConnection destructor. Tests read it to see exactly when the
// last reference went away.
int g_destroyed = 0;

class CountedConnection : public LDAPConnection {
public:
    CountedConnection() : LDAPConnection("127.0.0.1", 389) {}

protected:
    // The destructor is protected, so code outside the class hierarchy cannot delete the object
    // directly and must go through Release.
    ~CountedConnection() override { ++g_destroyed; }
};

TEST(LDAPConnection, LastReleaseDestroysExactlyOnce)
{
    g_destroyed = 0;
    // A new connection starts with no references. AddRef and Release return the count after the
    // change, and the object is destroyed when Release reaches 0.
    LDAPConnection* connection = new CountedConnection;
    EXPECT_EQ(connection->AddRef(), 1);
    EXPECT_EQ(connection->AddRef(), 2);
    EXPECT_EQ(connection->Release(), 1);
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(connection->Release(), 0);
    EXPECT_EQ(g_destroyed, 1);
}

TEST(LDAPConnection, ReferencesFromManyThreads)
{
    g_destroyed = 0;
    LDAPConnection* connection = new CountedConnection;
    // This reference is held across the threads, so the count stays above zero while they run.
    connection->AddRef();
    std::vector<std::thread> threads;
    // Eight threads each make 10000 balanced AddRef/Release pairs. If the count is kept correctly,
    // nothing is destroyed during the loop, and only the final Release below destroys the object.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([connection] {
            for (int i = 0; i < 10000; ++i) {
                connection->AddRef();
                connection->Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(connection->Release(), 0);
    EXPECT_EQ(g_destroyed, 1);
}

TEST(RefPtr, HoldsOneReferenceEach)
{
    g_destroyed = 0;
    {
        // RefPtr takes its own reference to the new object, making it the only owner.
        RefPtr<LDAPConnection> first(new CountedConnection);
        {
            RefPtr<LDAPConnection> copy = first;
            // Moving leaves the source null without changing the count. Leaving this scope drops
            // the single reference now held by moved, and first still holds one.
            RefPtr<LDAPConnection> moved = std::move(copy);
            EXPECT_EQ(copy, nullptr);
            EXPECT_EQ(moved, first);
        }
        EXPECT_EQ(g_destroyed, 0);
        // Detach hands the reference out; Adopt takes one back in.
        LDAPConnection* raw = first.Detach();
        EXPECT_EQ(first, nullptr);
        // Adopt takes over the detached reference without adding one, so the count stays at one
        // and one release is enough.
        RefPtr<LDAPConnection> adopted = RefPtr<LDAPConnection>::Adopt(raw);
        EXPECT_EQ(g_destroyed, 0);
        // Assigning nullptr releases the last reference and destroys the object.
        adopted = nullptr;
        EXPECT_EQ(g_destroyed, 1);
    }
    EXPECT_EQ(g_destroyed, 1);
}

TEST(LDAPConnection, NewSessionSettings)
{
    struct Case {
        const char* host;
        bool opens;
    };
    // Only the name under .invalid is expected to give no session; IPv6 literals open with or
    // without brackets.
    const Case cases[] = {
        {"127.0.0.1", true}, {"localhost", true}, {"::1", true}, {"[::1]", true}, {"no such host.invalid", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        LDAPConnectionPtr connection = LDAPConnection::Create(c.host, 389);
        EXPECT_EQ(connection->GetHost(), c.host);
        EXPECT_EQ(connection->GetPort(), 389);
        // A new connection defaults to protocol version 2, no stored options and no SSL, and it
        // keeps the host text exactly as given.
        EXPECT_EQ(connection->GetProtocolVersion(), 2);
        EXPECT_EQ(connection->GetOptions(), nullptr);
        EXPECT_FALSE(connection->IsSSL());
        ASSERT_EQ(connection->GetSession() != nullptr, c.opens);
        if (!c.opens) {
            // Operations on a connection without a session fail when sent.
            EXPECT_THROW(connection->Bind("", ""), LDAPException);
            continue;
        }
        LDAP* session = connection->GetSession();
        int version = 0;
        // The session itself must hold the same settings, read back through the C library.
        ldap_get_option(session, LDAP_OPT_PROTOCOL_VERSION, &version);
        EXPECT_EQ(version, 2);
        int referrals = -1;
        ldap_get_option(session, LDAP_OPT_REFERRALS, &referrals);
        EXPECT_EQ(referrals, 0); // followed by the result queue, not the library
        timeval* timeout = nullptr;
        // For this option the library returns an allocated timeval copy, which the caller frees
        // with ldap_memfree.
        ldap_get_option(session, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
        ASSERT_NE(timeout, nullptr);
        EXPECT_EQ(timeout->tv_sec, kLDAPNetworkTimeoutSeconds);
        ldap_memfree(timeout);

        // SetProtocolVersion updates the open session, not just a stored value.
        connection->SetProtocolVersion(3);
        ldap_get_option(session, LDAP_OPT_PROTOCOL_VERSION, &version);
        EXPECT_EQ(version, 3);
    }
}

TEST(LDAPConnection, ApplyOptionsSetsTheSessionAndNullOnlyForgets)
{
    LDAPConnectionPtr connection = LDAPConnection::Create("127.0.0.1", 389);
    LDAPOperationOptions options;
    options.SetSizeLimit(25);
    options.SetTimeLimit(9);
    options.SetDeref(3);
    // ApplyOptions keeps the caller's pointer, not a copy, so the options object must outlive its
    // use by the connection. It also writes the limits into the session.
    connection->ApplyOptions(&options);
    EXPECT_EQ(connection->GetOptions(), &options);
    auto read = [&](int option) {
        int value = -1;
        ldap_get_option(connection->GetSession(), option, &value);
        return value;
    };
    EXPECT_EQ(read(LDAP_OPT_SIZELIMIT), 25);
    EXPECT_EQ(read(LDAP_OPT_TIMELIMIT), 9);
    EXPECT_EQ(read(LDAP_OPT_DEREF), 3);
    // Referrals stay off after options are applied.
    EXPECT_EQ(read(LDAP_OPT_REFERRALS), 0);

    // Passing null only forgets the stored pointer. The limits already written into the session
    // stay.
    connection->ApplyOptions(nullptr);
    EXPECT_EQ(connection->GetOptions(), nullptr);
    EXPECT_EQ(read(LDAP_OPT_SIZELIMIT), 25);
    EXPECT_EQ(read(LDAP_OPT_DEREF), 3);
}

TEST(LDAPConnection, SendFailuresCarryTheLibrarysCode)
{
    LDAPConnectionPtr connection = LDAPConnection::Create("127.0.0.1", 389);
    // A filter the library cannot encode fails before anything is sent.
    try {
        connection->Search("o=lab", 2, "(((", StringList(), false);
        FAIL() << "sent";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 87); // filter error, from -7
        // A failure that happens locally comes with no additional text.
        EXPECT_EQ(e.GetMessage(), "");
    }
    // The session's error state says the same, for callers that have nothing better.
    LDAPException fromSession(connection->GetSession());
    // An exception built from the session reads the session's last error code and the library's
    // text for that code.
    EXPECT_EQ(fromSession.GetResultCode(), 87);
    EXPECT_EQ(fromSession.GetResultText(), "Bad search filter");

    // A fresh session has no error: code 0, no additional text, none dumped.
    LDAPConnectionPtr fresh = LDAPConnection::Create("127.0.0.1", 389);
    LDAPException clean(fresh->GetSession());
    EXPECT_EQ(clean.GetResultCode(), 0);
    EXPECT_EQ(clean.GetMessage(), "");
    std::wostringstream dump;
    LDAPException::Dump(dump, clean);
    // Dump writes "Error", the code, " : " and the library's text. Nothing is added when there is
    // no additional text.
    EXPECT_EQ(dump.str(), L"Error 0 : Success");
    // Without a session there is nothing to read.
    fresh->Unbind();
    EXPECT_EQ(LDAPException(fresh->GetSession()).GetResultCode(), 0);
}

TEST(LDAPRequest, TakesTheOptionsItIsGivenOrTheConnections)
{
    LDAPConnectionPtr connection = LDAPConnection::Create("127.0.0.1", 389);
    LDAPOperationOptions given;
    given.SetSizeLimit(5);
    LDAPOperationOptions connections;
    connections.SetSizeLimit(6);

    // With no caller options and none on the connection, a request starts from defaults: size
    // limit 0 and hop limit 7.
    LDAPDeleteRequest defaults("cn=x", connection.get(), nullptr);
    EXPECT_EQ(defaults.GetOptions().GetSizeLimit(), 0);
    EXPECT_EQ(defaults.GetOptions().GetHopLimit(), 7);
    connection->ApplyOptions(&connections);
    // Options applied to the connection are copied into every request made while they are set.
    LDAPDeleteRequest fromConnection("cn=x", connection.get(), nullptr);
    EXPECT_EQ(fromConnection.GetOptions().GetSizeLimit(), 6);
    LDAPDeleteRequest fromCaller("cn=x", connection.get(), &given);
    EXPECT_EQ(fromCaller.GetOptions().GetSizeLimit(), 5);
    // A copy, not the caller's object.
    given.SetSizeLimit(50);
    EXPECT_EQ(fromCaller.GetOptions().GetSizeLimit(), 5);
    // Clears the pointer to the local options object before it goes out of scope.
    connection->ApplyOptions(nullptr);

    // A request made without a parent is not referred, has hop count 0 and message ID -1.
    EXPECT_FALSE(fromCaller.IsReferred());
    EXPECT_EQ(fromCaller.GetParent(), nullptr);
    EXPECT_EQ(fromCaller.GetHopCount(), 0);
    EXPECT_EQ(fromCaller.GetConnection(), connection.get());
    EXPECT_EQ(fromCaller.GetMessageID(), -1);

    // Case holds a reference. The requests it names are locals that outlive the loop below.
    struct Case {
        const LDAPRequest& request;
        int operation;
    };
    LDAPEntry entry("cn=x");
    const LDAPAddRequest add(entry, connection.get(), nullptr);
    const LDAPBindRequest bind("", "", connection.get(), nullptr);
    const LDAPCompareRequest compare("cn=x", LDAPAttribute("cn", "x"), connection.get(), nullptr);
    const LDAPExtendedRequest extended("1.2.3", "", connection.get(), nullptr);
    const LDAPRenameRequest rename("cn=x", "cn=y", "", true, connection.get(), nullptr);
    const LDAPModifyRequest modify("cn=x", LDAPModificationList(), connection.get(), nullptr);
    const LDAPSearchRequest search("o=lab", 2, "", StringList(), false, connection.get(), nullptr);
    // Each request type reports its own operation number. The delete request from above stands in
    // for delete.
    for (const Case& c : {Case{add, 8}, Case{bind, 0}, Case{compare, 14}, Case{defaults, 10}, Case{extended, 23},
                          Case{rename, 12}, Case{modify, 6}, Case{search, 3}})
        EXPECT_EQ(c.request.GetOperation(), c.operation);
    // An empty filter is replaced by "(objectClass=*)".
    EXPECT_EQ(search.GetFilter(), "(objectClass=*)");
}

TEST(LDAPRequest, ARequestHoldsItsConnection)
{
    g_destroyed = 0;
    // The lambda's RefPtr goes away when it returns, so only the request's own reference keeps the
    // connection alive.
    auto request = [] {
        RefPtr<LDAPConnection> connection(new CountedConnection);
        return std::make_unique<LDAPDeleteRequest>("cn=x", connection.get(), nullptr);
    }();
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_NE(request->GetConnection(), nullptr);
    // ReleaseConnection drops that last reference, which destroys the connection and leaves
    // GetConnection null.
    request->ReleaseConnection();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(request->GetConnection(), nullptr);
    // The loop test still knows where it was sent.
    EXPECT_EQ(request->GetHost(), "127.0.0.1");
    EXPECT_EQ(request->GetPort(), 389);
}

TEST(LDAPRequest, SameAndLoop)
{
    LDAPConnectionPtr here = LDAPConnection::Create("127.0.0.1", 389);
    LDAPConnectionPtr sameAgain = LDAPConnection::Create("127.0.0.1", 389);
    LDAPConnectionPtr otherPort = LDAPConnection::Create("127.0.0.1", 1389);
    LDAPConnectionPtr otherName = LDAPConnection::Create("localhost", 389);
    StringList none;

    // The root of each chain, and the request every case is compared against.
    LDAPSearchRequest first("o=lab", 2, "(cn=a)", none, false, here.get(), nullptr);
    struct Case {
        const char* what;
        LDAPConnection* connection;
        const char* base;
        int scope;
        bool same;
    };
    // Only host text, port, base and scope decide sameness for a search. The base is compared
    // case-sensitively, and a different connection object with the same host and port still counts
    // as the same.
    const Case cases[] = {
        {"other filter only", sameAgain.get(), "o=lab", 2, true}, {"other port", otherPort.get(), "o=lab", 2, false},
        {"other host text", otherName.get(), "o=lab", 2, false},  {"other base", here.get(), "ou=x,o=lab", 2, false},
        {"base compared exactly", here.get(), "O=LAB", 2, false}, {"other scope", here.get(), "o=lab", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Differs from first in filter and flag, so only the case's connection, base and scope can
        // make it differ.
        LDAPSearchRequest other(c.base, c.scope, "(sn=b)", none, true, c.connection, nullptr);
        EXPECT_EQ(first.IsSame(other), c.same);
        EXPECT_EQ(other.IsSame(first), c.same);
        // The two trailing arguments mark the request as referred and name its parent. The hop
        // count is one more than the parent's, and IsInLoop is true when some ancestor is the same
        // request.
        LDAPSearchRequest child(c.base, c.scope, "(sn=b)", none, false, c.connection, nullptr, true, &first);
        EXPECT_EQ(child.GetHopCount(), 1);
        EXPECT_EQ(child.IsInLoop(), c.same);
        // Deeper down the chain too.
        LDAPSearchRequest between("ou=between", 2, "", none, false, otherPort.get(), nullptr, true, &first);
        LDAPSearchRequest grandchild(c.base, c.scope, "", none, false, c.connection, nullptr, true, &between);
        EXPECT_EQ(grandchild.GetHopCount(), 2);
        EXPECT_EQ(grandchild.IsInLoop(), c.same);
    }
    // The root has no ancestors, so it can never be in a loop.
    EXPECT_FALSE(first.IsInLoop());
}

// A referral chain may come back to a server it has visited for another DN:
// only the same operation on the same DN there is a loop.
TEST(LDAPRequest, OtherOperationsLoopOnTheSameDNOnly)
{
    LDAPConnectionPtr here = LDAPConnection::Create("127.0.0.1", 389);
    LDAPConnectionPtr sameAgain = LDAPConnection::Create("127.0.0.1", 389);
    LDAPConnectionPtr there = LDAPConnection::Create("127.0.0.1", 1389);
    typedef std::function<std::unique_ptr<LDAPRequest>(const std::string&, LDAPConnection*, LDAPRequest*)> Make;
    struct Kind {
        const char* name;
        Make make;
    };
    // Each maker builds one request type. A non-null parent makes the result a referred child of
    // that parent.
    const Kind kinds[] = {
        {"add",
         [](const std::string& dn, LDAPConnection* c, LDAPRequest* parent) {
             return std::make_unique<LDAPAddRequest>(LDAPEntry(dn), c, nullptr, parent != nullptr, parent);
         }},
        {"compare",
         [](const std::string& dn, LDAPConnection* c, LDAPRequest* parent) {
             return std::make_unique<LDAPCompareRequest>(dn, LDAPAttribute("cn", "a"), c, nullptr, parent != nullptr,
                                                         parent);
         }},
        {"delete",
         [](const std::string& dn, LDAPConnection* c, LDAPRequest* parent) {
             return std::make_unique<LDAPDeleteRequest>(dn, c, nullptr, parent != nullptr, parent);
         }},
        {"modify",
         [](const std::string& dn, LDAPConnection* c, LDAPRequest* parent) {
             return std::make_unique<LDAPModifyRequest>(dn, LDAPModificationList(), c, nullptr, parent != nullptr,
                                                        parent);
         }},
        {"rename",
         [](const std::string& dn, LDAPConnection* c, LDAPRequest* parent) {
             return std::make_unique<LDAPRenameRequest>(dn, "cn=new", "", true, c, nullptr, parent != nullptr, parent);
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<LDAPRequest> first = k.make("cn=a,o=lab", here.get(), nullptr);
        // The same DN through another connection object at the same host and port is the same
        // request. Another DN or another port is not.
        EXPECT_TRUE(first->IsSame(*k.make("cn=a,o=lab", sameAgain.get(), nullptr)));
        EXPECT_FALSE(first->IsSame(*k.make("cn=b,o=lab", sameAgain.get(), nullptr)));
        EXPECT_FALSE(first->IsSame(*k.make("cn=a,o=lab", there.get(), nullptr)));

        // away is a referred hop to the other port for another DN. Back at the first server, only
        // cn=a, the DN of first, makes a loop; cn=c does not, even though that server was visited.
        std::unique_ptr<LDAPRequest> away = k.make("cn=b,o=lab", there.get(), first.get());
        EXPECT_FALSE(away->IsInLoop());
        EXPECT_FALSE(k.make("cn=c,o=lab", here.get(), away.get())->IsInLoop());
        EXPECT_TRUE(k.make("cn=a,o=lab", here.get(), away.get())->IsInLoop());
    }

    // Another operation on the same DN is not the same request.
    LDAPDeleteRequest remove("cn=a,o=lab", here.get(), nullptr);
    // The same DN and connection are not enough when the operation differs.
    EXPECT_FALSE(remove.IsSame(LDAPCompareRequest("cn=a,o=lab", LDAPAttribute("cn", "a"), here.get(), nullptr)));
    EXPECT_FALSE(remove.IsSame(LDAPSearchRequest("cn=a,o=lab", 0, "", StringList(), false, here.get(), nullptr)));

    // An extended operation names no DN: back at a server, it is a loop.
    LDAPExtendedRequest whoAmI("1.3.6.1.4.1.4203.1.11.3", "", here.get(), nullptr);
    // The middle hop is at the other port, so the loop is found two levels up, at whoAmI.
    LDAPExtendedRequest whoAmIThere("1.3.6.1.4.1.4203.1.11.3", "", there.get(), nullptr, true, &whoAmI);
    EXPECT_TRUE(LDAPExtendedRequest("1.3.6.1.4.1.4203.1.11.3", "", here.get(), nullptr, true, &whoAmIThere).IsInLoop());
}

TEST(LDAPResponse, MadeByTheLayer)
{
    LDAPUrlList urls;
    urls.Add(LDAPUrl("ldap://srv/o=lab"));
    // Arguments in order: message type, result code, matched DN, error message and referral URLs.
    // The text "Referral" is derived from code 10.
    LDAPResultResponse result(0x6F, 10, "o=lab", "see there", urls);
    EXPECT_EQ(result.GetMessageType(), 0x6F);
    EXPECT_EQ(result.GetResultCode(), 10);
    EXPECT_EQ(result.GetResultText(), "Referral");
    EXPECT_EQ(result.GetMatchedDN(), "o=lab");
    EXPECT_EQ(result.GetErrorMessage(), "see there");
    EXPECT_EQ(result.GetReferrals().GetCount(), 1u);
    EXPECT_FALSE(result.HasControls());
    std::wostringstream dump;
    result.Dump(dump);
    // The dump runs the fields together with no separator between the result text and the labels
    // that follow.
    EXPECT_EQ(dump.str(), L"Result: 10: ReferralMatched: o=labErrMsg: see there");

    // A reference response takes its URLs and the error code from following them. Its message type
    // is fixed and not passed in.
    LDAPReferenceResponse reference(urls, 32);
    EXPECT_EQ(reference.GetMessageType(), 0x73);
    EXPECT_EQ(reference.GetFollowError(), 32);
    // GetDN returns the DN part of the URL, here the path after the host.
    EXPECT_EQ(reference.GetURLs().begin()->GetDN(), "o=lab");
}

} // namespace
