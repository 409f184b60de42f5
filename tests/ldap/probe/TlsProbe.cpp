// arb-tls-probe CERTIFICATE-FOLDER PORT
//
// Sets up the TLS client from the certificate folder as the program does at
// its start, binds anonymously over ldaps to 127.0.0.1 at the port and
// prints "ready R code C" (C: the bind's result code). A process of its own
// for each try: the LDAP library reads the environment once, when it starts.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ldap/LDAPConnection.h"
#include "ldap/LDAPException.h"
#include "ldap/LDAPResponse.h"
#include "ldap/LDAPResultQueue.h"

using namespace arbldap;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CERTIFICATE-FOLDER PORT\n", argv[0]);
        return 2;
    }
    const bool ready = InitSSLCertDB(argv[1], false);
    int code = -1;
    {
        LDAPConnectionPtr connection = LDAPConnection::Create("127.0.0.1", std::atoi(argv[2]));
        connection->SetProtocolVersion(3);
        LDAPOperationOptions options;
        options.SetUseSSL(true);
        try {
            std::unique_ptr<LDAPResultQueue> queue = connection->Bind("", "", &options);
            std::unique_ptr<LDAPResponse> response = queue->GetNextResponse();
            if (auto result = dynamic_cast<LDAPResultResponse*>(response.get()))
                code = result->GetResultCode();
        } catch (const LDAPException& e) {
            code = e.GetResultCode();
        }
    }
    std::printf("ready %d code %d\n", ready ? 1 : 0, code);
    return 0;
}
