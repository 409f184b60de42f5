/*
 * Wraps one libcrypto X509 object and renders its fields as wide display text. Load parses DER
 * bytes into the owned certificate, and every getter then reads from it. A getter returns "N/A"
 * when nothing is loaded or a library call fails. Text that libcrypto prints goes through a memory
 * BIO, is copied out with Contents and converted from UTF-8. Byte fields go through Hex, so
 * SetSeparator and SetUpperCase affect every hex text made after they are called. The extension
 * getters find their extension by its printed object name in a fixed table.
 */
#include "dialogcore/certificates/CX509Certificate.h"

#include <cstdio>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "base/Utf8.h"
#include "ids/StringIds.h"
#include "platform/ResourceText.h"
#include "platform/FileText.h"

namespace {

const wchar_t kNotAvailable[] = L"N/A";
// GetPublicKey cuts these armour lines out of the PEM text; sizeof minus one gives each marker's
// length without its terminating null.
const char kBeginKey[] = "-----BEGIN PUBLIC KEY-----";
const char kEndKey[] = "-----END PUBLIC KEY-----";
// The word GetBasicConstraints replaces in the printed Basic Constraints text.
const char kPathLen[] = "pathlen";

// RFC 2253 without escaping the bytes above 127: the UTF-8 of the names
// stays as it is.
constexpr unsigned long kIssuerFlags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
// The subject adds XN_FLAG_SPC_EQ, which puts spaces around each '='; the issuer is printed
// without them.
constexpr unsigned long kSubjectFlags = kIssuerFlags | XN_FLAG_SPC_EQ;

// Indexed by GetExtension's argument, so this order fixes what indices 0 to 4 mean and must keep
// kExtensionCount entries; each entry is compared with the text i2a_ASN1_OBJECT writes for an
// extension's object.
const char* const kExtensionNames[] = {
    "Netscape Cert Type", "X509v3 CRL Distribution Points", "X509v3 Certificate Policies", "X509v3 Basic Constraints",
    "X509v3 Key Usage",
};

// Lets BioPtr release its BIO with BIO_free on every return path, the early ones included.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

BioPtr MemoryBio()
{
    // Holds null when BIO_new fails; every caller checks for that before use.
    return BioPtr(BIO_new(BIO_s_mem()));
}

std::string Contents(BIO* bio)
{
    char* data = nullptr;
    // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied into the string
    // before the BIO is freed; an empty or failed buffer gives an empty string.
    long n = BIO_get_mem_data(bio, &data);
    return n > 0 && data ? std::string(data, static_cast<size_t>(n)) : std::string();
}

std::string FirstLine(const std::string& text)
{
    // When find returns npos, substr takes the whole text, so a text without a line break comes
    // back unchanged.
    return text.substr(0, text.find('\n'));
}

std::wstring Wide(const std::string& text)
{
    return Utf8ToWideString(text);
}

// A resource text without the mnemonic marks of a button label ("&Yes").
std::wstring PlainResourceText(unsigned id)
{
    std::wstring text = LoadResourceText(id), plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // An '&' with a character after it is dropped and that character is kept, so "&Yes" gives
        // "Yes" and "&&" gives "&"; a final '&' is kept.
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        plain.push_back(text[i]);
    }
    return plain;
}

std::wstring AlgorithmName(const ASN1_OBJECT* object)
{
    // A null object and an OID the library has no NID for both fall back to the unknown-algorithm
    // text.
    const int nid = object ? OBJ_obj2nid(object) : NID_undef;
    if (nid == NID_undef)
        return LoadResourceText(ids::kStrUnknownAlgorithm);
    const char* name = OBJ_nid2ln(nid);
    return name ? Wide(name) : LoadResourceText(ids::kStrUnknownAlgorithm);
}

