/*
 * Turns a loaded certificate into the ordered rows of a field list: ten field rows followed by
 * five extension rows. Each row keeps a label id, a one-line display text, UTF-8 details for the
 * full view, whether it needs a fixed-width font, and an image index that tells fields from
 * extensions. The helpers regroup hex text and split names and fingerprints into lines, using the
 * certificate's own separator.
 */
#include "dialogcore/certificates/CertificateRows.h"


#include "base/Utf8.h"
#include "dialogcore/certificates/CX509Certificate.h"
#include "ids/StringIds.h"
#include "ldap/LDAPDN.h"

namespace {

// Must equal the certificate's N/A text, since NameLines and FingerprintLines compare against it.
const wchar_t kNotAvailable[] = L"N/A";


// Image index of the rows built from the certificate's own fields; extension rows use 1.
constexpr int kFieldImage = 0;
constexpr int kExtensionImage = 1;

// Line breaks become with and carriage returns are dropped, e.g. "a\r\nb" with ", " gives "a, b".
std::wstring ReplaceLineBreaks(const std::wstring& text, const std::wstring& with)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\n')
            out += with;
        else if (c != L'\r')
            out.push_back(c);
    }
    return out;
}

enum class FixedWidth { No, Yes };

void AddRow(std::vector<CertificateRow>& rows, unsigned label, const std::wstring& value, FixedWidth fixed,
            const std::wstring& details, int image)
{
    CertificateRow row;
    row.label = label;
    // The display text has its line breaks removed without a replacement. The details keep them,
    // and fall back to the value when no separate details are given.
    row.text = ReplaceLineBreaks(value, std::wstring());
    row.details = WideToUtf8Text(details.empty() ? value : details);
    row.fixedWidth = fixed == FixedWidth::Yes;
    row.image = image;
    rows.push_back(std::move(row));
}

} // namespace

std::wstring GroupText(const std::wstring& text, size_t n, wchar_t separator)
{
    // Separators and line breaks are stripped first, then the characters are regrouped into runs
    // of n. For example, "ab:cd:ef\n" with n 4 and ':' gives "abcd:ef". With n 0 the stripped text
    // is returned ungrouped.
    std::wstring plain;
    for (wchar_t c : text)
        if (c != separator && c != L'\n' && c != L'\r')
            plain.push_back(c);
    if (n == 0)
        return plain;
    std::wstring out;
    for (size_t i = 0; i < plain.size(); i += n) {
        if (i)
            out.push_back(separator);
        out += plain.substr(i, n);
    }
    return out;
}

std::wstring NameLines(const std::wstring& name)
{
    // N/A is passed through unchanged so it is not parsed as a distinguished name.
    if (name == kNotAvailable)
        return name;
    const arbldap::LDAPDN dn(WideToUtf8Text(name));
    std::string lines;
    // Each RDN of the parsed name goes on its own line, in the order the name was printed.
    for (const arbldap::LDAPRDN& rdn : dn.GetParts()) {
        if (!lines.empty())
            lines.push_back('\n');
        lines += rdn.GetText();
    }
    std::wstring out;
    // Every backslash left by DN escaping is removed from the text shown.
    for (wchar_t c : Utf8ToWideString(lines))
        if (c != L'\\')
            out.push_back(c);
    return out;
}

std::wstring FingerprintLines(const std::wstring& fingerprints, wchar_t separator)
{
    // Cut at the " - " between the digest's name and its bytes: names such
    // as "SHA3-256" hold a '-' of their own.
    static const wchar_t kBetween[] = L" - ";
    std::wstring out;
    size_t start = 0;
    while (start < fingerprints.size()) {
        size_t end = fingerprints.find(L'\n', start);
        if (end == std::wstring::npos)
            end = fingerprints.size();
        const std::wstring line = fingerprints.substr(start, end - start);
        start = end + 1;
        // Lines without " - ", such as a failed digest's N/A, are left out.
        const size_t at = line.find(kBetween);
        if (at == std::wstring::npos)
            continue;
        std::wstring name;
        // Spaces are removed from the digest's name, and the bytes after the three-character
        // separator are regrouped in fours: "SHA256 - ab:cd:ef" becomes "SHA256:abcd:ef".
        for (wchar_t c : line.substr(0, at))
            if (c != L' ')
                name.push_back(c);
        out += name + L":" + GroupText(line.substr(at + 3), 4, separator) + L"\n";
    }
    // The last line break is dropped; an output shorter than two characters means no usable line
    // was found, and it reads N/A.
    if (!out.empty())
        out.pop_back();
    return out.size() < 2 ? std::wstring(kNotAvailable) : out;
}

