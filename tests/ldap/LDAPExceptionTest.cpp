/*
 * Exercises LDAPException, its LDAPReferralException subclass and the helpers GetLDAPErrorText,
 * MapLDAPResultCode and FormatLDAPError against the LDAP C library's ldap_err2string. Negative
 * client-side codes are moved into 81..97, and the exception keeps that mapped code, the matching
 * text and a separate message. The tests check copy independence and that a referral exception
 * caught through the base class keeps its URL list. They also cover the Dump and FormatLDAPError
 * formats, and that CBreakException is outside the LDAPException hierarchy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include <ldap.h>

#include "ldap/FormatLDAPError.h"
#include "ldap/LDAPException.h"
#include "ldap/LDAPReferralException.h"

using namespace arbldap;

namespace {

// Adds the null terminator that ends the list, then builds LDAPUrlList from the vector's buffer;
// texts is a by-value copy, so the caller's list is unchanged.
LDAPUrlList Referrals(std::vector<const char*> texts)
{
    texts.push_back(nullptr);
    return LDAPUrlList(texts.data());
}

// Dump is static and writes to a wide stream; this returns what it wrote.
std::wstring Dumped(const LDAPException& e)
{
    std::wostringstream os;
    LDAPException::Dump(os, e);
    return os.str();
}

TEST(LDAPException, ResultTextIsTheLibraryText)
{
    struct Case {
        int code;
        const char* text;
    };
    // Codes 81..97 read the text of the library's matching negative code, so 81 gives the text of
    // -1; the others read the library's text for the code itself.
    const Case cases[] = {
        {0, "Success"}, // success still has its text
        {10, "Referral"},    {32, "No such object"}, {49, "Invalid credentials"},     {81, "Can't contact LDAP server"},
        {82, "Local error"}, {96, "Client Loop"},    {97, "Referral Limit Exceeded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetLDAPErrorText(c.code), c.text);
        LDAPException e(c.code, "");
        EXPECT_EQ(e.GetResultCode(), c.code);
        EXPECT_EQ(e.GetResultText(), c.text);
        EXPECT_EQ(e.GetMessage(), "");
    }
}

TEST(LDAPException, UnknownCodesGetTheLibraryAnswer)
{
    // Codes outside 81..97 go to the library unchanged, whatever it says.
    for (int code : {80, 98, 4096, 9999, -18, -100}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(GetLDAPErrorText(code), ldap_err2string(code));
    }
    // 80 is outside the remapped range, so it must not share 82's text.
    EXPECT_NE(GetLDAPErrorText(80), GetLDAPErrorText(82));
}

TEST(LDAPException, ClientSideCodesMapToTheEighties)
{
    for (int c = -17; c <= -1; ++c) {
        SCOPED_TRACE(c);
        // -1 maps to 81 and -17 to 97, so the seventeen client codes fill 81..97.
        EXPECT_EQ(MapLDAPResultCode(c), 80 - c);
        EXPECT_EQ(GetLDAPErrorText(80 - c), ldap_err2string(c));
        // Each client code must have a real library text, so the equality above is not two
        // unknown-error strings matching.
        EXPECT_STRNE(ldap_err2string(c), "Unknown error");

        LDAPException e(c); // a raw library code may be thrown as it came
        EXPECT_EQ(e.GetResultCode(), 80 - c);
        EXPECT_EQ(e.GetResultText(), ldap_err2string(c));
    }
    // The named constants must agree with the formula for the library's own macros.
    EXPECT_EQ(MapLDAPResultCode(LDAP_LOCAL_ERROR), kLDAPLocalError);
    EXPECT_EQ(MapLDAPResultCode(LDAP_CLIENT_LOOP), kLDAPClientLoop);
    EXPECT_EQ(MapLDAPResultCode(LDAP_REFERRAL_LIMIT_EXCEEDED), kLDAPReferralLimitExceeded);

    // Everything else passes unchanged; mapping twice changes nothing.
    for (int code : {0, 1, 10, 32, 80, 81, 97, 98, -18, -100, 0x1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(MapLDAPResultCode(code), code);
    }
}

TEST(LDAPException, MessageIsKeptAsGiven)
{
    EXPECT_EQ(LDAPException(32, "no base").GetMessage(), "no base");
    EXPECT_EQ(LDAPException(32, std::string("a\0b", 3)).GetMessage(), std::string("a\0b", 3));
    // A null message pointer gives an empty message instead of failing.
    EXPECT_EQ(LDAPException(32, static_cast<const char*>(nullptr)).GetMessage(), "");
    EXPECT_EQ(LDAPException(32).GetMessage(), "");
    // The message never replaces the library's text.
    EXPECT_EQ(LDAPException(32, "no base").GetResultText(), "No such object");
}

TEST(LDAPException, Dump)
{
    struct Case {
        int code;
        std::string message;
        std::wstring expected;
    };
    // Format is "Error <code> : <text>", with a non-empty message appended straight after the text
    // as "additional info: <message>". -2 shows its mapped code 82, and a UTF-8 message is decoded
    // to wide text.
    const Case cases[] = {
        {32, "", L"Error 32 : No such object"},
        {0, "", L"Error 0 : Success"},
        {-2, "", L"Error 82 : Local error"},
        {49, "bad password", L"Error 49 : Invalid credentialsadditional info: bad password"},
        {50, "M\xC3\xBCller", L"Error 50 : Insufficient accessadditional info: M\u00FCller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Dumped(LDAPException(c.code, c.message)), c.expected);
    }

    // No line end: two dumps run together on the stream.
    std::wostringstream os;
    // Dump returns the stream it was given, so calls chain.
    LDAPException::Dump(LDAPException::Dump(os, LDAPException(10)), LDAPException(0));
    EXPECT_EQ(os.str(), L"Error 10 : ReferralError 0 : Success");
}

TEST(LDAPException, CopiesAreIndependent)
{
    auto original = std::make_unique<LDAPException>(49, "first");
    LDAPException copy(*original);
    LDAPException assigned(1);
    // original is then overwritten and destroyed, so neither copy may share its storage.
    assigned = *original;
    *original = LDAPException(32, "second");
    for (const LDAPException* e : {&copy, &assigned}) {
        EXPECT_EQ(e->GetResultCode(), 49);
        EXPECT_EQ(e->GetResultText(), "Invalid credentials");
        EXPECT_EQ(e->GetMessage(), "first");
    }
    original.reset();
    EXPECT_EQ(copy.GetMessage(), "first");
}

TEST(LDAPReferralException, CaughtAsBaseGivesReferralCodeAndNoMessage)
{
    try {
        throw LDAPReferralException(Referrals({"ldap://a/o=x", "ldap://b/o=x"}));
    } catch (const LDAPException& caught) {
        LDAPException e(caught); // a by-value handler copies only the base part
        // A referral exception reports code 10 and an empty message.
        EXPECT_EQ(e.GetResultCode(), 10);
        EXPECT_EQ(e.GetResultText(), GetLDAPErrorText(10));
        EXPECT_EQ(e.GetMessage(), "");
    }

    try {
        throw LDAPReferralException(Referrals({"ldap://a/o=x", "ldap://b:1389/o=y"}));
    } catch (const LDAPException& e) {
        // Catching by const reference keeps the dynamic type, so the referral list is still
        // reachable.
        auto* referral = dynamic_cast<const LDAPReferralException*>(&e);
        ASSERT_NE(referral, nullptr);
        ASSERT_EQ(referral->GetReferrals().GetCount(), 2u);
        auto it = referral->GetReferrals().begin();
        EXPECT_EQ(it->GetHost(), "a");
        ++it;
        EXPECT_EQ(it->GetHost(), "b");
        // The second URL's port 1389 is parsed out separately from its host.
        EXPECT_EQ(it->GetPort(), 1389);
    }
}

TEST(LDAPReferralException, AReferralCaughtAsAnyLDAPExceptionKeepsItsCodeAndReferrals)
{
    // The workers' handlers take LDAPException and look for a referral in it.
    bool caught = false;
    try {
        throw LDAPReferralException(Referrals({"ldap://a/", "ldap://b/"}));
    } catch (const LDAPException& e) {
        caught = true;
        EXPECT_EQ(e.GetResultCode(), 10);
        auto* referral = dynamic_cast<const LDAPReferralException*>(&e);
        ASSERT_NE(referral, nullptr) << "the referral was lost as it was thrown";
        ASSERT_EQ(referral->GetReferrals().GetCount(), 2u);
        EXPECT_EQ(referral->GetReferrals().begin()->GetURL(), "ldap://a/");
    }
    EXPECT_TRUE(caught);

    // An empty referral list is still a referral.
    LDAPReferralException empty{LDAPUrlList()};
    EXPECT_EQ(empty.GetResultCode(), 10);
    EXPECT_TRUE(empty.GetReferrals().IsEmpty());
}

TEST(LDAPReferralException, CopiesAreIndependent)
{
    auto original = std::make_unique<LDAPReferralException>(Referrals({"ldap://a/", "ldap://b/"}));
    LDAPReferralException copy(*original);
    LDAPReferralException assigned(Referrals({}));
    // assigned started with an empty list; assignment must replace it with both URLs.
    assigned = *original;
    *original = LDAPReferralException(Referrals({"ldap://z/"}));
    original.reset();
    for (const LDAPReferralException* e : {&copy, &assigned}) {
        ASSERT_EQ(e->GetReferrals().GetCount(), 2u);
        EXPECT_EQ(e->GetReferrals().begin()->GetHost(), "a");
        EXPECT_EQ(e->GetResultCode(), 10);
    }
}

TEST(CBreakException, IsNotAnLDAPException)
{
    int caught = 0;
    try {
        try {
            // CBreakException must pass the LDAPException handler and reach its own.
            throw CBreakException();
        } catch (const LDAPException&) {
            caught = 1;
        }
    } catch (CBreakException) {
        caught = 2;
    }
    EXPECT_EQ(caught, 2);
}

TEST(FormatLDAPError, CodeAndTheLibraryText)
{
    EXPECT_EQ(FormatLDAPError(LDAPException(32, "")), L"[ERROR 32] No such object");
    // FormatLDAPError shows the mapped code, so -1 appears as 81.
    EXPECT_EQ(FormatLDAPError(LDAPException(-1, "")), L"[ERROR 81] Can't contact LDAP server");
}

} // namespace
