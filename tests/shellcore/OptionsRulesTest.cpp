/*
 * Checks the rules behind the options pages. Timeout seconds and update-interval days map to list
 * positions and back. A proxy counts as in use only under set conditions, and a port is parsed
 * within a range. The table of confirmations is checked along with the answers remembered for them
 * below the settings key. ConfirmationTableTest loads the resources and registers the
 * confirmations in a temporary home before each test, so GetConfirmations and the stored answers
 * start from the same state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ids/StringIds.h"
#include "platform/RegistryKey.h"
#include "shellcore/ConfirmationTable.h"
#include "shellcore/OptionsRules.h"
#include "shellcore/RegistryPaths.h"
#include "shellcore/RememberedAnswers.h"
#include "tests/shellcore/ShellcoreTestSupport.h"
#include "tests/support/StoredAnswers.h"
#include "tests/support/TempHome.h"

using platform::RegistryKey;
using platform::RegRoot;

namespace {

TEST(OptionsLists, TimeoutAndIntervalPositions)
{
    struct Case {
        int value, position;
    };
    // A value not in the list gives -1; 300 sits at position 6, so position 5 has no timeout of
    // its own.
    for (Case c : std::vector<Case>{{10, 0}, {20, 1}, {30, 2}, {60, 3}, {120, 4}, {300, 6}, {0, -1}, {45, -1}})
        EXPECT_EQ(InfoTimeoutPosition(c.value), c.position) << c.value;
    for (Case c : std::vector<Case>{{1, 0}, {2, 1}, {4, 2}, {7, 3}, {14, 4}, {0, -1}, {30, -1}})
        EXPECT_EQ(UpdateIntervalPosition(c.value), c.position) << c.value;

    // Positions without a value of their own keep what was stored.
    struct Back {
        // The position chosen, the value stored before, and the value expected back.
        int position, previous, value;
    };
    // Positions 5, -1 and 7 have no value and return the previous 45.
    for (Back b : std::vector<Back>{{0, 45, 10}, {4, 45, 120}, {5, 45, 45}, {6, 45, 300}, {-1, 45, 45}, {7, 45, 45}})
        EXPECT_EQ(InfoTimeoutSeconds(b.position, b.previous), b.value) << b.position;
    // An untouched 30-day interval stays 30 days.
    for (Back b : std::vector<Back>{{0, 30, 1}, {3, 30, 7}, {4, 30, 14}, {-1, 30, 30}, {5, 30, 30}})
        EXPECT_EQ(UpdateIntervalDays(b.position, b.previous), b.value) << b.position;
}

TEST(OptionsLists, ProxyAndNumberRules)
{
    // The proxy counts as in use only when enabled with a non-empty host and a nonzero port.
    EXPECT_TRUE(ProxyInUse(true, L"proxy", 8080));
    EXPECT_FALSE(ProxyInUse(true, L"", 8080));
    EXPECT_FALSE(ProxyInUse(true, L"proxy", 0));
    EXPECT_FALSE(ProxyInUse(false, L"proxy", 8080));

    struct Case {
        const wchar_t* text;
        bool ok;
        int value;
    } cases[] = {{L"80", true, 80},  {L"65535", true, 65535}, {L" 8080 ", true, 8080},
                 {L"79", false, 0},  {L"65536", false, 0},    {L"", false, 0},
                 {L"80a", false, 0}, {L"-80", false, 0},      {L"99999999999999999999", false, 0}};
    // 80 and 65535 pass while 79 and 65536 fail; surrounding spaces are accepted, and a sign,
    // trailing letters or a number too big for int are rejected.
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(ParseNumberInRange(c.text, kMinProxyPort, kMaxProxyPort, value), c.ok) << c.text;
        // The value is checked only on success; what it holds after a failure is not tested.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

class ConfirmationTableTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // Resources are loaded so the table's title and description can be compared with the
        // resource texts.
        shelltest::LoadResources();
        RegisterConfirmations();
    }
    static std::wstring Store() { return g_strSettingsKey + g_strConfirmationsKey; }
};

TEST_F(ConfirmationTableTest, TheProgramsConfirmation)
{
    const auto& table = GetConfirmations();
    ASSERT_EQ(table.count(5), 1u);
    // Confirmation 5 is of kind 4, whose answers are the Yes and No texts.
    EXPECT_EQ(table.at(5).kind, 4u);
    EXPECT_EQ(table.at(5).title, shelltest::ResourceText(ids::kStrConfirmationTitle));
    EXPECT_EQ(table.at(5).description, shelltest::ResourceText(ids::kStrConfirmationDescription));
    EXPECT_EQ(ConfirmationAnswerTexts(4), (std::vector<unsigned>{ids::kStrYes, ids::kStrNo}));
}

TEST_F(ConfirmationTableTest, OnlyRememberedAnswersOneToThreeCount)
{
    // Each pass overwrites the stored answer for 5: stored 1 to 3 read back as 0 to 2, while 4 and
    // 0 are dropped.
    for (uint32_t stored : {1u, 2u, 3u, 4u, 0u}) {
        testsupport::StoreRawAnswer(5, stored);
        std::map<uint32_t, int> answers = ReadListedAnswers();
        if (stored >= 1 && stored <= 3)
            EXPECT_EQ(answers, (std::map<uint32_t, int>{{5, static_cast<int>(stored) - 1}})) << stored;
        else
            EXPECT_TRUE(answers.empty()) << stored;
    }
}

TEST_F(ConfirmationTableTest, WritingKeepsTheAnswersOfOtherNumbers)
{
    testsupport::StoreRawAnswer(2, 1);
    testsupport::StoreRawAnswer(3, 2);
    testsupport::StoreRawAnswer(0, 1);
    testsupport::StoreRawAnswer(5, 4);
    // Writing an empty list removes the answer for 5, the listed number, and leaves those for 0, 2
    // and 3 alone.
    WriteListedAnswers({});
    RegistryKey key(RegRoot::CurrentUser, true);
    ASSERT_TRUE(key.Open(Store()));
    EXPECT_FALSE(key.ValueExists(L"5"));
    EXPECT_EQ(ReadRememberedAnswer(2), 1);
    EXPECT_EQ(ReadRememberedAnswer(3), 2);
    EXPECT_EQ(ReadRememberedAnswer(0), 1);

    WriteListedAnswers({{5, 1}});
    // Answer 1 is stored as 2, the inverse of reading, which subtracts 1.
    EXPECT_EQ(ReadRememberedAnswer(5), 2);
    EXPECT_EQ(ReadRememberedAnswer(2), 1);
}

} // namespace
