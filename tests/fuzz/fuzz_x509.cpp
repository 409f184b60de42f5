// X.509 values as a directory holds them: any bytes load or are refused, and
// every field of a loaded certificate reads without a crash.
#include <cstdlib>

#include "dialogcore/certificates/CX509Certificate.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SlapdServer.h"

int main(int argc, char** argv)
{
    // Seeds: certificates the tool makes, with and without extensions.
    std::vector<std::string> seeds;
    // One RSA and one EC key, each with a certificate that carries a subject alternative name and
    // key usage, written as DER.
    for (const char* key : {"rsa:1024", "ec -pkeyopt ec_paramgen_curve:prime256v1"}) {
        std::string command = std::string("openssl req -x509 -newkey ") + key +
                              " -nodes -keyout /dev/null -days 1 -subj '/CN=fuzz/O=Lab, Inc./C=DE' "
                              "-addext 'subjectAltName=DNS:fuzz,IP:127.0.0.1' -addext 'keyUsage=digitalSignature' "
                              "-outform DER 2>/dev/null";
        // When openssl is missing or fails, that seed is skipped and the fuzzer still runs.
        try {
            seeds.push_back(testsupport::Run(command));
        } catch (...) {
        }
    }
    // Run needs at least one seed, so a short fixed byte sequence is used when openssl gave none.
    if (seeds.empty())
        seeds.push_back(std::string("\x30\x03\x02\x01\x00", 5));
    return fuzz::Run(argc, argv, "fuzz_x509", seeds, [](const std::string& der, fuzz::Mutator&) -> std::string {
        CX509Certificate certificate;
        // A non-zero result is a refusal and no finding; only a loaded certificate has its fields
        // read.
        if (certificate.Load(der) != 0)
            return std::string();
        certificate.GetVersion();
        certificate.GetSerialNumber();
        certificate.GetSignatureAlgorithm();
        certificate.GetPublicKeyAlgorithm();
        certificate.GetSignatureValue();
        certificate.GetIssuer();
        certificate.GetSubject();
        certificate.GetValidFrom();
        certificate.GetValidTo();
        certificate.GetPublicKey();
        // These loops probe fixed index ranges whatever the certificate holds.
        for (int i = 0; i < 4; ++i)
            certificate.GetFingerprint(i);
        certificate.GetPurposes();
        for (int i = 0; i < 8; ++i)
            certificate.GetExtension(i);
        certificate.GetBasicConstraints();
        return std::string();
    });
}
