/*
 * Checks the password-value functions in four ways: fixed values for known salts, round trips with
 * fresh salts, a table of stored values for CheckPasswordHash, and how salts are drawn.
 * SaltSourceScope swaps a test source in through SetSaltSource and restores the previous one when
 * it leaves scope. Bytes builds sources that hand out fixed bytes, so a test can predict each
 * salt. KnownValuesOfPassword passes each value it made to LeaveMadeValues, which writes them
 * under the test output folder. Decode and Encode turn salted bodies into raw bytes and back, for
 * size checks and for building stored values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "base/Utf8.h"
#include "dialogcore/passwords/PasswordHash.h"
#include "model/values/PasswordScheme.h"

namespace {

// The 64 characters a crypt salt is checked against; the salt test expects a byte to pick the
// character at its value modulo 64, so 62 and 63 give "./".
const std::string kCryptAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890./";

// Puts a source in for the test's life.
class SaltSourceScope {
public:
    // SetSaltSource returns the source it replaces. That source is kept so the destructor can put
    // it back, and one test's source then does not reach the next test.
    explicit SaltSourceScope(SaltSource source) : m_previous(SetSaltSource(std::move(source))) {}
    ~SaltSourceScope() { SetSaltSource(std::move(m_previous)); }
    SaltSourceScope(const SaltSourceScope&) = delete;
    SaltSourceScope& operator=(const SaltSourceScope&) = delete;

private:
    SaltSource m_previous;
};

// A source that hands out the bytes given, in order, then fails.
SaltSource Bytes(std::vector<unsigned char> bytes)
{
    // The queue is held by a shared_ptr so every copy of the returned function draws from the same
    // remaining bytes.
    auto left = std::make_shared<std::deque<unsigned char>>(bytes.begin(), bytes.end());
    return [left](unsigned char* out, size_t n) {
        // A request for more bytes than are left fails without taking any, so a test can use up
        // the source on purpose.
        if (left->size() < n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            out[i] = left->front();
            left->pop_front();
        }
        return true;
    };
}

std::string Decode(const std::string& text)
{
    size_t n = 0;
    // The decoded buffer is released with std::free. A null result becomes an empty string, so a
    // body that does not decode reads as zero bytes.
    unsigned char* bytes = Base64Decode(text.data(), text.size(), &n);
    std::string out = bytes ? std::string(reinterpret_cast<char*>(bytes), n) : std::string();
    std::free(bytes);
    return out;
}

std::string Encode(const std::string& bytes)
{
    size_t n = 0;
    char* text = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &n);
    std::string out(text, n);
    std::free(text);
    return out;
}

// Every value a test made, for the reviewer: "<password>\t<value>" a line.
void LeaveMadeValues(const std::vector<std::pair<std::string, std::string>>& made)
{
    const std::filesystem::path folder = std::filesystem::path(ARB_TEST_OUTPUT_DIR) / "passwords";
    std::filesystem::create_directories(folder);
    // The list is written to a ".new" file and renamed, so made.txt is replaced only after the
    // whole list was written.
    const std::filesystem::path temp = folder / "made.txt.new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const auto& line : made)
            out << line.first << '\t' << line.second << '\n';
        // A failed ASSERT returns from this function, so a bad write skips the rename and the old
        // made.txt stays in place.
        ASSERT_TRUE(out.good());
    }
    std::filesystem::rename(temp, folder / "made.txt");
}

struct KnownValue {
    int scheme;
    const char* salt;
    const char* value;
};

const KnownValue kKnown[] = {
    {kSchemeSHA, "", "{SHA}W6fj7Bn6Zy0XqzBWpTtzM59bl3z="},
    {kSchemeMD5, "", "{MD5}X03MO1qnZdYdgyfeuILPmQ=="},
    {kSchemeSSHA, "saltsalt", "{SSHA}yrht1iYXEIkejLVu42JWkadd80RzYWx0c2FsdA=="},
    {kSchemeSMD5, "saltsalt", "{SMD5}/b3zQZ//mL2wJBOQ9iqds3NhbHRzYWx0"},
    {kSchemeCrypt, "ab", "{CRYPT}abJnggxhB/yWI"},
};

TEST(PasswordHashTest, KnownValuesOfPassword)
{
    std::vector<std::pair<std::string, std::string>> made;
    for (const KnownValue& known : kKnown) {
        const std::string value = MakePasswordHashWithSalt("password", known.scheme, known.salt);
        EXPECT_EQ(value, known.value) << known.scheme;
        made.emplace_back("password", value);
    }
    // And with fresh salts from the system's source, a non-ASCII password among them.
    for (const wchar_t* password : {L"password", L"Jos\u00e9 \u00fcber \u20ac"}) {
        // Walks each scheme number from kSchemeSHA through kSchemeCrypt. Each call draws a fresh
        // salt, so the value can't be predicted and only the round trip through CheckPasswordHash
        // is checked.
        for (int scheme = kSchemeSHA; scheme <= kSchemeCrypt; ++scheme) {
            const std::wstring value = MakePasswordHash(password, scheme);
            EXPECT_TRUE(CheckPasswordHash(std::wstring(password), scheme, value)) << scheme;
            made.emplace_back(WideToUtf8Text(password), WideToUtf8Text(value));
        }
    }
    LeaveMadeValues(made);
}

struct CheckCase {
    const char* name;
    const char* password;
    int scheme;
    std::string stored;
    bool match;
};

TEST(PasswordHashTest, CheckAgainstStoredValues)
{
    // These bodies are exactly the SHA digest length (20 bytes) and the MD5 digest length (16
    // bytes). A salted value needs more bytes than its digest, so such bodies must be rejected as
    // having no salt.
    const std::string sha20 = Encode(std::string(20, 'x'));
    const std::string md16 = Encode(std::string(16, 'x'));
    const CheckCase cases[] = {
        {"sha", "password", kSchemeSHA, "{SHA}W6fj7Bn6Zy0XqzBWpTtzM59bl3z=", true},
        {"md5", "password", kSchemeMD5, "{MD5}X03MO1qnZdYdgyfeuILPmQ==", true},
        {"ssha", "password", kSchemeSSHA, "{SSHA}yrht1iYXEIkejLVu42JWkadd80RzYWx0c2FsdA==", true},
        {"smd5", "password", kSchemeSMD5, "{SMD5}/b3zQZ//mL2wJBOQ9iqds3NhbHRzYWx0", true},
        {"crypt", "password", kSchemeCrypt, "{CRYPT}abJnggxhB/yWI", true},
        {"sha wrong", "Password", kSchemeSHA, "{SHA}W6fj7Bn6Zy0XqzBWpTtzM59bl3z=", false},
        {"md5 wrong", "passwor", kSchemeMD5, "{MD5}X03MO1qnZdYdgyfeuILPmQ==", false},
        {"ssha wrong", "password ", kSchemeSSHA, "{SSHA}yrht1iYXEIkejLVu42JWkadd80RzYWx0c2FsdA==", false},
        {"smd5 wrong", "", kSchemeSMD5, "{SMD5}/b3zQZ//mL2wJBOQ9iqds3NhbHRzYWx0", false},
        {"crypt wrong", "passwort", kSchemeCrypt, "{CRYPT}abJnggxhB/yWI", false},
        // Crypt reads eight characters only.
        {"crypt eight", "password1", kSchemeCrypt, "{CRYPT}abJnggxhB/yWI", true},
        {"mixed case prefix", "password", kSchemeSSHA, "{sSHa}yrht1iYXEIkejLVu42JWkadd80RzYWx0c2FsdA==", true},
        {"lower case crypt", "password", kSchemeCrypt, "{crypt}abJnggxhB/yWI", true},
        {"no prefix", "password", kSchemeSHA, "W6fj7Bn6Zy0XqzBWpTtzM59bl3z=", true},
        {"body changed in case", "password", kSchemeSHA, "{SHA}w6ph5Mm5Pz8GgiULbPgzG37mj9g=", false},
        {"empty body", "", kSchemeSHA, "{SHA}", false},
        {"empty value", "", kSchemeMD5, "", false},
        {"ssha digest only", "password", kSchemeSSHA, "{SSHA}" + sha20, false},
        {"ssha without salt", "password", kSchemeSSHA, "{SSHA}W6fj7Bn6Zy0XqzBWpTtzM59bl3z=", false},
        {"smd5 without salt", "password", kSchemeSMD5, "{SMD5}X03MO1qnZdYdgyfeuILPmQ==", false},
        {"ssha shorter than digest", "password", kSchemeSSHA, "{SSHA}" + md16, false},
        {"ssha one byte", "password", kSchemeSSHA, "{SSHA}eA==", false},
        {"smd5 digest only", "password", kSchemeSMD5, "{SMD5}" + md16, false},
        {"smd5 one byte", "password", kSchemeSMD5, "{SMD5}eA==", false},
        {"ssha not base64", "password", kSchemeSSHA, "{SSHA}a=b=c=", false},
        {"crypt one character", "password", kSchemeCrypt, "{CRYPT}a", false},
        {"crypt empty", "", kSchemeCrypt, "{CRYPT}", false},
        {"crypt salt outside alphabet", "password", kSchemeCrypt, "{CRYPT}!!Jnggxhb/yWI", false},
        {"crypt of another kind", "password", kSchemeCrypt, "{CRYPT}$1$abcdefgh$0123456789abcdefghijkl", false},
        {"private scheme", "password", kSchemePrivate, "{X-PLAIN}password", false},
        {"no scheme", "password", kSchemeNone, "password", false},
    };
    for (const CheckCase& c : cases)
        EXPECT_EQ(CheckPasswordHash(std::string(c.password), c.scheme, c.stored), c.match) << c.name;
}

TEST(PasswordHashTest, TheWideCheckHashesUpToTheFirstNul)
{
    // The explicit length 13 keeps the NUL and "more" inside the string. The expected values are
    // those of plain "password", so the wide functions stop at the first NUL.
    const std::wstring withNul(L"password\0more", 13);
    EXPECT_TRUE(CheckPasswordHash(withNul, kSchemeSHA, std::wstring(L"{SHA}W6fj7Bn6Zy0XqzBWpTtzM59bl3z=")));
    EXPECT_EQ(MakePasswordHash(withNul, kSchemeMD5), L"{MD5}X03MO1qnZdYdgyfeuILPmQ==");
    EXPECT_EQ(MakePasswordHash(L"password", kSchemePrivate), L"");
    EXPECT_EQ(MakePasswordHash(L"password", kSchemeNone), L"");
}

TEST(PasswordHashTest, SaltsComeFromTheSourceWithTheirLengthsAndAlphabet)
{
    struct SaltCase {
        int scheme;
        std::vector<unsigned char> bytes;
        size_t length;
    };
    // Each vector has 65 bytes: the first byte picks the salt length, and the rest, all 0x5a, are
    // more than the longest salt needs.
    auto with = [](unsigned char first) {
        std::vector<unsigned char> bytes(65, 0x5a);
        bytes[0] = first;
        return bytes;
    };
    // The expected length is 8 plus the first byte modulo 34, which spans 8 to 41. For example, 0
    // gives 8, 33 gives 41, 34 wraps back to 8, and 255 gives 8 + 17 = 25.
    const SaltCase cases[] = {
        {kSchemeSSHA, with(0), 8},
        {kSchemeSSHA, with(33), 41},
        {kSchemeSMD5, with(34), 8},
        {kSchemeSMD5, with(255), 8 + 255 % 34},
    };
    for (const SaltCase& c : cases) {
        SaltSourceScope source(Bytes(c.bytes));
        const std::string salt = MakePasswordSalt(c.scheme);
        EXPECT_EQ(salt.size(), c.length) << int(c.bytes[0]);
        EXPECT_EQ(salt, std::string(c.length, '\x5a'));
    }
    {
        // Each byte picks a character of kCryptAlphabet by its value modulo 64: 52 gives '1', and
        // 61 + 192 = 253 leaves 61, which gives '0'.
        SaltSourceScope source(Bytes({52, 61 + 64 * 3}));
        EXPECT_EQ(MakePasswordSalt(kSchemeCrypt), "10");
    }
    {
        SaltSourceScope source(Bytes({62, 63}));
        EXPECT_EQ(MakePasswordHash(L"password", kSchemeCrypt).substr(0, 9), L"{CRYPT}./");
    }
    {
        // A length byte of 0 gives an eight-byte salt, and the bytes "saltsalt" then reproduce the
        // fixed SSHA value from kKnown.
        SaltSourceScope source(Bytes({0, 's', 'a', 'l', 't', 's', 'a', 'l', 't'}));
        EXPECT_EQ(MakePasswordHash(L"password", kSchemeSSHA), L"{SSHA}yrht1iYXEIkejLVu42JWkadd80RzYWx0c2FsdA==");
    }
    EXPECT_EQ(MakePasswordSalt(kSchemeSHA), "");
    EXPECT_EQ(MakePasswordSalt(kSchemePrivate), "");
}

TEST(PasswordHashTest, AFailingSourceGivesNoSaltedValue)
{
    SaltSourceScope source([](unsigned char*, size_t) { return false; });
    EXPECT_EQ(MakePasswordHash(L"password", kSchemeSSHA), L"");
    EXPECT_EQ(MakePasswordHash(L"password", kSchemeSMD5), L"");
    EXPECT_EQ(MakePasswordHash(L"password", kSchemeCrypt), L"");
    // Unsalted schemes need no source.
    EXPECT_EQ(MakePasswordHash(L"password", kSchemeSHA), L"{SHA}W6fj7Bn6Zy0XqzBWpTtzM59bl3z=");
    // An empty SSHA salt, or a crypt salt of one character, yields an empty value rather than a
    // value with a short salt.
    EXPECT_EQ(MakePasswordHashWithSalt("password", kSchemeSSHA, ""), "");
    EXPECT_EQ(MakePasswordHashWithSalt("password", kSchemeCrypt, "a"), "");
}

TEST(PasswordHashTest, EveryValueHasAFreshSaltOfTheRightSize)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 50; ++i) {
        for (int scheme : {kSchemeSSHA, kSchemeSMD5}) {
            const std::wstring value = MakePasswordHash(L"password", scheme);
            // "{SSHA}" and "{SMD5}" are six characters each.
            const std::string decoded = Decode(WideToUtf8Text(value.substr(6)));
            // The decoded body is the digest followed by the salt. Its size must therefore lie
            // between digest + 8 and digest + 41, the salt range the salt test expects.
            const size_t digest = scheme == kSchemeSSHA ? 20 : 16;
            EXPECT_GE(decoded.size(), digest + 8);
            EXPECT_LE(decoded.size(), digest + 41);
            EXPECT_TRUE(seen.insert(value).second) << "a salt came twice";
        }
        const std::wstring crypt = MakePasswordHash(L"password", kSchemeCrypt);
        // The value is seven characters of "{CRYPT}" plus thirteen of crypt text, and indices 7
        // and 8 hold its two salt characters.
        ASSERT_EQ(crypt.size(), 7u + 13u);
        EXPECT_NE(kCryptAlphabet.find(static_cast<char>(crypt[7])), std::string::npos);
        EXPECT_NE(kCryptAlphabet.find(static_cast<char>(crypt[8])), std::string::npos);
    }
}

} // namespace