const EVP_MD* FingerprintDigest(int index)
{
    // The index order matches kFingerprintCount and the order MakeCertificateRows loops over; any
    // other index gives null, which GetFingerprint turns into N/A.
    switch (index) {
    case 0: return EVP_md5();
    case 1: return EVP_sha256();
    case 2: return EVP_sha1();
    case 3: return EVP_sha512();
    default: return nullptr;
    }
}

std::wstring PrintName(const X509_NAME* name, unsigned long flags)
{
    BioPtr bio = MemoryBio();
    if (!bio || !name)
        return kNotAvailable;
    if (X509_NAME_print_ex(bio.get(), name, 0, flags) < 0)
        return kNotAvailable;
    return Wide(FirstLine(Contents(bio.get())));
}

std::wstring PrintTime(const ASN1_TIME* time)
{
    BioPtr bio = MemoryBio();
    if (!bio || !time || !ASN1_TIME_print(bio.get(), time))
        return kNotAvailable;
    return Wide(FirstLine(Contents(bio.get())));
}

} // namespace

void CX509Certificate::Free::operator()(x509_st* certificate) const
{
    X509_free(certificate);
}

CX509Certificate::CX509Certificate() = default;
CX509Certificate::~CX509Certificate() = default;

int CX509Certificate::Load(const std::string& der)
{
    // Resetting before any check is what makes every failing return below leave IsLoaded false.
    m_certificate.reset();
    BioPtr bio = MemoryBio();
    // Empty input is rejected before the write, and the size is cast to int for BIO_write.
    if (!bio || der.empty() || BIO_write(bio.get(), der.data(), static_cast<int>(der.size())) < 1)
        return -1;
    // d2i_X509_bio reads one DER certificate from the BIO; m_certificate takes ownership only on
    // success.
    X509* certificate = d2i_X509_bio(bio.get(), nullptr);
    if (!certificate)
        return -1;
    m_certificate.reset(certificate);
    return 0;
}

std::wstring CX509Certificate::Hex(const unsigned char* bytes, size_t n, bool lineEnd) const
{
    // Each byte becomes its high-nibble digit and then its low-nibble digit. With the defaults,
    // {0xAB, 0x01} gives "ab:01", plus "\n" when lineEnd is set. Zero bytes give an empty string
    // without the line end.
    const wchar_t* digits = m_upperCase ? L"0123456789ABCDEF" : L"0123456789abcdef";
    std::wstring text;
    for (size_t i = 0; i < n; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
        if (i + 1 < n)
            text.push_back(m_separator);
        else if (lineEnd)
            text.push_back(L'\n');
    }
    return text;
}

int CX509Certificate::GetVersion() const
{
    // X509_get_version is zero-based, so a stored 2 is reported as version 3.
    return m_certificate ? static_cast<int>(X509_get_version(m_certificate.get())) + 1 : -1;
}

std::wstring CX509Certificate::GetSerialNumber() const
{
    const ASN1_INTEGER* serial = m_certificate ? X509_get0_serialNumber(m_certificate.get()) : nullptr;
    if (!serial)
        return kNotAvailable;
    const bool negative = ASN1_STRING_type(serial) == V_ASN1_NEG_INTEGER;
    const int length = ASN1_STRING_length(serial);
    // Serials of up to four bytes fit a long and are printed in decimal and in hex, e.g. 0x1234 as
    // "4660 (0x1234)\n"; the sign goes before both numbers.
    if (length <= 4) {
        long value = ASN1_INTEGER_get(serial);
        const char* sign = "";
        if (value < 0) {
            sign = "-";
            value = -value;
        }
        char text[64];
        std::snprintf(text, sizeof text, m_upperCase ? "%s%lu (%s0X%lX)\n" : "%s%lu (%s0x%lx)\n", sign,
                      static_cast<unsigned long>(value), sign, static_cast<unsigned long>(value));
        return Wide(text);
    }
    // Longer serials are printed as raw hex bytes ending with a line break, prefixed with the
    // negative text when the ASN.1 type marks them negative.
    std::wstring text = negative ? LoadResourceText(ids::kStrNegative) : std::wstring();
    return text + Hex(ASN1_STRING_get0_data(serial), static_cast<size_t>(length), true);
}

