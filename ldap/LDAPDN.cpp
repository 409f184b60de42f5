/*
 * Splits DN text into RDN parts and keeps the text in step with them: each change of the parts
 * rebuilds the text by joining the part texts with commas. Two kinds of comparison exist. One
 * matches part texts ignoring case. The other also accepts single-valued parts whose type and
 * value match ignoring case. ChildOf builds a child from a parent's parts without splitting the
 * parent again. The archive functions store the text and each part's text, type and value, and
 * read them back as stored, without parsing.
 */
#include "ldap/LDAPDN.h"

#include <cstdint>
#include <utility>

#include "ldap/DNSplit.h"
#include "base/ArchiveText.h"
#include "base/NoCase.h"
#include "base/Archive.h"

namespace arbldap {

namespace {

bool SamePartTexts(const LDAPRDN& a, const LDAPRDN& b)
{
    // The whole part text is compared ignoring case, so "CN=a" matches "cn=A", while texts that
    // differ in spacing or escaping do not match.
    return EqualNoCase(a.GetText(), b.GetText());
}

// An unescaped '+' joins several types and values in one part.
bool IsMultiValued(const LDAPRDN& part)
{
    const std::string& text = part.GetText();
    // A backslash skips the character after it, so "cn=a\+b" holds one value while "cn=a+sn=b" is
    // multi-valued.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '+')
            return true;
    }
    return false;
}

bool SamePartValues(const LDAPRDN& a, const LDAPRDN& b)
{
    if (SamePartTexts(a, b))
        return true;
    // A multi-valued part matches only by its whole text. Two single-valued parts whose texts
    // differ may still match by type and value.
    if (IsMultiValued(a) || IsMultiValued(b))
        return false;
    return EqualNoCase(a.GetType(), b.GetType()) && EqualNoCase(a.GetValue(), b.GetValue());
}

} // namespace

LDAPDN::LDAPDN(const char* text)
{
    Parse(text);
}

LDAPDN::LDAPDN(const std::string& text)
{
    Parse(text);
}

LDAPDN& LDAPDN::operator=(const char* text)
{
    // Parse appends to the parts, so they are cleared first. m_text is set before parsing, so text
    // that is empty or that SplitDN rejects stays as given, with no parts.
    m_parts.clear();
    m_text = text ? text : "";
    Parse(m_text);
    return *this;
}

LDAPDN& LDAPDN::operator=(const std::string& text)
{
    m_parts.clear();
    m_text = text;
    Parse(m_text);
    return *this;
}

LDAPDN& LDAPDN::operator=(const LDAPRDN& rdn)
{
    m_parts.clear();
    m_parts.reserve(5);
    // An RDN with empty text gives an empty DN.
    if (!rdn.GetText().empty())
        m_parts.push_back(rdn);
    ComposeText();
    return *this;
}

LDAPDN& LDAPDN::operator+=(const LDAPDN& other)
{
    // Appending a DN to itself copies its parts first, since inserting a vector's own range into
    // it may read elements that reallocation has moved. The appended parts go at the end: "a=1" +=
    // "b=2" gives "a=1,b=2".
    if (&other == this) {
        std::vector<LDAPRDN> copy(m_parts);
        m_parts.insert(m_parts.end(), copy.begin(), copy.end());
    } else {
        m_parts.insert(m_parts.end(), other.m_parts.begin(), other.m_parts.end());
    }
    ComposeText();
    return *this;
}

LDAPRDN LDAPDN::FirstPartOf(const std::string& text)
{
    LDAPRDN part;
    std::string rdn;
    // Text whose first RDN cannot be cut gives an empty part.
    if (CutFirstRDN(text, rdn))
        part.SetText(rdn);
    return part;
}

bool LDAPDN::IsParsedFromText() const
{
    // True when parsing the stored text gives back that exact text and the same parts, field by
    // field. ReadDN sets text and parts separately, so they need not agree.
    const LDAPDN parsed(m_text);
    if (parsed.m_text != m_text || parsed.m_parts.size() != m_parts.size())
        return false;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const LDAPRDN& a = parsed.m_parts[i];
        const LDAPRDN& b = m_parts[i];
        if (a.GetText() != b.GetText() || a.GetType() != b.GetType() || a.GetValue() != b.GetValue())
            return false;
    }
    return true;
}

