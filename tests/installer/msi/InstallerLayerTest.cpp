// The installer layer's calls behave as custom actions expect of the
// installer: texts and their buffer rule, null integers, views with bound
// values, the end of a view, records, formatting, features, folders and the
// product registry.

#include <gtest/gtest.h>

#include <string>

#include "installer/msi/Machine.h"
#include "installer/msi/Msi.h"
#include "installer/msi/Session.h"

namespace {

const char kProduct[] = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}";
const char kUpgrade[] = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

// Each test runs against a freshly reset msi::Machine and resets it again afterwards. TearDown
// checks that the test closed every installer handle it opened. Members initialise in declaration
// order, so handles is counted after session exists, and any handle the Session holds is part of
// the baseline.
class InstallerLayer : public ::testing::Test {
protected:
    InstallerLayer() { msi::Machine::Get().Reset(); }
    ~InstallerLayer() override { msi::Machine::Get().Reset(); }
    // gtest calls TearDown before the destructor, so this comparison runs while session is still
    // alive.
    void TearDown() override { EXPECT_EQ(msi::OpenHandleCount(), handles); }

    msi::Session session;
    size_t handles = msi::OpenHandleCount();
};

TEST_F(InstallerLayer, PropertiesFollowTheBufferRule)
{
    session.SetProperty("NAME", "abcdef");
    // Each case gives the room passed in count, the expected result, the count written back and
    // the text left in the buffer. For "abcdef" (6 characters), room 7 holds the text and its
    // zero. Room 6 gives ERROR_MORE_DATA with count 6 and only "abcde" plus the zero. Room 1
    // leaves just the zero.
    struct Case {
        const char* name;
        DWORD room;
        UINT result;
        DWORD count;
        std::string text;
    } cases[] = {
        {"NAME", 7, ERROR_SUCCESS, 6, "abcdef"}, {"NAME", 6, ERROR_MORE_DATA, 6, "abcde"}, // no room for the zero
        {"NAME", 1, ERROR_MORE_DATA, 6, ""},     {"UNDEFINED", 4, ERROR_SUCCESS, 0, ""},   // undefined reads as empty
        {"name", 7, ERROR_SUCCESS, 0, ""},                                                 // names keep their case
    };
    for (const auto& c : cases) {
        // The buffer is prefilled so that a case expecting "" shows the call really wrote the
        // terminating zero.
        char buffer[16] = "xxxxxxxxxxxxxxx";
        DWORD count = c.room;
        EXPECT_EQ(MsiGetPropertyA(session.Handle(), c.name, buffer, &count), c.result) << c.name << c.room;
        EXPECT_EQ(count, c.count) << c.name << c.room;
        EXPECT_EQ(std::string(buffer), c.text) << c.name << c.room;
    }
    // A null buffer with count 0 only reports the length, 6, and still succeeds.
    DWORD count = 0;
    EXPECT_EQ(MsiGetPropertyA(session.Handle(), "NAME", nullptr, &count), ERROR_SUCCESS);
    EXPECT_EQ(count, 6u);
    // A handle number the layer never gave out yields ERROR_INVALID_HANDLE.
    EXPECT_EQ(MsiGetPropertyA(999999, "NAME", nullptr, &count), ERROR_INVALID_HANDLE);
}

// Setting a property to empty text deletes it rather than storing an empty value, as HasProperty
// shows.
TEST_F(InstallerLayer, SettingAnEmptyValueRemovesTheProperty)
{
    EXPECT_EQ(MsiSetPropertyA(session.Handle(), "P", "1"), ERROR_SUCCESS);
    EXPECT_TRUE(session.HasProperty("P"));
    EXPECT_EQ(MsiSetPropertyA(session.Handle(), "P", ""), ERROR_SUCCESS);
    EXPECT_FALSE(session.HasProperty("P"));
}

// A custom action may set REBOOTNOW. SCHEDULED is refused with ERROR_ACCESS_DENIED and stays off.
TEST_F(InstallerLayer, ActionsMaySetOnlyTheRebootModes)
{
    EXPECT_EQ(MsiSetMode(session.Handle(), MSIRUNMODE_REBOOTNOW, TRUE), ERROR_SUCCESS);
    EXPECT_TRUE(MsiGetMode(session.Handle(), MSIRUNMODE_REBOOTNOW));
    EXPECT_EQ(MsiSetMode(session.Handle(), MSIRUNMODE_SCHEDULED, TRUE), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MsiGetMode(session.Handle(), MSIRUNMODE_SCHEDULED));
}

