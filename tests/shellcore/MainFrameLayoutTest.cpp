// The main window's layout kept in the workspace state below the settings key.

#include <gtest/gtest.h>

#include <string>

#include "shellcore/MainFrameLayout.h"
#include "platform/RegistryKey.h"
#include "shellcore/RegistryPaths.h"
#include "tests/support/TempHome.h"

namespace {

// Fixture holding one key on the current user's root within a temporary home. Section() creates
// the MainFrame section below the settings key and returns the key, so the next Read or Write acts
// on that section.
class MainFrameLayoutTest : public testsupport::TempHomeTest {
protected:
    platform::RegistryKey& Section()
    {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // reference.
        EXPECT_TRUE(m_key.CreateKey(g_strSettingsKey + L"MainFrame"));
        return m_key;
    }
    platform::RegistryKey m_key{platform::RegRoot::CurrentUser, false};
};

TEST_F(MainFrameLayoutTest, NothingKeptGivesNothing)
{
    // Both fields are optional, and with nothing saved both are expected to be empty.
    MainFrameLayout layout = LoadMainFrameLayout();
    EXPECT_FALSE(layout.splitterPosition);
    EXPECT_FALSE(layout.outputBarShown);
}

TEST_F(MainFrameLayoutTest, ComesBackAsSavedBesideThePlacementBelowTheSettingsKey)
{
    // The placement the window keeps in the same section, as every resizable
    // window keeps its own.
    ASSERT_TRUE(Section().Write(L"WindowPlacement", std::wstring(L"10,20,910,720,1,0")));
    // The braces give the splitter position and whether the output bar is shown.
    ASSERT_TRUE(SaveMainFrameLayout({312, true}));
    MainFrameLayout layout = LoadMainFrameLayout();
    EXPECT_EQ(layout.splitterPosition, 312);
    EXPECT_EQ(layout.outputBarShown, true);

    // The raw values: the splitter as a DWORD and the output bar as 1 for shown.
    uint32_t splitter = 0, outputBar = 0;
    std::wstring placement;
    ASSERT_TRUE(Section().Read(L"Splitter", splitter));
    EXPECT_EQ(splitter, 312u);
    ASSERT_TRUE(Section().Read(L"OutputBar", outputBar));
    EXPECT_EQ(outputBar, 1u);
    // Saving the layout must leave the placement string in the shared section untouched.
    ASSERT_TRUE(Section().Read(L"WindowPlacement", placement));
    EXPECT_EQ(placement, L"10,20,910,720,1,0");

    // A hidden bar is kept too; a value not given stays as it was.
    ASSERT_TRUE(SaveMainFrameLayout({std::nullopt, false}));
    // The missing splitter position keeps the stored 312 while false replaces the shown bar.
    layout = LoadMainFrameLayout();
    EXPECT_EQ(layout.splitterPosition, 312);
    EXPECT_EQ(layout.outputBarShown, false);
}

TEST_F(MainFrameLayoutTest, UnusableValuesAreLeftOut)
{
    struct Case {
        const char* what;
        // A plain function pointer, to which each captureless lambda below converts.
        void (*write)(platform::RegistryKey& key);
    };
    const Case cases[] = {
        {"negative", [](platform::RegistryKey& key) { key.Write(L"Splitter", static_cast<uint32_t>(-40)); }},
        {"wider than any screen", [](platform::RegistryKey& key) { key.Write(L"Splitter", 5000000u); }},
        {"text",
         [](platform::RegistryKey& key) {
             key.Write(L"Splitter", std::wstring(L"300"));
             key.Write(L"OutputBar", std::wstring(L"1"));
         }},
    };
    // The cases write into the same section in turn. static_cast<uint32_t>(-40) stores a DWORD
    // that reads back as -40 when signed, and the text case replaces both values with strings,
    // which are expected to be ignored rather than parsed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write(Section());
        MainFrameLayout layout = LoadMainFrameLayout();
        // In the first two cases no OutputBar value exists yet, so the bar is expected empty as
        // well.
        EXPECT_FALSE(layout.splitterPosition);
        EXPECT_FALSE(layout.outputBarShown);
    }
}

} // namespace
