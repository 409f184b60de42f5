#include <gtest/gtest.h>

#include <string>

#include "tests/support/LiveSupport.h"

namespace live {
namespace {

// The probe's answer for a certificate folder and an environment: the
// library reads its environment at its start, so each try is a process of
// its own.
std::string Probe(const std::string& environment, const std::string& certFolder, int port)
{
    return testsupport::Run("env -u LDAPNOINIT -u LDAPRC -u LDAPTLS_REQCERT -u LDAPTLS_CACERT -u LDAPTLS_CACERTDIR"
                            " -u SSL_CERT_FILE -u SSL_CERT_DIR " +
                            environment + " '" + ARB_TLS_PROBE + "' '" + certFolder + "' " + std::to_string(port) +
                            " 2>&1");
}

TEST(SystemTrust, WithoutCacertsTheSystemsAuthoritiesAreTrustedAndCacertsReplacesThem)
{
    SlapdServer& server = SlapdServer::Signed();
    const std::string ca = server.CertFolder() + "cacerts.pem";
    // The CA alone in a folder, as a system keeps its authorities.
    const std::string caFolder = server.Folder() + "/system-ca/";
    testsupport::Run("mkdir -p '" + caFolder + "' && cp '" + ca + "' '" + caFolder + "test-ca.pem'");
    const std::string empty = server.Folder() + "/no-cacerts/";
    testsupport::Run("mkdir -p '" + empty + "'");
    const std::string stranger = StrangerCertFolder();

    const std::string reached = "ready 1 code 0\n";
    const std::string refused = "ready 1 code 81\n"; // the certificate is not trusted
    struct Case {
        const char* name;
        std::string certFolder;
        std::string systemStore; // the variables that choose the process's default store
        const std::string& expected;
    };
    const Case cases[] = {
        {"the system's file trusts the CA", empty, "SSL_CERT_FILE='" + ca + "'", reached},
        {"the system's folder trusts the CA", empty, "SSL_CERT_DIR='" + caFolder + "'", reached},
        {"the CA in neither", empty, "SSL_CERT_FILE='" + stranger + "cacerts.pem'", refused},
        {"the CA in neither, the system's own store", empty, "", refused},
        {"cacerts.pem of another CA", stranger, "SSL_CERT_FILE='" + ca + "' SSL_CERT_DIR='" + caFolder + "'", refused},
        {"cacerts.pem of the CA", server.CertFolder(), "SSL_CERT_FILE='" + stranger + "cacerts.pem'", reached},
    };
    // Settings of the LDAP library that would trust more or check less.
    const std::string careless =
        "LDAPTLS_REQCERT=never LDAPTLS_CACERT='" + ca + "' LDAPTLS_CACERTDIR='" + caFolder + "'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Probe(c.systemStore, c.certFolder, server.SslPort()), c.expected);
        EXPECT_EQ(Probe(c.systemStore + " " + careless, c.certFolder, server.SslPort()), c.expected) << careless;
    }
}

} // namespace
} // namespace live