std::vector<CertificateRow> MakeCertificateRows(const CX509Certificate& certificate)
{
    const wchar_t separator = certificate.GetSeparator();
    std::vector<CertificateRow> rows;

    const int version = certificate.GetVersion();
    std::wstring versionText = kNotAvailable;
    // Version 3 shows as "V3".
    if (version != -1)
        versionText = L"V" + std::to_wstring(version);
    AddRow(rows, ids::kStrVersion, versionText, FixedWidth::No, std::wstring(), kFieldImage);
    AddRow(rows, ids::kStrSerial, GroupText(certificate.GetSerialNumber(), 4, separator), FixedWidth::Yes,
           std::wstring(), kFieldImage);
    AddRow(rows, ids::kStrSignature, certificate.GetSignatureAlgorithm(), FixedWidth::Yes,
           GroupText(certificate.GetSignatureValue(), 4, separator), kFieldImage);
    AddRow(rows, ids::kStrIssuer, NameLines(certificate.GetIssuer()), FixedWidth::No, std::wstring(), kFieldImage);
    AddRow(rows, ids::kStrValidFrom, certificate.GetValidFrom(), FixedWidth::No, std::wstring(), kFieldImage);
    AddRow(rows, ids::kStrValidTo, certificate.GetValidTo(), FixedWidth::No, std::wstring(), kFieldImage);
    AddRow(rows, ids::kStrSubject, NameLines(certificate.GetSubject()), FixedWidth::No, std::wstring(), kFieldImage);

    const int bits = certificate.GetPublicKeyBits();
    std::wstring key = kNotAvailable;
    // Only an RSA key, the one case where bits is not -1, gets the algorithm-and-bits text; the
    // details carry the PEM body in every case.
    if (bits != -1)
        key = certificate.GetPublicKeyAlgorithm() + L" (" + std::to_wstring(bits) + L" bits)";
    AddRow(rows, ids::kStrPublicKey, key, FixedWidth::No, certificate.GetPublicKey(), kFieldImage);

    std::wstring fingerprints;
    for (int i = 0; i < CX509Certificate::kFingerprintCount; ++i) {
        // A digest that failed reads "N/A" without a line break: it stays a line of its own.
        fingerprints += certificate.GetFingerprint(i);
        if (fingerprints.back() != L'\n')
            fingerprints.push_back(L'\n');
    }
    const std::wstring lines = FingerprintLines(fingerprints, separator);
    // The row shows the fingerprints joined by ", ", while its details keep one fingerprint per
    // line.
    AddRow(rows, ids::kStrFingerprints, ReplaceLineBreaks(lines, L", "), FixedWidth::Yes, lines, kFieldImage);
    AddRow(rows, ids::kStrPurposes, ReplaceLineBreaks(certificate.GetPurposes(), L", "), FixedWidth::No, std::wstring(),
           kFieldImage);

    // The last five rows come from extensions and carry the extension image.
    AddRow(rows, ids::kStrNetscapeType, certificate.GetNetscapeCertType(), FixedWidth::No, std::wstring(),
           kExtensionImage);
    AddRow(rows, ids::kStrCrlPoints, certificate.GetCRLDistributionPoints(), FixedWidth::No, std::wstring(),
           kExtensionImage);
    AddRow(rows, ids::kStrPolicies, certificate.GetCertificatePolicies(), FixedWidth::No, std::wstring(),
           kExtensionImage);
    AddRow(rows, ids::kStrConstraints, certificate.GetBasicConstraints(), FixedWidth::No, std::wstring(),
           kExtensionImage);
    AddRow(rows, ids::kStrKeyUsage, certificate.GetKeyUsage(), FixedWidth::No, std::wstring(), kExtensionImage);
    return rows;
}