std::wstring CX509Certificate::GetSignatureAlgorithm() const
{
    if (!m_certificate)
        return kNotAvailable;
    const X509_ALGOR* algorithm = nullptr;
    // Null for the first argument asks only for the algorithm; GetSignatureValue asks only for the
    // bit string.
    X509_get0_signature(nullptr, &algorithm, m_certificate.get());
    const ASN1_OBJECT* object = nullptr;
    if (algorithm)
        X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    return AlgorithmName(object);
}

std::wstring CX509Certificate::GetPublicKeyAlgorithm() const
{
    X509_PUBKEY* key = m_certificate ? X509_get_X509_PUBKEY(m_certificate.get()) : nullptr;
    if (!key)
        return kNotAvailable;
    ASN1_OBJECT* object = nullptr;
    // The algorithm OID is read from the key's parameters; the key itself is not decoded here.
    if (!X509_PUBKEY_get0_param(&object, nullptr, nullptr, nullptr, key))
        return kNotAvailable;
    return AlgorithmName(object);
}

std::wstring CX509Certificate::GetSignatureValue() const
{
    if (!m_certificate)
        return kNotAvailable;
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, m_certificate.get());
    if (!signature)
        return kNotAvailable;
    return Hex(ASN1_STRING_get0_data(signature), static_cast<size_t>(ASN1_STRING_length(signature)), false);
}

std::wstring CX509Certificate::GetIssuer() const
{
    return m_certificate ? PrintName(X509_get_issuer_name(m_certificate.get()), kIssuerFlags) : kNotAvailable;
}

std::wstring CX509Certificate::GetSubject() const
{
    return m_certificate ? PrintName(X509_get_subject_name(m_certificate.get()), kSubjectFlags) : kNotAvailable;
}

std::wstring CX509Certificate::GetValidFrom() const
{
    return m_certificate ? PrintTime(X509_get0_notBefore(m_certificate.get())) : kNotAvailable;
}

std::wstring CX509Certificate::GetValidTo() const
{
    return m_certificate ? PrintTime(X509_get0_notAfter(m_certificate.get())) : kNotAvailable;
}

int CX509Certificate::GetPublicKeyBits() const
{
    EVP_PKEY* key = m_certificate ? X509_get0_pubkey(m_certificate.get()) : nullptr;
    // Only RSA keys report bits; MakeCertificateRows builds the key row's algorithm text only when
    // this is not -1.
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return -1;
    const int bits = EVP_PKEY_get_bits(key);
    return bits > 0 ? bits : -1;
}

std::wstring CX509Certificate::GetPublicKey() const
{
    EVP_PKEY* key = m_certificate ? X509_get0_pubkey(m_certificate.get()) : nullptr;
    BioPtr bio = MemoryBio();
    if (!key || !bio || !PEM_write_bio_PUBKEY(bio.get(), key))
        return kNotAvailable;
    std::string pem = Contents(bio.get());
    const size_t begin = pem.find(kBeginKey);
    // Removes the BEGIN marker and the line break right after it.
    if (begin != std::string::npos) {
        size_t end = begin + sizeof kBeginKey - 1;
        if (end < pem.size() && pem[end] == '\n')
            ++end;
        pem.erase(begin, end - begin);
    }
    const size_t end = pem.find(kEndKey);
    if (end != std::string::npos)
        pem.erase(end > 0 && pem[end - 1] == '\n' ? end - 1 : end);
    std::string body;
    // The remaining base64 lines are joined into one.
    for (char c : pem)
        if (c != '\n' && c != '\r')
            body.push_back(c);
    return Wide(body);
}

