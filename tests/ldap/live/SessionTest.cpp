/*
 * Live tests of how an LDAP session starts, fails and ends against a running test server. They
 * cover simple binds at protocol versions 2 and 3, operations the library refuses, servers that
 * cannot be reached, unbind and last release closing the socket, TLS client setup and binds over
 * SSL, and the rebind credentials a bind keeps in its options. Each test opens its own connection
 * with the Open or OpenSync helpers. Tests that need TLS call InitSSLCertDB first, because
 * IsSSLClientReady reflects whichever call to it ran last.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>

#include "ldap/LDAPControl.h"
#include "ldap/LDAPException.h"
#include "ldap/LDAPOperationOptions.h"
#include "tests/support/LiveSupport.h"

using namespace arbldap;

namespace live {
namespace {

TEST(Session, SimpleBinds)
{
    // Each row pairs a protocol version and credentials with the expected bind result code: 0 for
    // success and 49 for invalid credentials.
    struct Case {
        int version;
        const char* dn;
        const char* password;
        int code;
    };
    // An empty DN and password make an anonymous bind, which works at both versions. An unknown DN
    // gets the same 49 as a wrong password.
    const Case cases[] = {
        {2, "", "", 0},
        {3, "", "", 0},
        {2, testsupport::kAdminDN, testsupport::kAdminPassword, 0},
        {3, testsupport::kAdminDN, testsupport::kAdminPassword, 0},
        {2, testsupport::kAdminDN, "wrong", 49},
        {3, testsupport::kAdminDN, "wrong", 49},
        {3, "cn=nobody,o=lab", "secret", 49},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the row that produced it.
        SCOPED_TRACE(std::to_string(c.version) + " " + c.dn + " " + c.password);
        LDAPConnectionPtr connection = Open(MainServer().Port(), c.version);
        EXPECT_EQ(connection->GetProtocolVersion(), c.version);
        std::unique_ptr<LDAPResultQueue> queue = connection->Bind(c.dn, c.password);
        std::unique_ptr<LDAPResponse> response = queue->GetNextResponse();
        ASSERT_NE(response, nullptr);
        // 0x61 is the BER tag of an LDAP BindResponse.
        EXPECT_EQ(response->GetMessageType(), 0x61);
        // A reference dynamic_cast throws std::bad_cast if the response is not a result response,
        // so this also checks the response's type.
        EXPECT_EQ(dynamic_cast<LDAPResultResponse&>(*response).GetResultCode(), c.code);
        EXPECT_EQ(queue->GetNextResponse(), nullptr); // nothing after the final result
    }
}

TEST(Session, NewConnectionsSpeakVersionTwo)
{
    // Create is given no version, and the test expects the default to be 2.
    LDAPConnectionPtr connection = LDAPConnection::Create(kHost, MainServer().Port());
    EXPECT_EQ(connection->GetProtocolVersion(), 2);
    // Version 2 knows no extended operations: the library refuses to send one.
    connection->Bind("", "")->GetNextResponse();
    try {
        connection->Extended("1.3.6.1.4.1.4203.1.11.3", "");
        FAIL() << "sent";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 92); // not supported
    }
}

TEST(Session, UnreachableServerFailsWhenSending)
{
    // Nothing listens on port 1. Opening still succeeds because no connection is made until the
    // first send, which then fails with 81.
    LDAPConnectionPtr connection = Open(1);
    ASSERT_NE(connection->GetSession(), nullptr); // opening sends nothing
    try {
        connection->Bind("", "");
        FAIL() << "bound";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 81);
        EXPECT_EQ(e.GetResultText(), "Can't contact LDAP server");
    }
}

TEST(Session, UnbindClosesTheSocketOfPlainAndSecureSessions)
{
    ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
    for (bool secure : {false, true}) {
        SCOPED_TRACE(secure);
        LDAPConnectionPtr connection = Open(secure ? MainServer().SslPort() : MainServer().Port());
        LDAPOperationOptions options;
        options.SetUseSSL(secure);
        EXPECT_EQ(ResultCode(*connection->Bind("", "", &options)), 0);
        EXPECT_EQ(connection->IsSSL(), secure);
        // The descriptor is saved before unbinding. Afterwards F_GETFD on it fails with EBADF only
        // if the socket was really closed.
        int fd = SessionSocket(*connection);
        ASSERT_GE(fd, 0);
        connection->Unbind();
        EXPECT_EQ(connection->GetSession(), nullptr);
        errno = 0;
        EXPECT_EQ(fcntl(fd, F_GETFD), -1);
        EXPECT_EQ(errno, EBADF);
        connection->Unbind(); // a second time does nothing
        // After an unbind the connection is not reopened by later operations; they throw.
        EXPECT_THROW(connection->Bind("", ""), LDAPException);
    }
}

TEST(Session, UnbindWithACriticalClientControlStillEndsTheSession)
{
    // The library acts on no client control and refuses any critical one;
    // the session it refuses to unbind must not stay open (nor its memory).
    LDAPConnectionPtr connection = Open(MainServer().Port());
    EXPECT_EQ(ResultCode(*connection->Bind("", "")), 0);
    int fd = SessionSocket(*connection);
    ASSERT_GE(fd, 0);
    LDAPControlList clientControls;
    clientControls.Add(LDAPControl("1.3.6.1.4.1.99999.1", true, std::string(), true));
    LDAPOperationOptions options;
    options.SetClientControls(&clientControls);
    // The connection keeps a pointer to these stack-held options and controls. Resetting it with
    // ApplyOptions(nullptr) at the end keeps the connection from outliving them while still
    // pointing at them.
    connection->ApplyOptions(&options);
    connection->Unbind();
    EXPECT_EQ(connection->GetSession(), nullptr);
    errno = 0;
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    connection->ApplyOptions(nullptr);
}

TEST(Session, LastReleaseEndsTheSession)
{
    // The baseline is taken once the server's count has settled, so connections from earlier tests
    // still closing do not skew it.
    int before = SettledMainServerConnections();
    // A raw object starts with a reference count of 0. AddRef returns 1, and the Release back to 0
    // must end the session, which the server's count falling back to the baseline shows.
    LDAPConnection* connection = new LDAPConnection(kHost, MainServer().Port());
    EXPECT_EQ(connection->AddRef(), 1);
    EXPECT_EQ(ResultCode(*connection->Bind("", "")), 0);
    EXPECT_EQ(MainServerConnections(), before + 1);
    EXPECT_EQ(connection->Release(), 0);
    EXPECT_EQ(WaitForMainServerConnections(before), before);
}

TEST(Session, SslBindNeedsTheTlsClient)
{
    // A client certificate that cannot be read leaves the TLS client unusable.
    EXPECT_FALSE(InitSSLCertDB("/nonexistent/arbolite/", true));
    EXPECT_FALSE(IsSSLClientReady());
    LDAPConnectionPtr connection = Open(MainServer().SslPort());
    LDAPOperationOptions options;
    options.SetUseSSL(true);
    LogCapture log;
    try {
        connection->Bind(testsupport::kAdminDN, testsupport::kAdminPassword, &options);
        FAIL() << "bound";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 82);
        // 82 is a local error. It comes with an empty message; the captured log lines show which
        // step failed.
        EXPECT_EQ(e.GetMessage(), "");
    }
    EXPECT_EQ(log.Lines(), (std::vector<std::wstring>{L"Initializing SSL...", L"   Error initializing SSL client..."}));
    EXPECT_FALSE(connection->IsSSL());
}

TEST(Session, LdapsBindWithTheServersCertificate)
{
    ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
    EXPECT_TRUE(IsSSLClientReady());
    // The synchronous connection's Bind throws on failure instead of returning a queue.
    RefPtr<LDAPSyncConnection> connection = OpenSync(MainServer().SslPort());
    LDAPOperationOptions options;
    options.SetUseSSL(true);
    LogCapture log;
    connection->Bind(testsupport::kAdminDN, testsupport::kAdminPassword, &options);
    EXPECT_EQ(log.Lines(), (std::vector<std::wstring>{L"Initializing SSL..."}));
    EXPECT_TRUE(connection->IsSSL());
    // The answer carries the admin DN, so the bind over TLS took effect.
    EXPECT_EQ(connection->Extended("1.3.6.1.4.1.4203.1.11.3", ""), "dn:cn=admin,o=lab");
    // Scope 0 is a base search, which returns only the base entry itself.
    std::unique_ptr<LDAPSearchResults> results = connection->Search("o=lab", 0, "", StringList(), false);
    ASSERT_EQ(results->GetEntries().GetCount(), 1u);
    EXPECT_EQ(results->GetEntries().begin()->GetDN(), "o=lab");
}

TEST(Session, LdapsWithClientCertificate)
{
    std::string folder = MainServer().Folder() + "/client-auth/";
    // Builds a folder holding a copy of the CA file plus a new self-signed key and certificate,
    // joined into client.pem.
    testsupport::Run("mkdir -p '" + folder + "' && cp '" + MainServer().CertFolder() + "cacerts.pem' '" + folder +
                     "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
                     folder + "key.pem' -out '" + folder + "cert.pem' -days 1 -subj /CN=arbolite-client 2>&1 && cat '" +
                     folder + "cert.pem' '" + folder + "key.pem' > '" + folder + "client.pem'");
    struct Case {
        std::string folder;
        bool clientAuth;
        bool ready;
    };
    // Rows run in order, each InitSSLCertDB replacing the last state. Only the third fails, since
    // it asks for client auth from a folder without client.pem.
    const Case cases[] = {
        {folder, true, true},
        {folder, false, true},
        {MainServer().CertFolder(), true, false}, // no client.pem there
        {MainServer().CertFolder(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + (c.clientAuth ? " client" : ""));
        EXPECT_EQ(InitSSLCertDB(c.folder, c.clientAuth), c.ready);
        EXPECT_EQ(IsSSLClientReady(), c.ready);
        if (!c.ready)
            continue;
        LDAPConnectionPtr connection = Open(MainServer().SslPort());
        LDAPOperationOptions options;
        options.SetUseSSL(true);
        EXPECT_EQ(ResultCode(*connection->Bind("", "", &options)), 0);
    }
}

TEST(Session, SslCannotBeSwitchedOnOnceTheSessionHasConnected)
{
    ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
    LDAPConnectionPtr connection = Open(MainServer().Port());
    EXPECT_EQ(ResultCode(*connection->Bind("", "")), 0);
    LogCapture log;
    // SSL cannot be turned on once the plain session has connected. A later bind asking for SSL
    // then throws 82.
    EXPECT_FALSE(connection->EnableSSL());
    EXPECT_EQ(log.Lines(), (std::vector<std::wstring>{L"Initializing SSL...", L"   Error turning SSL on..."}));
    LDAPOperationOptions options;
    options.SetUseSSL(true);
    try {
        connection->Bind("", "", &options);
        FAIL() << "bound";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 82);
    }
}

TEST(Session, SslOnAPlainPortFailsTheHandshake)
{
    ASSERT_TRUE(InitSSLCertDB(MainServer().CertFolder(), false));
    LDAPConnectionPtr connection = Open(MainServer().Port());
    LDAPOperationOptions options;
    options.SetUseSSL(true);
    try {
        // A TLS handshake sent to the plain port fails and surfaces as 81.
        connection->Bind("", "", &options)->GetNextResponse();
        FAIL() << "bound";
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 81);
    }
}

TEST(Session, BindWithOptionsKeepsTheCredentialsForReferredServers)
{
    LDAPConnectionPtr connection = Open(MainServer().Port());
    LDAPOperationOptions options;
    EXPECT_EQ(ResultCode(*connection->Bind(testsupport::kAdminDN, testsupport::kAdminPassword, &options)), 0);
    // Passing options to Bind stores shared credentials in them, which answer for another server
    // with the same simple bind.
    std::shared_ptr<const LDAPCredentials> first = options.GetRebindCredentials();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetAuth("other", 1), nullptr);
    EXPECT_EQ(first->GetAuth("other", 1)->GetDN(), testsupport::kAdminDN);
    EXPECT_EQ(first->GetAuth("other", 1)->GetPassword(), testsupport::kAdminPassword);

    // An anonymous bind keeps credentials without a simple bind in them; the
    // first ones stay whole for whoever still holds them.
    EXPECT_EQ(ResultCode(*connection->Bind("", "", &options)), 0);
    ASSERT_NE(options.GetRebindCredentials(), nullptr);
    // The anonymous bind stores a new credentials object instead of changing the first one, so
    // anyone still holding first sees it unchanged.
    EXPECT_NE(options.GetRebindCredentials(), first);
    EXPECT_EQ(options.GetRebindCredentials()->GetAuth("other", 1), nullptr);
    EXPECT_EQ(first->GetAuth("other", 1)->GetDN(), testsupport::kAdminDN);

    // Without options nothing is kept.
    LDAPOperationOptions untouched;
    // Options applied to the connection but not passed to Bind receive no credentials.
    connection->ApplyOptions(&untouched);
    EXPECT_EQ(ResultCode(*connection->Bind(testsupport::kAdminDN, testsupport::kAdminPassword)), 0);
    EXPECT_EQ(untouched.GetRebindCredentials(), nullptr);
    connection->ApplyOptions(nullptr);
}

} // namespace
} // namespace live