// The database has one table, Upgrade, with four rows in insertion order. Two rows carry "A" with
// Attributes 256 and 512, so an equality match yields two rows. "A'); DROP" holds a quote and SQL
// words to show that bound values compare as plain data. Row B has null Integer and Stream fields.
class Views : public InstallerLayer {
protected:
    Views()
    {
        auto& db = session.CreateDatabase();
        db.AddTable("Upgrade", {{"UpgradeCode", msi::ColumnType::Text},
                                {"Attributes", msi::ColumnType::Integer},
                                {"Data", msi::ColumnType::Stream}});
        db.Insert("Upgrade", {"A", 256, msi::Value::Stream({1, 2, 3, 4, 5})});
        db.Insert("Upgrade", {"B", msi::Value(), msi::Value()});
        db.Insert("Upgrade", {"A'); DROP", 7, msi::Value()});
        db.Insert("Upgrade", {"A", 512, msi::Value()});
        dbHandle = MsiGetActiveDatabase(session.Handle());
    }
    void TearDown() override
    {
        // dbHandle must be closed before the base check, since it was opened after the baseline
        // count was taken.
        MsiCloseHandle(dbHandle);
        InstallerLayer::TearDown();
    }

    // The first column of every row the query gives, bound to the values.
    std::string Rows(const char* query, std::vector<std::string> params)
    {
        MSIHANDLE view = 0;
        UINT r = MsiDatabaseOpenViewA(dbHandle, query, &view);
        if (r != ERROR_SUCCESS)
            return "open " + std::to_string(r);
        // Without parameters the view executes with record 0. Otherwise params[i] goes into field
        // i + 1, so the first ? takes field 1.
        MSIHANDLE rec = params.empty() ? 0 : MsiCreateRecord(static_cast<UINT>(params.size()));
        for (size_t i = 0; i < params.size(); ++i)
            MsiRecordSetStringA(rec, static_cast<UINT>(i + 1), params[i].c_str());
        std::string out;
        r = MsiViewExecute(view, rec);
        MsiCloseHandle(rec);
        if (r != ERROR_SUCCESS)
            out = "execute " + std::to_string(r);
        MSIHANDLE row = 0;
        // The loop stops at the first fetch that is not success; ERROR_NO_MORE_ITEMS is the normal
        // end. Each row is closed inside the loop so that the handle count holds.
        while (r == ERROR_SUCCESS && (r = MsiViewFetch(view, &row)) == ERROR_SUCCESS) {
            char text[64];
            DWORD n = sizeof text;
            MsiRecordGetStringA(row, 1, text, &n);
            out += std::string(text) + "|";
            MsiCloseHandle(row);
        }
        // A fetch error is reported only when nothing was recorded, so an earlier "execute 87" or
        // collected rows survive.
        if (r != ERROR_SUCCESS && r != ERROR_NO_MORE_ITEMS && out.empty())
            out = "fetch " + std::to_string(r);
        MsiViewClose(view);
        MsiCloseHandle(view);
        return out;
    }

    MSIHANDLE dbHandle = 0;
};