std::wstring CX509Certificate::GetFingerprint(int index) const
{
    const EVP_MD* digest = FingerprintDigest(index);
    if (!m_certificate || !digest)
        return kNotAvailable;
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // X509_digest hashes the certificate's DER encoding with the chosen digest and stores the
    // digest's size in length.
    if (!X509_digest(m_certificate.get(), digest, bytes, &length))
        return kNotAvailable;
    // The digest's short name, e.g. "SHA256", goes before the " - " that FingerprintLines later
    // cuts at.
    const char* name = OBJ_nid2sn(EVP_MD_get_type(digest));
    return Wide(name ? name : "") + L" - " + Hex(bytes, length, true);
}

std::wstring CX509Certificate::GetPurposes() const
{
    if (!m_certificate)
        return kNotAvailable;
    // The resource labels lose their mnemonic marks before they go into the text.
    const std::wstring yes = PlainResourceText(ids::kStrYes), no = PlainResourceText(ids::kStrNo);
    std::wstring text;
    const int count = X509_PURPOSE_get_count();
    for (int i = 0; i < count; ++i) {
        X509_PURPOSE* purpose = X509_PURPOSE_get0(i);
        if (!purpose)
            continue;
        const int id = X509_PURPOSE_get_id(purpose);
        const char* name = X509_PURPOSE_get0_name(purpose);
        // Each purpose is checked twice, once as a leaf (ca 0) and once as a CA (ca 1), giving two
        // entries per purpose; results other than 1 and 0 are shown with their code.
        for (int ca = 0; ca <= 1; ++ca) {
            const int result = X509_check_purpose(m_certificate.get(), id, ca);
            text += Wide(name ? name : "") + (ca ? L" CA" : L"") + L" : ";
            if (result == 1)
                text += yes + L"\n";
            else if (result == 0)
                text += no + L"\n";
            else
                text += FormatResourceText(ids::kStrPurposeCode, {std::to_wstring(result)});
        }
    }
    return text;
}

std::wstring CX509Certificate::GetExtension(int index) const
{
    if (!m_certificate || index < 0 || index >= kExtensionCount)
        return kNotAvailable;
    const std::string wanted = kExtensionNames[index];
    const int count = X509_get_ext_count(m_certificate.get());
    for (int i = 0; i < count; ++i) {
        X509_EXTENSION* extension = X509_get_ext(m_certificate.get(), i);
        BioPtr name = MemoryBio();
        if (!name)
            return kNotAvailable;
        i2a_ASN1_OBJECT(name.get(), X509_EXTENSION_get_object(extension));
        // The first extension whose printed object name equals the wanted one is used; later
        // extensions with the same name are not looked at.
        if (Contents(name.get()) != wanted)
            continue;
        BioPtr value = MemoryBio();
        // When X509V3_EXT_print cannot print the extension, the result reads N/A.
        if (!value || !X509V3_EXT_print(value.get(), extension, 0, 0))
            return kNotAvailable;
        return Wide(Contents(value.get()));
    }
    return kNotAvailable;
}

std::wstring CX509Certificate::GetBasicConstraints() const
{
    std::wstring text = GetExtension(3);
    const std::wstring word = Wide(kPathLen);
    // Only the first "pathlen" is replaced; N/A holds none, so it stays as it is.
    const size_t at = text.find(word);
    if (at != std::wstring::npos)
        text.replace(at, word.size(), LoadResourceText(ids::kStrPathLength));
    return text;
}

int CX509Certificate::SaveAsText(const std::wstring& path) const
{
    BioPtr bio = MemoryBio();
    if (!m_certificate || !bio || !X509_print(bio.get(), m_certificate.get()))
        return 0;
    // The path is converted to UTF-8 first; a 0 from ReplaceFileWithBytes means success and is
    // mapped to 1.
    return platform::ReplaceFileWithBytes(Contents(bio.get()), WideToUtf8Text(path)) == 0 ? 1 : 0;
}