LDAPDN LDAPDN::ChildOf(const std::string& text, const LDAPDN& parent)
{
    const std::string& tail = parent.m_text;
    // Example: text "cn=x,o=y" (8 characters) with parent text "o=y" (3) gives cut 4, text[4] is
    // ',' and the rest equals "o=y", so only "cn=x" is split. Text no more than one character
    // longer than the parent gives cut 0 and is parsed in full. The tail compare is
    // case-sensitive, so a parent written in other case also falls back to a full parse.
    const size_t cut = text.size() > tail.size() ? text.size() - tail.size() - 1 : 0;
    std::string rdn;
    if (parent.m_parts.empty() || cut == 0 || text[cut] != ',' || text.compare(cut + 1, tail.size(), tail) != 0 ||
        !SplitOneRDN(text.substr(0, cut), rdn))
        return LDAPDN(text);
    LDAPDN dn;
    dn.m_parts.reserve(parent.m_parts.size() + 1);
    dn.m_parts.emplace_back();
    dn.m_parts.back().SetText(rdn);
    dn.m_parts.insert(dn.m_parts.end(), parent.m_parts.begin(), parent.m_parts.end());
    dn.m_text = rdn + ',' + tail;
    return dn;
}

void LDAPDN::Parse(const char* text)
{
    if (text)
        Parse(std::string(text));
}

void LDAPDN::Parse(const std::string& text)
{
    // Empty text, or text that SplitDN rejects, adds no parts and leaves m_text as it was.
    if (text.empty())
        return;
    std::vector<std::string> rdns;
    if (!SplitDN(text, rdns))
        return;
    // Appends to any parts already there; the assignments clear them first.
    m_parts.reserve(m_parts.size() + rdns.size());
    for (const std::string& r : rdns) {
        LDAPRDN part;
        part.SetText(r);
        m_parts.push_back(std::move(part));
    }
    ComposeText();
}

void LDAPDN::ComposeText()
{
    std::string text;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (i)
            text += ',';
        text += m_parts[i].GetText();
    }
    m_text = std::move(text);
}

const LDAPRDN& LDAPDN::GetFirstPart() const
{
    // Built on first use, so a static initialiser elsewhere may call this too.
    static const LDAPRDN empty;
    // An empty DN returns an empty RDN instead of failing.
    return m_parts.empty() ? empty : m_parts.front();
}

bool LDAPDN::operator==(const LDAPDN& other) const
{
    if (m_parts.size() != other.m_parts.size())
        return false;
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (!SamePartTexts(m_parts[i], other.m_parts[i]))
            return false;
    return true;
}

bool LDAPDN::EndsWith(const LDAPDN& other) const
{
    // True when the DN given ends with this DN's parts: for "o=y".EndsWith("cn=x,o=y"), n is 1 and
    // m is 2, and part 0 here is compared with part 1 there. An empty DN here is true for every
    // argument.
    const size_t n = m_parts.size(), m = other.m_parts.size();
    if (n > m)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!SamePartTexts(m_parts[i], other.m_parts[m - n + i]))
            return false;
    return true;
}

bool SameDNValue(const LDAPDN& a, const LDAPDN& b)
{
    if (a.GetPartCount() != b.GetPartCount())
        return false;
    for (size_t i = 0; i < a.GetPartCount(); ++i)
        if (!SamePartValues(a.GetParts()[i], b.GetParts()[i]))
            return false;
    return true;
}

bool EndsWithDNValue(const LDAPDN& tail, const LDAPDN& dn)
{
    // The same tail test as EndsWith, with value matching; tail is the shorter DN, and an empty
    // tail matches any dn.
    const size_t n = tail.GetPartCount(), m = dn.GetPartCount();
    if (n > m)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!SamePartValues(tail.GetParts()[i], dn.GetParts()[m - n + i]))
            return false;
    return true;
}

CArchive& WriteDN(CArchive& ar, const LDAPDN& dn)
{
    WriteStdString(ar, dn.GetText());
    ar.WriteUInt32(static_cast<uint32_t>(dn.GetPartCount()));
    for (const LDAPRDN& part : dn.GetParts()) {
        WriteStdString(ar, part.GetText());
        WriteStdString(ar, part.GetType());
        WriteStdString(ar, part.GetValue());
    }
    return ar;
}

CArchive& ReadDN(CArchive& ar, LDAPDN& dn)
{
    std::string text;
    // dn is assigned only after every field is read, so a read that throws leaves it as it was.
    ReadStdString(ar, text);
    // Every part takes at least its three length fields.
    const uint32_t count = ar.ReadCount(3 * 4);
    std::vector<LDAPRDN> parts;
    parts.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string partText, type, value;
        ReadStdString(ar, partText);
        ReadStdString(ar, type);
        ReadStdString(ar, value);
        parts.emplace_back(std::move(partText), std::move(type), std::move(value));
    }
    dn.m_text = std::move(text);
    dn.m_parts = std::move(parts);
    return ar;
}

} // namespace arbldap
