#pragma once
// The certificate authorities the system trusts, for a TLS client that has
// no trust file of its own.

#include <string>

namespace platform {

// A file of PEM certificates, a folder of them, or both; an empty text names
// nothing.
struct TrustStore {
    std::string file;
    std::string folder;
};

// SSL_CERT_FILE and SSL_CERT_DIR, when set, name the store, as they do for
// the system's TLS library; otherwise the system's bundle
// "/etc/ssl/certs/ca-certificates.crt", or the folder "/etc/ssl/certs" on a
// system without the bundle.
TrustStore GetSystemTrustStore();

} // namespace platform
