/*
 * Takes the store from SSL_CERT_FILE and SSL_CERT_DIR when either is set, keeping both as given;
 * otherwise the bundle when it is readable, else the certificate folder.
 */
#include "platform/SystemTrustStore.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {
namespace {

const char* const kBundle = "/etc/ssl/certs/ca-certificates.crt";
const char* const kFolder = "/etc/ssl/certs";

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace

TrustStore GetSystemTrustStore()
{
    TrustStore store{Env("SSL_CERT_FILE"), Env("SSL_CERT_DIR")};
    if (!store.file.empty() || !store.folder.empty())
        return store;
    if (::access(kBundle, R_OK) == 0)
        store.file = kBundle;
    else
        store.folder = kFolder;
    return store;
}

} // namespace platform