TEST_F(Views, TheSmallSqlWithBoundValues)
{
    // Keywords may be lowercase and names unquoted. Bound values fill the ? marks in order.
    // Matching is case sensitive, so "a" finds nothing. A ? left unbound fails at execute with 87.
    // An unknown column or table, a dangling WHERE, an unterminated quote and a DELETE all fail to
    // open with 1615.
    struct Case {
        const char* query;
        std::vector<std::string> params;
        std::string rows;
    } cases[] = {
        {"SELECT `UpgradeCode` FROM `Upgrade`", {}, "A|B|A'); DROP|A|"},
        {"select UpgradeCode from Upgrade", {}, "A|B|A'); DROP|A|"},
        {"SELECT `UpgradeCode` FROM `Upgrade` WHERE `UpgradeCode` = ?", {"A"}, "A|A|"},
        {"SELECT `UpgradeCode` FROM `Upgrade` WHERE `UpgradeCode` = ?", {"A'); DROP"}, "A'); DROP|"},
        {"SELECT `UpgradeCode` FROM `Upgrade` WHERE `UpgradeCode`=? AND `Attributes`=?", {"A", "512"}, "A|"},
        {"SELECT `Attributes` FROM `Upgrade` WHERE `UpgradeCode` = 'A' AND `Attributes` = 256", {}, "256|"},
        {"SELECT `UpgradeCode` FROM `Upgrade` WHERE `UpgradeCode` = ?", {"a"}, ""},
        {"SELECT `UpgradeCode` FROM `Upgrade` WHERE `UpgradeCode` = ?", {}, "execute 87"},
        {"SELECT `Nope` FROM `Upgrade`", {}, "open 1615"},
        {"SELECT `UpgradeCode` FROM `Missing`", {}, "open 1615"},
        {"SELECT `UpgradeCode` FROM `Upgrade` WHERE", {}, "open 1615"},
        {"SELECT `UpgradeCode` FROM `Upgrade` WHERE `UpgradeCode` = 'A", {}, "open 1615"},
        {"DELETE FROM `Upgrade`", {}, "open 1615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows(c.query, c.params), c.rows) << c.query;
}

TEST_F(Views, RecordsGiveNullIntegersStreamsAndTheEnd)
{
    MSIHANDLE view = 0, row = 0;
    ASSERT_EQ(MsiDatabaseOpenViewA(dbHandle, "SELECT `Attributes`,`Data`,`UpgradeCode` FROM `Upgrade`", &view),
              ERROR_SUCCESS);
    // Fetching from a view that was never executed fails with ERROR_FUNCTION_FAILED.
    EXPECT_EQ(MsiViewFetch(view, &row), ERROR_FUNCTION_FAILED); // not executed
    ASSERT_EQ(MsiViewExecute(view, 0), ERROR_SUCCESS);

    // The first row is "A", 256, with the five-byte stream, so rows come back in insertion order.
    ASSERT_EQ(MsiViewFetch(view, &row), ERROR_SUCCESS);
    EXPECT_EQ(MsiRecordGetFieldCount(row), 3u);
    EXPECT_EQ(MsiRecordGetInteger(row, 1), 256);
    EXPECT_EQ(MsiRecordGetInteger(row, 3), MSI_NULL_INTEGER); // a text that is no number
    char data[8];
    // Stream reads continue where the last one stopped. Room 3 takes bytes 1 to 3, the next read
    // with room 8 gets the remaining two and sets n to 2, and a third read succeeds with n 0.
    DWORD n = 3;
    EXPECT_EQ(MsiRecordReadStream(row, 2, data, &n), ERROR_SUCCESS);
    EXPECT_EQ(std::string(data, n), std::string("\1\2\3"));
    n = sizeof data;
    EXPECT_EQ(MsiRecordReadStream(row, 2, data, &n), ERROR_SUCCESS);
    EXPECT_EQ(std::string(data, n), std::string("\4\5"));
    n = sizeof data;
    EXPECT_EQ(MsiRecordReadStream(row, 2, data, &n), ERROR_SUCCESS);
    EXPECT_EQ(n, 0u);
    n = sizeof data;
    // A stream field cannot be read as a string.
    EXPECT_EQ(MsiRecordGetStringA(row, 2, data, &n), ERROR_INVALID_DATATYPE);
    MsiCloseHandle(row);

    // Row B was inserted with an empty Value, so field 1 is null. Reading it as text succeeds with
    // length 0.
    ASSERT_EQ(MsiViewFetch(view, &row), ERROR_SUCCESS);
    EXPECT_EQ(MsiRecordGetInteger(row, 1), static_cast<int>(0x80000000));
    EXPECT_TRUE(MsiRecordIsNull(row, 1));
    n = sizeof data;
    EXPECT_EQ(MsiRecordGetStringA(row, 1, data, &n), ERROR_SUCCESS);
    EXPECT_EQ(n, 0u);
    MsiCloseHandle(row);

    // Rows three and four are fetched and closed unchecked, so that the fifth fetch reports 259 at
    // the end of the view.
    ASSERT_EQ(MsiViewFetch(view, &row), ERROR_SUCCESS);
    MsiCloseHandle(row);
    ASSERT_EQ(MsiViewFetch(view, &row), ERROR_SUCCESS);
    MsiCloseHandle(row);
    EXPECT_EQ(MsiViewFetch(view, &row), 259u);
    EXPECT_EQ(MsiViewClose(view), ERROR_SUCCESS);
    EXPECT_EQ(MsiCloseHandle(view), ERROR_SUCCESS);
    // Once a handle is closed its number is no longer valid, so a second close fails.
    EXPECT_EQ(MsiCloseHandle(view), ERROR_INVALID_HANDLE);
}

TEST_F(InstallerLayer, DeferredActionsAndSessionsWithoutOneHaveNoDatabase)
{
    // Without CreateDatabase there is no active database. Once the session runs in scheduled mode,
    // the database is hidden again even though it exists.
    EXPECT_EQ(MsiGetActiveDatabase(session.Handle()), 0u);
    session.CreateDatabase();
    session.SetMode(MSIRUNMODE_SCHEDULED, true);
    EXPECT_EQ(MsiGetActiveDatabase(session.Handle()), 0u);
}

TEST_F(InstallerLayer, FormattingResolvesPropertiesAndFields)
{
    // Field 0 holds the template and is replaced on each case, while fields 1 and 2 stay fixed.
    // [n] reads a record field; the integer 7 prints in decimal and field 3, past the count of 2,
    // prints as empty. [\[] gives a literal [, a missing property gives nothing, and an unclosed
    // bracket stays as written.
    session.SetProperty("INSTALLDIR", "C:\\App");
    struct Case {
        const char* text;
        std::string out;
    } cases[] = {
        {"[INSTALLDIR]\\bin", "C:\\App\\bin"},
        {"[MISSING]x", "x"},
        {"[1]-[2]-[3]", "one-7-"},
        {"a[\\[]b", "a[b"},
        {"no brackets", "no brackets"},
        {"open [end", "open [end"},
    };
    MSIHANDLE rec = MsiCreateRecord(2);
    MsiRecordSetStringA(rec, 1, "one");
    MsiRecordSetInteger(rec, 2, 7);
    for (const auto& c : cases) {
        MsiRecordSetStringA(rec, 0, c.text);
        char out[64];
        DWORD n = sizeof out;
        EXPECT_EQ(MsiFormatRecordA(session.Handle(), rec, out, &n), ERROR_SUCCESS) << c.text;
        // On success n holds the formatted length without the zero.
        EXPECT_EQ(std::string(out, n), c.out) << c.text;
    }
    MsiCloseHandle(rec);
}

TEST_F(InstallerLayer, FeaturesAndTargetFolders)
{
    // The feature's installed and action states come back exactly as set. An unknown feature fails
    // with ERROR_UNKNOWN_FEATURE.
    session.SetFeatureState("Main", INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL);
    session.SetTargetPath("INSTALLDIR", L"C:\\Program Files\\App\\");
    INSTALLSTATE installed = 0, action = 0;
    EXPECT_EQ(MsiGetFeatureStateA(session.Handle(), "Main", &installed, &action), ERROR_SUCCESS);
    EXPECT_EQ(installed, INSTALLSTATE_ABSENT);
    EXPECT_EQ(action, INSTALLSTATE_LOCAL);
    EXPECT_EQ(MsiGetFeatureStateA(session.Handle(), "Other", &installed, &action), ERROR_UNKNOWN_FEATURE);

    wchar_t path[8];
    DWORD n = 8;
    EXPECT_EQ(MsiGetTargetPathW(session.Handle(), L"INSTALLDIR", path, &n), ERROR_MORE_DATA);
    // "C:\Program Files\App\" is 3 + 13 + 1 + 3 + 1 = 21 characters. Room 8 fails with
    // ERROR_MORE_DATA and reports 21, the length without the zero.
    EXPECT_EQ(n, 21u);
    wchar_t whole[32];
    n = 32;
    EXPECT_EQ(MsiGetTargetPathW(session.Handle(), L"INSTALLDIR", whole, &n), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(whole), L"C:\\Program Files\\App\\");
    // A folder with no target path fails with ERROR_DIRECTORY.
    EXPECT_EQ(MsiGetTargetPathW(session.Handle(), L"NOWHERE", whole, &n), ERROR_DIRECTORY);
}

TEST_F(InstallerLayer, ProductRegistry)
{
    auto& products = msi::Machine::Get().GetProducts();
    products.Add(kProduct, kUpgrade, {{"VersionString", "1.2.3"}});
    products.Add("{00000000-0000-0000-0000-000000000001}", kUpgrade, {});
    // 39 characters fit a 38-character braced product code and its zero.
    char buffer[39];
    DWORD n = sizeof buffer;
    EXPECT_EQ(MsiGetProductInfoA(kProduct, "VersionString", buffer, &n), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer), "1.2.3");
    n = sizeof buffer;
    // A known product lacking the property fails with ERROR_UNKNOWN_PROPERTY. A well-formed but
    // unregistered code fails with ERROR_UNKNOWN_PRODUCT, and text that is no code fails with
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(MsiGetProductInfoA(kProduct, "Language", buffer, &n), ERROR_UNKNOWN_PROPERTY);
    EXPECT_EQ(MsiGetProductInfoA("{00000000-0000-0000-0000-000000000009}", "Language", buffer, &n),
              ERROR_UNKNOWN_PRODUCT);
    EXPECT_EQ(MsiGetProductInfoA("not a code", "Language", buffer, &n), ERROR_INVALID_PARAMETER);

    std::vector<std::string> related;
    UINT r;
    // Indexes run from 0 until a call is not success. Related products come back in the order Add
    // registered them, and a nonzero reserved argument is rejected.
    for (DWORD i = 0; (r = MsiEnumRelatedProductsA(kUpgrade, 0, i, buffer)) == ERROR_SUCCESS; ++i)
        related.push_back(buffer);
    EXPECT_EQ(r, ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(related, (std::vector<std::string>{kProduct, "{00000000-0000-0000-0000-000000000001}"}));
    EXPECT_EQ(MsiEnumRelatedProductsA(kUpgrade, 1, 0, buffer), ERROR_INVALID_PARAMETER);
}

} // namespace
