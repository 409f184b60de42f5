// The registry functions over the machine's hives: case-blind names, the
// buffer rule of values, access rights and open handles.

#include <gtest/gtest.h>

#include <string>

#include "installer/msi/Machine.h"
#include "installer/msi/WinReg.h"

namespace {

// Each test starts from a reset msi::Machine. store lets a test seed and inspect the hives
// directly, beside the Reg* calls it checks.
class Registry : public ::testing::Test {
protected:
    Registry() { msi::Machine::Get().Reset(); }
    ~Registry() override { msi::Machine::Get().Reset(); }
    msi::RegistryStore& store = msi::Machine::Get().Registry();
};

TEST_F(Registry, ValuesAreFoundIgnoringCaseAndReadWithTheBufferRule)
{
    store.SetString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", "Version", "6.0");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\microsoft\\INTERNET explorer", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    unsigned char data[8];
    DWORD type = 0, size = 3;
    // Key paths and value names match whatever their case. Room 3 cannot hold "6.0" and its zero,
    // so the call fails with ERROR_MORE_DATA and reports the 4 bytes needed.
    EXPECT_EQ(RegQueryValueExA(key, "version", nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u); // with the zero
    size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), "6.0");
    EXPECT_EQ(RegQueryValueExA(key, "Other", nullptr, &type, data, &size), ERROR_FILE_NOT_FOUND);
    // A key opened with KEY_READ may not be written.
    EXPECT_EQ(RegSetValueExA(key, "Other", 0, REG_SZ, data, 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(store.OpenKeyCount(), 0u);
    // The value exists only under HKEY_LOCAL_MACHINE, so the same path in another hive is not
    // found.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, CreateSetAndDelete)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The create call makes both levels of "A\B" and reports a new key. Reopening it as "a\b"
    // reports the existing one. The value keeps its REG_EXPAND_SZ type, and the 4 bytes written,
    // zero included, read back as "x;y". A second delete of the same value fails.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const unsigned char text[] = "x;y";
    EXPECT_EQ(RegSetValueExA(key, "1", 0, REG_EXPAND_SZ, text, sizeof text), ERROR_SUCCESS);
    EXPECT_EQ(store.GetString(HKEY_CURRENT_USER, "a\\b", "1"), std::optional<std::string>("x;y"));
    EXPECT_EQ(store.FindValue(HKEY_CURRENT_USER, "A\\B", "1")->type, REG_EXPAND_SZ);
    EXPECT_EQ(RegDeleteValueA(key, "1"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "1"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
}

} // namespace
