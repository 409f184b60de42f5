/*
 * Exercises LDAPUrl and LDAPUrlList through table-driven cases. Text is parsed into host, port,
 * DN, attributes, scope and filter, and malformed text is rejected with an LDAPException whose
 * code identifies the failure. Fields are printed back as URL text. GetURL returns the text as
 * given or as last built, while setters change only the fields until ToString rebuilds the text.
 * Round-trip tests parse, print and reparse to show that fields survive the encoding, and copy
 * tests show that copies and assignments do not share state with their source.
 */
#include <gtest/gtest.h>

#include <ldap.h>

#include <memory>
#include <string>
#include <vector>

#include "ldap/LDAPException.h"
#include "ldap/LDAPUrl.h"

using namespace arbldap;

namespace {

using Names = std::vector<std::string>;

// Copies a StringList into a vector through its begin/end iterators so gtest can compare and print
// attribute lists; an empty list gives an empty vector.
Names Items(const StringList& l)
{
    return {l.begin(), l.end()};
}

// Builds a StringList from a vector in order, one Add per item, for the LDAPUrl constructor and
// SetAttributes.
StringList Of(const Names& items)
{
    StringList l;
    for (const auto& s : items)
        l.Add(s);
    return l;
}

// The filter a parsed URL reports when its text names none; HasFilter still tells this default
// apart from the same text written out explicitly.
const char* const kAllObjects = "(objectClass=*)";

// Each case parses one URL and checks every field. As the cases show, the scope words map to
// numbers as base 0, one 1, sub 2, children 3. The default ports are 389 for ldap and 636 for
// ldaps, and the scheme is matched without regard to case.
TEST(LDAPUrl, Parse)
{
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* dn;
        Names attributes;
        int scope;
        const char* filter;
    };
    const Case cases[] = {
        // Without a "/" after the host; the scope is the library's default (base).
        {"ldap://srv", "srv", 389, "", {}, 0, kAllObjects},
        {"ldap://srv/", "srv", 389, "", {}, 0, kAllObjects},
        {"ldaps://srv", "srv", 636, "", {}, 0, kAllObjects},
        {"LDAPS://SRV", "SRV", 636, "", {}, 0, kAllObjects},
        {"ldap://srv:1389/o=lab", "srv", 1389, "o=lab", {}, 0, kAllObjects},
        {"ldaps://srv:1636/o=lab", "srv", 1636, "o=lab", {}, 0, kAllObjects},
        {"ldap://srv:1/", "srv", 1, "", {}, 0, kAllObjects},
        {"ldap://srv:65535/", "srv", 65535, "", {}, 0, kAllObjects},
        {"ldap://srv:01389/", "srv", 1389, "", {}, 0, kAllObjects},
        // ldapi has no default port in the library: the fallback gives 389.
        {"ldapi://%2Fvar%2Frun%2Fslapd/", "/var/run/slapd", 389, "", {}, 0, kAllObjects},
        {"ldap:///o=lab", "", 389, "o=lab", {}, 0, kAllObjects},
        {"ldap://[::1]:389/o=lab", "::1", 389, "o=lab", {}, 0, kAllObjects},
        {"ldap://[::1]/", "::1", 389, "", {}, 0, kAllObjects},
        // DN escapes: percent-decoded once, the DN's own backslash kept.
        {"ldap://srv/cn=a%5C%2Cb,o=lab", "srv", 389, "cn=a\\,b,o=lab", {}, 0, kAllObjects},
        {"ldap://srv/cn=a\\,b,o=lab", "srv", 389, "cn=a\\,b,o=lab", {}, 0, kAllObjects},
        {"ldap://srv/o%3Dlab", "srv", 389, "o=lab", {}, 0, kAllObjects},
        {"ldap://srv/cn=M%C3%BCller,o=lab", "srv", 389, "cn=M\xC3\xBCller,o=lab", {}, 0, kAllObjects},
        {"ldap://srv/o=lab?cn,mail", "srv", 389, "o=lab", {"cn", "mail"}, 0, kAllObjects},
        {"ldap://srv/o=lab?cn,,sn", "srv", 389, "o=lab", {"cn", "sn"}, 0, kAllObjects},
        {"ldap://srv/o=lab?cn", "srv", 389, "o=lab", {"cn"}, 0, kAllObjects},
        {"ldap://srv/o=lab??base", "srv", 389, "o=lab", {}, 0, kAllObjects},
        {"ldap://srv/o=lab??one", "srv", 389, "o=lab", {}, 1, kAllObjects},
        {"ldap://srv/o=lab??sub", "srv", 389, "o=lab", {}, 2, kAllObjects},
        {"ldap://srv/o=lab??children", "srv", 389, "o=lab", {}, 3, kAllObjects},
        {"ldap://srv/o=lab??\?(cn=x)", "srv", 389, "o=lab", {}, 0, "(cn=x)"},
        {"ldap://srv/o=lab?cn?sub?(objectClass=person)", "srv", 389, "o=lab", {"cn"}, 2, "(objectClass=person)"},
        {"ldap://srv/o=lab??\?(cn=a%20b)", "srv", 389, "o=lab", {}, 0, "(cn=a b)"},
        {"ldap://srv/o=lab?cn?one?(cn=what%3F)", "srv", 389, "o=lab", {"cn"}, 1, "(cn=what?)"},
        {"ldap://srv/o=lab?cn??", "srv", 389, "o=lab", {"cn"}, 0, kAllObjects},
        // Extensions are the library's business; a non-critical one is ignored.
        {"ldap://srv/o=lab?cn?sub?(x)?e-x", "srv", 389, "o=lab", {"cn"}, 2, "(x)"},
        {"<ldap://srv/o=lab>", "srv", 389, "o=lab", {}, 0, kAllObjects},
        // Without a '/' the library ends the host at the first '?': no port is written.
        {"ldap://srv?:70000", "srv", 389, "", {}, 0, kAllObjects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Every text in this table must parse: a throw here would escape the loop and fail the
        // whole test rather than one case.
        LDAPUrl url(c.url);
        EXPECT_EQ(url.GetHost(), c.host);
        EXPECT_EQ(url.GetPort(), c.port);
        EXPECT_EQ(url.GetDN(), c.dn);
        EXPECT_EQ(Items(url.GetAttributes()), c.attributes);
        EXPECT_EQ(url.GetScope(), c.scope);
        EXPECT_EQ(url.GetFilter(), c.filter);
        EXPECT_EQ(url.GetURL(), c.url); // the text exactly as given
        // The std::string constructor must parse the same way as the const char* one; only the DN
        // is compared, as a spot check.
        EXPECT_EQ(LDAPUrl(std::string(c.url)).GetDN(), c.dn);
    }
}

// A chased search keeps its own filter unless the URL names one, so the URL
// must tell a filter it was given from the default it stands in for.
TEST(LDAPUrl, KnowsWhetherTheTextNamedAFilterAndTheScheme)
{
    struct Case {
        const char* url;
        bool hasFilter;
        bool secure;
    };
    const Case cases[] = {
        {"ldap://srv", false, false},
        {"ldap://srv/o=lab??sub", false, false},
        {"ldap://srv/o=lab???", false, false},
        {"ldap://srv/o=lab??sub?(cn=Carol*)", true, false},
        {"ldap://srv/o=lab??\?(objectClass=*)", true, false}, // explicit, though equal to the default
        {"ldaps://srv/o=lab", false, true},
        {"LDAPS://srv:1636/o=lab??one?(cn=x)", true, true},
        {"ldapi://%2Fvar%2Frun%2Fslapd/", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        LDAPUrl url(c.url);
        EXPECT_EQ(url.HasFilter(), c.hasFilter);
        EXPECT_EQ(url.IsSecure(), c.secure);
        EXPECT_EQ(LDAPUrl(url).HasFilter(), c.hasFilter); // copies keep both
    }

    // Built from fields, an empty filter string counts as no filter. A nonempty one, or a later
    // SetFilter, counts as named.
    LDAPUrl built("srv", 389, "o=lab", StringList(), 2, "");
    EXPECT_FALSE(built.HasFilter());
    built.SetFilter("(sn=x)");
    EXPECT_TRUE(built.HasFilter());
    EXPECT_TRUE(LDAPUrl("srv", 389, "o=lab", StringList(), 2, "(cn=y)").HasFilter());
}

// Every case must throw LDAPException. Its result text must equal GetLDAPErrorText for the code
// and its message must be empty, so a rejection carries no detail beyond the code.
TEST(LDAPUrl, RejectsText)
{
    struct Case {
        const char* url;
        int code;
    };
    const Case cases[] = {
        // Not an LDAP URL at all: local error.
        {"http://srv/", 82},
        {"srv", 82},
        {"", 82},
        {"cldap://srv/", 82},
        {"/o=lab", 82},
        // An LDAP URL the library cannot parse: the parser's own code.
        {"ldap://srv/o=lab??bogus", 8}, // LDAP_URL_ERR_BADSCOPE
        {"ldap://srv:abc/", 5},         // LDAP_URL_ERR_BADURL
        {"ldap://[::1/", 5},
        {"ldap://srv/o=lab?cn?one?(cn=x)?ext?more", 5},
        {"<ldap://srv/", 4}, // LDAP_URL_ERR_BADENCLOSURE
        // Ports outside 1 to 65535, which the library would take as the
        // default port or wrap around.
        {"ldap://srv:0/", 5},
        {"ldaps://srv:0/", 5},
        {"ldap://[::1]:0/", 5},
        {"ldap://srv:65536/", 5},
        {"ldap://srv:-1/", 5},
        {"ldap://srv:+389/", 5},
        {"ldap://srv:4294967685/", 5},
        {"ldap://srv:99999999999999999999/", 5},
        {"ldap://srv:%30/", 5},
        {"<ldap://srv:0>", 5},
        // The library ends host and port at the first '/', not at a '?'
        // before it: this port is the library's, and out of range.
        {"ldap://host??:389655/old", 5},
        {"ldap://srv?:0/", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        try {
            LDAPUrl url(c.url);
            // Reached only if the text parsed; the host in the message shows what the text was
            // taken for.
            ADD_FAILURE() << "parsed as host " << url.GetHost();
        } catch (const LDAPException& e) {
            EXPECT_EQ(e.GetResultCode(), c.code);
            EXPECT_EQ(e.GetResultText(), GetLDAPErrorText(c.code));
            EXPECT_EQ(e.GetMessage(), "");
        }
    }
    try {
        // A null pointer is rejected with the same code as text that is not an LDAP URL, not with
        // a crash.
        LDAPUrl url(static_cast<const char*>(nullptr));
        ADD_FAILURE();
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 82);
    }
}

// Constructing from fields builds the text at once, so GetURL and ToString agree from the start.
// Scope -1 prints as an empty scope part. An IPv6 host is bracketed unless it already is, so [::1]
// is not bracketed twice, and a zone's '%' becomes %25 inside the brackets.
TEST(LDAPUrl, PrintFromFields)
{
    struct Case {
        const char* host;
        int port;
        const char* dn;
        Names attributes;
        int scope;
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"srv", 389, "o=lab", {"cn", "mail"}, 2, "(objectClass=*)", "ldap://srv:389/o=lab?cn,mail?sub?(objectClass=*)"},
        {"srv", 389, "o=lab", {}, 2, "(objectClass=*)", "ldap://srv:389/o=lab??sub?(objectClass=*)"},
        {"srv", 389, "o=lab", {"cn"}, 0, "(cn=x)", "ldap://srv:389/o=lab?cn?base?(cn=x)"},
        {"srv", 1389, "o=lab", {}, 1, "(cn=x)", "ldap://srv:1389/o=lab??one?(cn=x)"},
        {"srv", 389, "o=lab", {}, 3, "(cn=x)", "ldap://srv:389/o=lab??children?(cn=x)"},
        {"srv", 389, "o=lab", {}, -1, "(cn=x)", "ldap://srv:389/o=lab??\?(cn=x)"},
        // A port no URL can hold is left out.
        {"", 0, "", {}, 0, "", "ldap:///??base?"},
        {"srv", 70000, "", {}, 0, "", "ldap://srv/??base?"},
        // '?', '%', blanks, backslashes and 8-bit bytes are percent-encoded;
        // '%' in the fields is no format.
        {"srv", 389, "cn=a b,o=lab", {"cn"}, 2, "(cn=50%s)", "ldap://srv:389/cn=a%20b,o=lab?cn?sub?(cn=50%25s)"},
        {"srv",
         389,
         "cn=what?,o=lab",
         {},
         0,
         "(|(cn=?)(sn=*))",
         "ldap://srv:389/cn=what%3F,o=lab??base?(%7C(cn=%3F)(sn=*))"},
        {"srv", 389, "cn=M\xC3\xBCller", {}, 0, "", "ldap://srv:389/cn=M%C3%BCller??base?"},
        {"::1", 636, "cn=a\\,b", {}, 0, "(cn=?)", "ldap://[::1]:636/cn=a%5C,b??base?(cn=%3F)"},
        {"[::1]", 389, "", {}, 0, "", "ldap://[::1]:389/??base?"},
        {"fe80::1%eth0", 389, "", {}, 0, "", "ldap://[fe80::1%25eth0]:389/??base?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        LDAPUrl url(c.host, c.port, c.dn, Of(c.attributes), c.scope, c.filter);
        EXPECT_EQ(url.GetURL(), c.expected);
        EXPECT_EQ(url.ToString(), c.expected);
        // The getters return the fields as passed, not as printed: host [::1] keeps its brackets
        // and port 70000 stays 70000, although neither appears that way in the text.
        EXPECT_EQ(url.GetHost(), c.host);
        EXPECT_EQ(url.GetPort(), c.port);
        EXPECT_EQ(url.GetDN(), c.dn);
        EXPECT_EQ(Items(url.GetAttributes()), c.attributes);
        EXPECT_EQ(url.GetScope(), c.scope);
        EXPECT_EQ(url.GetFilter(), c.filter);
    }
}

// Setters change only the fields. GetURL keeps the parsed text until ToString rebuilds it from the
// current fields.
TEST(LDAPUrl, WritersLeaveTheTextUntilToString)
{
    LDAPUrl url("ldap://srv");
    url.SetHost("other");
    url.SetPort(1389);
    url.SetDN("o=lab");
    url.SetAttributes(Of({"cn", "sn"}));
    url.SetScope(1);
    url.SetFilter("(cn=x)");
    EXPECT_EQ(url.GetURL(), "ldap://srv");
    EXPECT_EQ(url.GetHost(), "other");
    EXPECT_EQ(url.GetPort(), 1389);
    EXPECT_EQ(url.GetDN(), "o=lab");
    EXPECT_EQ(Items(url.GetAttributes()), (Names{"cn", "sn"}));
    EXPECT_EQ(url.GetScope(), 1);
    EXPECT_EQ(url.GetFilter(), "(cn=x)");

    // The rebuilt text writes the port and the scope word explicitly, and GetURL returns the same
    // text afterwards.
    const std::string& text = url.ToString();
    EXPECT_EQ(text, "ldap://other:1389/o=lab?cn,sn?one?(cn=x)");
    EXPECT_EQ(url.GetURL(), text);
}

// Defaults filled in by parsing are written out: ldaps gives port 636, a missing scope gives base,
// and a missing filter gives (objectClass=*).
TEST(LDAPUrl, ParsedUrlPrintsWithItsDefaults)
{
    LDAPUrl url("ldaps://srv");
    EXPECT_EQ(url.ToString(), "ldaps://srv:636/??base?(objectClass=*)");
}

// Reparses printed text and records a test failure instead of throwing, so one bad case does not
// end the loop; callers skip the case when this returns null.
std::unique_ptr<LDAPUrl> ParsedOrNull(const std::string& text)
{
    try {
        return std::make_unique<LDAPUrl>(text);
    } catch (const LDAPException& e) {
        ADD_FAILURE() << "does not parse (" << e.GetResultCode() << "): " << text;
        return nullptr;
    }
}

// Compares every parsed field, including IsSecure. The URL text is left out because printing adds
// defaults the original text may have omitted.
void ExpectSameFields(const LDAPUrl& a, const LDAPUrl& b)
{
    EXPECT_EQ(a.GetHost(), b.GetHost());
    EXPECT_EQ(a.GetPort(), b.GetPort());
    EXPECT_EQ(a.IsSecure(), b.IsSecure());
    EXPECT_EQ(a.GetDN(), b.GetDN());
    EXPECT_EQ(Items(a.GetAttributes()), Items(b.GetAttributes()));
    EXPECT_EQ(a.GetScope(), b.GetScope());
    EXPECT_EQ(a.GetFilter(), b.GetFilter());
}

// URL -> parse -> ToString -> parse gives the same fields, and printing
// again gives the same text.
TEST(LDAPUrl, PrintedTextParsesBackToTheSameFields)
{
    const char* const urls[] = {
        "ldap://srv",
        "ldap://srv:1389/ou=people,o=lab?cn,mail?one?(sn=x)",
        "ldaps://srv/o=lab??sub",
        "LDAPS://srv:1636/o=lab",
        "ldap://192.0.2.7:389/o=lab",
        "ldap://[::1]/o=lab",
        "ldaps://[2001:db8::7]:1636/o=lab??sub?(cn=x)",
        "ldap://[fe80::1%25eth0]:389/",
        "ldap://srv/o=lab??children",
        "ldap:///o=lab",
        // DNs with what a URL cannot carry as it is.
        "ldap://srv/cn=what%3F,o=lab",
        "ldap://srv/cn=50%25,o=lab",
        "ldap://srv/cn=a%20b%5C,c,o=lab",
        "ldap://srv/cn=a\\,b,o=lab",
        "ldap://srv/cn=M%C3%BCller,o=lab",
        "ldap://srv/cn=M\xC3\xBCller,o=lab",
        "ldap://srv/cn=%23hash%3Cangle%3E%22quote%22,o=lab",
        "ldap://srv/cn=a%2Fb,o=lab",
        "ldap://srv/cn=x%3Fy??sub?(cn=x%3Fy)",
        "ldap://srv/o=lab??sub?(%7C(cn=50%25)(sn=a%20b))",
        "ldap://srv/o=lab?cn?sub?(x)?e-x",
        "<ldap://srv:389/o=lab>",
    };
    for (const char* text : urls) {
        SCOPED_TRACE(text);
        // Printing happens on a copy, so the copy constructor is exercised too and parsed remains
        // the reference for the comparison.
        LDAPUrl parsed(text);
        LDAPUrl printed = parsed;
        std::string once = printed.ToString();
        // Printed text that does not parse back is reported once by ParsedOrNull, and the case is
        // then skipped.
        std::unique_ptr<LDAPUrl> again = ParsedOrNull(once);
        if (!again)
            continue;
        ExpectSameFields(*again, parsed);
        // Printing the reparsed URL must give the same text, so the encoding is stable after one
        // round.
        EXPECT_EQ(again->ToString(), once);
    }
}

// Fields set by hand print as text that reads back to them.
TEST(LDAPUrl, BuiltTextParsesBackToTheSameFields)
{
    // Each field set is built with port 1389 and parsed back from its text. The DN and filter must
    // come back byte for byte, despite '?', '%', backslashes, tabs, newlines and 8-bit bytes.
    struct Case {
        const char* host;
        const char* dn;
        Names attributes;
        int scope;
        const char* filter;
    };
    const Case cases[] = {
        {"srv", "ou=people,o=lab", {"cn", "mail"}, 1, "(sn=x)"},
        {"::1", "o=lab", {}, 2, "(cn=x)"},
        {"[::1]", "o=lab", {}, 0, "(cn=x)"},
        {"fe80::1%eth0", "o=lab", {}, 0, "(cn=x)"},
        {"srv", "cn=what?,o=lab", {"cn"}, 0, "(cn=what?)"},
        {"srv", "cn=100%,o=lab", {}, 3, "(cn=100%)"},
        {"srv", "cn=Smith\\, John,ou=people,o=lab", {}, 0, "(cn=Smith, John)"},
        {"srv", "cn=M\xC3\xBCller,o=lab", {}, 0, "(cn=M\xC3\xBCller)"},
        {"srv", "cn=#tag <x> \"y\" {z} |w| ^v^ `u`,o=lab", {}, 0, "(|(cn=a)(cn=b))"},
        {"srv", "cn=tab\there\nnewline,o=lab", {}, 0, "(cn=*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dn);
        LDAPUrl built(c.host, 1389, c.dn, Of(c.attributes), c.scope, c.filter);
        std::unique_ptr<LDAPUrl> parsed = ParsedOrNull(built.GetURL());
        if (!parsed)
            continue;
        // Parsing strips the brackets from an IPv6 host, so a host given as [::1] comes back as
        // ::1. Other hosts, including one with a zone written with '%', come back unchanged.
        EXPECT_EQ(parsed->GetHost(), std::string(c.host) == "[::1]" ? "::1" : c.host);
        EXPECT_EQ(parsed->GetPort(), 1389);
        EXPECT_EQ(parsed->GetDN(), c.dn);
        EXPECT_EQ(Items(parsed->GetAttributes()), c.attributes);
        EXPECT_EQ(parsed->GetScope(), c.scope);
        EXPECT_EQ(parsed->GetFilter(), c.filter);
    }
}

// Changing, rebuilding or destroying the original must reach neither a copy made by construction
// nor one made by assignment. Both keep the original's parsed text and fields.
TEST(LDAPUrl, CopiesAreIndependent)
{
    auto original = std::make_unique<LDAPUrl>("ldap://srv/o=lab?cn");
    LDAPUrl copy(*original);
    LDAPUrl assigned("ldap://x");
    assigned = *original;
    original->SetHost("changed");
    original->SetAttributes(StringList());
    original->ToString();
    original.reset();
    for (const LDAPUrl* u : {&copy, &assigned}) {
        EXPECT_EQ(u->GetHost(), "srv");
        EXPECT_EQ(Items(u->GetAttributes()), (Names{"cn"}));
        EXPECT_EQ(u->GetURL(), "ldap://srv/o=lab?cn");
    }
}

// Builds a list from a null-terminated array of URL texts, parsed in order. A null array, or one
// holding only the terminator, gives an empty list. The ports show each scheme's default.
TEST(LDAPUrlList, FromArrayKeepsTheServersOrder)
{
    const char* texts[] = {"ldap://one/o=a", "ldaps://two/o=b", "ldap://three:1389/o=c", nullptr};
    LDAPUrlList list(texts);
    ASSERT_EQ(list.GetCount(), 3u);
    std::vector<std::string> hosts;
    std::vector<int> ports;
    for (const LDAPUrl& u : list) {
        hosts.push_back(u.GetHost());
        ports.push_back(u.GetPort());
    }
    EXPECT_EQ(hosts, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(ports, (std::vector<int>{389, 636, 1389}));

    EXPECT_TRUE(LDAPUrlList(nullptr).IsEmpty());
    const char* none[] = {nullptr};
    EXPECT_TRUE(LDAPUrlList(none).IsEmpty());

    // The library hands referrals over as char**.
    char a[] = "ldap://srv/";
    // Arrays of char* are accepted as well as arrays of const char*.
    char* mutableTexts[] = {a, nullptr};
    EXPECT_EQ(LDAPUrlList(mutableTexts).GetCount(), 1u);
}

// One unparsable text makes the whole constructor throw with that text's code. Here the second URL
// fails as not an LDAP URL; a bad scope in a later URL fails the list as well.
TEST(LDAPUrlList, ParseFailurePropagates)
{
    const char* texts[] = {"ldap://one/", "http://two/", "ldap://three/", nullptr};
    try {
        LDAPUrlList list(texts);
        ADD_FAILURE();
    } catch (const LDAPException& e) {
        EXPECT_EQ(e.GetResultCode(), 82);
    }
    const char* badScope[] = {"ldap://one/", "ldap://two/o=x??wide", nullptr};
    EXPECT_THROW(LDAPUrlList{badScope}, LDAPException);
}

// Copies hold their own LDAPUrl objects. Renaming the original's first URL, adding a third URL and
// deleting the original leave both copies with two URLs, the first still host one.
TEST(LDAPUrlList, CopiesAreIndependent)
{
    const char* texts[] = {"ldap://one/", "ldap://two/", nullptr};
    auto original = std::make_unique<LDAPUrlList>(texts);
    LDAPUrlList copy(*original);
    LDAPUrlList assigned;
    assigned = *original;
    original->begin()->SetHost("changed");
    original->Add(LDAPUrl("ldap://three/"));
    original.reset();
    for (const LDAPUrlList* l : {&copy, &assigned}) {
        ASSERT_EQ(l->GetCount(), 2u);
        EXPECT_EQ(l->begin()->GetHost(), "one");
    }
}

} // namespace
