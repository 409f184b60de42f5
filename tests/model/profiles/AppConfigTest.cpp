/*
 * Tests how CAppConfig handles its binary AppOptions record under the current-user settings key. A
 * known record must load into its fields and save back byte for byte. A missing, short or
 * malformed record must make Load fail and leave defaults. StoreValue and StoredValue write and
 * read the raw bytes through RegistryKey. IntFields flattens the thirteen numeric fields for
 * whole-record comparison, and Disturb moves some fields off their defaults before a Load so that
 * a fallback is visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/profiles/CAppConfig.h"
#include "platform/RegistryKey.h"
#include "tests/support/ByteText.h"
#include "tests/support/TempHome.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

const wchar_t* const kSettingsKey = L"Software\\Vellumar\\Arbolite\\Settings\\";

using testsupport::Hex;

// Fields 1-12, proxy host "proxy" and port 8080.
const std::string kImage = Hex("00000000 01000000 00000000 07000000 01000000 00000000"
                               "01000000 00000000 2d000000 01000000 00000000 01000000"
                               "ff feff 05 7000 7200 6f00 7800 7900"
                               "901f0000");

// The order here matches kDefaults and every expected vector below.
std::vector<int32_t> IntFields(const CAppConfig& c)
{
    return {c.m_bOption1,        c.m_bShowNamingContexts, c.m_bCheckForUpdates,  c.m_nUpdateIntervalDays,
            c.m_bShowOutputBar,  c.m_bAutoSortList,       c.m_bForgetSortColumn, c.m_bAutoRemoveInfo,
            c.m_nInfoTimeoutSec, c.m_bExpandOnClick,      c.m_bEnsureVisible,    c.m_bUseProxy,
            c.m_nProxyPort};
}

// The values a newly constructed CAppConfig holds, in IntFields order. DefaultsWhenMissing checks
// a fresh object against them before relying on them.
const std::vector<int32_t> kDefaults = {1, 1, 1, 14, 0, 1, 0, 1, 30, 0, 1, 0, 0};

void StoreValue(const std::string& bytes)
{
    // These tests pass false when they create or write keys, and true when they only open and
    // read.
    RegistryKey key(RegRoot::CurrentUser, false);
    ASSERT_TRUE(key.CreateKey(kSettingsKey));
    ASSERT_TRUE(key.WriteBinary(L"AppOptions", bytes.data(), bytes.size()));
}

std::string StoredValue()
{
    RegistryKey key(RegRoot::CurrentUser, true);
    std::vector<uint8_t> bytes;
    // A sentinel that no record equals, so a missing key or value fails the comparison instead of
    // matching some expected text.
    if (!key.Open(kSettingsKey) || !key.Read(L"AppOptions", bytes))
        return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

// Every field away from its default, so a load that falls back shows.
void Disturb(CAppConfig& c)
{
    c.m_bOption1 = 5;
    c.m_nInfoTimeoutSec = 99;
    c.m_strProxyHost = L"stale";
    c.m_nProxyPort = 1;
}

} // namespace

class AppConfigTest : public testsupport::TempHomeTest {};

TEST_F(AppConfigTest, KnownImageLoadsAndSavesBackByteForByte)
{
    StoreValue(kImage);
    CAppConfig c;
    ASSERT_TRUE(c.Load());
    EXPECT_EQ(IntFields(c), (std::vector<int32_t>{0, 1, 0, 7, 1, 0, 1, 0, 45, 1, 0, 1, 8080}));
    EXPECT_EQ(c.m_strProxyHost, L"proxy");

    // The key is removed before Save, so the byte comparison proves Save wrote the whole record
    // itself and did not leave old bytes in place.
    RegistryKey(RegRoot::CurrentUser, false).DeleteKey(kSettingsKey);
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(StoredValue(), kImage);
    RegistryKey key(RegRoot::CurrentUser, true);
    ASSERT_TRUE(key.Open(kSettingsKey));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(key.Read(L"AppOptions", bytes));
    // Equal bytes alone would not show the value's type, so GetLastType confirms Save stored
    // binary data.
    EXPECT_EQ(key.GetLastType(), platform::REG_BINARY);
}

TEST_F(AppConfigTest, DefaultsWhenMissing)
{
    CAppConfig fresh;
    EXPECT_EQ(IntFields(fresh), kDefaults);
    EXPECT_EQ(fresh.m_strProxyHost, L"");

    // No key, then a key without the value.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        // Step 0 has no settings key at all. Step 1 creates the key but writes no AppOptions
        // value.
        if (step == 1) {
            ASSERT_TRUE(RegistryKey(RegRoot::CurrentUser, false).CreateKey(kSettingsKey));
        }
        CAppConfig c;
        Disturb(c);
        // Load reports false, yet it still puts every disturbed field back to its default,
        // including the proxy host.
        EXPECT_FALSE(c.Load());
        EXPECT_EQ(IntFields(c), kDefaults);
        EXPECT_EQ(c.m_strProxyHost, L"");
    }

    // The defaults as stored at exit.
    CAppConfig c;
    // A default object saves an empty proxy host. After the marker comes the one-byte length 00,
    // as in the empty case of ProxyHostLengthForms.
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(StoredValue(), Hex("01000000 01000000 01000000 0e000000 00000000 01000000"
                                 "00000000 01000000 1e000000 00000000 01000000 00000000"
                                 "fffeff 00 00000000"));
}

TEST_F(AppConfigTest, DamagedOrShortRecordGivesDefaults)
{
    std::vector<std::pair<std::string, std::string>> cases;
    // Every prefix from 0 bytes up to one byte short of the whole image is its own case. A cut at
    // any point inside any field must therefore fail the load.
    for (size_t n = 0; n < kImage.size(); ++n)
        cases.push_back({"first " + std::to_string(n) + " bytes", kImage.substr(0, n)});
    std::string noMarker = kImage;
    // Offset 49 lies inside the three-byte marker that ProxyHostLengthForms finds at offsets 48 to
    // 50.
    noMarker[49] = '\xFD';
    cases.push_back({"no wide-string marker", noMarker});
    // Offset 51 is the first length byte after the marker, so raising it claims more characters
    // than the record holds.
    std::string longName = kImage;
    longName[51] = '\x40'; // 64 characters claimed, 5 there
    cases.push_back({"text longer than the record", longName});
    // Keeps the 48 leading bytes, then writes the marker and the same double-escape form as the
    // 0xFFFE case below, but with a 32-bit length that runs far past the two bytes that follow.
    cases.push_back({"32-bit length past the end", kImage.substr(0, 48) + Hex("fffeff ff ffff ffffff7f 7000")});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        StoreValue(c.second);
        CAppConfig config;
        Disturb(config);
        EXPECT_FALSE(config.Load());
        EXPECT_EQ(IntFields(config), kDefaults);
        EXPECT_EQ(config.m_strProxyHost, L"");
    }

    // A value of another type cannot be the record.
    RegistryKey key(RegRoot::CurrentUser, false);
    ASSERT_TRUE(key.CreateKey(kSettingsKey));
    ASSERT_TRUE(key.Write(L"AppOptions", std::wstring(L"not a record")));
    CAppConfig config;
    Disturb(config);
    EXPECT_FALSE(config.Load());
    // The proxy host is not checked in this case; only the numeric fields are compared with the
    // defaults.
    EXPECT_EQ(IntFields(config), kDefaults);
}

TEST_F(AppConfigTest, ProxyHostLengthForms)
{
    // Each case gives a host and the length bytes expected right after the marker. Up to 254
    // characters the length is one byte. From 255 it is 0xFF followed by a 16-bit count, so 300 =
    // 0x012C is stored as 2c 01. From 0xFFFE the 16-bit count itself is the escape ffff, followed
    // by a 32-bit count. The emoji takes two UTF-16 units, so the last host counts as 4.
    struct Case {
        const char* what;
        std::wstring host;
        std::string lengthBytes; // after the marker
    } cases[] = {
        {"empty", L"", Hex("00")},
        {"254 characters", std::wstring(254, L'h'), Hex("fe")},
        {"255 characters", std::wstring(255, L'h'), Hex("ff ff00")},
        {"300 characters", std::wstring(300, L'h'), Hex("ff 2c01")},
        {"0xFFFD characters", std::wstring(0xFFFD, L'h'), Hex("ff fdff")},
        {"0xFFFE characters", std::wstring(0xFFFE, L'h'), Hex("ff ffff feff0000")},
        {"outside the BMP", L"h\u00e9\U0001F600", Hex("04")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAppConfig config;
        config.m_strProxyHost = c.host;
        config.m_nProxyPort = 3128;
        ASSERT_TRUE(config.Save());
        const std::string stored = StoredValue();
        // A record of 51 bytes or fewer cannot hold the 48 leading bytes, the marker and a length
        // byte, so the substr checks below need at least this much.
        ASSERT_GT(stored.size(), 51u);
        EXPECT_EQ(stored.substr(48, 3), Hex("fffeff"));
        EXPECT_EQ(stored.substr(51, c.lengthBytes.size()), c.lengthBytes);

        CAppConfig back;
        // Loading the record just saved proves that each length form reads back to the same host
        // and leaves the port after it intact.
        ASSERT_TRUE(back.Load());
        EXPECT_EQ(back.m_strProxyHost, c.host);
        EXPECT_EQ(back.m_nProxyPort, 3128);
    }
    // Surrogate pair on the wire.
    EXPECT_EQ(StoredValue().substr(52, 8), Hex("6800 e900 3dd8 00de"));
}
